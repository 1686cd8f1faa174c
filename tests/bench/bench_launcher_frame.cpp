// One launcher frame at 1280x720 on each of the four tabs: App::frame through Dear ImGui's render
// (goal: under 3 ms), and the whole frame with the software renderer's pixels for comparison; and
// the first tab's frame over a launcher.ini of a few lines, of 4 million blank lines and of 100,000
// repeated keys (goal: the same cost for all three, since settings are looked up every frame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <imgui.h>

#include "launcher/app/app.h"
#include "tests/support/launcher_harness.h"

namespace {

// An application object over an empty scratch tree: no game program, so nothing is started.
struct Launcher {
  explicit Launcher(testsupport::LauncherHarness& harness, const std::string& launcher_ini = "") {
    const char* tmp = std::getenv("TEST_TMPDIR");
    root = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("bench-launcher-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "home");
    if (!launcher_ini.empty()) std::ofstream(root / "home" / "launcher.ini", std::ios::binary) << launcher_ini;
    ::unsetenv("RECOMP_UPDATE_RELEASES");
    ::unsetenv("RECOMP_MESSAGES");
    launcher::AppSetup setup;
    setup.window = SDL_RenderGetWindow(harness.renderer());
    setup.launcher_folder = root / "bin";
    setup.data_home = root / "home";
    setup.releases_repository = "owner/name";
    setup.feed_address = "https://feed.invalid/feed.json";
    app = std::make_unique<launcher::App>(std::move(setup));
  }
  ~Launcher() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  std::unique_ptr<launcher::App> app;
};

void BM_LauncherFrameToRender(benchmark::State& state) {
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  Launcher launcher(harness);
  launcher.app->ui.page = static_cast<int>(state.range(0));
  // A first whole frame sets the display size and settles the windows.
  harness.frame([&] { launcher.app->frame(); });
  for (auto _ : state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    launcher.app->frame();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_LauncherFrameToRender)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_LauncherWholeFrame(benchmark::State& state) {
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  Launcher launcher(harness);
  launcher.app->ui.page = static_cast<int>(state.range(0));
  for (auto _ : state) harness.frame([&] { launcher.app->frame(); });
}
BENCHMARK(BM_LauncherWholeFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The settings file of each case: 0 a short one, 1 four million blank lines, 2 a key repeated
// 100,000 times in the launcher's own section.
std::string LauncherIni(int64_t which) {
  std::string text = "[launcher]\nlanguage=en\n";
  if (which == 1) text.append(size_t(4'000'000), '\n');
  if (which == 2) {
    for (int i = 0; i < 100'000; ++i) text += "repeated=" + std::to_string(i) + "\n";
  }
  return text;
}

void BM_LauncherFrameOverLargeSettings(benchmark::State& state) {
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  Launcher launcher(harness, LauncherIni(state.range(0)));
  launcher.app->ui.page = 0;
  harness.frame([&] { launcher.app->frame(); });
  for (auto _ : state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    launcher.app->frame();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
}
BENCHMARK(BM_LauncherFrameOverLargeSettings)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
