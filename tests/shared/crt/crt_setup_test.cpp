// The CRT picture set-up screen: its keys and buttons, when a change reaches the CRT output, keep
// and cancel, and its drawing compared with a kept picture.
#include "shared/crt/crt_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/golden_image.h"

namespace rs = recomp::sdl;
namespace fs = std::filesystem;

using recomp::CrtSetup;
using recomp::CrtSetupInput;

namespace {

// Event timestamps and the times given to ApplySettledCrtSetup are nanoseconds, so 1499 * kMs is
// 1,499,000,000.
constexpr uint64_t kMs = 1000000;

// The default time of 100 is not 0, because a changeTime of 0 stands for "no change pending" and a
// test could not tell the two apart. `repeat` marks the events of a key that is held down.
rs::Event Key(SDL_Scancode key, uint64_t at = 100, bool repeat = false) {
  rs::Event e;
  e.type = rs::kEventKeyDown;
  e.timestampNs = at;
  e.key.scancode = key;
  e.key.down = true;
  e.key.repeat = repeat;
  return e;
}

// Shares the default time of Key, so the table loops can expect one changeTime for keys and
// buttons alike.
rs::Event Button(int button, uint64_t at = 100) {
  rs::Event e;
  e.type = rs::kEventGamepadButtonDown;
  e.timestampNs = at;
  e.gamepad.button = uint8_t(button);
  e.gamepad.down = true;
  return e;
}

// For events whose type alone decides the answer; the time and the payload stay as Event
// initialises them.
rs::Event OfType(uint32_t type) {
  rs::Event e;
  e.type = type;
  return e;
}

// HOME in a fresh folder for the test, so that keeping writes crt.ini there.
class TemporaryHome {
 public:
  TemporaryHome() {
    // TEST_TMPDIR wins over the system's temporary folder. The process id and the test's name go
    // into the folder name, so that tests running side by side do not share a crt.ini. The name is
    // taken from the running test, so an object can only be made inside one.
    const char* base = std::getenv("TEST_TMPDIR");
    folder_ = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("crt-setup-home-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that never reached the destructor
    // may be in the way, and its crt.ini would be loaded as if this test had kept it.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The old values must be copied before setenv below, which may overwrite or free the text that
    // getenv points to.
    if (const char* v = std::getenv("HOME")) home_ = v;
    if (const char* v = std::getenv("XDG_DATA_HOME")) data_ = v;
    setenv("HOME", folder_.c_str(), 1);
    // By the XDG convention this variable takes precedence over a path below HOME, so leaving it
    // set could send the file outside the fresh folder.
    unsetenv("XDG_DATA_HOME");
  }
  // Puts the environment back before the folder goes. XDG_DATA_HOME needs no else branch, since
  // the constructor has already unset it.
  ~TemporaryHome() {
    if (home_) setenv("HOME", home_->c_str(), 1); else unsetenv("HOME");
    if (data_) setenv("XDG_DATA_HOME", data_->c_str(), 1);
    fs::remove_all(folder_);
  }

 private:
  fs::path folder_;
  // Empty means that the variable was not set, which differs from being set to an empty string.
  std::optional<std::string> home_, data_;
};

}  // namespace

// The table covers one step in each direction for both devices, including a repeat event, which
// steps just like a fresh press. The part after it covers the upper limit, the reset and the
// special meaning of time 0.
TEST(CrtSetup, KeysAndButtonsStepTheValuesWithinTheirRange) {
  struct Case {
    rs::Event event;
    rs::CrtGeometry want;
  } cases[] = {
      {Key(SDL_SCANCODE_E), {1, 0, 0}},         {Key(SDL_SCANCODE_Q), {-1, 0, 0}},
      {Key(SDL_SCANCODE_RIGHT), {0, 1, 0}},     {Key(SDL_SCANCODE_LEFT), {0, -1, 0}},
      {Key(SDL_SCANCODE_DOWN), {0, 0, 1}},      {Key(SDL_SCANCODE_UP), {0, 0, -1}},
      {Key(SDL_SCANCODE_RIGHT, 100, true), {0, 1, 0}},
      {Button(rs::kGamepadButtonRightShoulder), {1, 0, 0}},
      {Button(rs::kGamepadButtonLeftShoulder), {-1, 0, 0}},
      {Button(rs::kGamepadButtonDpadRight), {0, 1, 0}},
      {Button(rs::kGamepadButtonDpadLeft), {0, -1, 0}},
      {Button(rs::kGamepadButtonDpadDown), {0, 0, 1}},
      {Button(rs::kGamepadButtonDpadUp), {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event.type << " " << int(c.event.key.scancode) << " "
                                    << int(c.event.gamepad.button));
    // A new setup for each case, so `want` is the step away from {0, 0, 0} and no case depends on
    // the one before.
    CrtSetup setup;
    recomp::OpenCrtSetup(setup, {});
    EXPECT_EQ(recomp::CrtSetupEvent(setup, c.event), CrtSetupInput::kChanged);
    EXPECT_EQ(setup.edited, c.want);
    EXPECT_EQ(setup.changeTime, 100u);
  }

  CrtSetup setup;
  recomp::OpenCrtSetup(setup, {});
  // Ten presses, at times 200 to 209, take the width from 0 to its limit of 10.
  for (int i = 0; i < 10; ++i) recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_E, 200 + i));
  EXPECT_EQ(setup.edited.width, 10);
  // Cleared by hand so that the next press would be noticed if it recorded its time of 300 without
  // changing a value.
  setup.changeTime = 0;
  EXPECT_EQ(recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_E, 300)), CrtSetupInput::kSwallowed);
  EXPECT_EQ(setup.edited.width, 10);
  EXPECT_EQ(setup.changeTime, 0u) << "an eleventh press changes nothing";
  // The stored time is raised from 0 to 1, because a stored 0 would read as nothing pending and
  // the change would never be applied.
  EXPECT_EQ(recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_DOWN, 0)), CrtSetupInput::kChanged);
  EXPECT_EQ(setup.changeTime, 1u) << "a change at tick 0 is still pending";
  // The geometry is {10, 0, 1} by now, so the reset does change something and counts as an edit
  // like any other.
  EXPECT_EQ(recomp::CrtSetupEvent(setup, Button(rs::kGamepadButtonWest, 400)), CrtSetupInput::kChanged);
  EXPECT_EQ(setup.edited, rs::CrtGeometry{});
  setup.changeTime = 0;
  // Backspace and Delete reset too, but with nothing left to reset they are swallowed and start no
  // waiting time.
  EXPECT_EQ(recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_BACKSPACE)), CrtSetupInput::kSwallowed);
  EXPECT_EQ(recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_DELETE)), CrtSetupInput::kSwallowed);
  EXPECT_EQ(setup.changeTime, 0u) << "all 0 already";
}

