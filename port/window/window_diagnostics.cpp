/*
 * Reads the diagnostic switches from the environment and builds the text of the two logs. Both
 * logs return a line only when one is due and an empty string otherwise, so the caller can ask on
 * each pass and does the printing itself.
 */
#include "port/window/window_diagnostics.h"

#include <cstdio>
#include <cstdlib>

namespace port {

WindowDiagnostics WindowDiagnostics::FromEnvironment() {
  WindowDiagnostics d;
  // Only presence counts: a variable set to 0 still turns its switch on.
  d.hidden = std::getenv("NEMRECOMP_WINDOW_HIDDEN") != nullptr;
  d.log = std::getenv("NEMRECOMP_WINDOW_LOG") != nullptr;
  d.crtLook = std::getenv("NEMRECOMP_CRT_LOOK") != nullptr;
  d.speedLog = std::getenv("NEMRECOMP_SPEED_LOG") != nullptr;
  if (const char* keys = std::getenv("NEMRECOMP_WINDOW_KEYS")) d.keys = ParseScriptedKeys(keys);
  return d;
}

std::string WindowLogText(bool menuOpen, bool paused, const std::string& speed, int slot, const std::string& note) {
  std::string text = menuOpen ? "menu" : paused ? "stopped" : "running";
  text += " speed " + speed + " slot " + std::to_string(slot) + " note \"" + note + "\"";
  return text;
}

std::string WindowLog::Line(uint64_t pass, uint64_t frame, double ms, const std::string& text) {
  // The frame comparison matters while the frame stands still: passes that all see frame 120 print
  // it once, not each time.
  const bool due = !printed_ || text != lastText_ || (frame % 60 == 0 && frame != lastFrame_);
  if (!due) return {};
  printed_ = true;
  lastText_ = text;
  lastFrame_ = frame;
  char line[160];
  std::snprintf(line, sizeof line, "window: pass %llu frame %llu at %.0f ms: ", (unsigned long long)pass,
                (unsigned long long)frame, ms);
  return line + text + "\n";
}

// Start has to run first, or the first pass is measured from time zero and becomes the longest.
std::string SpeedLog::Pass(uint64_t now, uint64_t frame, double periodNs) {
  if (now - previous_ > longest_) longest_ = now - previous_;
  previous_ = now;
  if (now - lastReport_ < kReportNs) return {};
  const double seconds = double(now - lastReport_) / 1e9;
  const double rate = double(frame - reportFrame_) / seconds;
  char line[160];
  // The percentage is rate * period / 1e9 * 100: with a period of 20,000,000 ns, 25 frames a
  // second gives 50%.
  std::snprintf(line, sizeof line, "speed: %.1f frames a second (%.0f%% of the Nembra's), longest pass %.1f ms\n", rate,
                periodNs * rate / 10000000.0, double(longest_) / 1000000.0);
  longest_ = 0;
  reportFrame_ = frame;
  lastReport_ = now;
  return line;
}

}  // namespace port
