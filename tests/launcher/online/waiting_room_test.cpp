// The waiting room's follower on the loopback stand-in service: the check-in's body, its periods
// (failed answers, a pending challenge, the background), the away rule, chimes for new invitations,
// leaving while a check-in is under way, and leaving when a game starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "launcher/online/waiting_room.h"
#include "launcher/platform/chime.h"
#include "tests/launcher/online/room_fixture.h"

namespace {

using roomtest::RoomApp;

// The smallest answer the tests treat as good: one's own id, one player and two empty lists. The
// id and the single player are what later checks look for.
const std::string kGoodRoom =
    R"({"id":"me1","players":[{"id":"p1","name":"Bo","games":["kestrune"],"country":"br","ping":35}],)"
    R"("others":[],"invitations":[]})";

// The body with its secret replaced by "S".
std::string without_secret(const std::string& body) {
  // The secret is random, so it has to be taken out before a whole body can be compared. The 33
  // stands for its 32 characters and the closing quote; a body of another shape comes back
  // unchanged and fails the comparison with its real text. What follows the secret is kept from
  // the closing quote on.
  const std::string head = "{\"secret\":\"";
  if (body.compare(0, head.size(), head) != 0 || body.size() < head.size() + 33) return body;
  return head + "S" + body.substr(head.size() + 32);
}

// Empty pieces at the start, in the middle and at the end are dropped, so a stray comma never
// turns into a blocked player with an empty id.
TEST(waiting_room, BlockedListsSkipEmptyPieces) {
  EXPECT_EQ(launcher::blocked_ids(",x,,y,"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(launcher::blocked_ids(""), std::vector<std::string>{});
  EXPECT_EQ(launcher::blocked_ids("a"), std::vector<std::string>{"a"});
}

TEST(waiting_room, CheckInsCarryTheSettingsAndFollowTheirPeriods) {
  // The first check-in fails (no "players"), the rest are answered.
  FakeOnlineService service({{"POST", "/v1/room", 200, kGoodRoom}}, FakeScript{{{"POST", "/v1/room", 500, "{}"}}, "", 0});
  ASSERT_TRUE(service.running());
  RoomApp r("room-periods", service.address("/v1/room"));
  ASSERT_TRUE(r.harness.ok());
  // Each setting here differs from what is sent or kept: "br" goes out as "BR", the blocked list
  // loses its empty pieces, and the stored secret "short" has the wrong length and must be
  // replaced.
  launcher::App& app = r.make_with(
      "[game]\ndisc = /games/kestrune.cue\n[online]\nname = Ana\ncountry = br\ninvitable = 0\n"
      "blocked = ,x,,y,\nrefresh = 5\nroom = short\n");
  auto check_ins = [&] { return roomtest::requests_to(service, "/v1/room"); };

  r.step();
  ASSERT_TRUE(app.online().room_job().valid()) << "entering the room checks in at once";
  EXPECT_TRUE(app.online().in_room());
  // Waits for the answer and then takes one more step, because an answer reaches the room only
  // when the follower steps.
  r.until_answered();
  EXPECT_FALSE(app.online().room().ok);
  ASSERT_EQ(check_ins().size(), 1u);
  const std::string body = check_ins()[0].body;
  EXPECT_EQ(without_secret(body),
            R"({"secret":"S","name":"Ana","country":"BR","games":["kestrune"],"protocol":6003,"version":"0.4.0",)"
            R"("invitable":false,"blocked":["x","y"],"asks":true})");
  EXPECT_EQ(check_ins()[0].content_type, "application/json");

  // The secret replaced the stored one of the wrong length, and only the owner reads the file now.
  const std::string secret = app.settings.ini.get("online", "room");
  // 32 lower-case hexadecimal digits; the lines after this check that the same value was both sent
  // and stored.
  ASSERT_EQ(secret.size(), 32u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(body.find(secret), std::string::npos);
  EXPECT_NE(r.tree.launcher_ini().find("room=" + secret), std::string::npos);
  struct stat file {};
  ASSERT_EQ(::stat((r.tree.home() / "launcher.ini").c_str(), &file), 0);
  // The secret identifies the player to the service, so the file's mode must be exactly 0600, with
  // nothing for group or others.
  EXPECT_EQ(file.st_mode & 0777, 0600u);

  struct Wait {
    double ms;
    bool starts;
  };
  // The waits add up: {2999, false}, {1, true} means no check-in at 2,999 ms and one at 3,000 ms.
  // The last wait of each list must start a check-in, since the step after the loop takes its
  // answer and the next list counts from there. Time is moved by advance_ms, so waiting for the
  // service doesn't upset the 1 ms steps.
  auto follow = [&](const std::vector<Wait>& waits, const char* what) {
    for (const Wait& w : waits) {
      r.advance_ms(w.ms);
      r.step();
      EXPECT_EQ(app.online().room_job().valid(), w.starts) << what << " after " << w.ms;
    }
    r.until_answered();
  };
  // Until the first good answer: 3,000 ms, counted from the failed answer.
  follow({{2999, false}, {1, true}}, "unanswered");
  EXPECT_TRUE(app.online().room().ok);
  EXPECT_EQ(app.online().room().id, "me1");
  ASSERT_EQ(app.online().room().players.size(), 1u);
  // Then the refresh setting's 5 seconds.
  follow({{4999, false}, {1, true}}, "refresh");
  // In the background, 10 seconds.
  r.focused = false;
  // The background period replaces the 5 seconds of the setting, which would otherwise have
  // started a check-in by 9,999 ms.
  follow({{9999, false}, {1, true}}, "background");
  r.focused = true;
  // A pending challenge asks every second, and the ask goes with the check-in.
  app.online().challenge() = {"p1", "Bo", "kestrune", 0, app.now_ms()};
  // The pending challenge shortens the same 5 seconds to one.
  follow({{999, false}, {1, true}}, "challenge");
  EXPECT_NE(check_ins().back().body.find(R"("asks":true,"ask":{"to":"p1","game":"kestrune","title":"Kestrune"})"),
            std::string::npos)
      << check_ins().back().body;
  // Cleared so that the next body carries no ask.
  app.online().challenge() = launcher::OnlineRoom::Challenge();

  // The secret stays once it has the right length; an input-less 10 minutes send "away".
  r.advance_ms(600001);
  EXPECT_TRUE(app.online().room_away());
  r.step();
  r.until_answered();
  // The closing brace is part of the text looked for, so "away" must be the last field and no ask
  // may follow it.
  EXPECT_NE(check_ins().back().body.find(R"("asks":true,"away":true})"), std::string::npos)
      << check_ins().back().body;
  EXPECT_EQ(app.settings.ini.get("online", "room"), secret);
}

TEST(waiting_room, AwayAfterTenMinutesWithoutInputOrAGame) {
  RoomApp r("room-away");
  launcher::App& app = r.make_with();
  // last_active is still 0, which means that no activity was seen yet and must not be read as a
  // very long absence.
  EXPECT_FALSE(app.online().room_away()) << "no input yet";
  r.step();
  ASSERT_NE(app.last_active, 0u) << "coming into the room counts as activity";
  r.advance_ms(600000);
  // The limit itself still counts as present; the player is away from 600,001 ms on.
  EXPECT_FALSE(app.online().room_away()) << "600,000 ms exactly";
  r.advance_ms(1);
  EXPECT_TRUE(app.online().room_away());

  // A key release does not count; a key press does.
  recomp::sdl::Event release;
  release.type = recomp::sdl::kEventKeyUp;
  app.consume(release);
  // Letting go of a key leaves last_active alone, so the absence goes on. The clock hasn't moved
  // since, so the change after the press is due to the press alone.
  EXPECT_TRUE(app.online().room_away());
  recomp::sdl::Event press;
  press.type = recomp::sdl::kEventKeyDown;
  app.consume(press);
  EXPECT_FALSE(app.online().room_away());
}

TEST(waiting_room, NewInvitationCodesChimeOnceAndMutedNever) {
  RoomApp r("room-chimes");
  launcher::App& app = r.make_with();
  using roomtest::invitation;
  auto with = [](std::vector<launcher::Invitation> invitations) {
    launcher::Room room = roomtest::answered_room();
    room.invitations = std::move(invitations);
    return room;
  };
  // Entering with an invitation already waiting counts as new and chimes.
  r.enter_with(with({invitation("c1", "p1", "Bo")}));
  EXPECT_EQ(r.chimes, 1);
  struct Step {
    std::vector<launcher::Invitation> invitations;
    std::vector<std::string> handled;  // acted upon before the answer
    int chimes;
    const char* what;
  };
  // The counts are running totals, and each step builds on the one before. A code is remembered
  // only while answers still carry it, so c1 chimes again after the empty answer. The last step
  // brings c3 and c4 together and adds one chime, from 2 to 3.
  const std::vector<Step> steps = {
      {{invitation("c1", "p1", "Bo")}, {}, 1, "the same code again"},
      {{}, {}, 1, "gone"},
      {{invitation("c1", "p1", "Bo")}, {}, 2, "back after it was gone"},
      {{invitation("c1", "p1", "Bo"), invitation("c2", "p2", "Cy")}, {"c2"}, 2, "a handled code"},
      {{invitation("c1", "p1", "Bo"), invitation("c3", "p2", "Cy"), invitation("c4", "p3", "Di")}, {}, 3,
       "two new codes in one answer"},
  };
  for (const Step& s : steps) {
    // Marked before the answer arrives, as when the player has already acted on the invitation;
    // the follower must then stay silent about it.
    for (const std::string& code : s.handled) app.online().handled_invitations().push_back(code);
    r.answer_with(with(s.invitations));
    r.step();
    EXPECT_EQ(r.chimes, s.chimes) << s.what;
  }
  // The last answer no longer has c2, so its handled mark is dropped as well and the list can't
  // grow without end.
  EXPECT_EQ(app.online().handled_invitations(), std::vector<std::string>{}) << "c2 no longer stands";
  EXPECT_EQ(app.online().announced_invitations(), (std::vector<std::string>{"c1", "c3", "c4"}));

  // Set while the room is running, so the follower must read the setting when the answer comes and
  // not once at the start.
  app.settings.ini.set("audio", "muted", "1");
  r.answer_with(with({invitation("c5", "p1", "Bo")}));
  r.step();
  EXPECT_EQ(r.chimes, 3) << "muted";
}

// The chime itself on SDL's dummy audio device, once a process (the player is made once).
TEST(waiting_room, TheChimeSoundsOnTheDeviceUnlessMuted) {
  // The threadsafe style runs the test program anew for each death test, so the child doesn't
  // start as a fork of a process that has other threads. It also gives each of the two cases a
  // player of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool muted : {false, true}) {
    // The child reports through its exit code: 1 means that something was queued although muted, 2
    // that nothing was set up although it should sound. A queue length of -1 is expected when
    // muted; 0 passes as heard, so the test doesn't depend on how much has already been played.
    EXPECT_EXIT(
        {
          setenv("SDL_AUDIODRIVER", "dummy", 1);
          RoomApp r(muted ? "room-chime-muted" : "room-chime-heard");
          launcher::App& app = r.make_with(muted ? "[audio]\nmuted = 1\n" : "");
          app.online().set_chime(launcher::play_chime);
          launcher::Room room = roomtest::answered_room();
          room.invitations = {roomtest::invitation("c1", "p1", "Bo")};
          r.enter_with(room);
          const int queued = launcher::chime_bytes_queued();
          std::exit(muted ? (queued == -1 ? 0 : 1) : (queued >= 0 ? 0 : 2));
        },
        testing::ExitedWithCode(0), "")
        << (muted ? "muted" : "heard");
  }
}

TEST(waiting_room, LeavingDuringACheckInPostsOneLeaveOnlyAfterAGoodAnswer) {
  // Answers take 300 ms; the second check-in fails.
  FakeScript script{{{"POST", "/v1/room", -1, ""}, {"POST", "/v1/room", 500, "{}"}}, "/v1/room", 0.3};
  FakeOnlineService service({{"POST", "/v1/room", 200, kGoodRoom}, {"POST", "/v1/room/leave", 200, "{}"}}, script);
  ASSERT_TRUE(service.running());
  RoomApp r("room-leave", service.address("/v1/room"));
  launcher::App& app = r.make_with();
  auto leaves = [&] { return roomtest::requests_to(service, "/v1/room/leave"); };

  r.step();
  ASSERT_TRUE(app.online().room_job().valid());
  // The room counts as left at once, though the check-in is still on its way.
  r.step(false);
  EXPECT_FALSE(app.online().in_room());
  EXPECT_EQ(leaves().size(), 0u) << "the leave waits for the answer";
  // The false has to be passed on: a plain until_answered() would step with the page open and
  // enter the room again.
  r.until_answered(false);
  ASSERT_EQ(leaves().size(), 1u);
  // The leave carries the secret alone, the same one that the check-in sent.
  EXPECT_EQ(leaves()[0].body, "{\"secret\":\"" + app.settings.ini.get("online", "room") + "\"}");
  EXPECT_FALSE(app.online().room().ok) << "the answer of a room left is dropped";
  r.step(false);
  EXPECT_EQ(leaves().size(), 1u) << "one leave a leaving";

  // Coming back checks in at once; this answer fails, so no leave follows it.
  r.step();
  ASSERT_TRUE(app.online().room_job().valid());
  r.step(false);
  r.until_answered(false);
  // The failed answer never brought the player into the room, so there is nothing to leave and the
  // count stays at one.
  EXPECT_EQ(leaves().size(), 1u);

  // With no check-in under way the leave goes at once.
  r.step();
  // This time the answer is taken while still in the room, so the step that leaves finds no
  // check-in to wait for.
  r.until_answered();
  ASSERT_TRUE(app.online().room().ok);
  r.step(false);
  EXPECT_EQ(leaves().size(), 2u);
  EXPECT_TRUE(app.online().room().players.empty()) << "the room is emptied on leaving";
  // Back to 0, the state before any answer, so the card starts with "Looking…" again on the next
  // visit.
  EXPECT_EQ(app.online().room_answered(), 0u);
}

TEST(waiting_room, StartingTheGameLeavesTheRoomAndMinimizedKeepsIt) {
  FakeOnlineService service({{"POST", "/v1/room", 200, kGoodRoom}, {"POST", "/v1/room/leave", 200, "{}"}});
  ASSERT_TRUE(service.running());
  RoomApp r("room-game", service.address("/v1/room"));
  launcher::App& app = r.make_with();
  r.step();
  r.until_answered();
  ASSERT_TRUE(app.online().room().ok);

  // Minimized, the room goes on checking in.
  r.advance_ms(3000);
  // No step is taken here: minimized() itself has to move the follower on, since no page is drawn
  // to do it.
  app.minimized();
  EXPECT_TRUE(app.online().room_job().valid());
  r.until_answered();

  ::setenv("FAKE_KESTRUNE_SLEEP_MS", "300", 1);
  // The variable is set only around this call, so the program started here sleeps 300 ms and is
  // still running at the step below, while later starts aren't slowed.
  app.play(0, {}, false);
  ::unsetenv("FAKE_KESTRUNE_SLEEP_MS");
  ASSERT_TRUE(app.any_running()) << app.settings.slots[0]->message;
  // step() passes false while a game runs, so the follower sees the same as when the page is
  // closed and leaves.
  r.step();
  EXPECT_FALSE(app.online().in_room());
  EXPECT_EQ(roomtest::requests_to(service, "/v1/room/leave").size(), 1u);
  app.minimized();
  EXPECT_FALSE(app.online().room_job().valid()) << "out of the room, minimized does nothing";
  while (app.any_running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(waiting_room, FramesGoOnWhileACheckInWaits) {
  FakeOnlineService service({{"POST", "/v1/room", 200, kGoodRoom}}, FakeScript{{}, "/v1/room", 2.0});
  ASSERT_TRUE(service.running());
  RoomApp r("room-frames", service.address("/v1/room"));
  ASSERT_TRUE(r.harness.ok());
  launcher::App& app = r.make_with();
  // The page is drawn first and the follower moved afterwards, so an answer taken in one frame is
  // visible in the next.
  auto page = [&] {
    launcher::single_online_page(app.online(), 860);
    app.follow_room(true);
  };
  r.frame(page);
  ASSERT_TRUE(app.online().room_job().valid());
  int frames = 0;
  bool looking = false;
  const auto start = std::chrono::steady_clock::now();
  // Ends when the follower, called inside the frame, has taken the answer; the 20 seconds stop a
  // test whose answer never comes.
  while (app.online().room_job().valid() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    r.frame(page);
    looking = looking || r.harness.item("Looking…");
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // With the answer held back for 2 seconds and pauses of 10 ms there is time for up to about 200
  // frames, so 20 leaves room for a slow machine. A frame that waited for the answer would leave
  // the count at about one.
  EXPECT_GE(frames, 20) << "a frame waited for the service";
  EXPECT_TRUE(looking);
  // The loop's last frame drew the page before it took the answer, so one more frame is needed to
  // show Bo.
  r.frame(page);
  EXPECT_TRUE(r.harness.item("Bo"));
}

}  // namespace