// CrtSetupEvent only reports keep or cancel; closing is left to the caller through CloseCrtSetup.
// That is why one setup can serve all the cases and still answers after a kKeep or kCancel.
// Repeats of Return and Escape are swallowed, unlike repeats of the arrow keys, so a key held down
// does not close the screen by repeating. Quit, mouse motion and window resizing are left for the
// caller to handle.
TEST(CrtSetup, WhatKeepsCancelsIsSwallowedOrPassedOn) {
  CrtSetup setup;
  recomp::OpenCrtSetup(setup, {});
  struct Case {
    rs::Event event;
    CrtSetupInput want;
  } cases[] = {
      {Key(SDL_SCANCODE_RETURN), CrtSetupInput::kKeep},
      {Key(SDL_SCANCODE_KP_ENTER), CrtSetupInput::kKeep},
      {Key(SDL_SCANCODE_RETURN, 100, true), CrtSetupInput::kSwallowed},
      {Button(rs::kGamepadButtonSouth), CrtSetupInput::kKeep},
      {Key(SDL_SCANCODE_ESCAPE), CrtSetupInput::kCancel},
      {Key(SDL_SCANCODE_ESCAPE, 100, true), CrtSetupInput::kSwallowed},
      {Button(rs::kGamepadButtonEast), CrtSetupInput::kCancel},
      {Button(rs::kGamepadButtonBack), CrtSetupInput::kCancel},
      {Key(SDL_SCANCODE_A), CrtSetupInput::kSwallowed},
      {Button(rs::kGamepadButtonNorth), CrtSetupInput::kSwallowed},
      {OfType(rs::kEventKeyUp), CrtSetupInput::kSwallowed},
      {OfType(rs::kEventTextInput), CrtSetupInput::kSwallowed},
      {OfType(rs::kEventMouseButtonDown), CrtSetupInput::kSwallowed},
      {OfType(rs::kEventMouseButtonUp), CrtSetupInput::kSwallowed},
      {OfType(rs::kEventGamepadAxisMotion), CrtSetupInput::kSwallowed},
      {OfType(rs::kEventGamepadButtonUp), CrtSetupInput::kSwallowed},
      {OfType(rs::kEventQuit), CrtSetupInput::kNotTaken},
      {OfType(rs::kEventMouseMotion), CrtSetupInput::kNotTaken},
      {OfType(rs::kEventWindowResized), CrtSetupInput::kNotTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event.type << " " << int(c.event.key.scancode) << " "
                                    << int(c.event.gamepad.button));
    EXPECT_EQ(recomp::CrtSetupEvent(setup, c.event), c.want);
    EXPECT_EQ(setup.edited, rs::CrtGeometry{});
  }
}

