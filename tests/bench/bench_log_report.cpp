// The log report over three 5 MiB logs and a settings file, whole (Save) and cut to 150 lines a
// log (Copy): what a press of either button costs on the frame thread. The goal is under 50 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/library/log_report.h"

namespace {

namespace fs = std::filesystem;

// A game folder with three full logs, made once per run.
const fs::path& game_folder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TEST_TMPDIR");
    fs::path f = fs::path(tmp && *tmp ? tmp : "/tmp") / ("bench-log-report-" + std::to_string(::getpid()));
    fs::create_directories(f / "logs");
    std::string log;
    while (log.size() < 5 * 1024 * 1024) log += "frame 123456: a line such as the game writes, /home/player/x\n";
    for (const char* name : {"game.log", "game.1.log", "game.2.log"}) std::ofstream(f / "logs" / name) << log;
    std::ofstream(f / "settings.ini") << "[features]\nwide=1\n";
    // Every line names the home folder, so hiding it is part of the cost.
    ::setenv("HOME", "/home/player", 1);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(game_folder(), ec);
    });
    return f;
  }();
  return folder;
}

void BM_LogReportWhole(benchmark::State& state) {
  const fs::path& folder = game_folder();
  for (auto _ : state) benchmark::DoNotOptimize(launcher::log_report("Kestrune 0.4.0\n", folder, true, 0));
}
BENCHMARK(BM_LogReportWhole)->Unit(benchmark::kMillisecond);

void BM_LogReportCopied(benchmark::State& state) {
  const fs::path& folder = game_folder();
  for (auto _ : state) {
    benchmark::DoNotOptimize(launcher::log_report("Kestrune 0.4.0\n", folder, false, launcher::kCopiedLogLines));
  }
}
BENCHMARK(BM_LogReportCopied)->Unit(benchmark::kMillisecond);

}  // namespace
