// The window's start-up, the making and closing of the window with its presenter, a presenter's
// change when the player picks another shader preset, and the end of the run.
#include "port/window/game_window.h"

#include <cstdio>

#include "console/fnv1a.h"
#include "console/game_side/features.h"
#include "console/video/gpu.h"
#include "port/pictures/hud.h"
#include "port/window/fullscreen.h"
#include "port/window/open_folder.h"
#include "port/window/port_window_side.h"
#include "port/window/window_icon.h"
#include "port/window/window_size.h"
#include "shared/sdl/audio.h"
#include "shared/sdl/crt_geometry.h"

namespace port {

namespace {
constexpr const char* kNoPresetsLibrary =
    "Not on this computer: librashader.so, which draws the presets, was not found beside the game.";
constexpr const char* kNoPresetsNote = "NO SHADER: LIBRASHADER.SO NOT FOUND";
}  // namespace

namespace sdl = recomp::sdl;

namespace {

constexpr int kCrtModeWidth = 2560;

class StreamSound : public SoundOut {
 public:
  explicit StreamSound(std::unique_ptr<sdl::AudioStream> stream) : stream_(std::move(stream)) {}
  bool Put(const void* bytes, int count) override { return stream_->Put(bytes, count); }
  int Queued() const override { return stream_->Queued(); }
  bool SetGain(float gain) override { return stream_->SetGain(gain); }

