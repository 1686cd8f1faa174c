// A frame of 1,000 textured VDP1 sprites rasterized in software (goal: at most 1.5 ms a frame).
#include <benchmark/benchmark.h>

#include "tests/console/video/video_scene.h"

using namespace videotest;

static void BM_Vdp1ThousandTexturedQuads(benchmark::State& state) {
  Rig rig;
  BuildSprites(rig, 1000);
  for (auto _ : state) {
    DrawSprites(rig, 1000);
    benchmark::DoNotOptimize(rig.Back().data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Vdp1ThousandTexturedQuads)->Unit(benchmark::kMillisecond);
