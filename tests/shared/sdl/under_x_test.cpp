// Whole windows on the X server that ctest starts for these tests (xvfb-run, no window manager).
#include <gtest/gtest.h>

#include "shared/sdl/compat.h"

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
