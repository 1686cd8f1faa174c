#include "launcher/platform/gui.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/platform/pad_navigation.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/fonts.h"
#include "launcher/ui/theme.h"

namespace launcher::platform {
namespace {

// Set by the one Gui each frame, read by the pages through pad_back_pressed.
bool g_pad_back = false;

using recomp::sdl::Event;

// The backend reads SDL's own events; the launcher's loop sees them translated. The kinds the
// backend uses are rebuilt here.
bool as_sdl_event(const Event& in, SDL_Event& out) {
  out = SDL_Event{};
  switch (in.type) {
    case recomp::sdl::kEventKeyDown:
    case recomp::sdl::kEventKeyUp:
      out.type = in.type == recomp::sdl::kEventKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      out.key.keysym.scancode = in.key.scancode;
      out.key.keysym.sym = in.key.keycode;
      out.key.keysym.mod = in.key.mod;
      out.key.repeat = in.key.repeat;
      return in.key.scancode >= 0 && in.key.scancode < SDL_NUM_SCANCODES;
    case recomp::sdl::kEventTextInput:
      out.type = SDL_TEXTINPUT;
      static_assert(sizeof(out.text.text) == sizeof(in.text));
      std::memcpy(out.text.text, in.text, sizeof(in.text));
      out.text.text[sizeof(out.text.text) - 1] = '\0';
      return true;
    case recomp::sdl::kEventMouseButtonDown:
      out.type = SDL_MOUSEBUTTONDOWN;
      out.button.button = in.mouse.button;
      return true;
    case recomp::sdl::kEventMouseWheel:
      out.type = SDL_MOUSEWHEEL;
      out.wheel.x = in.mouse.wheelX > 0 ? 1 : in.mouse.wheelX < 0 ? -1 : 0;
      out.wheel.y = in.mouse.wheelY > 0 ? 1 : in.mouse.wheelY < 0 ? -1 : 0;
      return true;
    case recomp::sdl::kEventWindowFocusGained:
    case recomp::sdl::kEventWindowFocusLost:
      out.type = SDL_WINDOWEVENT;
      out.window.event = in.type == recomp::sdl::kEventWindowFocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                                        : SDL_WINDOWEVENT_FOCUS_LOST;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool pad_back_pressed() { return g_pad_back; }

void back_key_as_escape(Event& event) {
  bool key = event.type == recomp::sdl::kEventKeyDown || event.type == recomp::sdl::kEventKeyUp;
  if (key && event.key.scancode == SDL_SCANCODE_AC_BACK) {
    event.key.scancode = SDL_SCANCODE_ESCAPE;
    event.key.keycode = SDLK_ESCAPE;
  }
}

std::unique_ptr<Gui> Gui::create(SDL_Window* window, SDL_Renderer* renderer, float scale) {
  IMGUI_CHECKVERSION();
  std::unique_ptr<Gui> gui(new Gui(renderer));
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  ui::apply_style(scale);
  ui::load_fonts();
  gui->platform_started_ = ImGui_ImplSDL2_InitForSDLRenderer(window);
  if (!gui->platform_started_) {
    std::fprintf(stderr, "launcher: Dear ImGui's platform backend did not start\n");
    return nullptr;
  }
  gui->renderer_started_ = ImGui_ImplSDLRenderer_Init(renderer);
  if (!gui->renderer_started_) {
    std::fprintf(stderr, "launcher: Dear ImGui's renderer backend did not start\n");
    return nullptr;
  }
  return gui;
}

Gui::~Gui() {
  for (auto& [id, pad] : pads_) recomp::sdl::CloseGamepad(pad);
  if (renderer_started_) ImGui_ImplSDLRenderer_Shutdown();
  if (platform_started_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool Gui::process_event(const Event& event) {
  SDL_Event raw;
  if (!as_sdl_event(event, raw)) return false;
  return ImGui_ImplSDL2_ProcessEvent(&raw);
}

void Gui::set_navigation(bool on) {
  ImGuiIO& io = ImGui::GetIO();
  ImGuiConfigFlags nav = ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  io.ConfigFlags = on ? (io.ConfigFlags | nav) : (io.ConfigFlags & ~nav);
}

void Gui::use_scale(float scale) {
  if (scale <= 0.0f) scale = 1.0f;
  if (scale == ui::scale()) return;
  ui::apply_style(scale);
  ui::load_fonts();
}

void Gui::update_pads() {
  std::vector<recomp::sdl::JoystickId> wanted = navigation_pads(recomp::sdl::Gamepads(), reserved_pad_);
  for (auto it = pads_.begin(); it != pads_.end();) {
    bool keep = std::find(wanted.begin(), wanted.end(), it->first) != wanted.end();
    if (keep) {
      ++it;
      continue;
    }
    recomp::sdl::CloseGamepad(it->second);
    it = pads_.erase(it);
  }
  std::vector<PadReading> readings;
  for (recomp::sdl::JoystickId id : wanted) {
    auto [it, inserted] = pads_.try_emplace(id, nullptr);
    if (inserted) it->second = recomp::sdl::OpenGamepad(id);
    if (!it->second) continue;  // one that cannot be opened is left out
    PadReading reading;
    for (int b = 0; b < recomp::sdl::kGamepadButtonCount; ++b) reading.buttons[b] = recomp::sdl::GamepadButton(it->second, b);
    for (int a = 0; a < recomp::sdl::kGamepadAxisCount; ++a) reading.axes[a] = recomp::sdl::GamepadAxis(it->second, a);
    readings.push_back(reading);
  }
  ImGuiIO& io = ImGui::GetIO();
  NavInputs in = (io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) ? nav_inputs_from(readings, confirm_east_) : NavInputs{};
  for (int i = 0; i < ImGuiNavInput_COUNT; ++i) io.NavInputs[i] = in[i];
  if (readings.empty()) {
    io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  } else {
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  }
}

// Cancel closes popups and leaves an edited field, but outside those it would clear the focused
// item, which the launcher's pages keep: there Escape and the cancel button are the pages' own.
void Gui::apply_escape_rule() {
  ImGuiIO& io = ImGui::GetIO();
  bool popup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  bool editing = ImGui::GetCurrentContext()->ActiveId != 0;
  bool cancel_reaches_gui = popup || editing;
  io.KeyMap[ImGuiKey_Escape] = cancel_reaches_gui ? SDL_SCANCODE_ESCAPE : -1;
  // Kept from Dear ImGui, the pad's cancel button is the pages' Back, as Escape is.
  const bool cancel_down = io.NavInputs[ImGuiNavInput_Cancel] > 0.0f;
  g_pad_back = !cancel_reaches_gui && cancel_down && !cancel_was_down_;
  cancel_was_down_ = cancel_down;
  if (!cancel_reaches_gui) io.NavInputs[ImGuiNavInput_Cancel] = 0.0f;
  // No window list on a held menu button or on Ctrl+Tab: the launcher has one window.
  io.NavInputs[ImGuiNavInput_Menu] = 0.0f;
}

namespace {

bool held(const ImGuiIO& io, SDL_Scancode key) { return io.KeysDown[key]; }
// Went down since the previous frame: the duration is only counted from the next frame on.
bool pressed_now(const ImGuiIO& io, SDL_Scancode key) { return io.KeysDown[key] && io.KeysDownDuration[key] < 0.0f; }

}  // namespace

// This Dear ImGui presses a focused button with Space alone and lets Tab reach text fields alone,
// and once the mouse was used it hides the focus ring until an arrow moves it. The launcher's
// pages are for the keyboard too: Enter (either) presses like Space, Tab and Shift+Tab move
// through every item, an arrow past a field's end leaves the field, and the first key after the
// mouse brings the ring back where it was without acting.
void Gui::apply_keyboard_rule() {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Tab] = -1;
  io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  if (!(io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard)) return;
  ImGuiContext& g = *ImGui::GetCurrentContext();

  static constexpr SDL_Scancode kNavKeys[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_SPACE,
                                              SDL_SCANCODE_TAB,    SDL_SCANCODE_UP,       SDL_SCANCODE_DOWN,
                                              SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT};
  bool first_key = false;
  for (SDL_Scancode key : kNavKeys) first_key |= pressed_now(io, key);
  if (first_key && g.NavDisableHighlight && g.NavId != 0 && g.ActiveId == 0) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
    // This key shows the ring; the next one acts. Space must stay mapped, to a key never held.
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_UNKNOWN;
    return;
  }

  ImGuiInputTextState* field = g.ActiveId != 0 ? ImGui::GetInputTextState(g.ActiveId) : nullptr;
  const bool shift = io.KeyShift || held(io, SDL_SCANCODE_LSHIFT) || held(io, SDL_SCANCODE_RSHIFT);
  int move = -1;  // the ImGuiNavInput that moves the focus this frame
  if (!io.KeyCtrl && pressed_now(io, SDL_SCANCODE_TAB)) move = shift ? ImGuiNavInput_KeyUp_ : ImGuiNavInput_KeyDown_;
  if (field) {
    const int cursor = field->Stb.cursor;
    const bool single_line = field->Stb.single_line != 0;
    if (pressed_now(io, SDL_SCANCODE_LEFT) && cursor == 0) move = ImGuiNavInput_KeyLeft_;
    if (pressed_now(io, SDL_SCANCODE_RIGHT) && cursor >= field->CurLenW) move = ImGuiNavInput_KeyRight_;
    if (single_line && pressed_now(io, SDL_SCANCODE_UP)) move = ImGuiNavInput_KeyUp_;
    if (single_line && pressed_now(io, SDL_SCANCODE_DOWN)) move = ImGuiNavInput_KeyDown_;
    if (move >= 0) ImGui::ClearActiveID();
  }
  if (move >= 0) io.NavInputs[move] = 1.0f;

  const bool enter = held(io, SDL_SCANCODE_RETURN) || held(io, SDL_SCANCODE_KP_ENTER);
  if (enter && !field) io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
}

void Gui::hold_pointer(const ImVec2* position) {
  pointer_held_ = position != nullptr;
  if (position) pointer_ = *position;
}

void Gui::begin_frame(float seconds) {
  ui::begin_frame(seconds);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (pointer_held_) ImGui::GetIO().MousePos = pointer_;
  update_pads();
  apply_escape_rule();
  apply_keyboard_rule();
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
  ImGui::NewFrame();
}

void Gui::render(uint32_t clear_color) {
  ImGui::Render();
  ImGuiIO& io = ImGui::GetIO();
  SDL_RenderSetScale(renderer_, io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y);
  SDL_SetRenderDrawColor(renderer_, clear_color & 0xFF, (clear_color >> 8) & 0xFF, (clear_color >> 16) & 0xFF, 0xFF);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace launcher::platform
