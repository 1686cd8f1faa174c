// The library grid at 1280 by 720 over 600 games that all have title screens (drawn over their
// blurred copies): one whole frame (the grid's drawing, Dear ImGui's lists and the software
// renderer's pixels), and the grid's drawing alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "launcher/app/app.h"
#include "shared/png/png.h"
#include "tests/launcher/fake_library.h"
#include "tests/support/launcher_harness.h"

namespace {

constexpr int kGames = 600;

// The scene's files go to memory where there is a memory folder: the App saves launcher.ini and a
// settings file for each of 600 games while it starts, and each save waits for the disk.
const char* scratch_name() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) setenv("TEST_TMPDIR", "/dev/shm", 1);
  return "bench-library-grid";
}

struct GridScene {
  GridScene() : lib(scratch_name(), 1), harness(1280, 720) {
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
      games.push_back(g);
    }
    lib.fake_games = games;
    launcher::AppSetup setup = lib.setup();
    // Each game's title screen, written plainly: the library's own writer makes every file safe on
    // the disk, which 600 games' worth would make the set-up take half a minute.
    std::vector<std::vector<uint8_t>> pictures;
    for (uint8_t shade = 0; shade < 7; ++shade) {
      std::vector<uint8_t> rgb(static_cast<size_t>(320) * 224 * 3);
      for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * (shade + 3) / 7);
      pictures.push_back(port::EncodePng(rgb.data(), 320, 224));
    }
    for (int i = 0; i < kGames; ++i) {
      const auto path = lib.game_folder(lib.fake_games[static_cast<size_t>(i)].id) / "saves" / "title.png";
      std::filesystem::create_directories(path.parent_path());
      const auto& bytes = pictures[static_cast<size_t>(i % 7)];
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    }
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
