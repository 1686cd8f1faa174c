// The game page at 1280x720: one App::frame through Dear ImGui's render with a chosen disc, alone
// and with the folder chooser open over a folder of 5,000 entries (goal: under 3 ms), and the
// listing of that folder (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <imgui.h>

#include "launcher/app/app.h"
#include "launcher/library/description.h"
#include "launcher/pages/folder_chooser.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;

// A scratch tree: a data home, a folder of 5,000 entries (disc images, other files and folders,
// some hidden) and a chosen disc in it.
struct Tree {
  Tree() {
    const char* tmp = std::getenv("TEST_TMPDIR");
    root = fs::path(tmp && *tmp ? tmp : "/tmp") / ("bench-game-page-" + std::to_string(::getpid()));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "home");
    for (int i = 0; i < 5000; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 5) {
        case 0: fs::create_directories(folder() / ("Folder " + n)); break;
        case 1: std::ofstream(folder() / ("Game " + n + ".chd")); break;
        case 2: std::ofstream(folder() / ("track " + n + ".bin")); break;
        case 3: std::ofstream(folder() / ("Disc " + n + ".CUE")); break;
        default: std::ofstream(folder() / ("." + n + ".chd")); break;
      }
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path folder() const { return root / "discs"; }
  fs::path root;
};

Tree& tree() {
  static Tree t;
  return t;
}

std::unique_ptr<launcher::App> make_app(testsupport::LauncherHarness& harness) {
  ::unsetenv("RECOMP_UPDATE_RELEASES");
  ::unsetenv("RECOMP_MESSAGES");
  launcher::AppSetup setup;
  setup.window = SDL_RenderGetWindow(harness.renderer());
  setup.launcher_folder = tree().root / "bin";
  setup.data_home = tree().root / "home";
  setup.releases_repository = "owner/name";
  setup.feed_address = "https://feed.invalid/feed.json";
  auto app = std::make_unique<launcher::App>(std::move(setup));
  launcher::FileCheck verified;
  verified.state = 0;
  verified.message = "The verified release.";
  const std::string disc = (tree().folder() / "Game 1.chd").string();
  app->use_game_file(0, disc, false, &verified);
  app->ui.page = 0;
  return app;
}

void BM_GamePageFrame(benchmark::State& state) {
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  auto app = make_app(harness);
  if (state.range(0) != 0) app->open_browser(0, false);
  // Whole frames first: the display size, the windows and the popup settle.
  for (int i = 0; i < 3; ++i) harness.frame([&] { app->frame(); });
  for (auto _ : state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    app->frame();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
  state.counters["entries"] = static_cast<double>(app->files.chooser.entries.size());
}
BENCHMARK(BM_GamePageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ListFolderOf5000(benchmark::State& state) {
  testsupport::LauncherHarness harness(320, 200, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  auto app = make_app(harness);
  for (auto _ : state) {
    app->list_folder(tree().folder());
    benchmark::DoNotOptimize(app->files.chooser.entries.data());
  }
  state.counters["entries"] = static_cast<double>(app->files.chooser.entries.size());
}
BENCHMARK(BM_ListFolderOf5000)->Unit(benchmark::kMillisecond);

}  // namespace
