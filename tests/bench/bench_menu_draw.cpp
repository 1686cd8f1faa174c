// Drawing the tabbed menu over a 1280 x 720 picture, as the window does every frame while the menu
// is open (goal: under 2 ms a frame), in both looks and with the plain menu beside them.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/menu_scenes.h"

namespace {

void DrawFrames(benchmark::State& state, bool tabs, bool crt, int width, int height) {
  auto scene = testsupport::MakeMenuScene(tabs);
  scene->menu.crt = crt;
  scene->Background(width, height);
  if (tabs) {
    scene->menu.ShowTab(1);
    scene->menu.cursor = 1;
  }
  // The window draws into the picture it then shows, so no copy is timed; every blend costs the
  // same whatever the pixels hold, so drawing over the last frame measures the same work.
  std::vector<uint32_t> frame = scene->picture;
  for (auto _ : state) {
    scene->menu.Draw(frame.data(), width, height);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TabbedMenu1280x720(benchmark::State& state) { DrawFrames(state, true, false, 1280, 720); }
void BM_TabbedMenuCrt1280x720(benchmark::State& state) { DrawFrames(state, true, true, 1280, 720); }
void BM_PlainMenu1280x720(benchmark::State& state) { DrawFrames(state, false, false, 1280, 720); }

BENCHMARK(BM_TabbedMenu1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabbedMenuCrt1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMenu1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
