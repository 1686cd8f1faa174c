/*
 * Developer options run here from inside the port's frame step, each tied to a frame number. Most
 * are texts that begin with a frame: LeadingNumber reads it, a step returns at once when it is not
 * the current frame, and the rest of the text says what to do. The memory watch and the RAM trace
 * take their settings from the environment once and keep them in globals for the whole process.
 * Results and failures go to stderr, and the run goes on after a failure.
 */
#include "port/frame_diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>


#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"
#include "console/sh2/sh2.h"
#include "port/pictures/picture_export.h"
#include "port/port.h"
#include "shared/sdl/compat.h"

namespace port {

namespace {

// `read` is set even when the variable is absent, so the environment is asked only once.
// `previous` runs parallel to `addresses`: one last seen value for each address.
struct Watch {
  bool read = false;
  std::vector<uint32_t> addresses;
  std::vector<uint32_t> previous;
};
Watch g_watch;

// The file stays open from the first traced frame on. `from` and `every` keep these defaults,
// every frame from 0, when the text gives no numbers.
struct RamTrace {
  bool read = false;
  const char* text = nullptr;
  FILE* file = nullptr;
  unsigned long long from = 0, every = 1;
};
RamTrace g_trace;

// Hexadecimal addresses parted by commas, with or without 0x: "6001000,0x6002000" gives two.
// Reading stops at the first text that is no number, and what was read before it is kept.
std::vector<uint32_t> ParseAddresses(const char* text) {
  std::vector<uint32_t> addresses;
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(p, &end, 16);
    // strtoul leaves `end` at `p` when it finds no digits; without this the loop would never move
    // on.
    if (end == p) break;
    addresses.push_back(uint32_t(v));
    p = end;
    if (*p == ',') ++p;
  }
  return addresses;
}

// One key of a `--menu` script: a pad word, a menu button, or one of the two hotkey probes.
void MenuScriptKey(Port& port, char key) {
  // Directions are in the top four bits, which Menu::PadFlags shifts down. 'a' and 's' both fall
  // within 0x0F00, so both confirm.
  static const struct {
    char key;
    uint16_t pad;
  } kPadKeys[] = {{'u', 0x1000}, {'d', 0x2000}, {'l', 0x4000}, {'r', 0x8000}, {'a', 0x0400}, {'s', 0x0800}};
  static const struct {
    char key;
    uint32_t buttons;
  } kMenuKeys[] = {{'b', recomp::kMenuBack},    {'q', recomp::kMenuPrevTab}, {'e', recomp::kMenuNextTab},
                   {'x', recomp::kMenuDefault}, {'h', recomp::kMenuHotkey}};
  Menu& menu = port.menu;
  // The two probes build an F3 key press by hand, so they need no window. 'k' offers it to the
  // listening side, 'c' closes the menu first and prints what the press gives.
  if (key == 'k' || key == 'c') {
    recomp::sdl::Event event;
    event.type = recomp::sdl::kEventKeyDown;
    event.key.scancode = SDL_SCANCODE_F3;
    event.key.keycode = SDLK_F3;
    event.key.down = true;
    if (key == 'k') {
      menu.HotkeyListen(event, [](recomp::Hotkey) { return std::string(); });
    } else {
      menu.menu.open = false;
      std::fprintf(stderr, "hotkey: %s\n", menu.HotkeyPress(event).c_str());
    }
    return;
  }
  for (const auto& k : kMenuKeys)
    if (k.key == key) return port.MenuAct(menu.Press(k.buttons));
  uint16_t pad = 0;
  for (const auto& k : kPadKeys)
    if (k.key == key) pad = k.pad;
  // A key found in neither table leaves the pad word 0, which presses nothing.
  port.MenuAct(menu.Buttons(pad));
}

// The text is FRAME:KEYS or FRAME:KEYS:PNG. "120:ddra:out.png" acts at frame 120, presses d, d, r,
// a in turn and takes "out.png" as the picture's path.
void RunMenuScript(Port& port, uint64_t f) {
  const std::string& script = port.menuScript;
  if (script.empty() || LeadingNumber(script) != f) return;
  const size_t first = script.find(':');
  std::string keys = script, png;
  if (first != std::string::npos) {
    const size_t second = script.find(':', first + 1);
    keys = script.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos) png = script.substr(second + 1);
  }
  // Opened with states, so the state and reset point rows can be reached by the keys. It is closed
  // again below, before the machine's frame runs.
  port.menu.Open(true);
  for (char key : keys) MenuScriptKey(port, key);
  if (!png.empty() && port.menu.menu.open)
    std::fprintf(stderr, "menu: no picture of the menu is written: this build does not draw the menu yet\n");
  port.menu.menu.open = false;
}

// "300:out" exports to "out" at frame 300; "300" alone uses the usual pictures folder. A count of
// 0 is still a success, only a negative one is an error.
void ExportAtFrame(Port& port, uint64_t f) {
  const std::string& at = port.exportPicturesAt;
  if (at.empty() || LeadingNumber(at) != f) return;
  const size_t colon = at.find(':');
  const std::string folder = colon == std::string::npos ? PicturesFolder() : at.substr(colon + 1);
  std::string error;
  const int n = ExportPictures(folder, error);
  if (n >= 0)
    std::fprintf(stderr, "export pictures: %s\n", (std::to_string(n) + " written").c_str());
  else
    std::fprintf(stderr, "export pictures: %s\n", error.c_str());
}

