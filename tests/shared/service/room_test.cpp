/*
 * Checks both directions of the room traffic: the JSON body a check-in turns into and the Room
 * read back from an answer. body_cases() pairs check-ins with their exact bodies and feeds two
 * tests, one that compares the text directly and one that posts it to a FakeOnlineService and
 * compares what arrived. The service test thus covers the path from a check-in through HTTP to the
 * parsed answer. Its recorded requests are read after the background leave post has been joined,
 * since their order and count are part of the check.
 */
#include "shared/service/room.h"

#include <gtest/gtest.h>

#include "shared/service/http_client.h"
#include "tests/support/fake_online_service.h"

using launcher::Room;
using launcher::RoomCheckIn;

namespace {

struct BodyCase {
  RoomCheckIn check_in;
  std::string body;
};

// Bodies are compared as whole strings, so the order of keys counts. Country, away, ask and lobby
// appear just when they are set, while games, blocked and invitable are written even when empty or
// false.
std::vector<BodyCase> body_cases() {
  RoomCheckIn plain;
  plain.secret = "00ff";
  plain.name = "Ann";
  plain.protocol = 3;
  plain.version = "0.4.0";

  RoomCheckIn full = plain;
  full.country = "SE";
  full.games = {"kestrune", "other"};
  full.invitable = true;
  full.blocked = {"p9"};
  full.lobby = true;
  full.away = true;
  full.ask_to = "p2";
  full.ask_game = "kestrune";
  full.ask_title = "Kestrune";

  RoomCheckIn lobby = plain;
  lobby.lobby = true;
  lobby.protocol = -2;
  // The quote is escaped and the tab is dropped, so the two n's end up side by side in the
  // expected body.
  lobby.name = "A\"n\tn";

  return {
      {plain,
       R"({"secret":"00ff","name":"Ann","games":[],"protocol":3,"version":"0.4.0","invitable":false,)"
       R"("blocked":[],"asks":true})"},
      {full,
       R"({"secret":"00ff","name":"Ann","country":"SE","games":["kestrune","other"],"protocol":3,)"
       R"("version":"0.4.0","invitable":true,"blocked":["p9"],"asks":true,"away":true,)"
       R"("ask":{"to":"p2","game":"kestrune","title":"Kestrune"},"lobby":true})"},
      {lobby,
       R"({"secret":"00ff","name":"A\"nn","games":[],"protocol":-2,"version":"0.4.0","invitable":false,)"
       R"("blocked":[],"asks":true,"lobby":true})"},
  };
}

}  // namespace

TEST(Room, CheckInBodies) {
  for (const BodyCase& c : body_cases()) EXPECT_EQ(launcher::check_in_body(c.check_in), c.body);
}

