// Touch controls on a manual clock and a touch screen, with finger events made at drawable pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "port/window/touch_controls.h"
#include "shared/sdl/compat.h"

namespace touchtest {

// Gives the touch tests a set of controls that is already laid out, with time and the kind of
// touch device read from plain fields a test can change at will. Down, Move and Up turn drawable
// pixels into SDL finger events and hand back what the controls answer.
constexpr int kWide = 1600, kTall = 900;
// 1040 wide from column 280, which leaves 280 on either side of a drawable 1600 wide.
constexpr recomp::sdl::FRect kPicture = {280, 0, 1040, 900};

struct Rig {
  uint64_t now = 1000;
  int deviceType = 0;
  // Both functions hold the address of this Rig, so a copied Rig would go on reading the clock of
  // the one it came from. The fields they read are declared first and thus exist before the
  // controls do.
  port::TouchControls touch{port::TouchControls::Platform{[this] { return now; }, [this](uint64_t) { return deviceType; }}};
  int w = kWide, h = kTall;

  explicit Rig(int width = kWide, int height = kTall, recomp::sdl::FRect picture = kPicture) : w(width), h(height) {
    touch.Layout(w, h, picture);
  }

  static recomp::sdl::Event FingerEvent(uint32_t type, uint64_t finger, float x, float y, int w, int h) {
    recomp::sdl::Event e;
    e.type = type;
    e.finger.touchId = 7;
    e.finger.fingerId = finger;
    // SDL gives finger places as fractions of the window, so w and h must be those of the layout
    // and not 0.
    e.finger.x = x / float(w);
    e.finger.y = y / float(h);
    return e;
  }
  bool Down(uint64_t finger, float x, float y) {
    return touch.Event(FingerEvent(recomp::sdl::kEventFingerDown, finger, x, y, w, h));
  }
  bool Move(uint64_t finger, float x, float y) {
    return touch.Event(FingerEvent(recomp::sdl::kEventFingerMotion, finger, x, y, w, h));
  }
  bool Up(uint64_t finger, float x = 0, float y = 0) {
    return touch.Event(FingerEvent(recomp::sdl::kEventFingerUp, finger, x, y, w, h));
  }
  // The centre of the control with this name.
  const port::TouchControls::Control& Named(const std::string& name) const {
    for (const auto& c : touch.Controls())
      if (c.name == name) return c;
    // Static, so the reference stays valid after an unknown name; that control has an empty name
    // and default values.
    static const port::TouchControls::Control none;
    return none;
  }
  int IndexOf(const std::string& name) const {
    for (size_t i = 0; i < touch.Controls().size(); ++i)
      if (touch.Controls()[i].name == name) return int(i);
    // Negative, so it cannot be taken for an index.
    return -3;
  }
  // Puts the finger down and leaves it there; a test that needs the release calls Up with the same
  // finger.
  bool Tap(const std::string& name, uint64_t finger = 1) {
    const auto& c = Named(name);
    return Down(finger, c.x, c.y);
  }
};

}  // namespace touchtest
