// The touch controls in play: layout, taps, slides, the stick, hiding, menu flags, the touch mouse.
#include "port/window/touch_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/port/window/touch_test_util.h"

namespace {

using touchtest::Rig;
namespace sdl = recomp::sdl;

TEST(TouchControls, LaysOutTheBuiltInClusterAndTheTopRow) {
  Rig rig;
  const auto& t = rig.touch;
  // The strip left of the picture is 280 wide, less than a fifth of 1600: the margin is 320.
  EXPECT_FLOAT_EQ(t.StickRadius(), 128);
  EXPECT_FLOAT_EQ(t.StickX(), 160);
  EXPECT_FLOAT_EQ(t.StickY(), 594);
  const struct {
    const char* name;
    const char* label;
    uint16_t bits;
    int colour;
    float x, y;
  } kCases[] = {
      {"b0", "GUARD", 0x0400, 0, 1334.72f, 593.6f}, {"b1", "PUNCH", 0x0100, 1, 1440, 609.28f},
      {"b2", "KICK", 0x0200, 2, 1545.28f, 624.96f},  {"b3", "G+P", 0x0500, -1, 1334.72f, 488.32f},
      {"b6", "G+P+K", 0x0700, -1, 1334.72f, 383.04f}, {"menu", "MENU", 0, -1, 80, 61.44f},
      {"esc", "ESC", 0, -1, 179.84f, 61.44f},        {"start", "START", 0x0800, -1, 1520, 61.44f},
  };
  ASSERT_EQ(t.Controls().size(), 10u);  // seven faces, MENU, ESC, START: no L and R with a legend
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto& control = rig.Named(c.name);
    EXPECT_EQ(control.label, c.label);
    EXPECT_EQ(control.bits, c.bits);
    EXPECT_EQ(control.colour, c.colour);
    EXPECT_NEAR(control.x, c.x, 0.01);
    EXPECT_NEAR(control.y, c.y, 0.01);
    EXPECT_EQ(control.size, control.baseSize);
  }
  EXPECT_TRUE(rig.Named("menu").menu);
  EXPECT_TRUE(rig.Named("esc").escape);
  EXPECT_TRUE(rig.Named("b5").face);
  EXPECT_FALSE(rig.Named("start").face);
}

TEST(TouchControls, LayoutRebuildsOnlyForANewSizeOrPictureColumn) {
  Rig rig;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
  rig.touch.Layout(1600, 900, {280, 40, 1040, 820});  // only the picture's y and height differ
  EXPECT_FALSE(rig.touch.TakePicture(pixels, w, h));
  rig.touch.Layout(1600, 900, {300, 0, 1000, 900});
  EXPECT_TRUE(rig.touch.TakePicture(pixels, w, h));
}

// Reads until the tap has left no trace; returns on which reads the bits were seen.
std::vector<bool> Seen(Rig& rig, uint16_t bits, int heldReads, int reads) {
  std::vector<bool> seen;
  for (int i = 0; i < reads; ++i) {
    if (i == heldReads) rig.Up(1);
    seen.push_back((rig.touch.Read(false) & bits) == bits);
  }
  return seen;
}

TEST(TouchControls, EveryTapIsSeenForAtLeastFourReads) {
  const struct {
    int heldReads;
    std::vector<bool> seen;
  } kCases[] = {
      {0, {true, true, true, true, false}},  // down and up before any read
      {1, {true, true, true, true, false, false}},
      {3, {true, true, true, true, false}},
      {5, {true, true, true, true, true, false, false}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.heldReads);
    Rig rig;
    ASSERT_TRUE(rig.Tap("b1"));
    EXPECT_EQ(Seen(rig, 0x0100, c.heldReads, int(c.seen.size())), c.seen);
  }
}

TEST(TouchControls, FingersSlideBetweenButtonsButNotOntoMenuOrEsc) {
  Rig rig;
  ASSERT_TRUE(rig.Tap("b0"));
  for (int i = 0; i < 5; ++i) rig.touch.Read(false);  // held long enough to leave no pulse
  const auto& punch = rig.Named("b1");
  EXPECT_TRUE(rig.Move(1, punch.x, punch.y));
  EXPECT_EQ(rig.touch.Read(false), 0x0100);
  const auto& menu = rig.Named("menu");
  rig.Move(1, menu.x, menu.y);
  EXPECT_EQ(rig.touch.Read(false), 0x0100);
  EXPECT_FALSE(rig.touch.TakeMenuPress());
  rig.Move(1, 800, 450);  // off every control: the finger stays where it was
  EXPECT_EQ(rig.touch.Read(false), 0x0100);
  rig.touch.Read(false);  // held past a tap since the slide
  rig.Up(1);
  EXPECT_EQ(rig.touch.Read(false), 0);
  // An unknown finger's motion and lift change nothing.
  EXPECT_TRUE(rig.Move(9, punch.x, punch.y));
  EXPECT_TRUE(rig.Up(9));
  EXPECT_EQ(rig.touch.Read(false), 0);
}

