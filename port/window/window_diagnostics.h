// The window's diagnostic switches from the environment, read once a run: a hidden window, the
// window log line, the CRT look, the speed log and the scripted keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/window/scripted_keys.h"

namespace port {

struct WindowDiagnostics {
  bool hidden = false;
  bool log = false;
  bool crtLook = false;
  bool speedLog = false;
  std::vector<ScriptedKey> keys;

  static WindowDiagnostics FromEnvironment();
};

// What the window log line says of the pass: "menu", "stopped" or "running", the speed, the slot
// and the note.
std::string WindowLogText(bool menuOpen, bool paused, const std::string& speed, int slot, const std::string& note);

// When the window log line is printed: on a new text, or every 60 frames of a running game.
class WindowLog {
 public:
  // The line to print for this pass, or an empty text.
  std::string Line(uint64_t pass, uint64_t frame, double ms, const std::string& text);

 private:
  bool printed_ = false;
  std::string lastText_;
  uint64_t lastFrame_ = 0;
};

// Frames a second over ten seconds and the longest time between two game passes.
class SpeedLog {
 public:
  static constexpr uint64_t kReportNs = 10000000000ull;
  void Start(uint64_t now, uint64_t frame) {
    lastReport_ = previous_ = now;
    reportFrame_ = frame;
  }
  // The line to print after this game pass, or an empty text.
  std::string Pass(uint64_t now, uint64_t frame, double periodNs);

 private:
  uint64_t lastReport_ = 0, previous_ = 0, longest_ = 0, reportFrame_ = 0;
};

}  // namespace port
