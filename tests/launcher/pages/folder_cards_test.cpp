// The folder cards and the log card drawn headless: portable or not with their help texts, the
// path shortened from its start, the files card's choice of folder, and a log message that shows
// only on its own game's card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "launcher/pages/folder_cards.h"
#include "launcher/pages/settings_cards.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;
// Draws the folder, files and log cards one to a frame and looks for exact texts among the items
// of the last frame, so the checks on one card come before the next is drawn. KESTRUNE_HOME
// belongs to the whole process and the tests change it, so the fixture saves it and puts it back.
// folder_card gets its path and flags as arguments, while the files card's folder follows from
// that variable and from portable.txt beside the launcher.
constexpr float kWidth = 600;

class folder_cards : public ::testing::Test {
 protected:
  folder_cards() : tree("folder-cards", false), harness(800, 700) {
    // The value is copied into a string at once, because a later setenv may change the memory that
    // getenv points to.
    if (const char* old = std::getenv("KESTRUNE_HOME")) old_home = old;
    tree.games({"one", "two"});
    app = tree.make();
  }
  ~folder_cards() override {
    old_home ? ::setenv("KESTRUNE_HOME", old_home->c_str(), 1) : ::unsetenv("KESTRUNE_HOME");
  }

  bool shows(const std::string& text) const { return harness.item(text) != nullptr; }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
  // Empty when the variable was not set at all, which is not the same as set to an empty string:
  // the destructor unsets it in the first case and sets it again in the second.
  std::optional<std::string> old_home;
};

TEST_F(folder_cards, PortableOrNotWithTheirHelp) {
  ASSERT_TRUE(harness.ok());
  const std::string beside = "beside the app (in the folder it is in)";
  const std::string user_help =
      "Settings, saves, save states and the logs. To keep them with the launcher instead, on a drive you carry, put a "
      "file named portable.txt " + beside + ".";
  const std::string portable_help = "Settings, saves, save states and the logs. Take portable.txt away from " + beside +
                                    " to use your user folder again; nothing is moved.";
  const std::string game_help =
      "This game's settings, saves, save states and logs. Copy the folder to keep them, or send it with a report.";
  ::unsetenv("KESTRUNE_HOME");
  harness.frame([&] { launcher::folder_card(*app, "YOUR FILES", "/data/home", false, false, kWidth); });
  EXPECT_TRUE(shows("Kept in your user folder"));
  EXPECT_TRUE(shows("/data/home"));
  EXPECT_TRUE(shows(user_help));
  EXPECT_TRUE(harness.item("Show"));
  harness.frame([&] { launcher::folder_card(*app, "YOUR FILES", "/data/home", true, false, kWidth); });
  EXPECT_TRUE(shows("Kept with the launcher (portable)"));
  EXPECT_TRUE(shows(portable_help));
  // The portable flag is still true here, yet the help expected is the game's own, which the last
  // flag asks for.
  harness.frame([&] { launcher::folder_card(*app, "THIS GAME'S FILES", "/data/game", true, true, kWidth); });
  EXPECT_TRUE(shows(game_help));

  // A path longer than the card keeps its end, with the folder's own name.
  const std::string deep = "/" + std::string(300, 'd') + "/the-folder";
  harness.frame([&] { launcher::folder_card(*app, "YOUR FILES", deep, false, false, kWidth); });
  const ui::DrawnItem* note = nullptr;
  for (const ui::DrawnItem& item : harness.items()) {
    // The label is no longer the full path, so it is found by its last 10 characters, the length
    // of "the-folder". The size is tested first because size() - 10 would wrap round for a shorter
    // label and make compare throw.
    if (item.label.size() > 10 && item.label.compare(item.label.size() - 10, 10, "the-folder") == 0) note = &item;
  }
  ASSERT_TRUE(note);
  // rfind with position 0 can match only at the start, so this is a prefix test: the cut is at the
  // front of the path.
  EXPECT_EQ(note->label.rfind("…", 0), 0u);
  // The card keeps 170 of its width from the path, so at 600 the text may take up to 430.
  EXPECT_LE(note->w, kWidth - 170);
}

TEST_F(folder_cards, FilesCardShowsThePortableFolderWhenTheHomeIsEmpty) {
  launchertest::write_text(tree.bin() / "portable.txt", "");
  launcher::LogMessage message;
  ::setenv("KESTRUNE_HOME", "", 1);
  harness.frame([&] { launcher::files_card(*app, message, kWidth); });
  EXPECT_TRUE(shows("Kept with the launcher (portable)"));
  EXPECT_TRUE(harness.path_item((tree.bin() / "user").string()));
  EXPECT_TRUE(shows("SEND A LOG"));
  ::setenv("KESTRUNE_HOME", tree.home().c_str(), 1);
  // portable.txt is still there, so this shows that a KESTRUNE_HOME with a value wins over it,
  // while the empty one above did not.
  harness.frame([&] { launcher::files_card(*app, message, kWidth); });
  EXPECT_TRUE(shows("Kept in your user folder"));
  EXPECT_TRUE(harness.path_item(tree.home().string()));
}

TEST_F(folder_cards, ALogMessageShowsOnlyOnItsOwnGamesCard) {
  const std::string hint = "When asking for help, send this: it says what happened, and what the game was set to.";
  // The second field is the key of the game the message belongs to. "one" is slot 0, so the same
  // message drawn for slot 1 gives way to the hint.
  launcher::LogMessage message{"Copied. Paste it in your message.", "one"};
  harness.frame([&] { launcher::log_card(*app, 0, message, kWidth); });
  EXPECT_TRUE(shows("Copied. Paste it in your message."));
  EXPECT_FALSE(shows(hint));
  harness.frame([&] { launcher::log_card(*app, 1, message, kWidth); });
  EXPECT_TRUE(shows(hint));
  EXPECT_TRUE(harness.item("Copy") && harness.item("Save"));
}

TEST_F(folder_cards, TheHeadNamesTheGameOnlyInTheLibrary) {
  const std::string about = launcher::log_about(*app, 0);
  // The memory size differs between machines, so only the text around it is matched, with the line
  // break that puts Language on the next line.
  EXPECT_EQ(about.rfind("Kestrune 0.4.0\n", 0), 0u) << about;
  EXPECT_NE(about.find(", x86_64, "), std::string::npos);
  EXPECT_NE(about.find(" GB\nLanguage: "), std::string::npos);
}

}  // namespace