TEST(TouchControls, StickSectorsAndDeadZone) {
  const float pi = float(M_PI);
  const struct {
    float distance;  // in stick radii
    float degrees;   // upwards positive, from the right
    uint16_t bits;
  } kCases[] = {
      {0.1f, 90, 0},         {0.3f, 90, 0x1000},  {0.5f, 45, 0x9000},  {0.5f, 0, 0x8000},  {0.9f, 135, 0x5000},
      {0.9f, 180, 0x4000},   {0.9f, 225, 0x6000}, {0.9f, 270, 0x2000}, {0.9f, 315, 0xA000}, {1.4f, 0, 0x8000},
      {0.9f, 23, 0x9000},  // just past the sector edge at 22.5 degrees
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.distance << " at " << c.degrees);
    Rig rig;
    const float r = rig.touch.StickRadius();
    const float x = rig.touch.StickX() + c.distance * r * std::cos(c.degrees * pi / 180);
    const float y = rig.touch.StickY() - c.distance * r * std::sin(c.degrees * pi / 180);
    ASSERT_TRUE(rig.Down(1, x, y));
    EXPECT_EQ(rig.touch.StickBits(), c.bits);
    EXPECT_EQ(rig.touch.Read(false), c.bits);
    // The knob never leaves the stick's ring.
    EXPECT_LE(std::hypot(rig.touch.KnobX() - rig.touch.StickX(), rig.touch.KnobY() - rig.touch.StickY()), r + 0.01);
  }
}

TEST(TouchControls, StickFollowsTheFingerAndAShortFlickStillCounts) {
  Rig rig;
  const float sx = rig.touch.StickX(), sy = rig.touch.StickY(), r = rig.touch.StickRadius();
  ASSERT_TRUE(rig.Down(1, sx + 0.5f * r, sy));
  rig.Move(1, sx, sy - 0.5f * r);
  EXPECT_EQ(rig.touch.Read(false), 0x1000);
  rig.Up(1);
  EXPECT_EQ(rig.touch.StickBits(), 0);
  EXPECT_EQ(rig.touch.KnobX(), sx);
  EXPECT_EQ(rig.touch.KnobY(), sy);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.touch.Read(false), 0x1000) << i;  // the pulse of a 1-read flick
  EXPECT_EQ(rig.touch.Read(false), 0);

  // Outside the left strip (1.15 x 320 = 368) a finger off every control takes nothing.
  EXPECT_TRUE(rig.Down(2, 380, 594));
  EXPECT_EQ(rig.touch.StickBits(), 0);
  rig.Move(2, 300, 594);
  EXPECT_EQ(rig.touch.Read(false), 0);
}

