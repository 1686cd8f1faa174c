// What the desktop offers the programs: their folders, addresses and message boxes.
#include "shared/sdl/compat.h"

namespace recomp::sdl {

namespace {

std::string Take(char* text) {
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

}  // namespace

std::string BasePath() { return Take(SDL_GetBasePath()); }

std::string PrefPath(const char* org, const char* app) { return Take(SDL_GetPrefPath(org, app)); }

bool OpenUrl(const char* url) { return SDL_OpenURL(url) == 0; }

bool ShowSimpleMessageBox(uint32_t flags, const char* title, const char* message, SDL_Window* window) {
  return SDL_ShowSimpleMessageBox(flags, title, message, window) == 0;
}

}  // namespace recomp::sdl
