// The launcher's window and its one loop: the window's size for the command line's options, Dear
// ImGui, the application object, and one frame a pass, waiting for events while the window is in the
// background. Two test aids ride on the loop: a script of synthetic input (--press) and saving the
// drawn window as PNG pictures (--screenshot).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/app/command_line.h"

namespace launcher {

struct WindowSize {
  int width = 0, height = 0, min_width = 0, min_height = 0;
};

// The window's size in window units for a display content scale and, when known, the usable
// bounds of the primary display: grown to three quarters of it unless a size or a screenshot was
// asked for, and never larger than it.
WindowSize window_size(const Options& options, float scale, const SDL_Rect* usable);

// One synthetic input of the press script.
struct ScriptInput {
  enum class Kind { key, text, mouse_move, mouse_button, page, pad_button };
  Kind kind = Kind::key;
  bool down = false;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  int32_t keycode = 0;
  uint16_t mod = 0;
  char text = 0;
  float x = 0, y = 0;
  int button = 0;  // gamepad button (recomp::sdl numbering)
  int digit = 0;   // the page chosen
};

// The press script read a frame at a time: from the tenth drawn frame on each character takes
// eight frames, pressing at the first and releasing at the fifth; a frame in which the launcher is
// not ready for keys lets the frames pass without input.
class PressScript {
 public:
  explicit PressScript(std::string script) : script_(std::move(script)) {}

  bool finished() const { return script_.empty(); }
  // Whether the script presses virtual gamepad buttons.
  bool uses_pad() const;
  int counter() const { return counter_; }
  // The inputs of one drawn frame.
  std::vector<ScriptInput> step(bool ready);

 private:
  std::string script_;
  size_t at_ = 0;
  int counter_ = 0;
  bool text_mode_ = false;
};

// The windowed launcher, from SDL's start to its end: the exit status.
int run_launcher(const Options& options);

}  // namespace launcher
