// Start-up of the launcher's drawing: SDL's offscreen video, the software renderer, Dear ImGui with
// the fonts baked for scale 1 and again for scale 2, up to the first frame drawn. Goal: under 300 ms.
#include <benchmark/benchmark.h>

#include "launcher/ui/fonts.h"
#include "launcher/ui/widgets.h"
#include "tests/support/launcher_harness.h"

namespace {

void BM_LauncherStartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::LauncherHarness harness(640, 400, 1.0f);
    if (!harness.ok()) {
      state.SkipWithError("no offscreen renderer");
      return;
    }
    harness.gui().use_scale(2.0f);
    harness.frame([] { ui::button("Play", ui::Kind::primary, 160, true, 44); });
    benchmark::DoNotOptimize(harness.pixels());
  }
}
BENCHMARK(BM_LauncherStartupToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LauncherFontBake(benchmark::State& state) {
  testsupport::LauncherHarness harness(64, 64, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  float scale = static_cast<float>(state.range(0));
  for (auto _ : state) {
    ui::apply_style(scale);
    ui::load_fonts();
  }
}
BENCHMARK(BM_LauncherFontBake)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
