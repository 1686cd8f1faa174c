// "Choose…" with a desktop dialog on the path: the stand-in dialog is asked, its answer is taken
// where the launcher's own chooser would put a pick, and a cancelled dialog, or none, leaves the
// choice to the launcher's own chooser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <imgui.h>
#include <imgui_internal.h>
#include <thread>

#include "launcher/app/app.h"
#include "launcher/pages/folder_chooser.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;

// Runs the launcher's browser against a shell script named zenity that comes first on the PATH, so
// a dialog program is really started without a desktop. A test writes the script's output and exit
// code with answer(), opens the browser, then draws frames until the outcome shows in the settings
// or as a popup. words() then tells which arguments the script was given. The answer has to be
// written before the first frame, since drawing is what starts the dialog.
class desktop_chooser : public ::testing::Test {
 protected:
  desktop_chooser() : tree("desktop-chooser", true), harness(800, 600) {
    tree.games({""});
    app = tree.make();
    app->files.chooser.desktop_dialogs = true;
    // The stand-in records its words, prints the answer file and ends with the code file's number.
    const fs::path dialog = tree.scratch / "dialog-bin" / "zenity";
    // The side files are named after $0, the path the script was started by, so they lie next to
    // it. Printing one argument per line keeps one with spaces, such as --title=Choose the file,
    // in one piece.
    launchertest::write_text(dialog,
                             "#!/bin/sh\n"
                             "printf '%s\\n' \"$@\" > \"$0.words\"\n"
                             "cat \"$0.answer\"\n"
                             "exit \"$(cat \"$0.code\")\"\n");
    ::chmod(dialog.c_str(), 0755);
    stand_in = dialog;
    // The script's folder comes first so that it wins over an installed zenity; /usr/bin and /bin
    // stay because the script itself calls cat.
    path = std::make_unique<launchertest::Variables>(
        launchertest::Variables::List{{"PATH", (dialog.parent_path().string() + ":/usr/bin:/bin").c_str()},
                                      {"XDG_CURRENT_DESKTOP", "GNOME"}});
  }

  void answer(const std::string& text, int code) {
    launchertest::write_text(stand_in.string() + ".answer", text);
    launchertest::write_text(stand_in.string() + ".code", std::to_string(code));
  }
  std::string words() const { return launchertest::read_text(stand_in.string() + ".words"); }
  void draw() {
    harness.frame([this] { app->browser(); });
  }
  // Draws frames until the condition holds: the dialog runs on a thread of its own.
  template <typename Condition>
  void draw_until(Condition done) {
    // The frames are not limited, so the condition must be one that the dialog's end brings about.
    while (!done()) {
      draw();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // With this flag ImGui ignores the name and reports any open popup, so it can be asked between
  // frames.
  bool own_chooser_open() const { return ImGui::IsPopupOpen("##browse", ImGuiPopupFlags_AnyPopupId); }
  std::string chosen_file() {
    std::lock_guard<std::mutex> lock(app->files.result_mutex);
    return app->settings.slots[0]->file;
  }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
  fs::path stand_in;
  std::unique_ptr<launchertest::Variables> path;
};

}  // namespace

TEST_F(desktop_chooser, TheDialogsAnswerBecomesTheGamesFile) {
  ASSERT_TRUE(harness.ok());
  const fs::path disc = tree.scratch / "games" / "disc.chd";
  launchertest::write_text(disc, "");
  answer(disc.string() + "\n", 0);
  app->open_browser(0, false);
  const fs::path start = app->files.chooser.folder;
  draw_until([&] { return chosen_file() == disc.string(); });
  EXPECT_FALSE(own_chooser_open());
  EXPECT_EQ(app->settings.ini.get("game", "disc"), disc.string());
  EXPECT_EQ(words(), "--file-selection\n--title=Choose the file\n--filename=" + start.string() +
                         "/\n--file-filter=Nembra disc image | *.chd *.CHD *.cue *.CUE *.iso *.ISO\n");
}

TEST_F(desktop_chooser, AFolderOptionTakesTheDialogsFolder) {
  ASSERT_TRUE(harness.ok());
  const fs::path music = tree.scratch / "music";
  fs::create_directories(music);
  // The answer ends in a slash and a newline; the stored folder has neither.
  answer(music.string() + "/\n", 0);
  app->open_browser(0, true);
  app->files.chooser.option = 0;
  // Set after open_browser but before the first frame: the dialog's --filename below is this
  // folder, not the one the browser opened at.
  app->list_folder(music);
  draw_until([&] { return !app->settings.ini.get("game", "soundtrack").empty(); });
  EXPECT_EQ(app->settings.ini.get("game", "soundtrack"), music.string());
  EXPECT_EQ(words(), "--file-selection\n--title=Choose the folder\n--directory\n--filename=" + music.string() + "/\n");
  EXPECT_FALSE(own_chooser_open());
}

TEST_F(desktop_chooser, ACancelledFailedOrMissingDialogLeavesItToTheLaunchersChooser) {
  ASSERT_TRUE(harness.ok());
  const struct {
    const char* what;
    std::string output;
    int code;
  } cases[] = {{"cancelled", "", 1}, {"failed", "", 255}, {"no path", "not a path\n", 0}};
  for (const auto& c : cases) {
    answer(c.output, c.code);
    // Removed in each round, so that finding it afterwards proves the script ran for this case.
    fs::remove(stand_in.string() + ".words");
    app->open_browser(0, false);
    draw_until([&] { return own_chooser_open(); });
    EXPECT_TRUE(fs::exists(stand_in.string() + ".words")) << c.what;
    EXPECT_EQ(chosen_file(), "") << c.what;
    // A popup left open would satisfy the next round's draw_until before its dialog had run.
    harness.frame([] { ImGui::ClosePopupToLevel(0, false); });
    ASSERT_FALSE(own_chooser_open());
  }
  // No dialog program on the path: the launcher's own chooser at once.
  fs::remove(stand_in);
  app->open_browser(0, false);
  // No program runs, so there is no thread to wait for and a fixed number of frames will do.
  draw();
  draw();
  EXPECT_TRUE(own_chooser_open());
}