TEST(Room, ReadingAnswers) {
  // Of the three players the middle one has no id and is dropped, which leaves p1 and p3.
  const std::string full =
      R"({"id":"me","players":[{"id":"p1","name":"Bo","games":["kestrune","x\"y"],"country":"NO",)"
      R"("version":"0.4.0","ping":33,"asks":true,"away":true,"busy":true},{"name":"no id"},{"id":"p3"}],)"
      R"("others":[{"id":"o1"}],"invitations":[{"code":"C1","from":"p1"}],)"
      R"("matches":[{"code":"M1"}],"ask":{"to":"p1","game":"kestrune","state":"waiting"}})";
  const Room room = launcher::read_room(full);
  EXPECT_TRUE(room.ok);
  EXPECT_EQ(room.id, "me");
  ASSERT_EQ(room.players.size(), 2u);
  const launcher::RoomPlayer& p = room.players[0];
  EXPECT_EQ((std::vector<std::string>{p.id, p.name, p.country, p.version}),
            (std::vector<std::string>{"p1", "Bo", "NO", "0.4.0"}));
  EXPECT_EQ(p.games, (std::vector<std::string>{"kestrune", "x\"y"}));
  EXPECT_EQ(p.ping, 33);
  EXPECT_TRUE(p.asks && p.away && p.busy);
  EXPECT_EQ(room.players[1].id, "p3");
  // A missing ping reads as -1, which keeps it apart from a measured 0.
  EXPECT_EQ(room.players[1].ping, -1);
  EXPECT_FALSE(room.players[1].asks || room.players[1].away || room.players[1].busy);
  ASSERT_EQ(room.others.size(), 1u);
  EXPECT_EQ(room.others[0].id, "o1");
  ASSERT_EQ(room.invitations.size(), 1u);
  EXPECT_TRUE(room.has_matches);
  ASSERT_EQ(room.matches.size(), 1u);
  EXPECT_EQ((std::vector<std::string>{room.ask_to, room.ask_game, room.ask_state}),
            (std::vector<std::string>{"p1", "kestrune", "waiting"}));

  // In these answers ok follows the players list, even where our own id is not found; without that
  // list, invitations and matches are ignored too. has_matches tells an empty list from none at
  // all: [] gives true with no matches, a text in its place gives false.
  struct Case {
    std::string answer;
    bool ok, has_matches;
    std::string id, ask_state;
    size_t invitations;
  } cases[] = {
      {R"({"players":[{"id":"p1"}],"id":"late"})", true, false, "", "", 0},  // a player's id is not ours
      {R"({"id":"me","players":[],"ask":{"to":"p1","game":"g"}})", true, false, "me", "", 0},
      {R"({"invitations":[{"code":"C1"}],"matches":[{"code":"M"}]})", false, false, "", "", 0},
      {R"({"error":"players only"})", false, false, "", "", 0},
      {R"({"id":"me","players":[],"matches":"none"})", true, false, "me", "", 0},
      {R"({"id":"me","players":[],"matches":[]})", true, true, "me", "", 0},
  };
  for (const Case& c : cases) {
    const Room r = launcher::read_room(c.answer);
    EXPECT_EQ(r.ok, c.ok) << c.answer;
    EXPECT_EQ(r.has_matches, c.has_matches) << c.answer;
    EXPECT_EQ(r.id, c.id) << c.answer;
    EXPECT_EQ(r.ask_state, c.ask_state) << c.answer;
    EXPECT_EQ(r.invitations.size(), c.invitations) << c.answer;
    EXPECT_TRUE(r.matches.empty()) << c.answer;
  }
}

TEST(OnlineService, CheckInsAndLeaving) {
  FakeOnlineService service({
      {"POST", "/v1/room", 200, R"({"id":"me","players":[{"id":"p1","name":"Bo"}]})"},
      {"POST", "/v1/room/leave", 200, "{}"},
      {"POST", "/down/v1/room", 503, R"({"error":"try later"})"},
  });
  ASSERT_TRUE(service.running());
  const std::vector<BodyCase> cases = body_cases();
  for (const BodyCase& c : cases) {
    const Room room = launcher::room_check_in(service.address("/v1/room"), c.check_in);
    EXPECT_TRUE(room.ok);
    EXPECT_EQ(room.id, "me");
    ASSERT_EQ(room.players.size(), 1u);
  }
  EXPECT_FALSE(launcher::room_check_in(service.address("/down/v1/room"), cases[0].check_in).ok);
  RoomCheckIn no_secret = cases[0].check_in;
  no_secret.secret.clear();
  EXPECT_FALSE(launcher::room_check_in(service.address("/v1/room"), no_secret).ok);
  launcher::room_leave(service.address("/v1/room"), "00ff");
  // room_leave posts in the background. Without this wait the requests read next could lack the
  // leave, and back() would then be another request.
  launcher::join_detached_posts();

  const std::vector<FakeRequest> seen = service.requests();
  // Three bodies, the check-in answered with 503 and the leave make five; the check-in with the
  // cleared secret adds none.
  ASSERT_EQ(seen.size(), cases.size() + 2) << "nothing is sent without a secret";
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(seen[i].path, "/v1/room");
    EXPECT_EQ(seen[i].content_type, "application/json");
    EXPECT_EQ(seen[i].body, cases[i].body);
  }
  EXPECT_EQ(seen.back().path, "/v1/room/leave");
  EXPECT_EQ(seen.back().body, R"({"secret":"00ff"})");
}

// 32 hex digits carry 128 bits, so two equal secrets in a row mean a broken generator and not bad
// luck.
TEST(Room, Secrets) {
  const std::string a = launcher::new_room_secret(), b = launcher::new_room_secret();
  EXPECT_NE(a, b);
  for (const std::string& s : {a, b}) {
    EXPECT_EQ(s.size(), 32u);
    EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos) << s;
  }
}