TEST(TouchControls, HeldStickRepeatsInTheMenuOnly) {
  Rig rig;
  rig.Down(1, rig.touch.StickX(), rig.touch.StickY() + 0.9f * rig.touch.StickRadius());
  std::vector<int> released;
  for (int i = 0; i < 30; ++i)
    if (rig.touch.Read(true) == 0) released.push_back(i);
  EXPECT_EQ(released, (std::vector<int>{20, 24, 28}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rig.touch.Read(false), 0x2000);
}

TEST(TouchControls, KeysAndPadsHideOnlyInAutomaticMode) {
  sdl::Event key;
  key.type = sdl::kEventKeyDown;
  key.key.scancode = sdl::kScancodeA;
  sdl::Event back = key;
  back.key.scancode = sdl::Scancode(282);
  sdl::Event button;
  button.type = sdl::kEventGamepadButtonDown;
  sdl::Event smallAxis;
  smallAxis.type = sdl::kEventGamepadAxisMotion;
  smallAxis.gamepad.value = -15999;
  sdl::Event axis = smallAxis;
  axis.gamepad.value = -16000;
  const struct {
    int mode;
    const sdl::Event* event;
    bool hides;
  } kCases[] = {{0, &key, true},        {0, &button, true}, {0, &axis, true}, {0, &smallAxis, false},
                {0, &back, false},      {1, &key, false},   {1, &axis, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " event " << std::hex << c.event->type);
    Rig rig;
    rig.touch.SetMode(c.mode);
    ASSERT_TRUE(rig.Tap("b0"));
    ASSERT_TRUE(rig.touch.Shown());
    EXPECT_FALSE(rig.touch.Event(*c.event));
    EXPECT_EQ(rig.touch.Shown(), !c.hides);
    EXPECT_EQ(rig.touch.Read(false), c.hides ? 0 : 0x0400);
  }
  // The next touch after a hide shows the controls again.
  Rig rig;
  rig.Tap("b0");
  rig.Up(1);
  rig.touch.Event(key);
  ASSERT_FALSE(rig.touch.Shown());
  EXPECT_TRUE(rig.Tap("b1", 2));
  EXPECT_TRUE(rig.touch.Shown());
}

TEST(TouchControls, OffModeAndTrackpadsLeaveFingersAlone) {
  Rig off;
  off.touch.SetMode(2);
  EXPECT_FALSE(off.Tap("b0"));
  EXPECT_FALSE(off.touch.Shown());
  EXPECT_EQ(off.touch.Read(false), 0);

  Rig pad;
  pad.deviceType = 1;
  EXPECT_FALSE(pad.Tap("b0"));
  EXPECT_FALSE(pad.touch.Shown());
  // The finger the touch mouse makes up is taken whatever the system says of its device.
  auto e = Rig::FingerEvent(sdl::kEventFingerDown, 1, pad.Named("b0").x, pad.Named("b0").y, pad.w, pad.h);
  e.finger.touchId = sdl::kMouseTouchId;
  EXPECT_TRUE(pad.touch.Event(e));
  EXPECT_EQ(pad.touch.Read(false), 0x0400);

  Rig on;
  on.touch.SetMode(1);
  EXPECT_TRUE(on.touch.Shown());
}

TEST(TouchControls, MenuAndEscPressesAndMenuFlags) {
  Rig rig;
  rig.Tap("menu", 1);
  EXPECT_TRUE(rig.touch.TakeMenuPress());
  EXPECT_FALSE(rig.touch.TakeMenuPress());
  EXPECT_FALSE(rig.touch.TakeEscPress());
  rig.Tap("esc", 2);
  EXPECT_TRUE(rig.touch.TakeEscPress());
  EXPECT_FALSE(rig.touch.TakeEscPress());
  rig.touch.Read(false);
  EXPECT_EQ(rig.touch.Menu(), port::TouchControls::kMenuBack);  // a finger on ESC

  const struct {
    std::vector<const char*> held;
    int flags;
  } kCases[] = {{{"b0"}, 0x10}, {{"b0", "b1"}, 0x10}, {{"b1"}, 0x20}, {{"b3"}, 0x10}, {{"b2"}, 0}, {{}, 0}};
  for (const auto& c : kCases) {
    Rig r;
    uint64_t finger = 1;
    for (const char* name : c.held) r.Tap(name, finger++);
    r.touch.Read(false);
    EXPECT_EQ(r.touch.Menu(), c.flags) << c.held.size();
  }
}

// Finger events that come the whole way through the platform layer's event queue.
TEST(TouchControls, FingersFromThePlatformLayersQueue) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  port::TouchControls touch;
  touch.Layout(1600, 900, touchtest::kPicture);
  const auto& guard = touch.Controls()[0];
  SDL_Event raw{};
  raw.type = SDL_FINGERDOWN;
  raw.tfinger.touchId = SDL_TouchID(sdl::kMouseTouchId);  // no real touch screen here
  raw.tfinger.fingerId = 5;
  raw.tfinger.x = guard.x / 1600;
  raw.tfinger.y = guard.y / 900;
  ASSERT_EQ(SDL_PushEvent(&raw), 1);
  sdl::Event event;
  ASSERT_TRUE(sdl::PollEvent(event));
  EXPECT_TRUE(touch.Event(event));
  EXPECT_EQ(touch.Read(false), 0x0400);
  // A finger from a device the system does not know as a touch screen is left to the window.
  EXPECT_NE(sdl::TouchDeviceType(12345), 0);
  event.finger.touchId = 12345;
  event.finger.fingerId = 6;
  EXPECT_FALSE(touch.Event(event));
  SDL_Quit();
}

TEST(TouchControls, TheTouchMouseActsAsOneFinger) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  sdl::Window* window = sdl::CreateWindow("touch", 800, 450, sdl::kWindowHidden);
  ASSERT_NE(window, nullptr) << sdl::LastError();
  port::TouchControls plain;
  sdl::Event press;
  press.type = sdl::kEventMouseButtonDown;
  press.mouse.button = 1;
  EXPECT_FALSE(plain.MouseEvent(press, window));  // not asked for

  ::setenv("NEMRECOMP_TOUCH_MOUSE", "1", 1);
  port::TouchControls touch;
  touch.SetFolder("");
  ::unsetenv("NEMRECOMP_TOUCH_MOUSE");
  EXPECT_TRUE(touch.TouchMouse());
  EXPECT_TRUE(touch.Shown());
  touch.Layout(1600, 900, touchtest::kPicture);
  const auto& punch = touch.Controls()[1];
  const auto& kick = touch.Controls()[2];
  // The window is 800 x 450 units over a 1600 x 900 drawable.
  press.mouse.x = punch.x / 2;
  press.mouse.y = punch.y / 2;
  EXPECT_TRUE(touch.MouseEvent(press, window));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(touch.Read(false), 0x0100);
  sdl::Event drag;
  drag.type = sdl::kEventMouseMotion;
  drag.mouse.x = kick.x / 2;
  drag.mouse.y = kick.y / 2;
  EXPECT_FALSE(touch.MouseEvent(drag, window));  // no button held: a plain mouse motion
  drag.mouse.state = sdl::kMouseButtonLeftMask;
  EXPECT_TRUE(touch.MouseEvent(drag, window));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(touch.Read(false), 0x0200);
  sdl::Event right = press;
  right.mouse.button = 3;
  EXPECT_FALSE(touch.MouseEvent(right, window));
  sdl::Event release = press;
  release.type = sdl::kEventMouseButtonUp;
  EXPECT_TRUE(touch.MouseEvent(release, window));
  EXPECT_EQ(touch.Read(false), 0);
  EXPECT_FALSE(touch.MouseEvent(press, nullptr));
  sdl::DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
