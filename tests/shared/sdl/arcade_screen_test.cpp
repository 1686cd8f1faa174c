// The arcade screen: which display and full-screen mode it picks for the console's picture, over
// made-up screens, and how it paces frames against refreshes fed by hand on a manual clock.
#include "shared/sdl/arcade_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fed_display_links.h"

namespace rs = recomp::sdl;

namespace {

constexpr uint64_t kMs = 1000000;

// The whole-number fraction drops the decimals: 59.83 Hz gives 59/1, while refreshRate keeps
// 59.83. Modes a few thousandths of a hertz apart can be told apart by refreshRate alone.
rs::DisplayMode Mode(int w, int h, float hz, float density = 1.0f) {
  rs::DisplayMode m;
  m.w = w;
  m.h = h;
  m.refreshRate = hz;
  m.pixelDensity = density;
  m.refreshNumerator = int(hz);
  m.refreshDenominator = 1;
  return m;
}

// The tables are read again at each query, so a test can change a display after the screen was
// built and the next choice sees it. A display missing from a table has no desktop mode, or an
// empty mode list.
class FakeDisplays final : public rs::DisplayQuery {
 public:
  std::vector<rs::DisplayId> ids;
  rs::DisplayId primary = 1;
  std::map<rs::DisplayId, rs::DisplayMode> desktop;
  std::map<rs::DisplayId, std::vector<rs::DisplayMode>> modes;
  std::vector<rs::DisplayId> Displays() const override { return ids; }
  rs::DisplayId PrimaryDisplay() const override { return primary; }
  std::optional<rs::DisplayMode> DesktopMode(rs::DisplayId d) const override {
    auto it = desktop.find(d);
    if (it == desktop.end()) return std::nullopt;
    return it->second;
  }
  std::vector<rs::DisplayMode> FullscreenModes(rs::DisplayId d) const override {
    auto it = modes.find(d);
    return it == modes.end() ? std::vector<rs::DisplayMode>{} : it->second;
  }
};

// A desk with a 1080-line monitor (the primary one) and a 480-line CRT beside it.
FakeDisplays Desk() {
  FakeDisplays d;
  d.ids = {1, 2};
  d.desktop[1] = Mode(1920, 1080, 60);
  d.desktop[2] = Mode(640, 480, 60);
  d.modes[1] = {Mode(1920, 1080, 60), Mode(1280, 720, 60), Mode(640, 480, 60)};
  d.modes[2] = {Mode(2560, 240, 60), Mode(1920, 240, 60), Mode(640, 480, 60), Mode(320, 240, 60)};
  return d;
}

// Sleep returns at once but moves the clock on by the time asked for, so code that reads Now after
// it sees the wait as done. The recorded lengths let a test check each wait.
class ManualTime final : public rs::PaceTime {
 public:
  uint64_t now = 1;
  std::vector<uint64_t> sleeps;
  uint64_t Now() override { return now; }
  void Sleep(uint64_t ns) override {
    sleeps.push_back(ns);
    now += ns;
  }
};


}  // namespace

