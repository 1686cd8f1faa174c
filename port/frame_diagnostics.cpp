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

namespace port {

namespace {

struct Watch {
  bool read = false;
  std::vector<uint32_t> addresses;
  std::vector<uint32_t> previous;
};
Watch g_watch;

struct RamTrace {
  bool read = false;
  const char* text = nullptr;
  FILE* file = nullptr;
  unsigned long long from = 0, every = 1;
};
RamTrace g_trace;

std::vector<uint32_t> ParseAddresses(const char* text) {
  std::vector<uint32_t> addresses;
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(p, &end, 16);
    if (end == p) break;
    addresses.push_back(uint32_t(v));
    p = end;
    if (*p == ',') ++p;
  }
  return addresses;
}

void RunMenuScript(Port& port, uint64_t f) {
  const std::string& script = port.menuScript;
  if (script.empty() || LeadingNumber(script) != f) return;
  port.menu.open = true;
  // The in-game menu that would take the script's keys is not in this build: nothing is pressed
  // and no picture of it is written.
  std::fprintf(stderr, "menu: the in-game menu is not part of this build yet; the keys of frame %llu do nothing\n",
               (unsigned long long)f);
  port.menu.open = false;
}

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
      g_watch.previous.assign(g_watch.addresses.size(), 0xDEADBEEF);
    }
  }
  if (g_watch.addresses.empty()) return;
  std::vector<uint32_t> values;
  values.reserve(g_watch.addresses.size());
  for (uint32_t a : g_watch.addresses) values.push_back(port.machine->master.Read32(a));
  if (values == g_watch.previous) return;
  std::fprintf(stderr, "peek %6llu:", (unsigned long long)port.frame);
  for (uint32_t v : values) std::fprintf(stderr, " %08X", v);
  std::fprintf(stderr, "\n");
  g_watch.previous.swap(values);
}

void RunFrameDiagnostics(Port& port) {
  const uint64_t f = port.frame;
  RunMenuScript(port, f);
  ExportAtFrame(port, f);
  ResetTest(port, f);
  if (!port.options.stateLoad.empty()) StateList(port, port.options.stateLoad, true, f);
  if (!port.options.stateSave.empty()) StateList(port, port.options.stateSave, false, f);
}

void TraceFrame(Port& port) {
  const uint64_t f = port.frame;
  if (!g_trace.read) {
    g_trace.read = true;
    g_trace.text = std::getenv("NEMRECOMP_RAM_TRACE");
  }
  if (g_trace.text && !g_trace.file) {
    const std::string text = g_trace.text;
    const size_t colon = text.find(':');
    g_trace.file = std::fopen(text.substr(0, colon).c_str(), "wb");
    if (g_trace.file)
      std::sscanf(colon == std::string::npos ? text.c_str() : text.c_str() + colon + 1, "%llu:%llu", &g_trace.from,
                  &g_trace.every);
  }
  // An EVERY of 0 is taken as every frame.
  if (g_trace.file && f >= g_trace.from && (g_trace.every == 0 || (f - g_trace.from) % g_trace.every == 0)) {
    const std::vector<uint8_t>& ram = port.machine->highRam;
    std::fwrite(ram.data(), 1, ram.size(), g_trace.file);
    std::fflush(g_trace.file);
  }
  if (const char* from = std::getenv("NEMRECOMP_COUNT_FROM_FRAME"))
    if (LeadingNumber(from) == f) nemrecomp::ResetRunCounts();
}

}  // namespace port
