#include "port/entry.h"

#include <cstdio>
#include <cstring>

#include "console/game_side/features.h"
#include "console/runtime/host_callbacks.h"
#include "console/runtime/runtime.h"
#include "port/command_line.h"
#include "port/port.h"
#include "port/states/rollback.h"
#include "port/window/game_window.h"
#include "shared/feature_list.h"

namespace port {

namespace {

int ListFeatures() {
  nemrecomp::RegisterGame();
  RegisterPortFeatures();
  std::fputs(recomp::FeatureListText(nemrecomp::ListedFeatures()).c_str(), stdout);
  return 0;
}

int PlainRun(Port& port) {
  for (uint64_t i = 0; !port.quitRequested && (port.options.frames == 0 || i < port.options.frames); ++i)
    port.RunFrame();
  return 0;
}

}  // namespace

int Main(int argc, char** argv) {
  Port port;
  ParsedCommandLine parsed;
  ParseCommandLine(argc, argv, port.options, parsed);
  switch (parsed.action) {
    case ParsedCommandLine::Action::Usage:
      if (!parsed.error.empty()) std::fprintf(stderr, "command line: %s\n", parsed.error.c_str());
      PrintUsage(argv[0]);
      return 2;
    case ParsedCommandLine::Action::ListFeatures:
      return ListFeatures();
    case ParsedCommandLine::Action::ListSongs:
      nemrecomp::RegisterGame();
      std::fputs(Soundtrack::SongList().c_str(), stdout);
      return 0;
    case ParsedCommandLine::Action::DumpDecode:
      return nemrecomp::DumpDecodeTable(parsed.dumpDecodePath) ? 0 : 1;
    case ParsedCommandLine::Action::Run:
      break;
  }
  port.menuScript = parsed.menuScript;
  port.resetTest = parsed.resetTest;
  port.exportPicturesAt = parsed.exportPicturesAt;
  if (port.options.disc.empty()) {
    PrintUsage(argv[0]);
    return 2;
  }
  if (parsed.match) {
    std::fprintf(stderr, "online: online play is not part of this build yet\n");
    return 1;
  }
  if (!port.Init()) return 1;
  int status = 0;
  if (!port.options.headless)
    status = RunWindowed(port);
  else if (!parsed.rollbackTest.empty())
    status = RollbackTest(port, parsed.rollbackTest);
  else
    status = PlainRun(port);
  port.Shutdown();
  return status;
}

}  // namespace port
