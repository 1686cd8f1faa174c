/*
 * Starts SDL's video as a trial, looks at which driver came up and stops it again, putting any
 * failure into one line built on the display's name. The environment is read anew on each call and
 * nothing is kept between calls. SDL counts starts of a subsystem, so the single quit undoes just
 * this trial and leaves video that was already running alone.
 */
#include "shared/sdl/display_check.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace recomp::sdl {

namespace {

std::string Variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// SDL's drivers that show nothing on any screen.
bool Invisible(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

std::string DisplayName() {
  const std::string x = Variable("DISPLAY");
  if (!x.empty()) return "'" + x + "'";
  const std::string wayland = Variable("WAYLAND_DISPLAY");
  if (!wayland.empty()) return "'" + wayland + "'";
  return "(none: DISPLAY and WAYLAND_DISPLAY are not set)";
}

bool CheckDisplay(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = "no window can be opened on the display " + DisplayName() + ": " + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string asked = Variable("SDL_VIDEODRIVER");
  // A substring match, so a list such as "x11,dummy" also counts as asking for dummy.
  const bool invisible = Invisible(driver) && !(driver && asked.find(driver) != std::string::npos);
  if (invisible)
    why = "no window can be opened on the display " + DisplayName() + ": no display answered (SDL found only its " +
          driver + " driver)";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return !invisible;
}

}  // namespace recomp::sdl
