// One launcher frame: the search's notes, the default file asked once, the start of the new
// version after an update, and the whole window drawn with its four tabs, each page's column centred.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "launcher/app/frame.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/theme.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"

namespace {

using launcher::Updater;

// The done flag and the failure count are declared outside the frame loop, because relaunch_step
// keeps in them what it must remember from one frame to the next.
TEST(frame_driver, TheNewVersionStartsOnceInItsStateAndNeverBeforeTheLauncherIsInteractive) {
  struct Case {
    const char* what;
    bool interactive;
    Updater::State state;
    bool starts;
    int expected_calls;
    bool quits;
  } cases[] = {
      {"relaunching", true, Updater::State::relaunching, true, 1, true},
      {"never interactive", false, Updater::State::relaunching, true, 0, false},
      {"no update", true, Updater::State::available, true, 0, false},
      {"failing", true, Updater::State::relaunching, false, launcher::kRelaunchTries, false},
  };
  for (const Case& c : cases) {
    bool done = false;
    int failures = 0, calls = 0, quits = 0;
    // Ten frames must be enough for the failing case to use up kRelaunchTries. With a limit above
    // ten, calls would stop at 10 and the expectation would fail.
    for (int frame = 0; frame < 10; ++frame) {
      // The returned bool is added up, so a quit asked for in two frames would give 2. The
      // relaunching case must give 1 in one frame and 0 in the other nine.
      quits += launcher::relaunch_step(c.interactive, c.state, done, failures, [&] {
        ++calls;
        return c.starts;
      });
    }
    EXPECT_EQ(calls, c.expected_calls) << c.what;
    EXPECT_EQ(quits, c.quits ? 1 : 0) << c.what;
  }
}

// Members are destroyed in reverse order, so app goes before the tree and the harness it works
// with. The menu look is global state and is reset on both sides of each test, so that no test
// inherits it.
class frame_driver_window : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::set_menu_look(false);
    ASSERT_TRUE(harness.ok());
  }
  void TearDown() override {
    app.reset();
    ui::set_menu_look(false);
  }
  void frame() {
    // The harness clock moves a sixtieth of a second before the drawing, so that each frame sees
    // time pass.
    harness.clock().advance(1.0 / 60);
    harness.frame([&] { app->frame(); });
  }
  bool drawn(const std::string& label) const { return harness.item(label) != nullptr; }

  testsupport::LauncherHarness harness{1280, 720};
  launchertest::AppTree tree{"frame"};
  std::unique_ptr<launcher::App> app;
};

TEST_F(frame_driver_window, TheWindowShowsTheTitleAndTheFourTabs) {
  app = tree.make();
  frame();
  frame();
  for (const char* label : {"Kestrune", "Game", "Online", "Settings", "Controllers"}) {
    EXPECT_TRUE(drawn(label)) << label;
  }
  // The frame corrects the page in the shared state itself: 17 goes in, and 3, the index of the
  // fourth tab, is written back.
  app->ui.page = 17;
  frame();
  EXPECT_EQ(app->ui.page, 3);  // clamped to the last tab
}

TEST_F(frame_driver_window, EachTabsColumnStandsInTheMiddleOfAWideWindow) {
  app = tree.make();
  const float bar_bottom = 72;  // the top bar's height at scale 1
  for (int page = 0; page < 4; ++page) {
    app->ui.page = page;
    frame();
    frame();
    // The extremes start the wrong way round so that the first item replaces both. If nothing is
    // drawn below the bar they stay so, and ASSERT_LT stops the test.
    float left = 1e9f, right = -1e9f;
    for (const ui::DrawnItem& item : harness.items()) {
      // The top bar's items lie outside the page's column and would widen the measured range.
      if (item.y < bar_bottom || item.w <= 0) continue;
      left = std::min(left, item.x);
      right = std::max(right, item.x + item.w);
    }
    ASSERT_LT(left, right) << "page " << page;
    // The column of 720 leaves the same room on both sides of the 1280 wide window.
    EXPECT_NEAR(left, 280, 1) << "page " << page;
    // The column ends at 280 + 720 = 1000. This is only an upper bound, as a page's items need not
    // fill the width.
    EXPECT_LE(right, 1000 + 1) << "page " << page;
  }
}

TEST_F(frame_driver_window, ASearchThatFindsNothingSaysSo) {
  app = tree.make();
  const auto empty = tree.scratch / "empty";
  std::filesystem::create_directories(empty);
  app->find_in(empty.string());
  // The search ends at its own pace, so frames are run until one brings the note. The limit of
  // 2000 turns a search that never ends into a failed expectation instead of a hang.
  for (int i = 0; i < 2000 && app->files.find_note.empty(); ++i) {
    frame();
    if (app->files.find_note.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(app->files.find_note, "None of the games was found there.");
}

TEST_F(frame_driver_window, ASearchThatFindsGamesNamesThemAndCounts) {
  tree.games({"a", "b", "c"});
  tree.description.files_in_folder = [](const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const char* name : {"a.cue", "b.cue"}) {
      if (std::filesystem::exists(folder / name)) found.push_back((folder / name).string());
    }
    return found;
  };
  // The third game's files lie elsewhere.
  launcher::Description elsewhere = tree.description;
  elsewhere.files_in_folder = [](const std::filesystem::path&) { return std::vector<std::string>{}; };
  // The target holds a pointer to this local description, so the app must be gone before the test
  // body ends.
  tree.targets[2].description = &elsewhere;
  app = tree.make();
  const auto folder = tree.scratch / "discs";
  launchertest::write_text(folder / "a.cue", "a");
  launchertest::write_text(folder / "b.cue", "b");
  app->find_in(folder.string());
  for (int i = 0; i < 2000 && app->files.find_note.empty(); ++i) {
    frame();
    if (app->files.find_note.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(app->files.find_note, "Found a and b (2 of 3).");
  // TearDown would come too late here, since elsewhere is destroyed when the body returns.
  app.reset();
}

TEST_F(frame_driver_window, TheDefaultFileIsAskedOnceForASlotWithoutAUsableFile) {
  int asked = 0;
  const std::string usual = (tree.scratch / "usual.cue").string();
  launchertest::write_text(usual, "x");
  tree.description.default_file = [&](const std::filesystem::path&) {
    ++asked;
    return usual;
  };
  app = tree.make();
  // Several frames, then a settled app and one more frame, give a second question every chance to
  // show up in the count.
  for (int i = 0; i < 5; ++i) frame();
  launchertest::AppTree::settle(*app);
  frame();
  EXPECT_EQ(asked, 1);
  // The lock is released at the end of the body, before TearDown destroys the app and the mutex
  // with it.
  std::lock_guard<std::mutex> lock(app->files.result_mutex);
  EXPECT_EQ(app->settings.slots[0]->file, usual);
}

}  // namespace
