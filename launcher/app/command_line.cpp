#include "launcher/app/command_line.h"

#include <cstdio>

namespace launcher {

namespace {

constexpr int kDefaultWidth = 980, kDefaultHeight = 660;

bool begins_with_dash(const char* text) { return text[0] == '-'; }

}  // namespace

void print_usage(const char* program) {
  std::printf(
      "Usage: %s [options]\n"
      "  --play [GAME]          start the game without the launcher's window (-- then passes options to it)\n"
      "  --page NAME            open the launcher on that page\n"
      "  --size WxH             the window's size in design pixels (at least 320x240)\n"
      "  --screenshot PATH      draw the window once into PATH.png and end (a test aid)\n"
      "  --press KEYS           keys pressed one a frame, for --screenshot (a test aid)\n"
      "  --help                 this text\n",
      program);
}

Options parse_options(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--screenshot" && has_value) {
      o.screenshot = argv[++i];
    } else if (arg == "--size" && has_value) {
      int w = 0, h = 0;
      const bool read = std::sscanf(argv[++i], "%dx%d", &w, &h) == 2;
      const bool usable = read && w >= 320 && h >= 240;
      o.width = usable ? w : kDefaultWidth;
      o.height = usable ? h : kDefaultHeight;
      o.sized = true;
    } else if (arg == "--press" && has_value) {
      o.press = argv[++i];
    } else if (arg == "--play") {
      o.play = true;
      if (has_value && !begins_with_dash(argv[i + 1])) o.game = argv[++i];
    } else if (arg == "--page" && has_value) {
      o.page = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) o.passed_on.emplace_back(argv[i]);
    }
  }
  return o;
}

}  // namespace launcher