TEST(CrtSetup, ChangesSettleBeforeTheyReachTheOutputAndKeepOrCancelFinishThem) {
  // Has to exist before the first load or keep below, so that both use the fresh folder.
  TemporaryHome home;
  rs::ArcadeScreen output;
  // Not all 0, so that it can be told from the default geometry that LoadCrtGeometry returns while
  // no file has been written.
  rs::CrtGeometry inForce{1, 1, 1};
  output.SetGeometry(inForce);
  CrtSetup setup;
  recomp::OpenCrtSetup(setup, inForce);
  recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_E, 1000 * kMs));
  // 499 ms after the change is still too early.
  EXPECT_FALSE(recomp::ApplySettledCrtSetup(setup, 1499 * kMs, output));
  EXPECT_EQ(output.Geometry(), inForce);
  // The second change restarts the wait: 1800 is 800 ms after the first change but only 400 after
  // this one. At 1900 exactly 500 ms have passed, which is enough.
  recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_E, 1400 * kMs));
  EXPECT_FALSE(recomp::ApplySettledCrtSetup(setup, 1800 * kMs, output)) << "a later change waits again";
  EXPECT_TRUE(recomp::ApplySettledCrtSetup(setup, 1900 * kMs, output));
  // Both presses arrive in one go: the width goes from 1 to 3.
  EXPECT_EQ(output.Geometry(), (rs::CrtGeometry{3, 1, 1}));
  // Applying clears the pending time, so later calls find nothing to hand on.
  EXPECT_EQ(setup.changeTime, 0u);

  // Cancel after an applied change puts the starting geometry back.
  recomp::CloseCrtSetup(setup, false, inForce, output);
  EXPECT_FALSE(setup.open);
  EXPECT_EQ(output.Geometry(), (rs::CrtGeometry{1, 1, 1}));
  EXPECT_EQ(inForce, (rs::CrtGeometry{1, 1, 1}));
  EXPECT_EQ(rs::LoadCrtGeometry(), rs::CrtGeometry{}) << "a cancel writes nothing";

  // Keep right after a change applies and saves at once; reopening shows the kept values.
  recomp::OpenCrtSetup(setup, inForce);
  recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_LEFT, 5000 * kMs));
  // Keeping does not wait for the change to settle. It also updates `inForce`, which is passed by
  // reference, and writes the file that LoadCrtGeometry reads back; the cancel above left both
  // alone.
  recomp::CloseCrtSetup(setup, true, inForce, output);
  EXPECT_EQ(output.Geometry(), (rs::CrtGeometry{1, 0, 1}));
  EXPECT_EQ(inForce, (rs::CrtGeometry{1, 0, 1}));
  EXPECT_EQ(rs::LoadCrtGeometry(), (rs::CrtGeometry{1, 0, 1}));
  recomp::OpenCrtSetup(setup, inForce);
  EXPECT_EQ(setup.edited, (rs::CrtGeometry{1, 0, 1}));

  // A cancel with nothing applied hands the output nothing.
  recomp::CrtSetupEvent(setup, Key(SDL_SCANCODE_UP, 6000 * kMs));
  output.SetGeometry({9, 9, 9});  // a marker: the output must not be told again
  recomp::CloseCrtSetup(setup, false, inForce, output);
  EXPECT_EQ(output.Geometry(), (rs::CrtGeometry{9, 9, 9}));
  EXPECT_EQ(inForce, (rs::CrtGeometry{1, 0, 1}));
}

