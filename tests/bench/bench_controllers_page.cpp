// One frame of the controllers page with eight gamepads connected (goal: under 3 ms). The page's
// own work is timed by hand; the harness's software rasterizer, which a real window's GPU replaces,
// is reported apart as the whole frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/virtual_pads.h"

namespace {

void BM_ControllersPageWithEightPads(benchmark::State& state) {
  testsupport::LauncherHarness harness(900, 700);
  testsupport::VirtualPads pads;
  if (!harness.ok() || !pads.ok()) {
    state.SkipWithError("no window or no joysticks");
    return;
  }
  for (int i = 0; i < 8; ++i) pads.add(static_cast<uint16_t>(0x100 + i % 3), "Bench pad");
  launchertest::AppTree tree("bench-controllers");
  auto app = tree.make();
  double whole = 0;
  for (auto _ : state) {
    double page = 0;
    const auto frame_start = std::chrono::steady_clock::now();
    harness.frame([&] {
      const auto start = std::chrono::steady_clock::now();
      app->controllers_page(860);
      page = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - frame_start).count();
    state.SetIterationTime(page);
  }
  state.counters["whole_frame_ms"] = benchmark::Counter(whole * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ControllersPageWithEightPads)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

namespace {

// The same frame without the page: what the harness's drawing costs alone.
void BM_EmptyFrame(benchmark::State& state) {
  testsupport::LauncherHarness harness(900, 700);
  if (!harness.ok()) {
    state.SkipWithError("no window");
    return;
  }
  for (auto _ : state) harness.frame([] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