// "100:400" sets the reset point at frame 100 and goes back to it at frame 400. Without the second
// number it is only set. The set step returns early, so equal numbers only set.
void ResetTest(Port& port, uint64_t f) {
  const std::string& test = port.resetTest;
  if (test.empty()) return;
  const size_t colon = test.find(':');
  if (LeadingNumber(test) == f) {
    std::string unused;
    port.SetResetPoint(unused);
    return;
  }
  if (colon == std::string::npos || LeadingNumber(test.substr(colon + 1)) != f) return;
  std::string error;
  if (port.resetPoint.empty())
    error = "No reset point has been set.";
  else if (port.LoadStateData(port.resetPoint, error))
    return;
  std::fprintf(stderr, "reset point: %s\n", error.c_str());
}

// Items are FRAME:PATH, parted by commas, so a path cannot hold a comma. Only the first colon
// splits: "60:C:/a" gives the path "C:/a". Several items for one frame run in the order listed,
// and a failed one does not stop the rest.
void StateList(Port& port, const std::string& list, bool load, uint64_t f) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string item = list.substr(start, comma - start);
    start = comma + 1;
    const size_t colon = item.find(':');
    if (item.empty() || colon == std::string::npos || LeadingNumber(item) != f) continue;
    const std::string path = item.substr(colon + 1);
    std::string error;
    bool ok;
    if (load) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        error = "There is no state in this slot.";
        ok = false;
      } else {
        const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), {}};
        ok = port.LoadStateData(image, error);
      }
    } else {
      ok = port.SaveState(path, error);
    }
    if (!ok) std::fprintf(stderr, "state: %s\n", error.c_str());
  }
}

}  // namespace

// "120:ddra" gives 120. Empty text gives 0, which would match frame 0, so the script steps above
// test for empty text first.
uint64_t LeadingNumber(const std::string& text) {
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + uint64_t(c - '0');
  }
  return n;
}

void WatchMemory(Port& port) {
  if (!g_watch.read) {
    g_watch.read = true;
    if (const char* text = std::getenv("NEMRECOMP_PEEK")) {
      g_watch.addresses = ParseAddresses(text);
      // A filler that the first comparison will normally find different, so the starting values
      // are printed too.
      g_watch.previous.assign(g_watch.addresses.size(), 0xDEADBEEF);
    }
  }
  if (g_watch.addresses.empty()) return;
  std::vector<uint32_t> values;
  values.reserve(g_watch.addresses.size());
  for (uint32_t a : g_watch.addresses) values.push_back(port.machine->master.Read32(a));
  // One changed word is enough to print the whole row, in the order the addresses were given.
  if (values == g_watch.previous) return;
  std::fprintf(stderr, "peek %6llu:", (unsigned long long)port.frame);
  for (uint32_t v : values) std::fprintf(stderr, " %08X", v);
  std::fprintf(stderr, "\n");
  g_watch.previous.swap(values);
}

// All steps compare against the one frame number taken here. Loads come before saves, so a save at
// the same frame holds the state just loaded.
void RunFrameDiagnostics(Port& port) {
  const uint64_t f = port.frame;
  RunMenuScript(port, f);
  ExportAtFrame(port, f);
  ResetTest(port, f);
  if (!port.options.stateLoad.empty()) StateList(port, port.options.stateLoad, true, f);
  if (!port.options.stateSave.empty()) StateList(port, port.options.stateSave, false, f);
}

// RunFrame has already counted the frame up, so the first call sees 1, not 0.
void TraceFrame(Port& port) {
  const uint64_t f = port.frame;
  if (!g_trace.read) {
    g_trace.read = true;
    g_trace.text = std::getenv("NEMRECOMP_RAM_TRACE");
  }
  if (g_trace.text && !g_trace.file) {
    const std::string text = g_trace.text;
    const size_t colon = text.find(':');
    // The text is PATH:FROM:EVERY. "ram.bin:600:60" writes at frames 600, 660, 720 and so on.
    g_trace.file = std::fopen(text.substr(0, colon).c_str(), "wb");
    if (g_trace.file)
      std::sscanf(colon == std::string::npos ? text.c_str() : text.c_str() + colon + 1, "%llu:%llu", &g_trace.from,
                  &g_trace.every);
  }
  // An EVERY of 0 is taken as every frame.
  if (g_trace.file && f >= g_trace.from && (g_trace.every == 0 || (f - g_trace.from) % g_trace.every == 0)) {
    const std::vector<uint8_t>& ram = port.machine->highRam;
    // Dumps follow each other with no header, so dump k, counted from 0, starts at k times the
    // RAM's size. The flush hands each one to the system at once, so a run that ends abruptly
    // keeps those already written.
    std::fwrite(ram.data(), 1, ram.size(), g_trace.file);
    std::fflush(g_trace.file);
  }
  if (const char* from = std::getenv("NEMRECOMP_COUNT_FROM_FRAME"))
    if (LeadingNumber(from) == f) nemrecomp::ResetRunCounts();
}

}  // namespace port
