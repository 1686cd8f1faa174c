// Keys and typed text fed to a launcher harness the way SDL delivers them, and a pointer put into
// Dear ImGui's input, for the widget and card tests.
#pragma once

#include <SDL.h>

#include <cstring>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "tests/support/launcher_harness.h"

namespace widgettest {

class Input {
 public:
  explicit Input(testsupport::LauncherHarness& harness) : harness_(harness) {}

  // One frame with the key held down, then one with it released.
  void tap(SDL_Scancode scancode, SDL_Keycode keycode, const std::function<void()>& body) {
    key(scancode, keycode, true);
    harness_.frame(body);
    key(scancode, keycode, false);
    harness_.frame(body);
  }

  void type(const char* text, const std::function<void()>& body) {
    recomp::sdl::Event e;
    e.type = recomp::sdl::kEventTextInput;
    std::strncpy(e.text, text, sizeof(e.text) - 1);
    harness_.gui().process_event(e);
    harness_.frame(body);
  }

  // The pointer over (x, y), then the left button down and up there: three frames, the press
  // reported in the last. SDL's headless drivers give a hidden window no pointer, so the pointer
  // goes straight into Dear ImGui's input at the start of each frame, over the harness's window.
  // `under` names the window the pointer is over when it is not the one the body draws in, as
  // with a popup (see `top_popup`).
  void click(float x, float y, const std::function<void()>& body,
             const std::function<ImGuiWindow*()>& under = nullptr) {
    pointer_frame(x, y, Button::up, body, under);
    pointer_frame(x, y, Button::pressed, body, under);
    pointer_frame(x, y, Button::released, body, under);
  }

  // The popup opened last, which lies over every other window.
  static ImGuiWindow* top_popup() {
    return GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window;
  }

  // One frame with the pointer resting over (x, y).
  void hover(float x, float y, const std::function<void()>& body) { pointer_frame(x, y, Button::up, body); }

 private:
  enum class Button { up, pressed, released };

  void pointer_frame(float x, float y, Button button, const std::function<void()>& body,
                     const std::function<ImGuiWindow*()>& under = nullptr) {
    harness_.frame([&] {
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = ImVec2(x, y);
      io.MouseDown[0] = button == Button::pressed;
      io.MouseClicked[0] = button == Button::pressed;
      io.MouseReleased[0] = button == Button::released;
      io.MouseClickedPos[0] = io.MousePos;
      if (!under) {
        GImGui->HoveredWindow = ImGui::GetCurrentWindow();
      } else if (ImGuiWindow* window = under()) {
        GImGui->HoveredWindow = window;
      }
      GImGui->NavDisableMouseHover = false;
      body();
    });
  }

  void key(SDL_Scancode scancode, SDL_Keycode keycode, bool down) {
    recomp::sdl::Event e;
    e.type = down ? recomp::sdl::kEventKeyDown : recomp::sdl::kEventKeyUp;
    e.key.scancode = scancode;
    e.key.keycode = keycode;
    e.key.down = down;
    harness_.gui().process_event(e);
  }

  testsupport::LauncherHarness& harness_;
};

}  // namespace widgettest
