// Events in the newer numbering, the pointer's visibility.
#include "shared/sdl/compat.h"

#include <cstring>

namespace recomp::sdl {

namespace {

// The window sub-events in their own numbering; 0 for those without a counterpart.
uint32_t WindowEventType(uint8_t sub) {
  // A sub-event without a case, such as SDL_WINDOWEVENT_TAKE_FOCUS, gives 0, and Translate then
  // drops the whole event.
  switch (sub) {
    case SDL_WINDOWEVENT_SHOWN: return kEventWindowShown;
    case SDL_WINDOWEVENT_HIDDEN: return kEventWindowHidden;
    case SDL_WINDOWEVENT_EXPOSED: return kEventWindowExposed;
    case SDL_WINDOWEVENT_MOVED: return kEventWindowMoved;
    case SDL_WINDOWEVENT_RESIZED: return kEventWindowResized;
    // Sent for every change of the drawable size, whoever asked for it.
    case SDL_WINDOWEVENT_SIZE_CHANGED: return kEventWindowPixelSizeChanged;
    case SDL_WINDOWEVENT_MINIMIZED: return kEventWindowMinimized;
    case SDL_WINDOWEVENT_MAXIMIZED: return kEventWindowMaximized;
    case SDL_WINDOWEVENT_RESTORED: return kEventWindowRestored;
    case SDL_WINDOWEVENT_ENTER: return kEventWindowMouseEnter;
    case SDL_WINDOWEVENT_LEAVE: return kEventWindowMouseLeave;
    case SDL_WINDOWEVENT_FOCUS_GAINED: return kEventWindowFocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST: return kEventWindowFocusLost;
    case SDL_WINDOWEVENT_CLOSE: return kEventWindowCloseRequested;
    case SDL_WINDOWEVENT_HIT_TEST: return kEventWindowHitTest;
    case SDL_WINDOWEVENT_ICCPROF_CHANGED: return kEventWindowIccProfileChanged;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: return kEventWindowDisplayChanged;
    default: return 0;
  }
}

// Fills out from in; false for an event this layer does not pass on.
bool Translate(const SDL_Event& in, Event& out) {
  // The caller may reuse one record for many events, so fields left by the last one are cleared
  // first. This also happens when the result is false, so `out` means nothing then.
  out = Event{};
  // SDL counts milliseconds in 32 bits. Widening before the multiplication matters: 5000 ms is
  // 5'000'000'000 ns, which no longer fits in 32 bits.
  out.timestampNs = uint64_t(in.common.timestamp) * 1'000'000;
  switch (in.type) {
    case SDL_QUIT:
      out.type = kEventQuit;
      return true;
    case SDL_WINDOWEVENT:
      out.type = WindowEventType(in.window.event);
      out.windowId = in.window.windowID;
      out.window.data1 = in.window.data1;
      out.window.data2 = in.window.data2;
      // Type 0 marks a sub-event without a counterpart; the fields filled above are then ignored.
      return out.type != 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = in.type == SDL_KEYDOWN ? kEventKeyDown : kEventKeyUp;
      out.windowId = in.key.windowID;
      out.key.scancode = in.key.keysym.scancode;
      out.key.keycode = in.key.keysym.sym;
      out.key.mod = in.key.keysym.mod;
      out.key.down = in.key.state == SDL_PRESSED;
      out.key.repeat = in.key.repeat != 0;
      return true;
    case SDL_TEXTINPUT:
      out.type = kEventTextInput;
      out.windowId = in.text.windowID;
      // The copy below takes the whole array, so both sides must have the same size; a mismatch
      // stops the build instead of reading or writing past an end.
      static_assert(sizeof(out.text) == sizeof(in.text.text));
      std::memcpy(out.text, in.text.text, sizeof(out.text));
      // Keeps the text terminated whatever the source held in its last byte.
      out.text[sizeof(out.text) - 1] = '\0';
      return true;
    case SDL_KEYMAPCHANGED:
      out.type = kEventKeymapChanged;
      return true;
    case SDL_MOUSEMOTION:
      out.type = kEventMouseMotion;
      out.windowId = in.motion.windowID;
      out.mouse.which = in.motion.which;
      out.mouse.x = float(in.motion.x);
      out.mouse.y = float(in.motion.y);
      out.mouse.xrel = float(in.motion.xrel);
      out.mouse.yrel = float(in.motion.yrel);
      out.mouse.state = in.motion.state;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = in.type == SDL_MOUSEBUTTONDOWN ? kEventMouseButtonDown : kEventMouseButtonUp;
      out.windowId = in.button.windowID;
      out.mouse.which = in.button.which;
      out.mouse.x = float(in.button.x);
      out.mouse.y = float(in.button.y);
      out.mouse.button = in.button.button;
      out.mouse.down = in.button.state == SDL_PRESSED;
      out.mouse.clicks = in.button.clicks;
      return true;
    case SDL_MOUSEWHEEL:
      out.type = kEventMouseWheel;
      out.windowId = in.wheel.windowID;
      out.mouse.which = in.wheel.which;
      out.mouse.x = float(in.wheel.mouseX);
      out.mouse.y = float(in.wheel.mouseY);
      // The precise values keep fractions of a notch, as smooth-scrolling devices send them. The
      // sign stays as SDL gives it; a reader who cares about the flipped direction has to apply
      // `flipped` itself.
      out.mouse.wheelX = in.wheel.preciseX;
      out.mouse.wheelY = in.wheel.preciseY;
      out.mouse.flipped = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
      return true;
    case SDL_JOYAXISMOTION:
      out.type = kEventJoystickAxisMotion;
      out.gamepad.which = in.jaxis.which;
      out.gamepad.axis = in.jaxis.axis;
      out.gamepad.value = in.jaxis.value;
      return true;
    case SDL_JOYHATMOTION:
      out.type = kEventJoystickHatMotion;
      out.gamepad.which = in.jhat.which;
      // For a hat, `button` holds the hat's number and `hat` its position as SDL's direction bits:
      // up is 1 and right is 2, so up and right together are 3.
      out.gamepad.button = in.jhat.hat;
      out.gamepad.hat = in.jhat.value;
      return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      out.type = in.type == SDL_JOYBUTTONDOWN ? kEventJoystickButtonDown : kEventJoystickButtonUp;
      out.gamepad.which = in.jbutton.which;
      out.gamepad.button = in.jbutton.button;
      out.gamepad.down = in.jbutton.state == SDL_PRESSED;
      return true;
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
      out.type = in.type == SDL_JOYDEVICEADDED ? kEventJoystickAdded : kEventGamepadAdded;
      // These two carry the device's place in the list; everything else names it by instance id.
      out.gamepad.which = SDL_JoystickGetDeviceInstanceID(in.cdevice.which);
      // The lookup gives -1 when the device has left the list since the event was queued; the
      // event is then dropped, as there is no id to name it by. Both kinds can be read through
      // `cdevice` because SDL lays out the two device records alike.
      return out.gamepad.which >= 0;
    case SDL_JOYDEVICEREMOVED:
      out.type = kEventJoystickRemoved;
      // Removal events already carry the instance id. A lookup by place would not work here, since
      // the device is no longer in the list.
      out.gamepad.which = in.jdevice.which;
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
      out.type = in.type == SDL_CONTROLLERDEVICEREMOVED ? kEventGamepadRemoved : kEventGamepadRemapped;
      out.gamepad.which = in.cdevice.which;
      return true;
    case SDL_CONTROLLERAXISMOTION:
      out.type = kEventGamepadAxisMotion;
      out.gamepad.which = in.caxis.which;
      out.gamepad.axis = in.caxis.axis;
      out.gamepad.value = in.caxis.value;
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out.type = in.type == SDL_CONTROLLERBUTTONDOWN ? kEventGamepadButtonDown : kEventGamepadButtonUp;
      out.gamepad.which = in.cbutton.which;
      out.gamepad.button = in.cbutton.button;
      out.gamepad.down = in.cbutton.state == SDL_PRESSED;
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      out.type = in.type == SDL_FINGERDOWN ? kEventFingerDown
                 : in.type == SDL_FINGERUP ? kEventFingerUp
                                           : kEventFingerMotion;
      out.windowId = in.tfinger.windowID;
      // SDL's ids are signed 64-bit numbers. The cast keeps their bits, and TouchDeviceType casts
      // back to get the same id.
      out.finger.touchId = uint64_t(in.tfinger.touchId);
      out.finger.fingerId = uint64_t(in.tfinger.fingerId);
      // Positions and movements are fractions of the window's size, not pixels: x of 0.5 is the
      // middle.
      out.finger.x = in.tfinger.x;
      out.finger.y = in.tfinger.y;
      out.finger.dx = in.tfinger.dx;
      out.finger.dy = in.tfinger.dy;
      out.finger.pressure = in.tfinger.pressure;
      return true;
    case SDL_CLIPBOARDUPDATE:
      out.type = kEventClipboardUpdate;
      return true;
    default:
      // Events the program registered or pushed itself, PushUserEvent's among them, keep SDL's own
      // type number. The code and data pointers of a user event are not carried over.
      if (in.type >= SDL_USEREVENT && in.type <= SDL_LASTEVENT) {
        out.type = in.type;
        out.windowId = in.user.windowID;
        return true;
      }
      return false;
  }
}

}  // namespace

// A dropped file's name is the one part of an event SDL hands over to be freed.
static bool TranslateAndFree(SDL_Event& raw, Event& event) {
  // Handled ahead of Translate because the name has to be copied before it is freed. It may be
  // null, which a string cannot be assigned from, hence the check.
  if (raw.type == SDL_DROPFILE) {
    event = Event{};
    event.type = kEventDropFile;
    event.windowId = raw.drop.windowID;
    if (raw.drop.file) event.file = raw.drop.file;
    SDL_free(raw.drop.file);
    return true;
  }
  // Dropped text is also allocated by SDL. It is freed here, and Translate, having no case for the
  // type, then returns false without touching the pointer.
  if (raw.type == SDL_DROPTEXT) SDL_free(raw.drop.file);
  return Translate(raw, event);
}

// Skips events that are not passed on, so false means the queue ran empty and not that a single
// event was dropped.
bool PollEvent(Event& event) {
  SDL_Event raw;
  while (SDL_PollEvent(&raw)) {
    if (TranslateAndFree(raw, event)) return true;
  }
  return false;
}

// Waits once at most. If the wait ends on an event that is not passed on, the rest of the queue is
// polled without waiting again, so false can come early: with `ms` at 100 and such an event after
// 10 ms, an otherwise empty queue gives false at about 10 ms. A caller that needs the full time
// must measure it.
bool WaitEventTimeout(Event& event, int ms) {
  SDL_Event raw;
  if (SDL_WaitEventTimeout(&raw, ms) && TranslateAndFree(raw, event)) return true;
  return PollEvent(event);
}

// The way back from Translate for keys, text, mouse motion and mouse buttons; another type returns
// false and queues nothing. What is pushed here comes out of PollEvent again in its turn.
bool PushEvent(const Event& in) {
  SDL_Event raw{};
  switch (in.type) {
    case kEventKeyDown:
    case kEventKeyUp:
      raw.type = in.type == kEventKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      raw.key.windowID = in.windowId;
      // Pressed or released follows from the event's type; `in.key.down` is not looked at.
      raw.key.state = in.type == kEventKeyDown ? SDL_PRESSED : SDL_RELEASED;
      raw.key.repeat = in.key.repeat ? 1 : 0;
      raw.key.keysym.scancode = in.key.scancode;
      raw.key.keysym.sym = in.key.keycode;
      raw.key.keysym.mod = in.key.mod;
      break;
    case kEventTextInput:
      raw.type = SDL_TEXTINPUT;
      raw.text.windowID = in.windowId;
      static_assert(sizeof(raw.text.text) == sizeof(in.text));
      std::memcpy(raw.text.text, in.text, sizeof(in.text));
      raw.text.text[sizeof(raw.text.text) - 1] = '\0';
      break;
    case kEventMouseMotion:
      raw.type = SDL_MOUSEMOTION;
      raw.motion.windowID = in.windowId;
      raw.motion.which = in.mouse.which;
      // SDL's positions are whole numbers here, so the fraction is cut towards zero: 10.9 becomes
      // 10. The relative movement is not passed on and stays 0.
      raw.motion.x = static_cast<Sint32>(in.mouse.x);
      raw.motion.y = static_cast<Sint32>(in.mouse.y);
      raw.motion.state = in.mouse.state;
      break;
    case kEventMouseButtonDown:
    case kEventMouseButtonUp:
      raw.type = in.type == kEventMouseButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      raw.button.windowID = in.windowId;
      raw.button.which = in.mouse.which;
      raw.button.button = in.mouse.button;
      raw.button.state = in.type == kEventMouseButtonDown ? SDL_PRESSED : SDL_RELEASED;
      // A single click counts as 1 in SDL, so a record that left the count at 0 is sent as a
      // single click.
      raw.button.clicks = in.mouse.clicks ? in.mouse.clicks : 1;
      raw.button.x = static_cast<Sint32>(in.mouse.x);
      raw.button.y = static_cast<Sint32>(in.mouse.y);
      break;
    default:
      return false;
  }
  // SDL returns 1 for a queued event, 0 when an event filter swallowed it and a negative number on
  // failure, such as a full queue; the last two both give false.
  return SDL_PushEvent(&raw) == 1;
}

int TouchDeviceType(uint64_t touchId) {
  // Without video SDL's touch lookup reaches for a video device that is not there.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return -1;
  return int(SDL_GetTouchDeviceType(SDL_TouchID(touchId)));
}

// The array belongs to SDL, is indexed by scancode and must not be freed. Its contents change as
// events are pumped, so a caller that compares two moments needs its own copy.
const uint8_t* KeyboardState(int& count) { return SDL_GetKeyboardState(&count); }

uint16_t ModifierState() { return uint16_t(SDL_GetModState()); }

// SDL answers with the resulting state or a negative number on failure, so hiding the cursor,
// which gives 0, still counts as success.
bool ShowCursor(bool shown) { return SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE) >= 0; }

bool CursorShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

}  // namespace recomp::sdl
