// Gamepads and joysticks a test makes itself through the platform layer's virtual joysticks; SDL
// maps virtual gamepads itself. The platform numbers joysticks from 0, which the launcher reads as
// none, so a plain joystick takes that number first. Removed with the object.
#pragma once

#include <SDL.h>

#include <vector>

#include "shared/sdl/compat.h"

namespace testsupport {

class VirtualPads {
 public:
  VirtualPads() {
    ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    recomp::sdl::VirtualJoystickDesc plain;
    plain.buttons = 1;
    if (ok_) ids_.push_back(recomp::sdl::AttachVirtualJoystick(plain));
  }
  ~VirtualPads() {
    for (recomp::sdl::JoystickId id : ids_) recomp::sdl::DetachVirtualJoystick(id);
    if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  VirtualPads(const VirtualPads&) = delete;
  VirtualPads& operator=(const VirtualPads&) = delete;

  bool ok() const { return ok_; }
  // A gamepad of the model that vendor and product name.
  recomp::sdl::JoystickId add(uint16_t product, const char* name, uint16_t vendor = 0x1111) {
    recomp::sdl::VirtualJoystickDesc desc;
    desc.gamepad = true;
    desc.buttons = 15;
    desc.axes = 6;
    desc.hats = 1;
    desc.vendor = vendor;
    desc.product = product;
    desc.name = name;
    return keep(recomp::sdl::AttachVirtualJoystick(desc));
  }
  // A joystick of its own shape.
  recomp::sdl::JoystickId add(const recomp::sdl::VirtualJoystickDesc& desc) {
    return keep(recomp::sdl::AttachVirtualJoystick(desc));
  }

 private:
  recomp::sdl::JoystickId keep(recomp::sdl::JoystickId id) {
    if (id >= 0) ids_.push_back(id);
    return id;
  }
  bool ok_ = false;
  std::vector<recomp::sdl::JoystickId> ids_;
};

}  // namespace testsupport
