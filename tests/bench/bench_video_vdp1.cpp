// A frame of 1,000 textured VDP1 sprites rasterized in software (goal: at most 1.0 ms a frame).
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

// 300 plain polygons, a little skewed, inside the system clip: the lines a filled polygon is
// drawn with, one colour and no dot tested.
static void BM_Vdp1PlainPolygons(benchmark::State& state) {
  Rig rig;
  Lcg g{3};
  rig.Command(0, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 319, 223});
  const u32 n = 300;
  for (u32 i = 1; i <= n; ++i) {
    const u16 x = u16(g.Next() % 250), y = u16(g.Next() % 160);
    const u16 w = u16(20 + g.Next() % 50), h = u16(20 + g.Next() % 44), skew = u16(g.Next() % 9);
    rig.Command(32 * i, {4, 0, 0, u16(0x8000 | (g.Next() & 0x7FFF)), 0, 0, x, y, u16(x + w),
                         u16(y + skew), u16(x + w - skew), u16(y + h), x, u16(y + h - skew)});
  }
  rig.Command(32 * (n + 1), {0x8000});
  for (auto _ : state) {
    rig.r.BeginDrawing();
    for (u32 i = 0; i <= n; ++i) rig.r.DrawCommand(32 * i);
    rig.r.EndDrawing();
    benchmark::DoNotOptimize(rig.Back().data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Vdp1PlainPolygons)->Unit(benchmark::kMillisecond);
