// The library layout's sidebar with 600 games (series of three, single games, mods), drawn through
// Dear ImGui's render (goal: under 3 ms a frame), at the top of the list and scrolled to a page in
// its middle, and the whole frame with the software renderer's pixels for comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <imgui.h>

#include "tests/launcher/fake_library.h"
#include "tests/support/launcher_harness.h"

namespace {

constexpr int kGames = 600;

// 100 series of three, 240 single games and 60 mods of them; every tenth series open.
std::unique_ptr<launcher::App> big_library(launchertest::FakeLibrary& fake) {
  fake.fake_games.clear();
  std::string open;
  for (int i = 0; i < kGames; ++i) {
    launchertest::FakeGame g;
    g.id = "game" + std::to_string(i);
    g.title = "Game number " + std::to_string(i);
    g.disc = g.id + ".cue";
    if (i < 300) {
      g.series = "Series " + std::to_string(i / 3);
      if ((i / 3) % 10 == 0 && i % 3 == 0) open += (open.empty() ? "" : ",") + g.series;
    } else if (i >= 540) {
      g.base_id = "game" + std::to_string(300 + (i - 540) * 4);
    }
    fake.fake_games.push_back(g);
  }
  return fake.make_app("[games]\nopen = " + open + "\n");
}

void BM_SidebarToRender(benchmark::State& state) {
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  launchertest::FakeLibrary fake("bench-sidebar");
  auto app = big_library(fake);
  if (app->page_count() < kGames / 2) {
    state.SkipWithError("the library's rows are missing");
    return;
  }
  app->ui.page = state.range(0) == 0 ? 0 : app->page_count() / 2;
  const float height = static_cast<float>(harness.height());
  harness.frame([&] { app->sidebar(height); });
  for (auto _ : state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##bench", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    app->sidebar(height);
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  state.counters["rows"] = static_cast<double>(app->rows().size());
}
BENCHMARK(BM_SidebarToRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SidebarWholeFrame(benchmark::State& state) {
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  launchertest::FakeLibrary fake("bench-sidebar-whole");
  auto app = big_library(fake);
  const float height = static_cast<float>(harness.height());
  for (auto _ : state) harness.frame([&] { app->sidebar(height); });
}
BENCHMARK(BM_SidebarWholeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