 private:
  std::unique_ptr<sdl::AudioStream> stream_;
};

std::unique_ptr<SoundOut> OpenDefaultSound() {
  auto stream = sdl::AudioStream::Open(sdl::AudioSpec{});
  if (!stream || !stream->Resume()) return nullptr;
  return std::make_unique<StreamSound>(std::move(stream));
}

const char* Clamped(const char* const* names, int count, int value) {
  return names[value < 0 ? 0 : value >= count ? count - 1 : value];
}

}  // namespace

GameWindow::GameWindow(WindowPort& port, WindowSetup setup)
    : port_(port),
      clock_(setup.clock ? *setup.clock : SystemWindowClock()),
      presenters_(setup.presenters ? *setup.presenters : SystemPresenters()),
      openSound_(setup.openSound ? std::move(setup.openSound) : OpenDefaultSound),
      displayPaces_(std::move(setup.displayPaces)),
      showMessage_(std::move(setup.showMessage)),
      displaySize_(std::move(setup.displaySize)),
      diag_(setup.diagnostics ? *setup.diagnostics : WindowDiagnostics::FromEnvironment()),
      options_(port.Options()),
      bindings_(BindingTable()),
      touch_(TouchControls::Platform{[this] { return clock_.NowMs(); }, {}}),
      notes_(port, clock_) {
  online_ = port.OnlineMatch();
}

GameWindow::~GameWindow() { Finish(); }

int GameWindow::Start() {
  if (diag_.hidden) sdl::RunAsBackgroundApp();
  if (!sdl::Init(sdl::kInitVideo | sdl::kInitGamepad)) {
    std::fprintf(stderr, "SDL init: %s\n", sdl::LastError().c_str());
    return 1;
  }
  sdlStarted_ = true;
  // Sound is started on its own: a machine without a sound device plays the game silently, and the
  // opening of the sound below says so.
  sdl::QuietSoundLibraries();
  sdl::Init(sdl::kInitAudio);
  table_ = recomp::bind_table_from(bindings_);
  if (!options_.settings.empty()) recomp::read_bind_table(options_.settings, table_, bindings_);

  scale_ = WindowScale(options_.scale, nemrecomp::FeatureValue("window_size"));
  int width = 0, height = 0;
  nemrecomp::video::Gpu* gpu = port_.GpuPath();
  WindowSize(scale_, gpu != nullptr, gpu ? gpu->aspect : 1.3333334f, width, height);
  int displayWidth = 0, displayHeight = 0;
  if (displaySize_) {
    if (!displaySize_(displayWidth, displayHeight)) displayWidth = displayHeight = 0;
  } else if (SDL_Rect bounds{}; sdl::DisplayBounds(sdl::PrimaryDisplay(), bounds)) {
    displayWidth = bounds.w;
    displayHeight = bounds.h;
  }
  FitWindowToDisplay(displayWidth, displayHeight, width, height);

  sdl::ArcadeBoard board;
  board.width = 352;
  if (port_.Frame() > 0) {
    uint32_t w = 352;
    double rate = 0;
    port_.ScreenMode(w, rate, true);
    board.width = int(w);
    if (rate > 0) board.rate = rate;
  }
  arcade_.SetBoard(nullptr, board);
  geometry_ = sdl::LoadCrtGeometry();
  arcade_.SetGeometry(geometry_);
  if (nemrecomp::FeatureValue("crt_output") > 0) {
    static const char* const kOutputs[] = {"Off", "TV", "Arcade monitor"};
    static const char* const kScreens[] = {"Auto", "Main", "Second", "Third", "Fourth"};
    std::fprintf(stderr, "crt: output %s on screen %s, a mode of %dx%d (super resolution) at %.3f Hz%s\n",
                 Clamped(kOutputs, 3, nemrecomp::FeatureValue("crt_output")),
                 Clamped(kScreens, 5, nemrecomp::FeatureValue("crt_display")), kCrtModeWidth, 240,
                 arcade_.Board().rate, sdl::SwitchresBuilt() ? ", made by Switchres" : "");
  }

  shaderSeen_ = nemrecomp::FeatureValue("display_shader");
  presetPath_ = port_.ShaderPreset();
  if (!MakeWindow(width, height, options_.fullscreen ? sdl::kWindowFullscreen : 0)) return 1;
  HandGpuPictureSettings();

  port_.GameMenu().muted = options_.mute;
  port_.SetOpenFolder(OpenFolder);

  sound_ = openSound_();
  std::string startNote = port_.StartNote();
  if (sound_) {
    port_.SetSoundHook(CollectSample, &samples_);
  } else {
    std::fprintf(stderr, "sound: no sound device (%s): playing silently\n", sdl::LastError().c_str());
    startNote += (startNote.empty() ? "" : "   ") + std::string("No sound device: playing silently");
  }
  if (!startNote.empty()) notes_.Show(startNote);
  ShowFirstPicture();

  if (!options_.settings.empty()) slots_ = recomp::ReadControllerSlots(options_.settings);
  touch_.SetFolder(options_.settings);
  if (!diag_.keys.empty() && presenter_) presenter_->SetKeep(true);

  // The match's start may take a while; the pacing counts from before it, the window log after it.
  const uint64_t now = clock_.NowNs();
  StartOnline();
  pacer_.Start(now);
  speedLog_.Start(now, port_.Frame());
  loopStartNs_ = clock_.NowNs();
  return 0;
}

void GameWindow::ShowFirstPicture() {
  // The console's black picture with the start's note, at once: the game's start-up and an online
  // match's set-up take a while before the first frame of their own.
  constexpr int kWidth = 640, kHeight = 480;
  std::vector<uint32_t> picture(size_t(kWidth) * kHeight, 0xFF000000u);
  DrawHud(picture.data(), kWidth, kHeight);
  ShowScreenPicture(picture.data(), kWidth, kHeight);
  // On the GPU path the picture went in as the overlay; the game's frames replace it.
  if (nemrecomp::video::Gpu* gpu = port_.GpuPath()) gpu->overlayShown = false;
}

bool GameWindow::MakeWindow(int width, int height, uint64_t flags) {
  std::string error;
  bool wantGl = false;
  if (!presetPath_.empty()) {
    wantGl = presenters_.ShadingAvailable(error);
    if (!wantGl) {
      std::fprintf(stderr, "shader: %s\n", error.c_str());
      // The player chose a preset and sees no change: say why once, and keep it in the row's description.
      if (port_.GameMenu().remarks.emplace("display_shader", kNoPresetsLibrary).second) notes_.Show(kNoPresetsNote);
    }
  }
  const bool gpu = port_.GpuPath() != nullptr;
  uint64_t made = flags | sdl::kWindowResizable;
  if (wantGl || gpu) made |= sdl::kWindowOpenGl | sdl::kWindowHighPixelDensity;
  if (diag_.hidden) made |= sdl::kWindowHidden;

  bool borderless = false;
  const int crtOutput = nemrecomp::FeatureValue("crt_output");
  if (crtOutput > 0) {
    made &= ~sdl::kWindowFullscreen;
  } else if (flags & sdl::kWindowFullscreen) {
    if (ProcessBorderless().active || nemrecomp::FeatureValue("display_borderless") == 1) {
      borderless = true;
      made &= ~sdl::kWindowFullscreen;
    }
  }
  // The X11 visual is chosen when the window is made; a GL context moves only between windows of one.
  if (made & sdl::kWindowOpenGl) sdl::SetGlAttributes(false);
  flagsAsked_ = made;
  window_ = sdl::CreateWindow("nemrecomp", width, height, made);
  if (!window_) {
    std::fprintf(stderr, "SDL window: %s\n", sdl::LastError().c_str());
    return false;
  }
  paced_ = false;
  // A CRT's mode of 240 lines is smaller than any window the menu needs; there the menu takes the
  // CRT look made for it.
  if (crtOutput <= 0) {
    const nemrecomp::video::Gpu* path = port_.GpuPath();
    int least = 0, leastHeight = 0;
    MinimumWindowSize(path != nullptr, path ? path->aspect : 0, least, leastHeight);
    sdl::SetWindowMinimumSize(window_, least, leastHeight);
  }
  if (borderless) {
    sdl::DisplayId display = sdl::DisplayForWindow(window_);
    if (display == 0) display = sdl::PrimaryDisplay();
    EnterBorderless(window_, display);
  }
  if (crtOutput > 0) {
    const int crtDisplay = nemrecomp::FeatureValue("crt_display");
    const int index = crtDisplay <= 0 ? -1 : crtDisplay <= 3 ? crtDisplay - 1 : 3;
    const int centred = sdl::CenteredOn(sdl::CrtDisplayFor(sdl::SystemDisplays(), index));
    sdl::SetWindowPosition(window_, centred, centred);
    arcade_.SetFullscreen(window_, CrtChoices(), true);
    sdl::SetFullscreen(window_, true);
    sdl::SyncWindow(window_);
  }

  SetWindowIcon(window_);

  if (wantGl) {
    presenter_ = presenters_.Make(PresenterKind::kOpenGl, port_.GpuPath());
    bool ok = presenter_ && presenter_->Open(window_, error);
    if (!presenter_) error = "this build has no OpenGL presenter";
    if (ok) ok = presenter_->Load(presetPath_, error);
    if (!ok) {
      std::fprintf(stderr, "shader: %s\n", error.c_str());
      if (presenter_) presenter_->Close();
      presenter_.reset();
      sdl::DestroyWindow(window_);
      window_ = nullptr;
      presetPath_.clear();
      // The caller's flags, so a full-screen window made again stays full screen in its kind.
      return MakeWindow(width, height, flags);
    }
    if (!diag_.keys.empty()) presenter_->SetKeep(true);
    // The OpenGL presenter scales the GPU path's picture itself: it is drawn at its own size.
    if (nemrecomp::video::Gpu* g = port_.GpuPath()) g->presentedElsewhere = true;
    return true;
  }
  presenter_ = presenters_.Make(gpu ? PresenterKind::kGpu : PresenterKind::kRenderer, port_.GpuPath());
  if (!presenter_) {
    std::fprintf(stderr, "SDL window: this build has no %s presenter\n",
                 PresenterName(gpu ? PresenterKind::kGpu : PresenterKind::kRenderer));
    return false;
  }
  if (!presenter_->Open(window_, error)) {
    std::fprintf(stderr, "SDL window: %s\n", error.c_str());
    presenter_.reset();
    return false;
  }
  if (!diag_.keys.empty()) presenter_->SetKeep(true);
  if (nemrecomp::video::Gpu* g = port_.GpuPath()) {
    g->presentedElsewhere = false;
    int pw = 0, ph = 0;
    sdl::WindowPixelSize(window_, pw, ph);
    g->SizeFor(pw, ph);
  }
  return true;
}

void GameWindow::HandGpuPictureSettings() {
  nemrecomp::video::Gpu* g = port_.GpuPath();
  if (!g) return;
  g->scaling = nemrecomp::FeatureValue("display_scaling");
  g->shape = crtLook_ ? 3 : nemrecomp::FeatureValue("display_shape");
}

void GameWindow::CloseWindow() {
  if (presenter_) presenter_->Close();
  presenter_.reset();
  if (window_) sdl::DestroyWindow(window_);
  window_ = nullptr;
}

void GameWindow::ChangePreset() {
  const std::string path = port_.ShaderPreset();
  if (path == presetPath_) return;
  std::string error;
  if (!path.empty() && presenter_ && presenter_->Kind() == PresenterKind::kOpenGl) {
    if (presenter_->Load(path, error))
      presetPath_ = path;
    else
      std::fprintf(stderr, "shader: %s\n", error.c_str());
    return;
  }
  int w = 0, h = 0;
  sdl::WindowUnitSize(window_, w, h);
  const bool full = InFullscreen(window_);
  overlayUploaded_ = false;
  CloseWindow();
  presetPath_ = path;
  if (!MakeWindow(w, h, full ? sdl::kWindowFullscreen : 0)) {
    // Without a window the game cannot go on; that is a failed run, not a quit.
    ended_ = true;
    failed_ = true;
    return;
  }
  menuDirty_ = true;
  shownSerial_ = ~uint64_t(0);
}

void GameWindow::Finish() {
  if (!sdlStarted_) return;
  LeaveOnline();
  if (diag_.log)
    std::fprintf(stderr, "window: %llu bytes of sound queued, FNV-1a %016llx\n", (unsigned long long)queuedBytes_,
                 (unsigned long long)queuedHash_);
  port_.SetSoundHook(nullptr, nullptr);
  sound_.reset();
  for (sdl::Gamepad* pad : gamepads_) sdl::CloseGamepad(pad);
  gamepads_.clear();
  CloseWindow();
  arcade_.Close();
  samples_.clear();
  sdlStarted_ = false;
}

int RunWindowed(WindowPort& port, WindowSetup setup) {
  GameWindow window(port, std::move(setup));
  if (window.Start() != 0) {
    window.Finish();
    return 1;
  }
  while (window.Pass()) {
  }
  window.Finish();
  return window.Failed() ? 1 : 0;
}

int RunWindowed(Port& port) {
  PortWindowSide side(port);
  return RunWindowed(side);
}

}  // namespace port