TEST(ArcadeScreen, ModeSearch) {
  const double rate = 59.826106213178456;
  // Output 2 asks for a super resolution, 1920 columns or more, and output 1 for the exact size.
  // The line count comes first: 224 lines at 62 Hz beat 240 at 59.83. Then comes the rate, then
  // the width. With density 2, 960x120 counts as 1920x240 pixels, yet the mode comes back in its
  // own units. 54.3 and 65.4 Hz both lie more than 5.5 Hz from the board's rate and are refused.
  struct Case {
    const char* what;
    std::vector<rs::DisplayMode> modes;
    int output, width, lines;
    int wantW, wantH;  // 0 = none found
  } cases[] = {
      {"the widest super resolution", {Mode(1920, 240, 59.83f), Mode(2560, 240, 59.83f)}, 2, 320, 240, 2560, 240},
      {"no super resolution", {Mode(640, 480, 60), Mode(640, 480, 59.83f)}, 2, 320, 240, 0, 0},
      {"the board's own lines beat 240 whatever the rate", {Mode(2560, 240, 59.83f), Mode(2560, 224, 62)}, 2, 320,
       224, 2560, 224},
      {"240 lines stand in for fewer", {Mode(2560, 240, 59.83f), Mode(640, 480, 60)}, 2, 320, 224, 2560, 240},
      {"closer rate first", {Mode(3840, 240, 61), Mode(1920, 240, 59.9f)}, 2, 320, 240, 1920, 240},
      {"rates 0.005 Hz apart count as one: the wider wins",
       {Mode(1920, 240, 59.826f), Mode(2560, 240, 59.831f)}, 2, 320, 240, 2560, 240},
      {"5.5 Hz away is never chosen", {Mode(2560, 240, 54.3f), Mode(2560, 240, 65.4f)}, 2, 320, 240, 0, 0},
      {"exact size", {Mode(2560, 240, 59.83f), Mode(352, 240, 60), Mode(320, 240, 60)}, 1, 320, 240, 320, 240},
      {"exact size missing", {Mode(2560, 240, 59.83f), Mode(320, 224, 60)}, 1, 320, 240, 0, 0},
      {"pixel density counts", {Mode(960, 120, 59.83f, 2.0f)}, 2, 320, 240, 960, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = rs::FindArcadeMode(c.modes, c.output, c.width, c.lines, rate);
    ASSERT_EQ(found.has_value(), c.wantW != 0);
    if (found) {
      EXPECT_EQ(found->w, c.wantW);
      EXPECT_EQ(found->h, c.wantH);
    }
  }
}

// -1 leaves the choice to the function, while 0 and up name a display by position. The desk has
// two displays, so index 2 is out of range and yields display 1.
TEST(ArcadeScreen, CrtDisplayIsTheFewestLinesOrTheIndexAmongTheOthers) {
  FakeDisplays desk = Desk();
  EXPECT_EQ(rs::CrtDisplayFor(desk, -1), 2u) << "the 480-line screen";
  EXPECT_EQ(rs::CrtDisplayFor(desk, 0), 1u);
  EXPECT_EQ(rs::CrtDisplayFor(desk, 1), 2u);
  EXPECT_EQ(rs::CrtDisplayFor(desk, 2), 1u);
  desk.desktop[2] = Mode(800, 600, 60);
  EXPECT_EQ(rs::CrtDisplayFor(desk, -1), 1u) << "no screen of 576 lines or fewer: the primary one";
}

TEST(ArcadeScreen, ChoosesOnTheCrtAndSaysWhenItFallsBack) {
  FakeDisplays desk = Desk();
  ManualTime time;
  rs::ArcadeScreen screen(desk, time);
  ::testing::internal::CaptureStderr();
  const auto onCrt = screen.ChooseMode(2, -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(onCrt);
  EXPECT_EQ(onCrt->w, 2560);
  EXPECT_FALSE(screen.ChooseMode(0, -1)) << "output 0 is the desktop's own mode";

  // On the 1080-line monitor there is neither a super resolution nor 320x240.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(screen.ChooseMode(2, 0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "full screen: the screen has no super resolution (1920 columns or more) of 240 lines, nor 320x240, "
            "near 59.83 Hz; full screen stays at its own resolution\n");
  // Without super resolutions the exact mode is the fallback.
  desk.modes[2] = {Mode(640, 480, 60), Mode(320, 240, 60)};
  ASSERT_TRUE(screen.ChooseMode(2, -1));
  EXPECT_EQ(screen.ChooseMode(2, -1)->w, 320);

  rs::ArcadeBoard board;
  board.lines = 224;
  // SetBoard keeps the new line count even with no window, so the messages below speak of 224
  // lines, still with 320 columns.
  screen.SetBoard(nullptr, board);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(screen.ChooseMode(2, 0));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("of 224 lines or of 240, nor 320x224"), std::string::npos);
  ::testing::internal::CaptureStderr();
  // Output 1 looks for the exact size alone, so its message names one mode and no super
  // resolution.
  EXPECT_FALSE(screen.ChooseMode(1, 0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "full screen: the screen has no 320x224 mode near 59.83 Hz; full screen stays at its own resolution\n");
}

TEST(ArcadeScreen, WithoutAWindowNothingIsRemadeOrPaced) {
  FakeDisplays desk = Desk();
  ManualTime time;
  FedLinks links;
  rs::ArcadeScreen screen(desk, time, links);
  rs::ArcadeChoices choices;
  choices.output = 2;
  screen.SetFullscreen(nullptr, choices, true);
  rs::ArcadeBoard board;
  board.rate += 0.002;
  EXPECT_FALSE(screen.SetBoard(nullptr, board));
  EXPECT_DOUBLE_EQ(screen.Board().rate, board.rate) << "the board is kept all the same";
  board.lines = 224;
  EXPECT_FALSE(screen.SetBoard(nullptr, board));
  EXPECT_FALSE(screen.OnArcade(nullptr));
  EXPECT_FALSE(screen.Paced(nullptr, choices, false, true));
  // record is set when the clock starts, so a null one shows that neither SetFullscreen nor Paced
  // started it.
  EXPECT_FALSE(links.record) << "the clock was never started";
  EXPECT_EQ(screen.BoardStart(123, 100), 123u) << "no frame delay: the planned start";
  EXPECT_EQ(screen.Handed(), 0u);
}

// A screen paced by a clock that has seen 30 refreshes of 16 ms, on the manual clock.
class PacedScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting the clock gives the link the record that Refresh writes to, so this has to come
    // before the first Refresh.
    screen_.Clock().Start(SomeWindow());
    ASSERT_TRUE(links_.record);
    for (int i = 0; i < 30; ++i) Refresh();
  }
  // The display link reports the next refresh on the 16 ms grid; returns its place on the grid.
  uint64_t Refresh() {
    // Each time comes from the refresh count rather than from the time before it, so the grid
    // stays exact: the first refresh lies at 1000 ms, the thirtieth at 1464 ms.
    links_.record->Record(double(kBase + refreshes_ * kPeriod));
    ++refreshes_;
    return links_.record->LastRefresh();
  }
  // One paced frame: the refresh before it, `work` of work after it, then the frame is shown.
  uint64_t Frame(uint64_t work, uint64_t intoRefresh = kMs) {
    // The refresh must come first, since the clock is set from it. With 4 ms of work and the
    // default 1 ms offset, WorkDone and Shown are both called 5 ms after the refresh.
    const uint64_t refresh = Refresh();
    time_.now = refresh + intoRefresh;
    time_.now += work;
    screen_.WorkDone();
    return screen_.Shown();
  }

  static constexpr uint64_t kBase = 1000 * kMs, kPeriod = 16 * kMs;
  FakeDisplays desk_ = Desk();
  ManualTime time_;
  FedLinks links_;
  // The screen is built on the three members above, so they have to stay declared before it:
  // members are built in order of declaration and destroyed in reverse.
  rs::ArcadeScreen screen_{desk_, time_, links_};
  int refreshes_ = 0;
};