TEST(CrtSetup, DrawingMatchesTheKeptPictures) {
  struct Case {
    const char* name;
    int width, height;
    rs::CrtGeometry shown;
  } cases[] = {
      {"crt_setup_320", 320, 240, {10, -3, 0}},
      {"crt_setup_352", 352, 240, {0, 2, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrtSetup setup;
    recomp::OpenCrtSetup(setup, c.shown);
    // The fill has 0x12 as its top byte, so a pixel that the drawing leaves out fails the opacity
    // check below.
    std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height), 0x12345678);
    recomp::DrawCrtSetup(setup, pixels.data(), c.width, c.height);
    EXPECT_TRUE(testsupport::MatchesGolden(c.name, testsupport::RgbOf(pixels.data(), c.width, c.height), c.width,
                                           c.height));
    for (uint32_t p : pixels) ASSERT_EQ(p >> 24, 0xFFu) << "every pixel opaque";
    // Row by row without padding: the pixel at (x, y) is number y * width + x.
    auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(c.width) + size_t(x)]; };
    const int cx = c.width / 2, cy = c.height / 2;
    EXPECT_EQ(at(cx, cy + 12), 0xFF3C3CFFu) << "the cross's foot";
    EXPECT_EQ(at(c.width - 1, c.height - 1), 0xFF3C3CFFu) << "a corner square";
    EXPECT_EQ(at(c.width / 2, 1), 0xFF464646u) << "a grid column" ;
  }
}

TEST(CrtSetup, DrawingCentresThePanelAndSurvivesTinyPictures) {
  CrtSetup setup;
  recomp::OpenCrtSetup(setup, {});
  const int w = 352, h = 240;
  // Starts as all 0, so the panel's opaque black, 0xFF000000, cannot be mistaken for a pixel that
  // was never drawn.
  std::vector<uint32_t> pixels(size_t(w) * h);
  recomp::DrawCrtSetup(setup, pixels.data(), w, h);
  // The widest line has 33 characters: a panel 210 wide from column 71, which hides the grid row
  // at line 32 between columns 71 and 280 and so is centred on column 176.
  auto at = [&](int x, int y) { return pixels[size_t(y) * w + size_t(x)]; };
  EXPECT_EQ(at(70, 32), 0xFF464646u);
  EXPECT_EQ(at(71, 32), 0xFF000000u);
  EXPECT_EQ(at(280, 32), 0xFF000000u);
  EXPECT_EQ(at(281, 32), 0xFF464646u);
  // Its top at 20 (240 / 2 - 16 - 85 = 19 is raised), its bottom row 104.
  EXPECT_EQ(at(160, 16), 0xFF464646u);
  EXPECT_EQ(at(96, 20), 0xFF000000u) << "grid column 96 hidden from the panel's top";
  EXPECT_EQ(at(96, 19), 0xFF464646u);
  EXPECT_EQ(at(96, 104), 0xFF000000u);
  EXPECT_EQ(at(96, 105), 0xFF464646u);
  EXPECT_EQ(at(176, 120), 0xFF3C3CFFu) << "the cross's centre";
  // All of these are smaller than the panel, and the smallest ones than the cross too, so the
  // drawing has to clip at the edges.
  for (int size : {1, 2, 5, 16, 17}) {
    // One guard word before the picture and one behind it; a write just outside either end would
    // change its 0xABABABAB.
    std::vector<uint32_t> small(size_t(size) * size_t(size) + 2, 0xABABABAB);
    recomp::DrawCrtSetup(setup, small.data() + 1, size, size);
    EXPECT_EQ(small.front(), 0xABABABABu);
    EXPECT_EQ(small.back(), 0xABABABABu);
  }
}
