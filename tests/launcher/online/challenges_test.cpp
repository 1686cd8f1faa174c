// Challenges and invitations: how each ask state of the room settles the player's own challenge,
// the 45-second limits, a crossed challenge joined in the same answer, accepting, blocking and the
// words of a host that invites a player.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launcher/online/challenges.h"
#include "tests/launcher/online/room_fixture.h"

namespace {

using roomtest::RoomApp;
using Words = std::vector<std::string>;

// The words of the stand-in game's last run, after the game's own arguments (from the first word
// given as `from`).
Words run_words(const RoomApp& r, const std::string& from) {
  // The record holds tab-separated lines, and only what follows the last "run" line counts, so
  // words of an earlier run in the same folder can't leak into the result. A record without a run
  // gives an empty list.
  Words words;
  const std::string text = launchertest::read_text(r.tree.scratch / "record.txt");
  size_t at = text.rfind("run\n");
  if (at == std::string::npos) return words;
  bool on = false;
  // The 4 is the length of "arg" and its tab: for "arg\t--host\n" found at 10, the line ends at 20
  // and the word is the 6 characters from 14. Once `from` has been seen `on` stays set, so values
  // that follow are kept as well as words. If the last line has no newline, `end` is npos: substr
  // stops at the end of the text and the next find ends the loop.
  while ((at = text.find("arg\t", at)) != std::string::npos) {
    const size_t end = text.find('\n', at);
    const std::string word = text.substr(at + 4, end - at - 4);
    on = on || word == from;
    if (on) words.push_back(word);
    at = end;
  }
  return words;
}

// The tests read the game's record only after this returns, since a game still running may not
// have written all its words. The loop has no limit of its own.
void wait_for_game(launcher::App& app) {
  while (app.any_running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Starts from the fixture's ordinary answer and replaces only the three ask fields, so a test
// differs from an unreported challenge in nothing but the ask.
launcher::Room asked(const std::string& to, const std::string& game, const std::string& state) {
  launcher::Room room = roomtest::answered_room();
  room.ask_to = to;
  room.ask_game = game;
  room.ask_state = state;
  return room;
}

TEST(challenges, EachAskStateEndsWithItsNote) {
  RoomApp r("challenge-states");
  launcher::App& app = r.make_with();
  struct Case {
    const char* state;
    bool pending;
    const char* note;
  };
  const std::vector<Case> cases = {
      {"", true, ""},
      {"waiting", true, ""},
      {"declined", false, "Bo declined."},
      {"unanswered", false, "Bo didn't answer."},
      {"busy", false, "Bo is starting another match."},
      {"gone", false, "Bo can't be challenged right now: away, or gone."},
      {"crossed", false, "Bo challenged you too: joining their match."},
  };
  // One App serves all the cases, so the note and the awaited match of the case before are cleared
  // first. The "crossed" case has to stay last, because the checks after the loop read the
  // joining() it leaves behind.
  for (const Case& c : cases) {
    app.online().joining() = launcher::OnlineRoom::Joining();
    app.online().challenge_note().clear();
    app.online().start_challenge(0, roomtest::player("p1", "Bo", true));
    EXPECT_EQ(app.online().room_answered(), 0u) << "the ask goes out at once";
    // The room is put in place by hand and follow_challenges() called directly, so the outcome
    // depends on this ask alone and no service is needed.
    app.online().room() = asked("p1", "kestrune", c.state);
    app.online().follow_challenges();
    EXPECT_EQ(!app.online().challenge().to.empty(), c.pending) << c.state;
    EXPECT_EQ(app.online().challenge_note(), c.note) << c.state;
    // An empty note means the challenge is still pending, so there is no time of a note to
    // compare.
    if (!c.note[0]) continue;
    EXPECT_EQ(app.online().challenge_note_at(), app.now_ms()) << c.state;
  }
  EXPECT_EQ(app.online().joining().from, "p1") << "crossed: the launcher waits for their match";
  EXPECT_EQ(app.online().joining().name, "Bo");
  EXPECT_EQ(app.online().joining().game, "kestrune");

  // An ask for another player or game is not this challenge's.
  app.online().start_challenge(0, roomtest::player("p1", "Bo", true));
  // Both asks say "declined", which would end the challenge if they were taken for it. The first
  // differs only in the player and the second only in the game, so both have to match before a
  // state counts.
  app.online().room() = asked("p2", "kestrune", "declined");
  app.online().follow_challenges();
  app.online().room() = asked("p1", "other", "declined");
  app.online().follow_challenges();
  EXPECT_EQ(app.online().challenge().to, "p1");
}

TEST(challenges, UnreportedChallengesEndAfter45SecondsAndWaitingOnesGoOn) {
  RoomApp r("challenge-limit");
  launcher::App& app = r.make_with();
  app.online().start_challenge(0, roomtest::player("p1", "Bo", true));
  app.online().room() = roomtest::answered_room();
  // Time here is the fixture's clock, moved by hand, so nothing really waits. The limit is passed
  // only when the age is greater than 45,000 ms: 45,000 still stands and 45,001 is over.
  r.advance_ms(45000);
  app.online().follow_challenges();
  EXPECT_EQ(app.online().challenge().to, "p1") << "at exactly 45,000 ms it still stands";
  r.advance_ms(1);
  app.online().follow_challenges();
  EXPECT_TRUE(app.online().challenge().to.empty());
  // The whole challenge goes back to its empty values, not just the player's id, so no slot or
  // start time is left over for the next one.
  EXPECT_EQ(app.online().challenge().slot, 0u);
  EXPECT_EQ(app.online().challenge().since, 0u);
  EXPECT_EQ(app.online().challenge_note(), "") << "dropped without a note";

  app.online().start_challenge(0, roomtest::player("p1", "Bo", true));
  app.online().room() = asked("p1", "kestrune", "waiting");
  // Well past the 45 seconds, but the room still carries the ask as "waiting", and a reported ask
  // is not ended by its age.
  r.advance_ms(120000);
  app.online().follow_challenges();
  EXPECT_EQ(app.online().challenge().to, "p1") << "the service still reports it";

  // A join whose match never comes ends with a note.
  app.online().joining() = {"p2", "Cy", "kestrune", app.now_ms()};
  // Takes the ask out of the room again, so the note expected below can come only from the join
  // that ran out. Its limit counts from the time given as the fourth value above, with the same
  // edge at 45,000 ms.
  app.online().room() = roomtest::answered_room();
  r.advance_ms(45000);
  app.online().follow_challenges();
  EXPECT_EQ(app.online().joining().from, "p2");
  r.advance_ms(1);
  app.online().follow_challenges();
  EXPECT_TRUE(app.online().joining().from.empty());
  EXPECT_EQ(app.online().challenge_note(), "Cy's game didn't start: the challenge is over.");
}

TEST(challenges, AcceptedStartsTheInvitingHostOrSaysWhyNot) {
  {
    RoomApp r("challenge-accepted");
    launcher::App& app = r.make_with("[game]\ndisc = /games/kestrune.cue\n[online]\nname = Ana\n");
    app.online().load();
    app.online().start_challenge(0, roomtest::player("p1", "Bo", true));
    app.online().room() = asked("p1", "kestrune", "accepted");
    app.online().follow_challenges();
    // The accepted answer both writes the note and starts the game within the one
    // follow_challenges() call, so the game must be running straight after it.
    EXPECT_EQ(app.online().challenge_note(), "Bo accepted: starting the match.");
    ASSERT_TRUE(app.any_running());
    wait_for_game(app);
    // The value "p1:me1" is the invited player's id, a colon and the player's own room id. The
    // delay is "2" although the settings name none, so that is what goes out when the player
    // hasn't chosen.
    EXPECT_EQ(run_words(r, "--host"),
              (Words{"--host", "--net-name", "Ana", "--net-invite", "p1:me1", "--net-invite-name", "Bo", "--net-delay",
                     "2"}));
  }
  {
    // The disc was refused: nothing starts, and the player hears of it.
    RoomApp r("challenge-accepted-refused");
    launcher::App& app = r.make_with("[game]\ndisc = /games/kestrune.bad\n");
    app.online().start_challenge(0, roomtest::player("p1", "Bo", true));
    app.online().room() = asked("p1", "kestrune", "accepted");
    app.online().follow_challenges();
    // The challenge ends even though no game started. Only the note tells the player the
    // difference from the case above.
    EXPECT_TRUE(app.online().challenge().to.empty());
    EXPECT_EQ(app.online().challenge_note(), "Bo accepted, but your game can't start now.");
    EXPECT_FALSE(app.any_running());
  }
}

TEST(challenges, ACrossedChallengeAndTheirInvitationInOneAnswerJoinAtOnce) {
  // K0 is from the right player and for the right game, but with "ask" true it is a challenge and
  // not a match to join. K1 and K2 both fit, so the order in the answer decides between them.
  const std::string answer =
      R"({"id":"me1","players":[],"ask":{"to":"p1","game":"kestrune","state":"crossed"},"invitations":[)"
      R"({"code":"K0","from":"p1","name":"Bo","game":"kestrune","ask":true},)"
      R"({"code":"K1","from":"p1","name":"Bo","game":"kestrune","ask":false},)"
      R"({"code":"K2","from":"p1","name":"Bo","game":"kestrune","ask":false}]})";
  FakeOnlineService service({{"POST", "/v1/room", 200, answer}});
  ASSERT_TRUE(service.running());
  RoomApp r("challenge-crossed", service.address("/v1/room"));
  launcher::App& app = r.make_with("[game]\ndisc = /games/kestrune.cue\n[online]\nname = Ana\n");
  // The challenge must stand before the step that checks in, because the crossed ask in the answer
  // is matched against it.
  app.online().start_challenge(0, roomtest::player("p1", "Bo", true));
  r.step();
  r.until_answered();
  // Both are empty because the one answer did two things in turn: the crossed ask turned the
  // challenge into a wait for Bo's match, and K1 then ended that wait. With the states handled the
  // other way round, K1 would have had nothing waiting for it.
  EXPECT_TRUE(app.online().challenge().to.empty());
  EXPECT_TRUE(app.online().joining().from.empty()) << "joined";
  EXPECT_EQ(app.online().handled_invitations(), Words{"K1"}) << "the first plain invitation in answer order";
  ASSERT_TRUE(app.any_running());
  wait_for_game(app);
  EXPECT_EQ(run_words(r, "--join"), (Words{"--join", "K1", "--net-name", "Ana"}));
}

TEST(challenges, AcceptingAChallengeWaitsForTheirMatchUntilTheRoomSaysNo) {
  FakeOnlineService service({{"POST", "/v1/room/accept", 200, R"({"accepted":false})"}});
  ASSERT_TRUE(service.running());
  RoomApp r("challenge-accept", service.address("/v1/room"));
  launcher::App& app = r.make_with();
  r.enter_with(roomtest::answered_room());
  // A challenge to somebody else is left open on purpose, so that accepting Bo's has one to end.
  app.online().start_challenge(0, roomtest::player("p2", "Cy", true));
  // Any value but 0 would do: it lets the check for 0 below prove that accepting makes the next
  // check-in due at once.
  app.online().set_room_answered(7);
  app.online().accept_challenge(0, roomtest::invitation("K9", "p1", "Bo", true));
  EXPECT_TRUE(app.online().challenge().to.empty()) << "accepting ends the player's own challenge";
  EXPECT_EQ(app.online().joining().from, "p1");
  EXPECT_EQ(app.online().handled_invitations(), Words{"K9"});
  EXPECT_EQ(app.online().room_answered(), 0u);
  // The checks above hold while the request is still out. Waiting for the job only makes its
  // answer ready; the step after it takes the answer, and only then does "accepted": false end the
  // wait for the match.
  app.online().accept_job().wait();
  r.step();
  EXPECT_TRUE(app.online().joining().from.empty());
  EXPECT_EQ(app.online().challenge_note(), "Bo's challenge is over: they took it back, or it ran out.");
  const std::vector<FakeRequest> accepts = roomtest::requests_to(service, "/v1/room/accept");
  ASSERT_EQ(accepts.size(), 1u);
  // The request names the challenger by id and the player by the room secret from the settings.
  // The invitation's code, K9, is not sent.
  EXPECT_EQ(accepts[0].body, "{\"secret\":\"" + app.settings.ini.get("online", "room") + "\",\"from\":\"p1\"}");
}

TEST(challenges, BlockingTwiceBlocksOnce) {
  FakeOnlineService service({{"POST", "/v1/room/decline", 200, "{}"}});
  ASSERT_TRUE(service.running());
  RoomApp r("challenge-block", service.address("/v1/room"));
  launcher::App& app = r.make_with();
  launcher::Room room = roomtest::answered_room();
  // The player p1 stands twice among the players, once among the others and behind two
  // invitations, one plain and one a challenge. Removing only the first entry found would fail the
  // checks below.
  room.players = {roomtest::player("p1", "Bo"), roomtest::player("p2", "Cy"), roomtest::player("p1", "Bo")};
  room.others = {roomtest::player("p3", "Di"), roomtest::player("p1", "Bo")};
  room.invitations = {roomtest::invitation("c1", "p1", "Bo"), roomtest::invitation("c2", "p2", "Cy"),
                      roomtest::invitation("c3", "p1", "Bo", true)};
  r.enter_with(room);
  auto ids = [](const std::vector<launcher::RoomPlayer>& list) {
    Words out;
    for (const launcher::RoomPlayer& p : list) out.push_back(p.id);
    return out;
  };

  app.online().block("p1");
  EXPECT_EQ(app.settings.ini.get("online", "blocked"), "p1");
  EXPECT_NE(r.tree.launcher_ini().find("blocked=p1"), std::string::npos) << "saved at once";
  EXPECT_EQ(ids(app.online().room().players), Words{"p2"});
  EXPECT_EQ(ids(app.online().room().others), Words{"p3"});
  // The plain invitation c1 and the challenge c3 are both marked as handled, while c2 from another
  // player stays open.
  EXPECT_EQ(app.online().handled_invitations(), (Words{"c1", "c3"}));
  EXPECT_EQ(app.online().room_answered(), 0u);
  std::vector<FakeRequest> declines = roomtest::requests_to(service, "/v1/room/decline");
  ASSERT_EQ(declines.size(), 2u);
  const std::string secret = app.settings.ini.get("online", "room");
  // Each decline goes on a thread of its own, so they may arrive in either order.
  std::set<std::string> bodies = {declines[0].body, declines[1].body};
  EXPECT_EQ(bodies, (std::set<std::string>{"{\"secret\":\"" + secret + "\",\"code\":\"c1\"}",
                                           "{\"secret\":\"" + secret + "\",\"code\":\"c3\"}"}));

  // Again: nothing at all changes.
  launchertest::write_text(r.tree.home() / "launcher.ini", "untouched");
  // The text written to the file and the 7 here are markers: a second save would replace the one
  // and a new check-in would reset the other to 0.
  app.online().set_room_answered(7);
  // A new invitation from the blocked player gives the second call something it could decline. The
  // count of declines must stay at 2, so blocking a known id stops before it looks at invitations.
  app.online().room().invitations.push_back(roomtest::invitation("c4", "p1", "Bo"));
  app.online().block("p1");
  EXPECT_EQ(r.tree.launcher_ini(), "untouched");
  EXPECT_EQ(app.online().room_answered(), 7u);
  EXPECT_EQ(roomtest::requests_to(service, "/v1/room/decline").size(), 2u);

  // Ids the service should never send are not written where a comma or a word would do harm.
  for (const std::string& bad : Words{"", "a,b", "-x y", std::string(65, 'a'), "caf\xC3\xA9"}) {
    // The list is stored as ids joined by commas, so "a,b" would read back as two players. The
    // others fail for being empty, holding a space, running to 65 characters, or holding bytes
    // outside ASCII.
    app.online().block(bad);
    EXPECT_EQ(app.settings.ini.get("online", "blocked"), "p1") << bad;
  }
  // 64 characters is the longest id that is taken, one less than the refused one above. New ids go
  // at the end of the list, so the order of blocking is kept.
  app.online().block(std::string(64, 'a'));
  app.online().block("p_2-B");
  EXPECT_EQ(app.settings.ini.get("online", "blocked"), "p1," + std::string(64, 'a') + ",p_2-B");
}

TEST(challenges, TheInvitingHostsWords) {
  RoomApp r("challenge-invite-words");
  launcher::App& app = r.make_with("[online]\nname = Ana\narcade = 1\ndelay = 4\n");
  app.online().load();
  app.online().room().id = "me1";
  // A copy, so the changes to its words below leave the tree's own record as it was for the later
  // check that uses it.
  launcher::Online record = r.tree.description.online;
  EXPECT_EQ(app.online().invite_arguments(record, roomtest::player("p1", "Bo Ng")),
            (Words{"--host", "--net-name", "Ana", "--net-invite", "p1:me1", "--net-invite-name", "Bo Ng", "--net-delay",
                   "4"}))
      << "no list word, no arcade word without the record's";
  // A null word drops its value too: without the name word, Bo's name is gone from the list as
  // well. The arcade word now appears because the record has it and the settings turn it on, while
  // the spectators word is not part of an invitation.
  record.invite_name_word = nullptr;
  record.spectators_word = "--spectators";
  record.arcade_word = "--arcade";
  EXPECT_EQ(app.online().invite_arguments(record, roomtest::player("p1", "Bo")),
            (Words{"--host", "--net-name", "Ana", "--net-invite", "p1:me1", "--arcade", "--net-delay", "4"}));
  // Without a name the name words still go, empty.
  app.online().name()[0] = '\0';
  // Index 2 is the value after "--host" and "--net-name". An empty word keeps its place there, so
  // the words after it don't shift and the next one isn't read as the name.
  EXPECT_EQ(app.online().invite_arguments(r.tree.description.online, roomtest::player("p1", "Bo"))[2], "");
  // An id that could pass for more than an id stops the invitation.
  EXPECT_TRUE(app.online().invite_arguments(record, roomtest::player("p1 --x", "Bo")).empty());
  EXPECT_TRUE(app.online().invite_arguments(record, roomtest::player("--p1", "Bo")).size() > 0)
      << "letters, digits, '_' and '-' are all an id may hold";
  // The two ids are joined by a colon, so "me:1" would give "p1:me:1", which can't be split in one
  // way only. The own id is held to the same rule as the other player's.
  app.online().room().id = "me:1";
  EXPECT_TRUE(app.online().invite_arguments(record, roomtest::player("p1", "Bo")).empty());
  app.online().room().id = "";
  EXPECT_TRUE(app.online().invite_arguments(record, roomtest::player("p1", "Bo")).empty()) << "no own room id yet";
}

TEST(challenges, RoomIdRule) {
  EXPECT_TRUE(launcher::room_id_usable("aZ09_-"));
  EXPECT_TRUE(launcher::room_id_usable(std::string(64, 'x')));
  EXPECT_FALSE(launcher::room_id_usable(std::string(65, 'x')));
  EXPECT_FALSE(launcher::room_id_usable(""));
  EXPECT_FALSE(launcher::room_id_usable("a b"));
  EXPECT_FALSE(launcher::room_id_usable("a:b"));
  // The length is given because a plain literal would stop at the zero byte and become "a", which
  // is a usable id. All 3 characters have to be looked at.
  EXPECT_FALSE(launcher::room_id_usable(std::string("a\0b", 3)));
}

}  // namespace
