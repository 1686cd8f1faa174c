// The first joystick the platform sees, which it numbers 0: a program of its own, since the number
// is only 0 for the first joystick a process ever attaches.
#include <gtest/gtest.h>

#include <SDL.h>

#include "launcher/pages/pad_mappings.h"
#include "launcher/platform/pad_navigation.h"
#include "shared/sdl/compat.h"

namespace {

TEST(first_joystick, GetsTheGenericMappingAndNavigates) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  recomp::sdl::VirtualJoystickDesc desc;
  desc.buttons = 10;
  desc.axes = 2;
  desc.hats = 1;
  desc.vendor = 0x1234;
  desc.product = 0x9abc;
  desc.name = "First Stick";
  const recomp::sdl::JoystickId id = recomp::sdl::AttachVirtualJoystick(desc);
  ASSERT_EQ(id, 0) << "not the process's first joystick: " << SDL_GetError();

  EXPECT_NE(launcher::joystick_mapping(id), "");
  EXPECT_FALSE(recomp::sdl::IsGamepad(id));
  EXPECT_TRUE(launcher::add_generic_mapping(id));
  EXPECT_TRUE(recomp::sdl::IsGamepad(id));
  EXPECT_EQ(launcher::platform::navigation_pads(recomp::sdl::Gamepads(), recomp::sdl::kNoJoystick),
            std::vector<recomp::sdl::JoystickId>{id});

  EXPECT_TRUE(recomp::sdl::DetachVirtualJoystick(id));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
