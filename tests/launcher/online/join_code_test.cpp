// Joining by code: every answer's note, and a found match started with the code looked up even
// when the field was edited while the service answered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "launcher/online/join_code.h"
#include "launcher/online/library_online_page.h"
#include "tests/launcher/fake_library.h"
#include "tests/support/fake_online_service.h"

namespace {

// The title is the same for every answer and differs from the library's "Storm" passed below, so a
// note shows which of the two names it was built from.
launcher::CodeLookup answer(int status, const std::string& game, const std::string& version,
                            const std::string& error = "") {
  launcher::CodeLookup a;
  a.status = status;
  a.game = game;
  a.title = "Storm Fighters";
  a.version = version;
  a.error = error;
  return a;
}

TEST(join_code, EachAnswerGivesItsNote) {
  struct Case {
    launcher::CodeLookup answer;
    bool found;
    bool can_start;
    std::string note;
  };
  // An answer without a version gives no warning, the same as a matching one. Status 0 stands for
  // no answer at all. With status 500 the service's own error text is shown when there is one, and
  // a general sentence otherwise.
  const std::vector<Case> cases = {
      {answer(200, "storm", "0.4.0"), true, true, ""},
      {answer(200, "storm", ""), true, true, ""},
      {answer(200, "storm", "0.4.1"), true, true,
       "That match is on version 0.4.1, and you have 0.4.0: both need the same version."},
      {answer(200, "other", "0.4.0"), false, false,
       "That's a Storm Fighters match, which your version of Kestrune hasn't: update to play it."},
      {answer(200, "storm", "0.4.0"), true, false, "That's a Storm match: add your ROM set to join it."},
      {answer(404, "", ""), false, false,
       "There's no match with that code. Codes last 30 minutes, and each is good for one match."},
      {answer(500, "", "", "Host left"), false, false, "Host left"},
      {answer(500, "", ""), false, false, "That match can't be joined."},
      {answer(0, "", ""), false, false, "Couldn't reach the online service."},
  };
  for (const Case& c : cases) {
    // A game the library lacks is named by the answer's title, "Storm Fighters", since there is no
    // entry to take a name from. A game that is there but can't start is named by the library's
    // title, with the word for the file it needs.
    EXPECT_EQ(launcher::code_answer_note(c.answer, c.found, c.can_start, "Storm", "ROM set"), c.note)
        << c.answer.status << " " << c.answer.version;
  }
  // Spaces and punctuation go, while the hyphen, the digits and the case of the letters stay as
  // typed.
  EXPECT_EQ(launcher::cleaned_code(" ab-12 ?!x"), "ab-12x");
}

TEST(join_code, MatchStatusReadsWaitingAndPing) {
  launcher::OpenMatch m;
  // Below a full minute no time is given, so 59 seconds reads the same as none, and 120 seconds is
  // 120 / 60 = 2 min.
  m.waiting = 59;
  EXPECT_EQ(launcher::match_status(m), "waiting for a player");
  m.waiting = 120;
  m.ping = 35;
  EXPECT_EQ(launcher::match_status(m), "waiting 2 min. Ping ~35 ms");
  // Watching takes the place of the waiting text even though `waiting` is still 120. A ping of 0
  // is a measured value and is shown, unlike the untouched ping of the first check.
  m.watching = true;
  m.ping = 0;
  EXPECT_EQ(launcher::match_status(m), "match in progress. Ping ~0 ms");
}

TEST(join_code, FoundMatchStartsWithTheCodeLookedUpNotTheEditedField) {
  FakeOnlineService service({{"GET", "/v1/code/AB12", 200,
                              R"({"game":"kestrune","title":"Kestrune","version":"0.4.0"})"}});
  ASSERT_TRUE(service.running());
  launchertest::FakeLibrary tree("join-code-start");
  // The address has to be set before make_app(), so that the App is built with it already in
  // place.
  tree.library.code_lookup_address = service.address("/v1/code/");
  std::unique_ptr<launcher::App> app = tree.make_app();
  const long kestrune = launchertest::FakeLibrary::index_of(*app, "kestrune");
  ASSERT_GE(kestrune, 0);

  std::strcpy(app->online().join_code(), "AB12");
  // The code is kept apart from the field's buffer: this one says what was asked, the buffer only
  // what is typed now. Starting from the buffer would join ZZ99, which the service was never asked
  // about.
  app->online().code_job_code() = "AB12";
  const std::string address = tree.library.code_lookup_address + "AB12";
  // The address is captured by value, so the lookup's thread shares nothing with the test while
  // the field is edited.
  app->online().code_job() = std::async(std::launch::async, [address] { return launcher::lookup_code(address); });
  std::strcpy(app->online().join_code(), "ZZ99");  // edited while the service answers
  app->online().code_job().wait();
  app->online().take_code_answer();
  EXPECT_EQ(app->online().join_code_note(), "");
  // Taking the answer empties the future, so a later frame can't take the same answer and start
  // the match twice.
  EXPECT_FALSE(app->online().code_job().valid());

  const std::filesystem::path record = tree.scratch / "record.txt";
  // Both conditions are needed: the process may not be running yet when the first look is taken,
  // and the record may exist before the game has finished writing it. The 2000 rounds of 5 ms give
  // it about 10 seconds.
  for (int i = 0; i < 2000 && (app->settings.slots[kestrune]->process.running() || !std::filesystem::exists(record)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string text = launchertest::read_text(record);
  EXPECT_NE(text.find("arg\t--join\narg\tAB12\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("ZZ99"), std::string::npos);
}

TEST(join_code, ServiceAnswersGiveTheirNotesAndTheAddButton) {
  FakeOnlineService service({
      {"GET", "/v1/code/OLD", 200, R"({"game":"kestrune","title":"Kestrune","version":"0.4.1"})"},
      {"GET", "/v1/code/NOVA", 200, R"({"game":"nova","title":"Nova Strike","version":"0.4.0"})"},
      {"GET", "/v1/code/LOST", 200, R"({"game":"lost","title":"Lost Arena","version":"0.4.0"})"},
      {"GET", "/v1/code/GONE", 404, R"({"error":"not found"})"},
      {"GET", "/v1/code/FULL", 500, R"({"error":"The host left."})"},
  });
  ASSERT_TRUE(service.running());
  launchertest::FakeLibrary tree("join-code-notes");
  tree.library.file_word = "ROM set";
  std::unique_ptr<launcher::App> app = tree.make_app();
  const long lost = launchertest::FakeLibrary::index_of(*app, "lost");
  // `game` is the slot whose file the player is asked to add, or -1 when adding a file wouldn't
  // help. Of these answers only LOST has one, as its game is in the library but can't start.
  struct Case {
    std::string address;
    std::string note;
    int game;
  };
  const std::vector<Case> cases = {
      {service.address("/v1/code/OLD"), "That match is on version 0.4.1, and you have 0.4.0: both need the same version.", -1},
      {service.address("/v1/code/NOVA"), "That's a Nova Strike match, which your version of Kestrune hasn't: update to play it.", -1},
      {service.address("/v1/code/LOST"), "That's a " + app->settings.slots[lost]->title + " match: add your ROM set to join it.",
       static_cast<int>(lost)},
      {service.address("/v1/code/GONE"),
       "There's no match with that code. Codes last 30 minutes, and each is good for one match.", -1},
      {service.address("/v1/code/FULL"), "The host left.", -1},
      {"http://127.0.0.1:9/v1/code/NONE", "Couldn't reach the online service.", -1},
  };
  // The same App takes every answer in turn, so each must replace what the last one left: after
  // LOST has set its slot, GONE has to bring it back to -1.
  for (const Case& c : cases) {
    // Any code will do here, since no case goes on to start a match with it.
    app->online().code_job_code() = "X";
    const std::string address = c.address;
    app->online().code_job() = std::async(std::launch::async, [address] { return launcher::lookup_code(address); });
    app->online().code_job().wait();
    app->online().take_code_answer();
    EXPECT_EQ(app->online().join_code_note(), c.note) << c.address;
    EXPECT_EQ(app->online().join_code_game(), c.game) << c.address;
    // This matters most for OLD: the game is in the library, yet the differing version alone keeps
    // it from starting.
    EXPECT_FALSE(app->settings.slots[static_cast<size_t>(launchertest::FakeLibrary::index_of(*app, "kestrune"))]->process.running());
  }
}

}  // namespace
