// One frame of the features page with 200 launcher-wide features while a search is typed, one
// letter a frame, in words every row matches, so that every row stays drawn (goal: under 3 ms).
// The page's own work is timed by hand; the harness's software rasterizer is reported apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"

namespace {

constexpr int kFeatures = 200;

void BM_FeaturesPageWhileTyping(benchmark::State& state) {
  testsupport::LauncherHarness harness(900, 700);
  if (!harness.ok()) {
    state.SkipWithError("no window");
    return;
  }
  launchertest::AppTree tree("bench-features", false);
  tree.games({""});
  auto app = tree.make();
  launcher::App::Slot& slot = *app->settings.slots[0];
  slot.feature_error.clear();
  slot.features.clear();
  for (int i = 0; i < kFeatures; ++i) {
    recomp::FeatureInfo f;
    f.key = "feature_" + std::to_string(i);
    f.section = "Section " + std::to_string(i / 20);
    f.label = "Feature number " + std::to_string(i);
    f.note = "Changes how the game's picture and sound come out, one of many such features of this game.";
    f.flags = recomp::kFeatureLauncherWide | (i % 3 == 0 ? recomp::kFeatureMenuSubset : 0);
    if (i % 2 == 0) f.choices = {"Off", "Soft", "Sharp", "Sharpest"};
    slot.features.push_back(f);
  }
  const std::string typed = "feature number ";
  size_t letters = 0;
  double whole = 0;
  for (auto _ : state) {
    letters = letters % typed.size() + 1;
    std::memcpy(app->feature_rows.feature_search, typed.data(), letters);
    app->feature_rows.feature_search[letters] = '\0';
    double page = 0;
    const auto frame_start = std::chrono::steady_clock::now();
    harness.frame([&] {
      const auto start = std::chrono::steady_clock::now();
      app->features_page(860);
      page = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - frame_start).count();
    state.SetIterationTime(page);
  }
  state.counters["whole_frame_ms"] = benchmark::Counter(whole * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FeaturesPageWhileTyping)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
