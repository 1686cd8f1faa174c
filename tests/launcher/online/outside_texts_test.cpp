// Texts that the service and other players write reach the online cards cut to their rows and
// cleaned: a code lookup's refusal, a player's name in the room, an invitation's sender and a lobby
// match's host.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "launcher/online/outside_texts.h"
#include "tests/launcher/fake_library.h"
#include "tests/launcher/online/room_fixture.h"

namespace {

const std::string kBox = "\xEF\xBF\xBD";

std::string times(const std::string& piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

struct OutsideText {
  std::string raw;
  std::string as_name;     // in a row of at most kShownNameBytes
  std::string as_message;  // in a note of at most kShownMessageBytes
};

const std::vector<OutsideText>& outside_texts() {
  static const std::vector<OutsideText> cases = {
      {"Bo\x1b[31mred\x07", "Bo[31mred", "Bo[31mred"},
      {"Version 9.9.9\xff is out", "Version 9.9.9" + kBox + " is out", "Version 9.9.9" + kBox + " is out"},
      {std::string("nul\0in\r\nside", 12), "nulinside", "nulinside"},
      {times("\xc3\xa9", 1 << 19), times("\xc3\xa9", 32), times("\xc3\xa9", 150)},  // 1 MB of text
      {std::string(1 << 20, '\x80'), times(kBox, 21), times(kBox, 100)},
  };
  return cases;
}

TEST(outside_texts, ACodeLookupsRefusalIsCutAndCleaned) {
  launchertest::FakeLibrary tree("outside-texts-code");
  std::unique_ptr<launcher::App> app = tree.make_app();
  for (const OutsideText& c : outside_texts()) {
    launcher::CodeLookup refusal;
    refusal.status = 409;
    refusal.error = c.raw;
    std::promise<launcher::CodeLookup> answer;
    answer.set_value(refusal);
    app->online().code_job_code() = "AB12";
    app->online().code_job() = answer.get_future();
    app->online().take_code_answer();
    EXPECT_EQ(app->online().join_code_note(), c.as_message) << c.raw.substr(0, 40);
  }
}

TEST(outside_texts, NamesInTheRoomAndTheLobbyAreCutAndCleaned) {
  roomtest::RoomApp room_app("outside-texts-room");
  launcher::App& app = room_app.make_with();
  launcher::App& lobby_launcher = app;
  // The first look at a lobby starts its fetch (which fails at once); the answers below take its place.
  lobby_launcher.online().follow_lobby(onlinetest::kNowhere);
  if (lobby_launcher.online().lobby_job().valid()) lobby_launcher.online().lobby_job().wait();
  for (const OutsideText& c : outside_texts()) {
    launcher::Room room = roomtest::answered_room();
    room.players = {roomtest::player("p1", c.raw)};
    room.others = {roomtest::player("o1", c.raw)};
    room.invitations = {roomtest::invitation("C1", "p1", c.raw)};
    room_app.enter_with(room);
    ASSERT_EQ(app.online().room().players.size(), 1u);
    EXPECT_EQ(app.online().room().players[0].name, c.as_name) << c.raw.substr(0, 40);
    EXPECT_EQ(app.online().room().others[0].name, c.as_name) << c.raw.substr(0, 40);
    ASSERT_EQ(app.online().room().invitations.size(), 1u);
    EXPECT_EQ(app.online().room().invitations[0].name, c.as_name) << c.raw.substr(0, 40);

    launcher::OpenMatch match;
    match.code = "M1";
    match.name = c.raw;
    match.title = c.raw;
    std::promise<std::pair<bool, std::vector<launcher::OpenMatch>>> fetched;
    fetched.set_value({true, {match}});
    lobby_launcher.online().lobby_job() = fetched.get_future();
    lobby_launcher.online().follow_lobby(onlinetest::kNowhere);
    ASSERT_EQ(lobby_launcher.online().lobby().size(), 1u);
    EXPECT_EQ(lobby_launcher.online().lobby()[0].name, c.as_name) << c.raw.substr(0, 40);
    EXPECT_EQ(lobby_launcher.online().lobby()[0].code, "M1");
  }
}

}  // namespace
