/*
 * Checks how invitations are read out of a service answer, and what the decline and accept calls
 * send and make of the replies. Reading is tested on fixed text, the calls against a fake service
 * that records each request. Accept returns its verdict directly, while declines are judged only
 * by the recorded requests, after the detached posts are joined.
 */
#include "shared/service/invitations.h"

#include <gtest/gtest.h>

#include "shared/service/http_client.h"
#include "tests/support/fake_online_service.h"

using launcher::Invitation;

TEST(Invitations, ReadFromTheList) {
  const std::string answer =
      R"({"players":[],"invitations":[{"code":"C1","from":"p2","name":"Ann","game":"kestrune",)"
      R"("title":"Kestrune","version":"0.4.0","set":"3","ask":true},{"code":"","from":"p3"},)"
      R"({"code":"C2","ask":false},{"code":"C3","ask": true}]})";
  const std::vector<Invitation> list = launcher::Invitations(answer);
  // Four entries go in and three come out: the one with an empty code is dropped, and the rest
  // keep their order.
  ASSERT_EQ(list.size(), 3u);
  const Invitation& i = list[0];
  EXPECT_EQ((std::vector<std::string>{i.code, i.from, i.name, i.game, i.title, i.version, i.set}),
            (std::vector<std::string>{"C1", "p2", "Ann", "kestrune", "Kestrune", "0.4.0", "3"}));
  EXPECT_TRUE(i.ask);
  EXPECT_EQ(list[1].code, "C2");
  EXPECT_FALSE(list[1].ask);
  EXPECT_EQ(list[1].set, "");
  // "ask": true with a space after the colon does not count as set; only the compact spelling
  // does. The "/spaced" accept answer below follows the same rule.
  EXPECT_FALSE(list[2].ask);
  EXPECT_TRUE(launcher::Invitations(R"({"players":[]})").empty());
}

TEST(OnlineService, DeclineAndAccept) {
  FakeOnlineService service({
      {"POST", "/yes/accept", 200, R"({"accepted":true})"},
      {"POST", "/no/accept", 200, R"({"accepted":false})"},
      {"POST", "/spaced/accept", 200, R"({"accepted": true})"},
      {"POST", "/error/accept", 500, R"({"error":"accepted":true is not for you})"},
  });
  ASSERT_TRUE(service.running());
  launcher::room_decline(service.address("/room"), "s3cret", "C1");
  launcher::room_decline(service.address("/room"), "", "");
  // The quote inside the id must be escaped in the JSON body, as the expected "/yes/accept" entry
  // shows.
  EXPECT_TRUE(launcher::room_accept(service.address("/yes"), "s3cret", "p\"2"));
  EXPECT_FALSE(launcher::room_accept(service.address("/no"), "s", "p"));
  EXPECT_FALSE(launcher::room_accept(service.address("/spaced"), "s", "p"));
  launcher::join_detached_posts();

  std::vector<std::pair<std::string, std::string>> seen;
  for (const FakeRequest& r : service.requests()) seen.push_back({r.path, r.body});
  // Detached posts may arrive in any order, so both lists are compared sorted by path, then body.
  // That puts the empty secret before "s3cret".
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<std::string, std::string>> want = {
      {"/no/accept", R"({"secret":"s","from":"p"})"},
      {"/room/decline", R"({"secret":"","code":""})"},
      {"/room/decline", R"({"secret":"s3cret","code":"C1"})"},
      {"/spaced/accept", R"({"secret":"s","from":"p"})"},
      {"/yes/accept", R"({"secret":"s3cret","from":"p\"2"})"},
  };
  EXPECT_EQ(seen, want);
}
