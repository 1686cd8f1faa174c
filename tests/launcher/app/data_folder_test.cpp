/*
 * Checks where the launcher keeps its data: a "user" folder beside an install marked as portable,
 * the folder KESTRUNE_HOME names, or one below XDG_DATA_HOME. The tests build small install trees
 * in a scratch folder and change the environment through a scoped guard, so one test's variables
 * do not leak into the next. The remaining tests cover saving an ini file and finding the folder
 * of the running program.
 */
#include "launcher/app/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/launcher/launcher_scratch.h"

namespace fs = std::filesystem;
using launchertest::Scratch;
using launchertest::write_text;

namespace {

// Sets a variable for one test (null clears it) and puts the old value back.
class Variable {
 public:
  Variable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied into a string because the memory getenv points to may change or go away once the
    // variable is set again.
    if (had_) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~Variable() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  // Tells a variable that was unset from one that was set to an empty value, so that the
  // destructor restores the right one of the two.
  bool had_ = false;
  std::string old_;
};

}  // namespace

TEST(data_folder, PortableFolder) {
  Scratch s("data-folder-portable");
  Variable appimage("APPIMAGE", nullptr);
  fs::create_directories(s / "plain");
  fs::create_directories(s / "marked");
  write_text(s / "marked" / "portable.txt", "");
  // A folder with the marker's name is not a marker, so this install must not count as portable.
  fs::create_directories(s / "dir" / "portable.txt");
  fs::create_directories(s / "K.app" / "Contents" / "MacOS");
  // This marker lies in the parent of "plain" and "dir" too, yet it counts only for the bundle: an
  // ordinary folder does not take its parent's marker.
  write_text(s / "portable.txt", "");
  const std::pair<fs::path, fs::path> cases[] = {
      {s / "plain", {}},
      {s / "marked", s / "marked" / "user"},
      {s / "dir", {}},
      {s / "K.app" / "Contents" / "MacOS", s / "user"},  // the bundle's folder is the install folder
  };
  for (const auto& [exe, portable] : cases) EXPECT_EQ(launcher::portable_folder(exe), portable) << exe;

  // Given an AppImage path, the install folder is the one holding the image, whatever folder the
  // program itself runs from.
  EXPECT_EQ(launcher::install_folder_of(s / "plain", "/apps/Kestrune.AppImage"), fs::path("/apps"));
  EXPECT_EQ(launcher::install_folder_of(s / "plain", ""), s / "plain");
}

TEST(data_folder, PortableStartMakesTheFolder) {
  Scratch s("data-folder-prepare");
  Variable home("KESTRUNE_HOME", nullptr);
  Variable appimage("APPIMAGE", nullptr);
  write_text(s / "portable.txt", "");
  EXPECT_TRUE(launcher::prepare_folders_beside(s.dir(), false));
  EXPECT_TRUE(fs::is_directory(s / "user" / "Kestrune"));
  EXPECT_FALSE(fs::exists(s / "user" / ".writable"));
  EXPECT_TRUE(launcher::prepare_folders_beside(s.dir(), false));  // present already: nothing more asked
}

TEST(data_folder, DataHome) {
  Scratch s("data-folder-home");
  Variable appimage("APPIMAGE", nullptr);
  Variable xdg("XDG_DATA_HOME", (s / "xdg").c_str());
  {
    Variable home("KESTRUNE_HOME", (s / "given").c_str());
    EXPECT_EQ(launcher::data_home(), s / "given");
    EXPECT_TRUE(launcher::prepare_folders(false));
    EXPECT_TRUE(fs::is_directory(s / "given"));
  }
  {
    Variable home("KESTRUNE_HOME", "relative/home");
    // A relative value is resolved against the current folder, so the data home is absolute either
    // way.
    EXPECT_EQ(launcher::data_home(), fs::current_path() / "relative/home");
    EXPECT_TRUE(launcher::data_home().is_absolute());
  }
  {
    Variable home("KESTRUNE_HOME", "");  // empty counts as unset
    // If the test program itself lies in a portable install, that folder would be the data home
    // instead of the XDG one, so the expectation is left out there.
    if (launcher::portable_folder(launcher::executable_folder()).empty()) {
      EXPECT_EQ(launcher::data_home(), s / "xdg" / "Kestrune");
    }
  }
  const std::vector<launcher::Target> games = launcher::the_games();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].title, "Kestrune");
  EXPECT_EQ(games[0].program, "kestrune");
  EXPECT_EQ(games[0].section, "game");
  EXPECT_EQ(games[0].video_section, "video");
  EXPECT_FALSE(games[0].full_screen_forced);
}

TEST(data_folder, FailedSaveIsLogged) {
  Scratch s("data-folder-save");
  recomp::Ini good(s / "launcher.ini");
  good.set("launcher", "language", "es");
  EXPECT_TRUE(launcher::save_settings(good));
  // An ordinary file stands where the ini's folder should be. Unlike a read-only folder, this also
  // stops a save made as root.
  write_text(s / "a file", "");
  recomp::Ini bad(s / "a file" / "launcher.ini");
  bad.set("launcher", "language", "es");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(launcher::save_settings(bad));
  // The whole captured text is compared, so the successful save before it may print nothing and
  // the failed one exactly one line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "launcher: could not save " + (s / "a file" / "launcher.ini").string() + "\n");
}

TEST(data_folder, ExecutableFolder) {
  // /proc/self/exe is Linux's link to the running program, which gives a path found independently
  // of the launcher's code.
  EXPECT_EQ(launcher::executable_folder(), fs::canonical("/proc/self/exe").parent_path());
}