TEST_F(PacedScreen, ShownWaitsSoThatTheWorkEndsJustBeforeTheRefresh) {
  const uint64_t last = links_.record->LastRefresh();
  time_.now = last - 4 * kMs;
  EXPECT_EQ(screen_.Shown(), last - 4 * kMs) << "the first frame only starts the record";
  EXPECT_TRUE(time_.sleeps.empty());
  time_.now = last;  // 4 ms of work since, the next refresh 16 ms away
  screen_.WorkDone();
  // Work that starts at 10.5 ms and lasts 4 ms ends at 14.5 ms, 1.5 ms before the refresh at 16
  // ms.
  EXPECT_EQ(screen_.Shown(), last + 10500 * 1000);
  ASSERT_EQ(time_.sleeps.size(), 1u);
  EXPECT_EQ(time_.sleeps[0], 10500u * 1000) << "16 ms less 4 ms of work less the 1.5 ms margin";
  EXPECT_DOUBLE_EQ(screen_.ShownWork(), 4e6);

  // The next refresh only 3 ms away: no time to spare, no sleep.
  time_.sleeps.clear();
  // The two refreshes move the grid on by 32 ms, and the clock then stands 13 ms into a 16 ms
  // period. The 3 ms left are less than 4 ms of work plus the margin.
  Refresh();
  const uint64_t refresh = Refresh();
  time_.now = refresh + 13 * kMs;
  screen_.WorkDone();
  screen_.Shown();
  EXPECT_TRUE(time_.sleeps.empty());
}

