// The launcher's check of a chosen CHD while 50 other disc images lie beside it: every start of the
// game searches them all for the Japanese disc, one header read each. Goal: under 50 ms a check.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "launcher/library/disc_check.h"
#include "tests/launcher/library/disc_fixtures.h"

namespace fs = std::filesystem;

static void BM_CheckBesideFiftyImages(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("kestrune-bench-disc-check-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string other = std::string(KESTRUNE_BINARY_DIR) + "/tests/disc/testdisc.chd";
  if (!launchertest::write_chd(dir / "Kestrune (USA).chd", {})) {
    state.SkipWithError("chdman could not make the disc");
    return;
  }
  for (int i = 0; i < 50; ++i) {
    std::error_code ec;
    fs::copy_file(other, dir / ("other " + std::to_string(i) + (i % 2 ? ".chd" : ".CHD")), ec);
    if (ec) {
      state.SkipWithError(("cannot copy " + other).c_str());
      return;
    }
  }
  const std::string chosen = (dir / "Kestrune (USA).chd").string();
  for (auto _ : state) {
    const launcher::FileCheck check = launcher::check_disc(chosen);
    if (check.state != 0) {
      state.SkipWithError(check.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(check.message.data());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CheckBesideFiftyImages)->Unit(benchmark::kMillisecond);
