/*
 * Checks the layer that turns SDL 2 events into its own Event type and back. The tests either push
 * a raw SDL_Event and read it with PollEvent, or send an Event out with PushEvent and poll it in
 * again, comparing type and fields. Both ways pass through SDL's one process-wide queue, so a case
 * has to leave it empty or the next poll would return a leftover. The last test compares scancode
 * names and the keyboard state with SDL's own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "shared/sdl/compat.h"

namespace {

namespace rs = recomp::sdl;

class Events : public ::testing::Test {
 protected:
  // SDL 2's SDL_Init gives 0 on success, unlike SDL_PushEvent, which gives 1.
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }

  // Pushes one event and takes it back through the layer.
  static rs::Event RoundTrip(const SDL_Event& pushed) {
    // SDL_PushEvent takes a non-const pointer and stamps the time into the event, so the caller's
    // event is copied first.
    SDL_Event copy = pushed;
    EXPECT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    rs::Event out;
    EXPECT_TRUE(rs::PollEvent(out));
    // One event in must give exactly one out; a second would be taken for the next case's.
    rs::Event none;
    EXPECT_FALSE(rs::PollEvent(none));
    return out;
  }
};

SDL_Event Raw(uint32_t type) {
  SDL_Event e;
  // SDL_Event is a union, so the whole of it is zeroed before the type goes in. Fields a case
  // leaves alone are thus 0, which the scripted key case relies on.
  std::memset(&e, 0, sizeof(e));
  e.type = type;
  return e;
}

TEST_F(Events, PushedEventsComeOutInTheNewNumberingWithTheirFields) {
  struct Case {
    std::string name;
    SDL_Event in;
    uint32_t type;
    std::function<void(const rs::Event&)> check;
  };
  std::vector<Case> cases;
  cases.push_back({"quit", Raw(SDL_QUIT), rs::kEventQuit, [](const rs::Event&) {}});
  {
    SDL_Event e = Raw(SDL_WINDOWEVENT);
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = 7;
    e.window.data1 = 1280;
    e.window.data2 = 720;
    cases.push_back({"pixel size", e, rs::kEventWindowPixelSizeChanged, [](const rs::Event& o) {
                       EXPECT_EQ(o.windowId, 7u);
                       EXPECT_EQ(o.window.data1, 1280);
                       EXPECT_EQ(o.window.data2, 720);
                     }});
    // push_back copied e, so changing it here leaves the earlier case as it was; the window id and
    // size carry over to the cases that follow.
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    cases.push_back({"resized", e, rs::kEventWindowResized, [](const rs::Event&) {}});
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    cases.push_back({"close", e, rs::kEventWindowCloseRequested, [](const rs::Event&) {}});
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    cases.push_back({"focus lost", e, rs::kEventWindowFocusLost, [](const rs::Event&) {}});
  }
  {
    // As the scripted keys push them: no key code, no modifiers, the pressed field false.
    SDL_Event e = Raw(SDL_KEYDOWN);
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    cases.push_back({"scripted key", e, rs::kEventKeyDown, [](const rs::Event& o) {
                       EXPECT_EQ(o.key.scancode, SDL_SCANCODE_F12);
                       // down follows the state field, which Raw leaves at 0, and not the event
                       // type. A handler that reads down alone would take this key-down event for
                       // a release.
                       EXPECT_FALSE(o.key.down);
                       EXPECT_FALSE(o.key.repeat);
                     }});
    e = Raw(SDL_KEYUP);
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.mod = KMOD_LALT;
    e.key.repeat = 1;
    cases.push_back({"key up", e, rs::kEventKeyUp, [](const rs::Event& o) {
                       EXPECT_EQ(o.key.scancode, SDL_SCANCODE_AC_BACK);
                       EXPECT_EQ(o.key.mod & 0x300, KMOD_LALT);
                       EXPECT_TRUE(o.key.repeat);
                     }});
    e = Raw(SDL_TEXTINPUT);
    // The text is five bytes and a terminator, within the 32 bytes SDL 2 gives this array. strcpy
    // checks no length, so a longer sample has to fit as well.
    std::strcpy(e.text.text, "\xC3\xA9t\xC3\xA9");
    cases.push_back({"text", e, rs::kEventTextInput,
                     [](const rs::Event& o) { EXPECT_STREQ(o.text, "\xC3\xA9t\xC3\xA9"); }});
  }
  {
    SDL_Event e = Raw(SDL_MOUSEMOTION);
    e.motion.windowID = 3;
    e.motion.which = 0;
    e.motion.x = 320;
    e.motion.y = 240;
    // In a motion event state is a mask of held buttons, while the button events below carry one
    // button number.
    e.motion.state = SDL_BUTTON_LMASK;
    cases.push_back({"drag", e, rs::kEventMouseMotion, [](const rs::Event& o) {
                       EXPECT_EQ(o.windowId, 3u);
                       EXPECT_FLOAT_EQ(o.mouse.x, 320.0f);
                       EXPECT_FLOAT_EQ(o.mouse.y, 240.0f);
                       EXPECT_EQ(o.mouse.state, uint32_t(SDL_BUTTON_LMASK));
                     }});
    e = Raw(SDL_MOUSEBUTTONDOWN);
    // SDL marks the mouse events it makes from touches with this id. The layer must keep the mark,
    // or one touch could be handled both as a finger and as a mouse.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = 3;
    e.button.state = SDL_PRESSED;
    e.button.x = 10;
    e.button.y = 20;
    cases.push_back({"right press from a touch", e, rs::kEventMouseButtonDown, [](const rs::Event& o) {
                       EXPECT_EQ(o.mouse.which, rs::kTouchMouseId);
                       EXPECT_EQ(o.mouse.button, 3);
                       EXPECT_TRUE(o.mouse.down);
                       EXPECT_FLOAT_EQ(o.mouse.x, 10.0f);
                     }});
    e = Raw(SDL_MOUSEBUTTONUP);
    e.button.button = 1;
    e.button.state = SDL_RELEASED;
    cases.push_back({"release", e, rs::kEventMouseButtonUp, [](const rs::Event& o) {
                       EXPECT_EQ(o.mouse.button, 1);
                       EXPECT_FALSE(o.mouse.down);
                     }});
    e = Raw(SDL_MOUSEWHEEL);
    e.wheel.y = 1;
    // With y at 1 and preciseY at 0.75, the result shows that the precise amount is taken. A
    // flipped direction is just reported: wheelY keeps its sign, and the reader has to turn it.
    e.wheel.preciseY = 0.75f;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    e.wheel.mouseX = 50;
    e.wheel.mouseY = 60;
    cases.push_back({"wheel", e, rs::kEventMouseWheel, [](const rs::Event& o) {
                       EXPECT_FLOAT_EQ(o.mouse.wheelY, 0.75f);
                       EXPECT_TRUE(o.mouse.flipped);
                       EXPECT_FLOAT_EQ(o.mouse.x, 50.0f);
                       EXPECT_FLOAT_EQ(o.mouse.y, 60.0f);
                     }});
  }
  {
    SDL_Event e = Raw(SDL_CONTROLLERBUTTONDOWN);
    e.cbutton.which = 5;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
    e.cbutton.state = SDL_PRESSED;
    cases.push_back({"pad button", e, rs::kEventGamepadButtonDown, [](const rs::Event& o) {
                       EXPECT_EQ(o.gamepad.which, 5);
                       EXPECT_EQ(o.gamepad.button, rs::kGamepadButtonGuide);
                       EXPECT_TRUE(o.gamepad.down);
                     }});
    e = Raw(SDL_CONTROLLERAXISMOTION);
    e.caxis.which = 2;
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    // A negative trigger value comes through as it is, neither clamped to 0 nor rescaled.
    e.caxis.value = -16000;
    cases.push_back({"pad axis", e, rs::kEventGamepadAxisMotion, [](const rs::Event& o) {
                       EXPECT_EQ(o.gamepad.which, 2);
                       EXPECT_EQ(o.gamepad.axis, rs::kGamepadAxisLeftTrigger);
                       EXPECT_EQ(o.gamepad.value, -16000);
                     }});
    e = Raw(SDL_CONTROLLERDEVICEREMOVED);
    e.cdevice.which = 9;
    cases.push_back({"pad removed", e, rs::kEventGamepadRemoved,
                     [](const rs::Event& o) { EXPECT_EQ(o.gamepad.which, 9); }});
  }
  {
    SDL_Event e = Raw(SDL_FINGERMOTION);
    // The id is 2^32 - 16, above the signed 32-bit range, and has to come out equal to
    // kMouseTouchId; a signed 32-bit field would alter it.
    e.tfinger.touchId = 4294967280;
    e.tfinger.fingerId = 1;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    e.tfinger.dx = -0.125f;
    e.tfinger.dy = 0.0625f;
    e.tfinger.pressure = 1.0f;
    cases.push_back({"finger", e, rs::kEventFingerMotion, [](const rs::Event& o) {
                       EXPECT_EQ(o.finger.touchId, rs::kMouseTouchId);
                       EXPECT_EQ(o.finger.fingerId, 1u);
                       EXPECT_FLOAT_EQ(o.finger.x, 0.25f);
                       EXPECT_FLOAT_EQ(o.finger.y, 0.5f);
                       EXPECT_FLOAT_EQ(o.finger.dx, -0.125f);
                       EXPECT_FLOAT_EQ(o.finger.dy, 0.0625f);
                       EXPECT_FLOAT_EQ(o.finger.pressure, 1.0f);
                     }});
    e.type = SDL_FINGERUP;
    cases.push_back({"finger up", e, rs::kEventFingerUp, [](const rs::Event&) {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rs::Event out = RoundTrip(c.in);
    EXPECT_EQ(out.type, c.type);
    c.check(out);
  }
}

// The made-up events the game window's scripted words push come back as they were sent, the held
// button of a drag included.
TEST_F(Events, MadeUpEventsComeBackWithTheirFields) {
  struct Case {
    const char* name;
    rs::Event in;
  };
  std::vector<Case> cases;
  rs::Event key;
  key.type = rs::kEventKeyDown;
  key.windowId = 5;
  key.key.scancode = rs::kScancodeF8;
  key.key.down = true;
  cases.push_back({"key", key});
  rs::Event drag;
  drag.type = rs::kEventMouseMotion;
  drag.windowId = 5;
  drag.mouse.x = 40;
  drag.mouse.y = 30;
  drag.mouse.state = rs::kMouseButtonLeftMask;
  cases.push_back({"drag", drag});
  rs::Event release;
  release.type = rs::kEventMouseButtonUp;
  release.windowId = 5;
  release.mouse.x = 41;
  release.mouse.y = 31;
  release.mouse.button = rs::kMouseButtonLeft;
  release.mouse.clicks = 1;
  cases.push_back({"release", release});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(rs::PushEvent(c.in));
    rs::Event out;
    ASSERT_TRUE(rs::PollEvent(out));
    // Each case compares fields of the other kinds too: the key event must come back with the
    // mouse fields it was sent with, here their defaults, so stale data from another case would
    // show.
    EXPECT_EQ(out.type, c.in.type);
    EXPECT_EQ(out.windowId, c.in.windowId);
    EXPECT_EQ(out.key.scancode, c.in.key.scancode);
    EXPECT_EQ(out.key.down, c.in.key.down);
    EXPECT_FLOAT_EQ(out.mouse.x, c.in.mouse.x);
    EXPECT_FLOAT_EQ(out.mouse.y, c.in.mouse.y);
    EXPECT_EQ(out.mouse.state, c.in.mouse.state);
    EXPECT_EQ(out.mouse.button, c.in.mouse.button);
    EXPECT_EQ(out.mouse.down, c.in.mouse.down);
    EXPECT_EQ(out.mouse.clicks, c.in.mouse.clicks);
    rs::Event none;
    EXPECT_FALSE(rs::PollEvent(none));
  }
}

// The fixture starts events only: asking after a touch device must not reach for a video device.
TEST_F(Events, TouchDevicesAreUnknownWithoutVideo) { EXPECT_EQ(rs::TouchDeviceType(12345), -1); }

TEST_F(Events, EventsWithoutACounterpartArePassedOver) {
  SDL_Event dollar = Raw(SDL_DOLLARGESTURE);
  SDL_Event take = Raw(SDL_WINDOWEVENT);
  take.window.event = SDL_WINDOWEVENT_TAKE_FOCUS;
  SDL_Event quit = Raw(SDL_QUIT);
  // The quit goes in last, so the first poll has to step over both other events within one call.
  // If it gave false at an event it can't translate, a caller's poll loop would stop with events
  // still waiting.
  for (SDL_Event* e : {&dollar, &take, &quit}) ASSERT_EQ(SDL_PushEvent(e), 1);
  rs::Event out;
  ASSERT_TRUE(rs::PollEvent(out));
  EXPECT_EQ(out.type, rs::kEventQuit);
  EXPECT_FALSE(rs::PollEvent(out));
}

TEST(Keyboard, ScancodeNamesRoundTripAndTheStateCoversEveryScancode) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  for (const char* name : {"A", "Z", "Return", "Escape", "Space", "F11", "F12", "Left Alt", "Right Shift",
                           "Keypad Enter", "Up", "Backspace", "AC Back"}) {
    // The lookup ignores case but the way back does not, so each name in the list has to be spelt
    // as SDL returns it.
    const SDL_Scancode code = SDL_GetScancodeFromName(name);
    ASSERT_NE(code, SDL_SCANCODE_UNKNOWN) << name;
    EXPECT_STREQ(SDL_GetScancodeName(code), name);
  }
  EXPECT_EQ(SDL_GetScancodeFromName("no such key"), SDL_SCANCODE_UNKNOWN);
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  ASSERT_NE(state, nullptr);
  // With 512 entries, a scancode from 0 to 511 is a valid index, AC Back included.
  EXPECT_EQ(count, 512);
  EXPECT_EQ(state[SDL_SCANCODE_AC_BACK], 0);
  int layerCount = 0;
  // Compares pointers, not contents: the layer hands out SDL's own array, so its values change as
  // events are processed and the caller must not free it.
  EXPECT_EQ(rs::KeyboardState(layerCount), state);
  EXPECT_EQ(layerCount, rs::kScancodeCount);
  SDL_Quit();
}

}  // namespace