TEST_F(PacedScreen, MarginGrowsOnAMissAndShrinksAfter600CalmFrames) {
  Frame(4 * kMs);
  Frame(4 * kMs);
  EXPECT_DOUBLE_EQ(screen_.ShownMargin(), 1.5e6);
  Refresh();  // a refresh passes without a frame
  Frame(4 * kMs);
  EXPECT_EQ(screen_.ShownMissed(), 1);
  EXPECT_DOUBLE_EQ(screen_.ShownMargin(), 2e6);
  // Each pass feeds two refreshes for one frame. From 2 ms, steps of 0.5 ms reach the 6 ms limit
  // after eight misses; the rest show that it holds.
  for (int i = 0; i < 30; ++i) {
    Refresh();
    Frame(4 * kMs);
  }
  EXPECT_DOUBLE_EQ(screen_.ShownMargin(), 6e6) << "at most 6 ms";
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 599; ++i) Frame(4 * kMs);
  EXPECT_DOUBLE_EQ(screen_.ShownMargin(), 6e6);
  Frame(4 * kMs);
  EXPECT_DOUBLE_EQ(screen_.ShownMargin(), 5.75e6);
  // Going from 5.75 ms to 1.5 ms takes 17 steps of 0.25 ms, one per 600 calm frames; the 20 rounds
  // go past that to test the floor.
  for (int i = 0; i < 600 * 20; ++i) Frame(4 * kMs);
  EXPECT_DOUBLE_EQ(screen_.ShownMargin(), 1.5e6) << "never below 1.5 ms";
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("sync to the screen: "), std::string::npos) << said;
  EXPECT_NE(said.find("(the board's: 59.826)"), std::string::npos) << said;
}

TEST_F(PacedScreen, WithoutAPredictionFramesKeepAPlainPace) {
  screen_.Clock().Stop();
  time_.now = 5000 * kMs;
  screen_.Shown();
  time_.now += 2 * kMs;
  screen_.Shown();
  ASSERT_EQ(time_.sleeps.size(), 1u);
  const double framePeriod = 1e9 / 59.826106213178456;
  // Nine tenths of the 16.715 ms frame period is about 15.04 ms; 2 ms have gone by since the last
  // frame, so about 13.04 ms are slept.
  EXPECT_NEAR(double(time_.sleeps[0]), 0.9 * framePeriod - 2e6, 1.0);
  // After the menu the history is gone: the next frame does not wait for the last one.
  screen_.Menu();
  time_.sleeps.clear();
  screen_.Shown();
  EXPECT_TRUE(time_.sleeps.empty());
}

TEST(ArcadeScreen, SwitchresIsNotPartOfThisBuild) {
  EXPECT_FALSE(rs::SwitchresBuilt());
  EXPECT_FALSE(rs::SwitchresActive());
  rs::MadeMode mode;
  std::string error;
  EXPECT_FALSE(rs::SwitchresMake(0, "x", 320, 240, 60, mode, error, false));
  EXPECT_EQ(error, "this build has no Switchres (Windows only)");
  // Cleared so that the next check sees only the text SwitchresAdjust writes.
  error.clear();
  EXPECT_FALSE(rs::SwitchresAdjust(mode, error));
  EXPECT_EQ(error, "this build has no Switchres (Windows only)");
  rs::SwitchresGeometry({}, 320, 240);
  rs::SwitchresRestore();
}
