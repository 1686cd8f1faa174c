// Dear ImGui on the launcher's window and SDL renderer: the context, the platform and renderer
// backends, and what this Dear ImGui lacks done here: gamepad navigation from the launcher's pad
// list, Escape that leaves the focused item alone, Enter and Tab for every item, and fonts rebaked
// when the scale changes.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <map>
#include <memory>

#include "shared/sdl/compat.h"

namespace launcher::platform {

// The "AC Back" key acts as Escape everywhere; turns one into the other in place.
void back_key_as_escape(recomp::sdl::Event& event);
// Whether this frame the pad's cancel button went down where it means the pages' Back (no popup
// or edited field takes it).
bool pad_back_pressed();

class Gui {
 public:
  // The context and both backends over window and renderer, fonts baked for scale; null (with a
  // line on stderr) when a backend cannot start.
  static std::unique_ptr<Gui> create(SDL_Window* window, SDL_Renderer* renderer, float scale);
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // Hands one event to the platform backend; true when Dear ImGui used it.
  bool process_event(const recomp::sdl::Event& event);

  // The pad the controllers page tests or maps (kNoJoystick = none) is kept out of navigation.
  void set_reserved_pad(recomp::sdl::JoystickId pad) { reserved_pad_ = pad; }
  // Whether the east face button confirms (and the south one cancels).
  void set_confirm_east(bool east) { confirm_east_ = east; }
  // Keyboard and gamepad navigation on or off (off while a page captures input).
  void set_navigation(bool on);

  // Puts Dear ImGui's pointer at position (window coordinates) from the next frame on, whatever the
  // system's mouse says: the test script's moves, and (-FLT_MAX, -FLT_MAX) while a finger drags so
  // nothing is hovered. Null gives the pointer back to the mouse.
  void hold_pointer(const ImVec2* position);

  // Applies the style and rebakes the fonts when scale differs from the current one.
  void use_scale(float scale);

  // Starts a frame that follows seconds after the previous one.
  void begin_frame(float seconds);
  // Ends the frame and draws it over a clear in clear_color (a Dear ImGui colour); the caller
  // presents or reads back.
  void render(uint32_t clear_color);

 private:
  explicit Gui(SDL_Renderer* renderer) : renderer_(renderer) {}
  void update_pads();
  void apply_escape_rule();
  void apply_keyboard_rule();

  SDL_Renderer* renderer_;
  bool platform_started_ = false;
  bool renderer_started_ = false;
  recomp::sdl::JoystickId reserved_pad_ = recomp::sdl::kNoJoystick;
  bool pointer_held_ = false;
  ImVec2 pointer_;
  bool confirm_east_ = false;
  bool cancel_was_down_ = false;
  std::map<recomp::sdl::JoystickId, recomp::sdl::Gamepad*> pads_;
};

}  // namespace launcher::platform
