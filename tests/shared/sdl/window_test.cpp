/*
 * Drives the SDL wrapper against a real SDL2 video driver and checks where the wrapper's numbering
 * differs from SDL2's: window flags, display numbers starting at 1, and pixel-size events. The
 * window tests share a fixture that starts video, holds one window and shuts SDL down again, so no
 * test inherits another's queue or window. The path test runs without the fixture, starts SDL with
 * no subsystem and ends it itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shared/sdl/compat.h"
#include "tests/support/gl_env.h"

namespace {

namespace rs = recomp::sdl;

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // The video driver has to be chosen before Init, which is when SDL opens it. If the assertion
    // below fails, GoogleTest skips the test body but still runs TearDown.
    testsupport::ChooseTestVideo();
    ASSERT_TRUE(rs::Init(rs::kInitVideo)) << SDL_GetError();
  }
  void TearDown() override {
    // The window goes before SDL_Quit, which ends the video subsystem it belongs to. window_ is
    // still null here if the test stopped before Make.
    rs::DestroyWindow(window_);
    SDL_Quit();
  }
  void Make(uint64_t flags) {
    window_ = rs::CreateWindow("window test", 320, 240, flags);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  SDL_Window* window_ = nullptr;
};

TEST_F(Window, FullScreenAtCreationIsTheDesktopKindAndFlagsComeBackInTheNewNumbering) {
  Make(rs::kWindowFullscreen | rs::kWindowHidden | rs::kWindowResizable | rs::kWindowHighPixelDensity);
  // SDL2's desktop kind is the plain full-screen bit plus 0x1000, so the whole mask is compared; a
  // mode-switching window has just the lower bit and would pass a simple non-zero check.
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
  const uint64_t flags = rs::WindowFlags(window_);
  EXPECT_TRUE(flags & rs::kWindowFullscreen);
  EXPECT_TRUE(flags & rs::kWindowHidden);
  EXPECT_TRUE(flags & rs::kWindowResizable);
  EXPECT_TRUE(flags & rs::kWindowHighPixelDensity);
  EXPECT_FALSE(flags & 0x1000) << "the desktop bit of full screen leaked";
  EXPECT_FALSE(flags & rs::kWindowOccluded) << "'shown' read as 'occluded'";
  EXPECT_FALSE(rs::FullscreenMode(window_).has_value());
}

TEST_F(Window, DisplaysCountFromOneAndCentringNamesTheDisplay) {
  Make(rs::kWindowHidden);
  const auto displays = rs::Displays();
  ASSERT_FALSE(displays.empty());
  EXPECT_EQ(displays.front(), 1u);
  EXPECT_EQ(rs::PrimaryDisplay(), 1u);
  EXPECT_EQ(rs::DisplayForWindow(window_), 1u);
  const auto desktop = rs::DesktopMode(1);
  ASSERT_TRUE(desktop.has_value());
  EXPECT_GT(desktop->w, 0);
  EXPECT_EQ(desktop->pixelDensity, 1.0f);
  // Numbers start at 1, so 0 names no display and must not wrap round to a huge index; 99 stands
  // for a number past the end.
  EXPECT_FALSE(rs::DesktopMode(0).has_value());
  EXPECT_FALSE(rs::DesktopMode(99).has_value());
  SDL_Rect bounds{};
  EXPECT_TRUE(rs::DisplayBounds(1, bounds));
  EXPECT_EQ(bounds.w, desktop->w);
  EXPECT_FALSE(rs::DisplayBounds(0, bounds));
  // The display's zero-based index sits in the low bits: display 1 gives 0x2FFF0000 and display 3
  // gives 0x2FFF0002. SDL2's own macro takes the index, hence 0 for display 1.
  EXPECT_EQ(rs::CenteredOn(1), 0x2FFF0000);
  EXPECT_EQ(rs::CenteredOn(3), 0x2FFF0002);
  EXPECT_EQ(rs::CenteredOn(1), int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)));
  EXPECT_EQ(rs::DisplayContentScale(1), 1.0f);
  EXPECT_EQ(rs::DisplayContentScale(0), 1.0f);
  EXPECT_EQ(rs::WindowPixelDensity(window_), 1.0f);
  for (const rs::DisplayMode& mode : rs::FullscreenModes(1)) EXPECT_GT(mode.w * mode.h, 0);
  // Both calls must give the same object, since callers may keep the reference.
  EXPECT_EQ(&rs::SystemDisplays(), &rs::SystemDisplays());
  EXPECT_EQ(rs::SystemDisplays().Displays(), displays);
}

TEST_F(Window, ASizeChangeArrivesAndIsReportedAsAPixelSizeChange) {
  Make(rs::kWindowHidden | rs::kWindowResizable);
  EXPECT_TRUE(rs::SyncWindow(window_)) << "nothing asked, nothing to wait for";
  ASSERT_TRUE(rs::SetWindowSize(window_, 400, 300));
  EXPECT_TRUE(rs::SyncWindow(window_));
  // A zero width is refused. It is tried before the queue is read, so an event it caused would
  // fail the size checks below.
  EXPECT_FALSE(rs::SetWindowSize(window_, 0, 300));
  bool pixelSize = false;
  rs::Event e;
  while (rs::PollEvent(e)) {
    // The queue also holds other events, so type and window are both matched. Each match must
    // carry 400 by 300; the flag proves that at least one came.
    if (e.type == rs::kEventWindowPixelSizeChanged && e.windowId == SDL_GetWindowID(window_)) {
      pixelSize = true;
      EXPECT_EQ(e.window.data1, 400);
      EXPECT_EQ(e.window.data2, 300);
    }
  }
  EXPECT_TRUE(pixelSize);
}

TEST(DesktopPaths, BaseIsTheProgramsFolderAndPrefIsMadeForTheUser) {
  ASSERT_TRUE(rs::Init(0));
  const std::string base = rs::BasePath();
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(base) / "shared_tests"));
  const char* tmp = std::getenv("TEST_TMPDIR");
  const std::filesystem::path home = std::filesystem::path(tmp ? tmp : "/tmp") /
                                     ("pref_" + std::to_string(::getpid()));
  // Set before PrefPath, which on Linux builds its answer from this variable; the process id in
  // the folder name keeps parallel runs apart and the user's real data folder untouched.
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const std::string pref = rs::PrefPath("Kestrune Org", "kestrune");
  EXPECT_EQ(pref, (home / "Kestrune Org" / "kestrune").string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(pref));
  std::filesystem::remove_all(home);
  SDL_Quit();
}

}  // namespace
