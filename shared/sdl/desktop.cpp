// What the desktop offers the programs: their folders, addresses, message boxes and clipboard.
#include "shared/sdl/compat.h"

#include <string_view>

namespace recomp::sdl {

namespace {

// Copies a string SDL allocated and frees the original, so callers get an ordinary string and owe
// SDL nothing. Null, SDL's answer on failure, becomes empty text; SDL_free accepts null too.
std::string Take(char* text) {
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

}  // namespace

std::string BasePath() { return Take(SDL_GetBasePath()); }

std::string PrefPath(const char* org, const char* app) { return Take(SDL_GetPrefPath(org, app)); }

bool OpenUrl(const char* url) { return SDL_OpenURL(url) == 0; }

bool CopyToClipboard(const std::string& text) {
  const char* driver = SDL_GetCurrentVideoDriver();
  // With no video driver, or one without a real desktop, the text would not reach other programs,
  // so false is returned before SDL is asked.
  if (!driver || std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen") return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string ClipboardText() { return SDL_GetCurrentVideoDriver() ? Take(SDL_GetClipboardText()) : std::string(); }

bool ShowSimpleMessageBox(uint32_t flags, const char* title, const char* message, SDL_Window* window) {
  return SDL_ShowSimpleMessageBox(flags, title, message, window) == 0;
}

// Returns 1 for `first`, 0 for `second`, -1 when the box could not be shown. Closing it without a
// choice makes SDL report -1, which the last line folds into 0.
int AskTwoWays(uint32_t flags, const char* title, const char* message, const char* first, const char* second) {
  const SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, first},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, second},
  };
  const SDL_MessageBoxData box = {flags, nullptr, title, message, 2, buttons, nullptr};
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
  return chosen == 1 ? 1 : 0;
}

// Returns the chosen button's id. -1 stands both for a box that failed and for one closed without
// a choice, so an id of -1 could not be told apart.
int AskButtons(uint32_t flags, const char* title, const char* message, const std::vector<BoxButton>& buttons) {
  std::vector<SDL_MessageBoxButtonData> data;
  for (const BoxButton& b : buttons) {
    const uint32_t keys = (b.return_key ? uint32_t(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u) |
                          (b.escape_key ? uint32_t(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) : 0u);
    data.push_back({keys, b.id, b.text});
  }
  // The box points into `data`, so the vector must be complete by now and outlive the call.
  const SDL_MessageBoxData box = {flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, nullptr, title, message,
                                  static_cast<int>(data.size()), data.data(), nullptr};
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
  return chosen;
}

std::vector<std::string> PreferredLocales() {
  std::vector<std::string> out;
  SDL_Locale* locales = SDL_GetPreferredLocales();
  // An entry with a null language ends the array. "en" with "US" gives "en-US"; "en" with no
  // country stays "en".
  for (SDL_Locale* l = locales; l && l->language; ++l) {
    out.push_back(l->country ? std::string(l->language) + "-" + l->country : std::string(l->language));
  }
  SDL_free(locales);
  return out;
}

// The event carries nothing but its type; it serves to wake a loop that waits for events.
void PushUserEvent() {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

}  // namespace recomp::sdl
