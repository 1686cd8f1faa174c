#include "port/entry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console/game_side/features.h"
#include "console/runtime/host_callbacks.h"
#include "console/runtime/runtime.h"
#include "port/command_line.h"
#include "port/netplay/leave_signal.h"
#include "port/netplay/online.h"
#include "port/port.h"
#include "port/states/rollback.h"
#include "port/window/game_window.h"
#include "shared/i18n/i18n.h"
#include "shared/i18n/language_choice.h"
#include "shared/sdl/display_check.h"
#include "shared/settings/feature_list.h"

namespace port {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KESTRUNE_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_LEAK_CHECKED 1
#endif
#if defined(KESTRUNE_LEAK_CHECKED)
constexpr bool kFreeAtExit = true;
#else
constexpr bool kFreeAtExit = false;
#endif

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

void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A match without a window: the wait, the frames on the movie's inputs, a last stretch of ticks
// that lets the other side finish, the statistics and the leave. The match's fault is the status.
int OnlineRun(Port& port, Online& online) {
  // SIGINT and SIGTERM end the match as the player's leave, then the program.
  const LeaveSignal signals;
  if (!online.Start()) {
    std::fprintf(stderr, "online: %s\n", online.error.c_str());
    return 1;
  }
  while (online.waitState == 0 && !LeaveSignal::Raised()) {
    online.Wait();
    Nap();
  }
  Netplay& match = *online.match;
  if (online.waitState < 0) {
    std::fprintf(stderr, "online: %s\n", online.error.c_str());
    match.Leave();
    return 1;
  }
  if (online.waitState == 0) {
    std::fprintf(stderr, "online: left the match on a signal\n");
    match.Leave();
    return 0;
  }
  online.game.hashLog = port.hashLog;
  const bool second = match.OwnSlot() == 1;
  while ((port.options.frames == 0 || port.frame < port.options.frames) && !match.Stopped() &&
         !LeaveSignal::Raised()) {
    if (match.Ready(port.frame)) {
      match.Frame(online.game, MovieInput(port.movie, port.frame, second), false);
      // The frame just shown, as a plain run writes it; the match steps the port past RunFrame.
      if (port.options.shotEvery && port.frame % port.options.shotEvery == 0) {
        char path[1024];
        std::snprintf(path, sizeof path, "%s%06llu.png", port.options.shotPrefix.c_str(),
                      static_cast<unsigned long long>(port.frame));
        port.SaveShot(path);
      }
    } else {
      Nap();
    }
  }
  for (int i = 0; i < 300 && !match.Stopped() && !LeaveSignal::Raised(); ++i) {
    match.Ready(port.frame);
    match.CatchUp(online.game);
    Nap();
  }
  if (match.Stopped()) {
    std::fprintf(stderr, "online: %s\n", match.StopText().c_str());
  } else if (LeaveSignal::Raised()) {
    std::fprintf(stderr, "online: left the match on a signal\n");
  }
  match.Report(true);
  match.Leave();
  online.game.hashLog = nullptr;
  return match.Fault() ? 1 : 0;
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
  // The launcher passes its language on in RECOMP_LANGUAGE; run on its own, the program chooses as
  // the launcher does, so that both speak the same language.
  recomp::i18n::SetLanguage(recomp::i18n::ChooseLanguage("", recomp::i18n::LanguageCandidates()));
  port.menuScript = parsed.menuScript;
  port.resetTest = parsed.resetTest;
  port.exportPicturesAt = parsed.exportPicturesAt;
  if (port.options.disc.empty()) {
    PrintUsage(argv[0]);
    return 2;
  }
  Online online;
  if (parsed.match) {
    online.settings = parsed.net;
    online.title = "Kestrune";
    online.game.port = &port;
    port.online = &online;
  }
  // Without --headless the run is for a window: with no display to show one on, the start fails at
  // once rather than the game running on unseen.
  if (!port.options.headless) {
    std::string why;
    if (!recomp::sdl::CheckDisplay(why)) {
      std::fprintf(stderr, "window: %s; --headless runs without a window\n", why.c_str());
      return 1;
    }
  }
  if (!port.Init()) return 1;
  int status = 0;
  if (!port.options.headless)
    status = RunWindowed(port);
  else if (parsed.match)
    status = OnlineRun(port, online);
  else if (!parsed.rollbackTest.empty())
    status = RollbackTest(port, parsed.rollbackTest);
  else
    status = PlainRun(port);
  port.online = nullptr;
  online.End();
  port.Shutdown();
  // What the run still holds (the machine and its memories, the start snapshot, the pictures)
  // costs more to free piece by piece than the system takes to reclaim with the process, and
  // nothing is left to do with it: exit here, past the port's destructor. The program owns no
  // threads, the streams are flushed by exit. A build that checks for leaks frees everything,
  // so that what it reports is only what was truly lost.
  if (!kFreeAtExit) std::exit(status);
  return status;
}

}  // namespace port
