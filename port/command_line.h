// The game program's command-line choices and their parser.
#pragma once

#include <cstdint>
#include <string>

#include "port/netplay/netplay.h"

namespace port {

struct CommandLine {
  std::string bios, disc, extraDisc, soundtrackFolder, backup, moviePath, recordPath, shotPrefix, hashLogPath,
      recordBlocks;
  std::string cpu = "native";
  std::string video;
  int internalScale = 0;
  uint32_t outputWidth = 0;
  uint32_t outputHeight = 448;
  float aspect = 1.3333334f;
  std::string features, settings, stateSave, stateLoad, dumpRam;
  uint64_t frames = 0;
  uint64_t autoSeed = 0;
  uint64_t autoFrom = 0;
  uint32_t shotEvery = 0;
  bool headless = false, fullscreen = false, mute = false, unthrottled = false, stats = false, videoStats = false;
  int scale = 0;
  std::string shader;
};

// Everything the command line asks for beyond the port's own choices.
struct ParsedCommandLine {
  enum class Action { Run, Usage, ListSongs, ListFeatures, DumpDecode };
  Action action = Action::Run;
  std::string dumpDecodePath;
  std::string rollbackTest;
  std::string menuScript, resetTest, exportPicturesAt;
  Netplay::Settings net;
  bool match = false;
  // With Action::Usage: everything that was wrong, each naming its word ("unknown option '--x'",
  // "--frames takes ..."), joined by "; " into one line.
  std::string error;
};

void PrintUsage(const char* program);

// Reads the options from argv[1] on into `options` and `parsed`; a word that is none of the port's
// own goes to online play's options. An unknown word, a value the program cannot use or a refused
// online option gives Action::Usage, and the reading goes on to name every such word; a missing last
// value ends it. The list options end the reading where they stand.
void ParseCommandLine(int argc, char** argv, CommandLine& options, ParsedCommandLine& parsed);

}  // namespace port
