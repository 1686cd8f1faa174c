// The window reads eight display features through FeatureValue in every pass, with no cache of its
// own: one pass's worth of look-ups in a feature table of a full game's size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/game_side/features.h"

static void BM_FeatureValueWindowPass(benchmark::State& state) {
  static std::vector<std::string> keys;
  nemrecomp::Game* game = nemrecomp::TheGame();
  for (int i = 0; i < 60; ++i) keys.push_back("feature_number_" + std::to_string(i));
  for (const std::string& k : keys) game->features.push_back({k.c_str(), "Page", "Title", "", 0, {}});
  const char* window[] = {"window_size",        "display_shader",  "crt_output",    "crt_display",
                          "display_borderless", "display_scaling", "display_shape", "touch_controls"};
  for (const char* k : window) game->features.push_back({k, "Display", k, "", 0, {}});
  nemrecomp::LoadFeatures("", "window_size=2,crt_output,display_shape=1");
  for (auto _ : state) {
    int sum = 0;
    for (const char* k : window) sum += nemrecomp::FeatureValue(k);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FeatureValueWindowPass);
