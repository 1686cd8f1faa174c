// The library grid at 1280 by 720 over 600 games that all have pictures: one whole frame (the
// grid's drawing, Dear ImGui's lists and the software renderer's pixels), and the grid's own part.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "launcher/app/app.h"
#include "tests/launcher/fake_library.h"
#include "tests/support/launcher_harness.h"

namespace {

constexpr int kGames = 600;

struct GridScene {
  GridScene() : lib("bench-library-grid", 1), harness(1280, 720) {
    if (!harness.ok()) return;
    std::vector<launchertest::FakeGame> games;
    for (int i = 0; i < kGames; ++i) {
      launchertest::FakeGame g = launchertest::FakeLibrary::standard_games()[static_cast<size_t>(i % 7)];
      g.id = "game" + std::to_string(i);
      g.title = "Fighting Game " + std::to_string(i);
      g.series = i % 3 == 0 ? "Series " + std::to_string(i / 30) : "";
      g.base_id.clear();
      g.is_version = false;
      g.program = "kestrune";
      g.disc = "disc" + std::to_string(i) + ".cue";
      g.pictures = true;
      games.push_back(g);
    }
    lib.fake_games = games;
    launcher::AppSetup setup = lib.setup();
    setup.window = SDL_RenderGetWindow(harness.renderer());
    std::string ini = "[games]\npictures = title\n";
    for (const auto& g : lib.fake_games) ini += "[game." + g.id + "]\ndisc = " + lib.disc_path(g.disc).string() + "\n";
    launchertest::write_text(lib.home() / "launcher.ini", ini);
    app = std::make_unique<launcher::App>(std::move(setup));
    launchertest::FakeLibrary::settle(*app);
    app->forget_filters();
    app->load_order();
    app->ticks = [] { return uint64_t{100000}; };
    // The first frames decode the pictures in view; the benchmark measures the frames after.
    for (int i = 0; i < 3; ++i) harness.frame([this] { draw(); });
  }

  void draw() {
    ImGui::SetCursorScreenPos(ImVec2(24, 24));
    app->library_grid(1280 - 48);
  }

  launchertest::FakeLibrary lib;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
};

GridScene& scene() {
  static GridScene s;
  return s;
}

void BM_LibraryGridFrame(benchmark::State& state) {
  GridScene& s = scene();
  if (!s.app) {
    state.SkipWithError("no headless video driver");
    return;
  }
  for (auto _ : state) s.harness.frame([&] { s.draw(); });
  state.SetLabel("600 games, 1280x720, whole frame with software pixels");
}
BENCHMARK(BM_LibraryGridFrame)->Unit(benchmark::kMillisecond);

void BM_LibraryGridDrawing(benchmark::State& state) {
  GridScene& s = scene();
  if (!s.app) {
    state.SkipWithError("no headless video driver");
    return;
  }
  for (auto _ : state) {
    double seconds = 0;
    s.harness.frame([&] {
      const auto start = std::chrono::steady_clock::now();
      s.draw();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    state.SetIterationTime(seconds);
  }
  state.SetLabel("600 games, 1280x720, the grid's drawing alone");
}
BENCHMARK(BM_LibraryGridDrawing)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
