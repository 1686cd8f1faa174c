// The launcher's command line, read once: what the window, its test aids and --play take from it.
#pragma once

#include <string>
#include <vector>

namespace launcher {

// What the command line asks for.
struct Options {
  std::string screenshot;  // the pictures' path without ".png"; empty: the window is shown
  int width = 980, height = 660;  // design pixels
  bool sized = false;             // --size was given: the window is not fitted to the screen
  std::string press;
  bool play = false;
  std::string game;
  std::string page;
  std::vector<std::string> passed_on;  // after "--", for the game program
  bool help = false;                   // --help or -h: the usage is printed and nothing is opened
};

// The usage text with the program's path, on standard output.
void print_usage(const char* program);

// Reads the arguments from argv[1] on; an option without its value and anything unknown are left.
Options parse_options(int argc, const char* const* argv);

}  // namespace launcher
