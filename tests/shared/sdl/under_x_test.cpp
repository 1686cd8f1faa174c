// Whole windows on the X server that ctest starts for these tests (xvfb-run, no window manager).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shared/sdl/arcade_screen.h"
#include "shared/sdl/compat.h"
#include "shared/sdl/refresh_clock.h"

namespace {

namespace rs = recomp::sdl;

class UnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rs::Init(rs::kInitVideo)) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    window_ = rs::CreateWindow("under x", 320, 240, rs::kWindowResizable);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    rs::SyncWindow(window_);
  }
  void TearDown() override {
    rs::DestroyWindow(window_);
    SDL_Quit();
  }
  std::pair<int, int> Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
  }
  SDL_Window* window_ = nullptr;
};

TEST_F(UnderX, MaximizingWithoutAWindowManagerTimesOut) {
  const uint64_t start = rs::TicksNS();
  ASSERT_TRUE(rs::MaximizeWindow(window_));
  EXPECT_FALSE(rs::SyncWindow(window_));
  EXPECT_GE(rs::TicksNS() - start, 100'000'000u);
  EXPECT_EQ(Size(), std::pair(320, 240));
  // The request does not linger: the next wait has nothing left to wait for.
  EXPECT_TRUE(rs::SyncWindow(window_));
}

TEST_F(UnderX, SizePlaceAndBorderArrive) {
  ASSERT_TRUE(rs::SetWindowSize(window_, 400, 300));
  EXPECT_TRUE(rs::SyncWindow(window_));
  EXPECT_EQ(Size(), std::pair(400, 300));
  ASSERT_TRUE(rs::SetWindowPosition(window_, rs::CenteredOn(1), rs::CenteredOn(1)));
  EXPECT_TRUE(rs::SyncWindow(window_));
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  EXPECT_EQ(x, (1920 - 400) / 2);
  EXPECT_EQ(y, (1080 - 300) / 2);
  ASSERT_TRUE(rs::SetWindowBordered(window_, false));
  EXPECT_TRUE(rs::SyncWindow(window_));
  EXPECT_TRUE(rs::WindowFlags(window_) & rs::kWindowBorderless);
}

TEST_F(UnderX, DesktopFullScreenCoversTheDisplayAndLeavesIt) {
  ASSERT_TRUE(rs::SetFullscreen(window_, true));
  EXPECT_TRUE(rs::SyncWindow(window_));
  EXPECT_TRUE(rs::WindowFlags(window_) & rs::kWindowFullscreen);
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
  EXPECT_EQ(Size(), std::pair(1920, 1080));
  EXPECT_FALSE(rs::FullscreenMode(window_).has_value());
  ASSERT_TRUE(rs::SetFullscreen(window_, false));
  EXPECT_TRUE(rs::SyncWindow(window_));
  EXPECT_FALSE(rs::WindowFlags(window_) & rs::kWindowFullscreen);
}

TEST_F(UnderX, AModeMakesFullScreenExclusiveAndNullMakesItTheDesktopKind) {
  const auto modes = rs::FullscreenModes(1);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.front().w, 1920);
  EXPECT_EQ(modes.front().h, 1080);
  EXPECT_EQ(modes.front().display, 1u);
  ASSERT_TRUE(rs::SetFullscreenMode(window_, &modes.front()));
  const auto chosen = rs::FullscreenMode(window_);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->w, 1920);
  EXPECT_EQ(chosen->h, 1080);
  ASSERT_TRUE(rs::SetFullscreen(window_, true));
  EXPECT_TRUE(rs::SyncWindow(window_));
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN));
  // Switching the kind while in full screen takes effect at once.
  ASSERT_TRUE(rs::SetFullscreenMode(window_, nullptr));
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
  EXPECT_FALSE(rs::FullscreenMode(window_).has_value());
}

TEST_F(UnderX, PointerHidesAndShows) {
  ASSERT_TRUE(rs::ShowCursor(false));
  EXPECT_FALSE(rs::CursorShown());
  ASSERT_TRUE(rs::ShowCursor(true));
  EXPECT_TRUE(rs::CursorShown());
}

}  // namespace

// The arcade screen's pacing on this system's refresh clock: it follows the rate the X server's
// display reports (60 Hz when it tells none), and predicts refreshes once it has seen enough of them.
TEST_F(UnderX, ArcadePacingRunsOnTheRefreshClock) {
  const std::optional<rs::DisplayMode> mode = rs::DesktopMode(rs::DisplayForWindow(window_));
  ASSERT_TRUE(mode);
  rs::ArcadeScreen screen;
  rs::ArcadeChoices choices;
  EXPECT_FALSE(screen.Paced(window_, choices, false, true)) << "frame delay, not the arcade mode";
  ASSERT_TRUE(screen.Clock().Started());
  uint64_t next = 0;
  double period = 0;
  // Without a deadline: the clock's thread records a refresh each period.
  while (!screen.Clock().Next(rs::TicksNS(), next, period)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  double rate = mode->refreshDenominator > 0 ? double(mode->refreshNumerator) / mode->refreshDenominator
                                             : double(mode->refreshRate);
  if (rate == 0) rate = 60;  // the virtual server tells none
  EXPECT_NEAR(period, 1e9 / rate, 1e3);
  EXPECT_GT(next, rs::TicksNS() - uint64_t(period));
  screen.Paced(nullptr, choices, false, true);
  EXPECT_FALSE(screen.Clock().Started()) << "no window: the clock stops";
}
