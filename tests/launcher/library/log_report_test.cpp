// The log report from fixture logs: the cut to the last lines and bytes, the labels and dates of
// the runs, the settings tail, the home folder hidden; the head's memory line, the saved file's
// name, and Copy with and without a system clipboard.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "launcher/library/log_report.h"
#include "launcher/pages/folder_cards.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/launcher_scratch.h"

namespace {

namespace fs = std::filesystem;
using launchertest::read_text;
using launchertest::Scratch;
using launchertest::write_text;

// Sets an environment variable for one test and puts back what was there.
class EnvGuard {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. A
  // null value unsets the variable for the test.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
    // The C library keeps the time zone it last worked out, so a change of TZ has to be announced
    // with tzset, here and again when the old value comes back.
    if (name_ == "TZ") ::tzset();
  }
  ~EnvGuard() {
    // An empty optional means the variable did not exist before, and it is removed again; setting
    // it to an empty string would not be the same thing.
    old_ ? ::setenv(name_.c_str(), old_->c_str(), 1) : ::unsetenv(name_.c_str());
    if (name_ == "TZ") ::tzset();
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Numbered lines "<prefix> 1\n" to "<prefix> n\n".
std::string numbered(const std::string& prefix, int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += prefix + " " + std::to_string(i) + "\n";
  return out;
}

// Sets access and write time to the same whole second. A failed ASSERT_EQ leaves only this helper,
// so the calling test would go on with the wrong date.
void set_mtime(const fs::path& path, std::time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(log_report, GoldenReportOfThreeRunsAndTheSettingsTail) {
  Scratch scratch("log-report-golden");
  // The report's headers carry dates, and the expected texts hold for UTC only, so the zone is
  // fixed before a report is made.
  EnvGuard tz("TZ", "UTC");
  // The home is a folder inside the scratch folder, and the game's log names a file below it, so
  // the report has a path to shorten.
  EnvGuard home("HOME", (scratch.dir() / "me").c_str());
  const fs::path game = scratch / "me/game";
  const std::string home_path = (scratch.dir() / "me").string();
  // game.log: 200 lines, one naming the home folder; game.1.log: 5 MiB; game.2.log ends mid-line.
  std::string last = numbered("line", 199) + "saved to " + home_path + "/saves/a.sav\n";
  write_text(game / "logs/game.log", last);
  std::string big(5 * 1024 * 1024, 'x');
  // Each line is 127 letters and a line feed, 128 bytes in all, so a number of lines converts
  // straight into a number of bytes.
  for (size_t i = 127; i < big.size(); i += 128) big[i] = '\n';
  write_text(game / "logs/game.1.log", big);
  write_text(game / "logs/game.2.log", "started\nstopped");
  // This comes to 70032 bytes, more than the 65536 the report keeps, so the cut falls inside the
  // long line of # signs and the first section is lost.
  std::string settings = "[features]\nwide=1\n" + std::string(70000, '#') + "\n[menu]\ntab=2\n";
  write_text(game / "settings.ini", settings);
  set_mtime(game / "logs/game.log", 1767225600);    // 2026-01-01 00:00 UTC
  set_mtime(game / "logs/game.1.log", 1767139200);  // 2025-12-31 00:00
  set_mtime(game / "logs/game.2.log", 1767052860);  // 2025-12-30 00:01

  const std::string about = "Kestrune 0.4.0\nLinux, x86_64, 4 cores, 8 GB\nLanguage: en";
  const std::string copied = launcher::log_report(about, game, false, 150);
  // The last 150 lines are 150 * 128 = 19200 bytes.
  const std::string big_tail = big.substr(big.size() - 150 * 128);
  const std::string expected_copy = about + "\n" + "\n--- game.log (the last run, 2026-01-01 00:00) ---\n" +
                                    "[... earlier lines left out ...]\n" + numbered("line", 199).substr(
                                        numbered("line", 50).size()) +
                                    "saved to ~/saves/a.sav\n" +
                                    "\n--- game.1.log (the run before, 2025-12-31 00:00) ---\n" +
                                    "[... earlier lines left out ...]\n" + big_tail +
                                    "\n--- game.2.log (two runs ago, 2025-12-30 00:01) ---\nstarted\nstopped\n" +
                                    "\n--- settings.ini ---\n[... the start left out ...]\n" +
                                    settings.substr(settings.size() - 65536);
  EXPECT_EQ(copied, expected_copy);

  // Saved whole: every line of the last run, the big log's last 4 MiB behind the start marker.
  const std::string whole = launcher::log_report(about, game, true, 0);
  const std::string big_header = "\n--- game.1.log (the run before, 2025-12-31 00:00) ---\n";
  size_t at = whole.find(big_header);
  ASSERT_NE(at, std::string::npos);
  // 29 is the length of the marker with its line feed; the log's own bytes begin right behind it.
  EXPECT_EQ(whole.compare(at + big_header.size(), 29, "[... the start left out ...]\n"), 0);
  EXPECT_EQ(whole.compare(at + big_header.size() + 29, launcher::kLogTailBytes,
                          big.substr(big.size() - launcher::kLogTailBytes)),
            0);
  EXPECT_NE(whole.find("line 1\nline 2\n"), std::string::npos);
  // The home path must be gone from the entire report, not only from the one log line that was
  // written with it.
  EXPECT_EQ(whole.find(home_path), std::string::npos);
}

TEST(log_report, MissingLogsAndSettings) {
  Scratch scratch("log-report-missing");
  EnvGuard home("HOME", nullptr);
  // The head comes without a line feed here and with one further down, and both reports go on with
  // exactly one blank line after it.
  EXPECT_EQ(launcher::log_report("head", scratch / "none", false, 150),
            "head\n\n(no log yet: this game hasn't been played)\n");
  // The only log is the run before's file: it is still the last run found.
  write_text(scratch / "game/logs/game.1.log", "only\n");
  fs::create_directories(scratch / "game/logs/game.log");  // a folder is no log
  const std::string report = launcher::log_report("head\n", scratch / "game", true, 0);
  // Asking rfind for position 0 tests how the text starts. The check stops before the date, which
  // is the moment the file was written.
  EXPECT_EQ(report.rfind("head\n\n--- game.1.log (the last run, ", 0), 0u) << report;
  EXPECT_EQ(launcher::log_files(scratch / "game/logs").size(), 1u);
}

TEST(log_report, NeverCarriesTheLauncherSettings) {
  // The launcher's own settings hold the room secret; a game kept in the data home itself must
  // not bring them along.
  Scratch scratch("log-report-secret");
  EnvGuard home("HOME", nullptr);
  write_text(scratch / "launcher.ini", "[online]\nroom_secret=hunter2\n");
  write_text(scratch / "settings.ini", "[features]\nwide=1\n");
  // The scratch folder itself is passed as the game's folder, so both settings files lie directly
  // in it. The report is asked for whole, which rules out that the secret is missing because of a
  // line limit.
  const std::string report = launcher::log_report("head", scratch.dir(), true, 0);
  EXPECT_EQ(report.find("hunter2"), std::string::npos);
  // Shows that the settings part was written at all; without this, an empty report would pass the
  // check above.
  EXPECT_NE(report.find("wide=1"), std::string::npos);
}

TEST(log_report, LastLines) {
  // A line feed ends a line and does not begin another, and a last line without one counts too:
  // "a\nb\n" and "a\nb" are both two lines. The marker appears only when something was cut. Three
  // line feeds are three empty lines, so a count of 1 leaves the marker and one empty line.
  struct Case {
    std::string text;
    int count;
    std::string expected;
  } cases[] = {
      {"", 2, ""},
      {"\n", 2, "\n"},
      {"a\nb\n", 2, "a\nb\n"},
      {"a\nb", 2, "a\nb"},
      {"a\nb\nc\n", 2, "[... earlier lines left out ...]\nb\nc\n"},
      {"a\nb\nc", 2, "[... earlier lines left out ...]\nb\nc"},
      {"\n\n\n", 1, "[... earlier lines left out ...]\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(launcher::last_lines(c.text, c.count), c.expected) << c.text;
  // Exactly 150 lines, with or without the last line feed, stay whole.
  std::string lines = numbered("l", 150);
  // The exact limit is where a count goes wrong by one: splitting at line feeds gives an empty
  // 151st piece, and counting it would cut the first line.
  EXPECT_EQ(launcher::last_lines(lines, 150), lines);
  lines.pop_back();
  EXPECT_EQ(launcher::last_lines(lines, 150), lines);
}

TEST(log_report, HideHome) {
  // A separator at the end of the home is dropped before matching, so "/home/ana/" also hides the
  // bare folder name. A home that is empty or made of slashes hides nothing, or every slash in the
  // text would turn into "~". A home written with backslashes is found with forward slashes too,
  // and the separator after it stays as it was in the text.
  struct Case {
    const char* text;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/home/ana/x and /home/ana", "/home/ana/", "~/x and ~"},
      {"/home/anabel/x", "/home/ana", "~bel/x"},  // inside longer names too, on purpose
      {"a/b/c", "", "a/b/c"},
      {"a/b/c", "/", "a/b/c"},
      {"a/b/c", "//", "a/b/c"},
      {"C:\\Users\\ana\\x C:/Users/ana/y", "C:\\Users\\ana\\", "~\\x ~/y"},
      {"~/home/ana", "/home/ana", "~~"},
  };
  for (const Case& c : cases) EXPECT_EQ(launcher::hide_home(c.text, c.home), c.expected) << c.text << " " << c.home;
}

TEST(log_report, ReadTailReadsOnlyTheEnd) {
  Scratch scratch("log-report-tail");
  write_text(scratch / "a.txt", "0123456789");
  // A limit equal to the file's size returns the whole file without a marker. The marker is not
  // counted in the limit: with 4, the last four bytes follow it in full.
  EXPECT_EQ(launcher::read_tail(scratch / "a.txt", 10), "0123456789");
  EXPECT_EQ(launcher::read_tail(scratch / "a.txt", 4), "[... the start left out ...]\n6789");
  // A file that isn't there gives empty text and an empty date, not an error.
  EXPECT_EQ(launcher::read_tail(scratch / "none.txt", 4), "");
  EXPECT_EQ(launcher::file_date(scratch / "none.txt"), "");
}

TEST(log_report, HeadAndSavedName) {
  struct Case {
    int mib;
    const char* gb;
  } cases[] = {{16383, "16 GB"}, {16896, "17 GB"}, {511, "0 GB"}, {512, "1 GB"}};
  for (const Case& c : cases) {
    const std::string about = launcher::about_lines("0.4.0", "", "Linux", "6.1.0", 8, c.mib, "es");
    EXPECT_EQ(about, std::string("Kestrune 0.4.0\nLinux 6.1.0, x86_64, 8 cores, ") + c.gb + "\nLanguage: es\n");
  }
  // A page name is added behind a dash, and the case above shows that an empty one leaves no dash.
  // In the same way an empty system version leaves no space before the comma.
  EXPECT_EQ(launcher::about_lines("0.4.0", "Game", "Linux", "", 2, 1024, "en"),
            "Kestrune 0.4.0 - Game\nLinux, x86_64, 2 cores, 1 GB\nLanguage: en\n");
  EnvGuard tz("TZ", "UTC");
  // Characters that a file name can't hold on every system each become a dash, so the seven below
  // give seven dashes. The time is written as 0000, without a colon, for the same reason.
  EXPECT_EQ(launcher::saved_log_name("a/b:c", 1767225600), "a-b-c log 2026-01-01 0000.txt");
  EXPECT_EQ(launcher::saved_log_name("\\*?\"<>|", 1767225600), "------- log 2026-01-01 0000.txt");
}

TEST(log_report, SaveFolderFollowsTheUserFolders) {
  Scratch scratch("log-report-folders");
  EnvGuard home("HOME", scratch.dir().c_str());
  // With this variable unset, the user folders' file is looked for in .config under HOME, which is
  // where the test writes it.
  EnvGuard config("XDG_CONFIG_HOME", nullptr);
  const fs::path game = scratch / "game";
  // With no user folder there, the game's own logs folder is the answer, even though nobody has
  // made it yet.
  EXPECT_EQ(launcher::save_folder(game), game / "logs");
  fs::create_directories(scratch / "Desktop");
  // The folders made here are never removed, so each further step also proves which one wins:
  // Downloads over Desktop, and the folder named in the user's settings over Downloads.
  EXPECT_EQ(launcher::save_folder(game), scratch / "Desktop");
  fs::create_directories(scratch / "Downloads");
  EXPECT_EQ(launcher::save_folder(game), scratch / "Downloads");
  write_text(scratch / ".config/user-dirs.dirs", "# made by the tool\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
  fs::create_directories(scratch / "Fetched");
  EXPECT_EQ(launcher::save_folder(game), scratch / "Fetched");
}

// Copy and Save through the App of a one-game layout.
class log_report_app : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so the tree exists when HOME is pointed into
  // it, and HOME is already changed when the App is made in the body.
  log_report_app() : tree("log-report-app", false), home("HOME", tree.home().c_str()) {
    tree.games({"one"});
    app = tree.make();
    // save_log does nothing unless this is set, as the save test shows.
    app->runs.interactive = true;
    write_text(app->settings.slots[0]->folder / "logs/game.log", "hello\n");
  }
  launchertest::AppTree tree;
  EnvGuard home;
  // Declared last and so destroyed first, while the tree's files and the changed HOME are still
  // there.
  std::unique_ptr<launcher::App> app;
};

TEST_F(log_report_app, CopyUnderTheDummyDriverSaysItCouldNotBeCopied) {
  // SDL picks its video driver when the subsystem starts, so the variable has to be set before the
  // call below.
  EnvGuard driver("SDL_VIDEODRIVER", "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  launcher::LogMessage message;
  launcher::copy_log(*app, 0, message);
  EXPECT_EQ(message.text, "It couldn't be copied. Save it as a file instead.");
  EXPECT_EQ(message.game, app->settings.slots[0]->id);
  // Closes video again, so that a later test in the same process can start it with another driver.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(log_report_app, SaveWritesTheWholeReportAndSaysWhere) {
  EnvGuard config("XDG_CONFIG_HOME", nullptr);
  fs::create_directories(tree.home() / "Downloads");
  launcher::LogMessage message;
  app->runs.interactive = false;
  launcher::save_log(*app, 0, message);
  EXPECT_TRUE(message.text.empty()) << "not interactive: nothing happens";
  app->runs.interactive = true;
  launcher::save_log(*app, 0, message);
  // The message shows the path with the home as "~". The check ends before the date in the name,
  // which is the time of saving.
  ASSERT_EQ(message.text.rfind("Saved as ~/Downloads/Kestrune log ", 0), 0u) << message.text;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(tree.home() / "Downloads")) {
    ++files;
    // The report is built a second time from the same unchanged log and must match byte for byte,
    // which ties the saved file to the whole form of the report.
    EXPECT_EQ(read_text(entry.path()), launcher::log_report(launcher::log_about(*app, 0), app->settings.slots[0]->folder, true, 0));
  }
  // The loop checks nothing in an empty folder, so the count is what proves that a file was
  // written, and only one.
  EXPECT_EQ(files, 1);
  // No run has written a log yet: it says so, rather than that a folder could not take one.
  fs::remove_all(tree.home() / "Downloads");
  // A plain file now has the folder's name, so the report could not be saved there.
  write_text(tree.home() / "Downloads", "");
  fs::remove_all(app->settings.slots[0]->folder / "logs");
  launcher::save_log(*app, 0, message);
  EXPECT_EQ(message.text, "There is no log yet: the game writes one from its first run on.");
  // The logs folder is also the last resort for saving, so a save without a log must not create it
  // on the way.
  EXPECT_FALSE(fs::exists(app->settings.slots[0]->folder / "logs"));
}

// Run by ctest on an X server of its own (log_report.copy_under_x).
TEST(UnderXLogReport, CopyFillsTheClipboard) {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none. GTEST_SKIP returns from the test, so nothing below runs
  // without a server.
  if (!display || !*display) GTEST_SKIP() << "no X server";
  launchertest::AppTree tree("log-report-x", false);
  EnvGuard home("HOME", tree.home().c_str());
  tree.games({"one"});
  auto app = tree.make();
  app->runs.interactive = true;
  write_text(app->settings.slots[0]->folder / "logs/game.log", "hello from the game\n");
  EnvGuard driver("SDL_VIDEODRIVER", "x11");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  launcher::LogMessage message;
  launcher::copy_log(*app, 0, message);
  EXPECT_EQ(message.text, "Copied. Paste it in your message.");
  // The clipboard is read back while video is still running, since SDL's clipboard belongs to the
  // video subsystem. The copy is the short form, 150 lines for each log.
  EXPECT_EQ(recomp::sdl::ClipboardText(),
            launcher::log_report(launcher::log_about(*app, 0), app->settings.slots[0]->folder, false, 150));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
