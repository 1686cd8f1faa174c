// The window pass's own cost a frame: events, held input, pad words, the notes, the speed, sound
// queueing, the picture's copy and the touch overlay, with the machine's frame and the presenter's
// drawing left out (a port that only hands over a kept picture and a frame's samples, a presenter
// that draws nothing). Goal: under 0.2 ms a pass.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include "console/game_side/features.h"
#include "port/window/game_window.h"
#include "tests/support/fake_window_port.h"

namespace {

class KeptPicturePort : public windowtest::FakePort {
 public:
  KeptPicturePort() : kept(Pattern()) {}
  bool ShownPicture(uint64_t& frameSerial, uint64_t& hudSerial, std::vector<uint32_t>& pixels, uint32_t& w,
                    uint32_t& h) override {
    if (pictureSerial == frameSerial) return false;
    frameSerial = pictureSerial;
    hudSerial = 0;
    pixels = kept;
    w = width;
    h = height;
    return true;
  }
  std::vector<uint32_t> kept;
};

class NoDrawing : public port::Presenter {
 public:
  port::PresenterKind Kind() const override { return port::PresenterKind::kRenderer; }
  bool Open(SDL_Window*, std::string&) override { return true; }
  void Close() override {}
  void SetPaced(bool) override {}
  bool OutputSize(int& w, int& h) override {
    w = 960;
    h = 720;
    return true;
  }
  void Show(const uint32_t*, int, int, bool, const SDL_FRect&, bool) override {}
  void SetOverlay(const uint32_t*, int, int) override {}
};

class NoDrawingMaker : public port::PresenterMaker {
 public:
  bool ShadingAvailable(std::string& error) override {
    error = "none";
    return false;
  }
  std::unique_ptr<port::Presenter> Make(port::PresenterKind, nemrecomp::video::Gpu*) override {
    return std::make_unique<NoDrawing>();
  }
};

class Silence : public port::SoundOut {
 public:
  bool Put(const void*, int) override { return true; }
  int Queued() const override { return 0; }
  bool SetGain(float) override { return true; }
};

}  // namespace

static void BM_WindowPass(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  KeptPicturePort fake;
  fake.options.unthrottled = true;
  NoDrawingMaker maker;
  port::ManualWindowClock clock;
  port::WindowSetup setup;
  setup.clock = &clock;
  setup.presenters = &maker;
  setup.diagnostics = port::WindowDiagnostics{};
  setup.diagnostics->hidden = true;
  setup.openSound = [] { return std::make_unique<Silence>(); };
  {
    port::GameWindow window(fake, setup);
    if (window.Start() != 0) {
      state.SkipWithError("the window did not start");
      return;
    }
    for (auto _ : state) {
      clock.now += 16715111;
      benchmark::DoNotOptimize(window.Pass());
    }
    window.Finish();
  }
  SDL_Quit();
}
BENCHMARK(BM_WindowPass)->Unit(benchmark::kMicrosecond);
