// The window over a fake port on SDL's offscreen driver and a manual clock: the presenter's choice
// and fallbacks, a preset change, vertical sync, the pass's frames, sound and pacing, the scripted
// keys, the notes, the menu, and the software picture as the SDL renderer shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "port/window/fullscreen.h"
#include "port/window/game_window.h"
#include "port/pictures/hud.h"
#include "tests/support/fake_net_game.h"
#include "tests/support/fake_window_port.h"
#include "tests/support/manual_net_clock.h"
#include "tests/support/png_decode.h"

namespace {

using port::PresenterKind;
using windowtest::FakePort;

// What a stand-in presenter was asked to do.
struct PresenterLog {
  // The counts and lists keep growing as long as a log lives, while the other fields hold just the
  // latest call. A test that needs counts from zero for every case assigns a new FakeMaker, which
  // clears the logs with it.
  int opens = 0, closes = 0, shows = 0, overlays = 0;
  bool overlayShown = false;
  int shownWidth = 0, shownHeight = 0;  // the last picture's
  bool shownShaded = false;
  std::vector<std::string> loads;
  // One entry for each call in the order made, so a value handed over twice shows up as well as a
  // wrong one.
  std::vector<bool> paced;
  recomp::sdl::Window* window = nullptr;
};

// Writes everything into a log it holds by reference. The logs sit in the FakeMaker, so a test can
// still read them after the window has dropped the presenter, but the maker has to outlive it.
class FakePresenter : public port::Presenter {
 public:
  FakePresenter(PresenterKind kind, PresenterLog& log, bool openFails, bool loadFails)
      : kind_(kind), log_(log), openFails_(openFails), loadFails_(loadFails) {}
  PresenterKind Kind() const override { return kind_; }
  // The attempt is counted and the window noted before the refusal, so a failed open can be told
  // from one that was not tried. The error text is written just on failure.
  bool Open(recomp::sdl::Window* window, std::string& error) override {
    ++log_.opens;
    log_.window = window;
    if (openFails_) error = "cannot open";
    return !openFails_;
  }
  void Close() override { ++log_.closes; }
  bool Load(const std::string& preset, std::string& error) override {
    log_.loads.push_back(preset);
    if (loadFails_) error = "cannot load " + preset;
    return !loadFails_;
  }
  void SetPaced(bool paced) override { log_.paced.push_back(paced); }
  // The size is fixed at 960 x 720 whatever the real window measures, so tests of window sizes ask
  // SDL and not this presenter.
  bool OutputSize(int& w, int& h) override {
    w = 960;
    h = 720;
    return true;
  }
  void Show(const uint32_t*, int width, int height, bool, const recomp::sdl::FRect&, bool shade) override {
    ++log_.shows;
    log_.shownWidth = width;
    log_.shownHeight = height;
    log_.shownShaded = shade;
  }
  // A null picture counts as a handover too: overlays goes up by one and overlayShown turns false.
  // That is how a test sees the window say "no overlay" once.
  void SetOverlay(const uint32_t* pixels, int, int) override {
    ++log_.overlays;
    log_.overlayShown = pixels != nullptr;
  }

 private:
  PresenterKind kind_;
  PresenterLog& log_;
  bool openFails_, loadFails_;
};

// Stand-ins for the OpenGL and GPU presenters; the SDL renderer is the real one unless faked too.
class FakeMaker : public port::PresenterMaker {
 public:
  bool ShadingAvailable(std::string& error) override {
    if (!shading) error = "no librashader.so beside the game";
    return shading;
  }
  // The kind is noted first, also when the real renderer is returned, which leaves its log empty.
  // rendererFails is looked at just while fakeRenderer is off; with fakeRenderer on, the renderer
  // follows openFails and loadFails like the other kinds. The kind's number indexes arrays of
  // three, so it has to stay within 0 to 2.
  std::unique_ptr<port::Presenter> Make(PresenterKind kind, nemrecomp::video::Gpu*) override {
    made.push_back(kind);
    const int k = int(kind);
    if (kind == PresenterKind::kRenderer && !fakeRenderer) {
      if (rendererFails) return std::make_unique<FakePresenter>(kind, logs[k], true, false);
      return port::MakeRendererPresenter();
    }
    return std::make_unique<FakePresenter>(kind, logs[k], openFails[k], loadFails[k]);
  }
  PresenterLog& Log(PresenterKind kind) { return logs[int(kind)]; }

  bool shading = true, fakeRenderer = false, rendererFails = false;
  bool openFails[3] = {false, false, false}, loadFails[3] = {false, false, false};
  std::vector<PresenterKind> made;
  PresenterLog logs[3];
};

// The window is handed the sound object itself, so the counts go to a vector of the fixture's,
// which the test can read at any time and which must outlive the window.
class CountingSound : public port::SoundOut {
 public:
  explicit CountingSound(std::vector<int>* puts) : puts_(puts) {}
  bool Put(const void*, int count) override {
    puts_->push_back(count);
    return true;
  }
  // An empty queue is reported at all times, so the window under test sees no backlog of sound
  // however much it has put.
  int Queued() const override { return 0; }
  bool SetGain(float gain) override {
    gains.push_back(gain);
    return true;
  }
  std::vector<float> gains;

 private:
  std::vector<int>* puts_;
};

// The features these tests change. SetUp and TearDown both put them to 0, so a feature that a new
// test sets has to be added here, or its value would carry over into the next test of the process.
const char* const kWindowFeatures[] = {"display_shader", "display_shape", "display_scaling", "window_size",
                                       "display_borderless", "crt_output", "touch_controls"};

class GameWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, value] : kDrivers) {
      const char* was = std::getenv(name);
      // The old value is copied to a string before setenv runs, since getenv's pointer need not
      // hold after it. nullopt stands for a variable that was not set, so TearDown removes it
      // instead of leaving it empty.
      saved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
      ::setenv(name, value, 1);
    }
    for (const char* key : kWindowFeatures) nemrecomp::SetFeatureForNow(key, 0);
    port::ProcessBorderless() = {};
    // A hidden run puts up no message boxes, so a test that expects one has to turn this off
    // before the setup is made.
    diagnostics.hidden = true;
    // The process id and the test's name keep runs at the same time out of each other's folder.
    dir = testing::TempDir() + "game-window-" + std::to_string(::getpid()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The window has to go before SDL_Quit, which would take SDL's windows and renderers from
    // under it. The variables are put back after SDL has shut down.
    window.reset();
    for (const char* key : kWindowFeatures) nemrecomp::SetFeatureForNow(key, 0);
    port::ProcessBorderless() = {};
    SDL_Quit();
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
    std::filesystem::remove_all(dir);
  }

  // Windows without a display, drawn by SDL's software renderer, and no sound device.
  static constexpr std::pair<const char*, const char*> kDrivers[] = {
      {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"}};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;

  port::WindowSetup MakeSetup() {
    port::WindowSetup s;
    s.clock = &clock;
    s.presenters = &maker;
    s.diagnostics = diagnostics;
    s.openSound = [this] { return std::make_unique<CountingSound>(&puts); };
    // The callback is installed just when paces has a value at this moment, so a test of vertical
    // sync sets it before Open. After that the value is read anew at each call, and the test can
    // flip it between passes.
    if (paces) s.displayPaces = [this] { return *paces; };
    s.showMessage = [this](uint32_t flags, const std::string& title, const std::string& text) {
      boxes.push_back({flags, title, text});
    };
    // The fields are read at the time of the call, not when the setup is made.
    s.displaySize = [this](int& w, int& h) {
      w = displayWidth;
      h = displayHeight;
      return true;
    };
    return s;
  }
  // The new window is built before the assignment drops the old one. A test that opens a second
  // window therefore resets the first itself, or both would exist at once over the same fake port.
  port::GameWindow& Open() {
    window = std::make_unique<port::GameWindow>(fake, MakeSetup());
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_EQ(window->Start(), 0);
    return *window;
  }
  // Counts the passes that said to go on. The pass that ends the loop is not counted, so after a
  // quit Passes(1) gives 0, and a result below n means that the loop ended.
  int Passes(int n) {
    int ran = 0;
    while (ran < n && window->Pass()) ++ran;
    return ran;
  }

  FakePort fake;
  FakeMaker maker;
  port::ManualWindowClock clock;
  port::WindowDiagnostics diagnostics;
  std::optional<bool> paces;
  int displayWidth = 3840, displayHeight = 2160;  // large enough for every window the tests make
  std::vector<int> puts;
  struct Box {
    uint32_t flags;
    std::string title, text;
    // Lets a whole list of boxes be compared at once, so an extra box fails a test as surely as a
    // wrong one.
    bool operator==(const Box&) const = default;
  };
  std::vector<Box> boxes;
  // Declared after the fake port, the maker, the clock and the sound list, and so destroyed before
  // them, even if TearDown did not reset it.
  std::unique_ptr<port::GameWindow> window;
  std::string dir;
};

// Each row gives the preset, the GPU path and the failures, then the result. A preset asks for
// OpenGL; if that cannot serve, the GPU path is next when it is on, else the SDL renderer. In the
// sixth row OpenGL fails to open with the GPU path on: the kind is kGpu, the window keeps its
// OpenGL flag and the preset is cleared. Where the library is missing the preset stays chosen,
// unlike after a failed open or load.
TEST_F(GameWindowTest, PresenterChoiceAndFallbacks) {
  const struct {
    const char* name;
    std::string preset;
    bool gpu, shading, glOpenFails, glLoadFails;
    PresenterKind kind;
    bool openGlWindow;
    std::string presetAfter;
  } cases[] = {
      {"software, no preset", "", false, true, false, false, PresenterKind::kRenderer, false, ""},
      {"a preset", "crt.slangp", false, true, false, false, PresenterKind::kOpenGl, true, "crt.slangp"},
      {"a preset with the GPU path", "crt.slangp", true, true, false, false, PresenterKind::kOpenGl, true, "crt.slangp"},
      {"no librashader", "crt.slangp", false, false, false, false, PresenterKind::kRenderer, false, "crt.slangp"},
      {"a preset that does not load", "bad.slangp", false, true, false, true, PresenterKind::kRenderer, false, ""},
      {"GL that does not open, GPU path", "crt.slangp", true, true, true, false, PresenterKind::kGpu, true, ""},
      {"the GPU path", "", true, true, false, false, PresenterKind::kGpu, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the failures and the logs of the case before. No window is open here, since the loop
    // ends by resetting it.
    maker = FakeMaker{};
    maker.shading = c.shading;
    maker.openFails[int(PresenterKind::kOpenGl)] = c.glOpenFails;
    maker.loadFails[int(PresenterKind::kOpenGl)] = c.glLoadFails;
    fake.preset = c.preset;
    fake.gpuPath = c.gpu;
    port::GameWindow& w = Open();
    ASSERT_NE(w.CurrentPresenter(), nullptr);
    EXPECT_EQ(w.CurrentPresenter()->Kind(), c.kind);
    EXPECT_EQ((w.FlagsAsked() & recomp::sdl::kWindowOpenGl) != 0, c.openGlWindow);
    EXPECT_EQ((w.FlagsAsked() & recomp::sdl::kWindowHighPixelDensity) != 0, c.openGlWindow);
    EXPECT_EQ(w.PresetPath(), c.presetAfter);
    if (!c.shading) {
      // A chosen preset that cannot be shown says why, in a note and in the Shader row's description.
      EXPECT_EQ(w.Notes().Text(), "NO SHADER: LIBRASHADER.SO NOT FOUND");
      EXPECT_EQ(fake.GameMenu().remarks.count("display_shader"), 1u);
    }
    const PresenterLog& gl = maker.Log(PresenterKind::kOpenGl);
    // Checked while the window is still open, so the one close counted belongs to the failed
    // attempt and not to the window's own end.
    if (c.glOpenFails || c.glLoadFails) {
      EXPECT_EQ(gl.closes, 1) << "the failed presenter lets go of the window";
    }
    window.reset();
  }
}

// The first window takes its width from the GPU path's aspect: 720 lines x 1.7777778 are 1280
// pixels.
TEST_F(GameWindowTest, GpuPathGetsItsWindowSizeAndPictureSettings) {
  fake.gpuPath = true;
  fake.gpu.aspect = 1.7777778f;
  // Starts as true, so the false found after Open must have been written by the window.
  fake.gpu.presentedElsewhere = true;
  nemrecomp::SetFeatureForNow("display_scaling", 2);
  nemrecomp::SetFeatureForNow("display_shape", 1);
  port::GameWindow& w = Open();
  int width = 0, height = 0;
  recomp::sdl::WindowUnitSize(w.Window(), width, height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  EXPECT_FALSE(fake.gpu.presentedElsewhere) << "the GPU presenter shows the GPU path's pictures itself";
  EXPECT_EQ(fake.gpu.scaling, 2);
  EXPECT_EQ(fake.gpu.shape, 1);
  EXPECT_EQ(fake.gpu.requestedHeight, 720u) << "the next frame is drawn for the window";

  // A wider picture widens the window, keeping its height.
  Passes(1);
  // With the height held at 720 the new aspect gives 720 x 1.3333334, that is 960, where the width
  // was 1280. The change is made between passes and has to be picked up by the next pass.
  fake.gpu.aspect = 1.3333334f;
  Passes(1);
  recomp::sdl::WindowUnitSize(w.Window(), width, height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 720);
  window.reset();
  fake.preset = "a.slangp";
  Open();
  // The first window left this false, so the second one must have set it again for the preset.
  EXPECT_TRUE(fake.gpu.presentedElsewhere) << "under a preset the GPU path draws at the picture's own size";
}

TEST_F(GameWindowTest, WindowSizeFromTheScaleAndTheFeature) {
  nemrecomp::SetFeatureForNow("window_size", 1);
  port::GameWindow& w = Open();
  int width = 0, height = 0;
  recomp::sdl::WindowUnitSize(w.Window(), width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  window.reset();
  // The floor of 640 x 480 holds for a scale given as an option too.
  fake.options.scale = 1;
  recomp::sdl::WindowUnitSize(Open().Window(), width, height);
  EXPECT_EQ(width, 640) << "no smaller than the window the menu fits";
  EXPECT_EQ(height, 480);
  window.reset();
  // window_size is still 1, so a window larger than 640 x 480 shows that the option's scale counts
  // before the feature. The display's 800 lines limit the height, and 800 x 4 / 3 = 1066.67 is cut
  // to 1066.
  fake.options.scale = 6;
  displayWidth = 1280;
  displayHeight = 800;
  recomp::sdl::WindowUnitSize(Open().Window(), width, height);
  EXPECT_EQ(width, 1066) << "a first window fits its display";
  EXPECT_EQ(height, 800);
}

TEST_F(GameWindowTest, PresetChangeKeepsTheWindowOrItsSizeAndFullScreen) {
  fake.presetsByChoice = {{1, "a.slangp"}, {2, "b.slangp"}, {3, ""}};
  nemrecomp::SetFeatureForNow("display_shader", 1);
  maker.fakeRenderer = true;
  port::GameWindow& w = Open();
  ASSERT_EQ(w.CurrentPresenter()->Kind(), PresenterKind::kOpenGl);
  recomp::sdl::Window* first = w.Window();
  // A size that differs from the one the window opens with, so finding 800 x 600 on the window
  // made later proves that it was carried over.
  SDL_SetWindowSize(first, 800, 600);

  // Another preset while the OpenGL presenter serves: the same window loads it.
  nemrecomp::SetFeatureForNow("display_shader", 2);
  ASSERT_EQ(Passes(1), 1);
  EXPECT_EQ(w.Window(), first);
  // Both loads stand in one log: the first from opening the window, the second from the change.
  // Together with the unchanged window pointer this shows that nothing was made again.
  EXPECT_EQ(maker.Log(PresenterKind::kOpenGl).loads, (std::vector<std::string>{"a.slangp", "b.slangp"}));
  EXPECT_EQ(w.PresetPath(), "b.slangp");

  // No preset: a new window of the same size with the presenter that needs none.
  nemrecomp::SetFeatureForNow("display_shader", 3);
  ASSERT_EQ(Passes(1), 1);
  EXPECT_EQ(w.CurrentPresenter()->Kind(), PresenterKind::kRenderer);
  EXPECT_EQ(maker.Log(PresenterKind::kOpenGl).closes, 1);
  int width = 0, height = 0;
  recomp::sdl::WindowUnitSize(w.Window(), width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(w.FlagsAsked() & recomp::sdl::kWindowOpenGl, 0u);

  // In borderless full screen the window made again covers the display as well.
  nemrecomp::SetFeatureForNow("display_borderless", 1);
  port::SetFullscreen(w.Window(), true, *std::make_unique<recomp::sdl::ArcadeScreen>());
  ASSERT_TRUE(port::ProcessBorderless().active);
  nemrecomp::SetFeatureForNow("display_shader", 1);
  ASSERT_EQ(Passes(1), 1);
  EXPECT_EQ(w.CurrentPresenter()->Kind(), PresenterKind::kOpenGl);
  // The flags asked for do not include SDL's full screen, so this can hold just because the
  // borderless state was applied to the new window.
  EXPECT_TRUE(port::InFullscreen(w.Window()));
  EXPECT_EQ(w.FlagsAsked() & recomp::sdl::kWindowFullscreen, 0u) << "borderless, not SDL's full screen";
}

TEST_F(GameWindowTest, AWindowThatCannotBeMadeAgainFailsTheRun) {
  fake.presetsByChoice = {{1, "a.slangp"}, {2, ""}};
  nemrecomp::SetFeatureForNow("display_shader", 1);
  maker.rendererFails = true;
  // The QUIT at pass 50 ends the run if the failure goes unnoticed; the result and the frame count
  // would then tell the two endings apart.
  diagnostics.keys = port::ParseScriptedKeys("1:FEATURE=display_shader=2,50:QUIT");
  EXPECT_EQ(port::RunWindowed(fake, MakeSetup()), 1);
  EXPECT_LT(fake.frames, 5u);
}

TEST_F(GameWindowTest, VsyncGoesToThePresenterThatServes) {
  fake.presetsByChoice = {{1, "a.slangp"}, {2, ""}};
  nemrecomp::SetFeatureForNow("display_shader", 1);
  maker.fakeRenderer = true;
  // Set before Open, because MakeSetup installs the callback just when there is a value.
  paces = false;
  port::GameWindow& w = Open();
  Passes(2);
  EXPECT_TRUE(maker.Log(PresenterKind::kOpenGl).paced.empty()) << "paced starts false: nothing to hand over";
  // Two passes with the same answer give one entry in the list: the presenter hears of a change,
  // not of every pass.
  paces = true;
  Passes(2);
  EXPECT_EQ(maker.Log(PresenterKind::kOpenGl).paced, (std::vector<bool>{true}));
  EXPECT_TRUE(w.Paced());
  // Dropping the preset brings a new window and presenter. The display still paces, so the
  // renderer's own log must get its true once more.
  nemrecomp::SetFeatureForNow("display_shader", 2);
  Passes(1);
  EXPECT_EQ(maker.Log(PresenterKind::kRenderer).paced, (std::vector<bool>{true})) << "a new window starts unpaced";
  paces = false;
  Passes(1);
  EXPECT_EQ(maker.Log(PresenterKind::kRenderer).paced, (std::vector<bool>{true, false}));
}

// Follows the number of handovers: one for the empty overlay during the first five passes, a
// second when the controls appear, a third after a size change. Passes without news add none.
TEST_F(GameWindowTest, TouchOverlayReachesThePresenterOnceForEachNewPicture) {
  fake.preset = "a.slangp";
  port::GameWindow& w = Open();
  const PresenterLog& gl = maker.Log(PresenterKind::kOpenGl);
  Passes(5);
  EXPECT_EQ(gl.overlays, 1);
  EXPECT_FALSE(gl.overlayShown) << "hidden controls: no overlay";
  nemrecomp::SetFeatureForNow("touch_controls", 1);
  Passes(5);
  EXPECT_EQ(gl.overlays, 2);
  EXPECT_TRUE(gl.overlayShown);
  EXPECT_TRUE(w.Touch().Shown());
  // The window's real size stays as it was; the event alone must cause the new handover. It
  // carries the window's id to say which window it is about.
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.windowID = SDL_GetWindowID(w.Window());
  SDL_PushEvent(&resized);
  Passes(1);
  EXPECT_EQ(gl.overlays, 3) << "a new pixel size hands the overlay over again";
}

TEST_F(GameWindowTest, TouchControlsSetToOnShowFromTheStartButNeverOverTheMenu) {
  fake.preset = "a.slangp";
  nemrecomp::SetFeatureForNow("touch_controls", 1);
  // Passes 1 and 2 run with the game, pass 3 opens the menu and pass 6 closes it. The checks after
  // 2, 4 and 7 passes fall one into each stretch.
  diagnostics.keys = port::ParseScriptedKeys("3:ESC,6:ESC");
  port::GameWindow& w = Open();
  const PresenterLog& gl = maker.Log(PresenterKind::kOpenGl);
  Passes(2);
  EXPECT_TRUE(gl.overlayShown) << "on from the first picture";
  Passes(2);
  ASSERT_TRUE(w.MenuBuffer().size() > 0 && fake.GameMenu().menu.open);
  EXPECT_FALSE(gl.overlayShown) << "the open menu lies bare";
  Passes(3);
  ASSERT_FALSE(fake.GameMenu().menu.open);
  EXPECT_TRUE(gl.overlayShown) << "back with the game";
}

TEST_F(GameWindowTest, ResizingWithTheMenuOpenLaysItOutAgain) {
  diagnostics.keys = port::ParseScriptedKeys("3:ESC");
  port::GameWindow& w = Open();
  Passes(4);
  const recomp::Menu& menu = fake.GameMenu().menu;
  ASSERT_TRUE(menu.open);
  ASSERT_EQ(w.MenuWidth(), 960u);
  // Finds the right edge of the box that reaches furthest, or 0 without boxes. The menu is held by
  // reference, so a second call sees the boxes as laid out after the resize.
  auto rightmost = [&menu] {
    float right = 0;
    for (const recomp::Menu::TabbedBox& b : menu.tabbedBoxes) right = std::max(right, b.x + b.width);
    return right;
  };
  const float before = rightmost();
  SDL_SetWindowSize(w.Window(), 1280, 960);
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.windowID = SDL_GetWindowID(w.Window());
  SDL_PushEvent(&resized);
  Passes(1);
  EXPECT_EQ(w.MenuWidth(), 1280u);
  EXPECT_EQ(w.MenuHeight(), 960u);
  // The window grows by 1280 - 960 = 320, so an edge that moves by more than 200 cannot come from
  // the old layout.
  EXPECT_GT(rightmost(), before + 200) << "the bar is laid out across the wider window";
  EXPECT_EQ(w.MenuBuffer().size(), size_t(1280) * 960);
}

TEST_F(GameWindowTest, FramesSoundAndPacingBySpeed) {
  port::GameWindow& w = Open();
  const uint64_t start = clock.now;
  ASSERT_EQ(Passes(10), 10);
  EXPECT_EQ(fake.frames, 10u);
  EXPECT_EQ(puts, std::vector<int>(10, 2940)) << "one frame's sound a pass, queued whole";
  // In nanoseconds, about 16.7 million for each frame. The tolerance of 10 over ten passes leaves
  // a nanosecond a pass for rounding to whole numbers.
  const double period = 1e9 / 59.826;
  EXPECT_NEAR(double(clock.now - start), 10 * period, 10.0) << "each pass waits for its deadline";

  // The rate changes while the window runs, and the pacer must follow: 1e9 / 50 is 20000000 ns.
  fake.width = 352;
  fake.rate = 50.0;
  clock.slept = 0;
  Passes(2);
  EXPECT_EQ(w.Pacer().Period(), 20000000.0);

  // 8x: eight frames a pass, no sound; --frames ends the loop at its frame even mid-pass.
  fake.GameMenu().Faster(6);
  ASSERT_STREQ(fake.GameMenu().Rate().label, "8x");
  puts.clear();
  const uint64_t before = fake.frames;
  Passes(2);
  EXPECT_EQ(fake.frames, before + 16);
  EXPECT_TRUE(puts.empty());
  window.reset();

  // The speed is kept in the fake port's menu, so the second window runs at 8x as well. Twelve
  // passes make 96 frames and the thirteenth stops after four more, at 100, well below the 20
  // passes allowed; at normal speed it would take 100.
  fake.options.frames = 100;
  fake.frames = 0;
  Open();
  EXPECT_LT(Passes(1000), 20);
  EXPECT_EQ(fake.frames, 100u);
}

TEST_F(GameWindowTest, UnthrottledNeverWaits) {
  fake.options.unthrottled = true;
  Open();
  // Time on the manual clock is read after Open, so any wait inside the 20 passes would move it
  // and fail the comparison.
  const uint64_t start = clock.now;
  Passes(20);
  EXPECT_EQ(clock.now, start);
  EXPECT_EQ(fake.frames, 20u);
}

TEST_F(GameWindowTest, ScriptedKeysPauseStepSaveLoadAndQuit) {
  // The first entries are incomplete: an empty one, a pass without a key and a key without a pass.
  // They must be skipped, as a QUIT taken from them would end the loop before pass 16.
  diagnostics.keys = port::ParseScriptedKeys(",5,:QUIT,3:P,4:P,6:F5,7:F9,8:MENUKEYS=d,9:F6,10:F9,12:O,14:P,16:QUIT");
  port::GameWindow& w = Open();
  Passes(2);
  EXPECT_EQ(fake.frames, 2u);
  Passes(1);
  EXPECT_TRUE(w.IsPaused());
  EXPECT_EQ(fake.frames, 2u) << "the pause key is handled in the pass it is pushed";
  Passes(1);
  EXPECT_FALSE(w.IsPaused());
  EXPECT_EQ(fake.frames, 3u);
  Passes(2);
  EXPECT_EQ(w.Notes().Text(), "STATE SAVED  SLOT 1");
  EXPECT_EQ(fake.states.count("state1.bin"), 1u);
  Passes(1);
  EXPECT_EQ(w.Notes().Text(), "STATE LOADED  SLOT 1");
  Passes(1);
  EXPECT_TRUE(fake.actions.empty()) << "menu keys do nothing while the menu is closed";
  Passes(1);
  // F6 steps one slot back, and from slot 1 that wraps round to 9.
  EXPECT_EQ(fake.GameMenu().menu.slot, 9);
  Passes(1);
  EXPECT_EQ(w.Notes().Text(), "NO STATE IN SLOT 9");
  Passes(1);
  // Taken after pass 11, while the game still runs. Pass 12 then has to pause the game and yet
  // play exactly one frame.
  const uint64_t frames = fake.frames;
  Passes(1);
  EXPECT_TRUE(w.IsPaused());
  EXPECT_EQ(fake.frames, frames + 1) << "O steps one frame";
  // Passes 13 to 15: the P at pass 14 ends the pause.
  Passes(3);
  EXPECT_FALSE(w.IsPaused());
  EXPECT_EQ(Passes(10), 1) << "QUIT at pass 16 ends the loop at the start of pass 17";
  EXPECT_EQ(w.PassCount(), 16u);
}

// The start's note shows on the first picture; a run without --backup says once, at its first save
// (the game's or a state), that its saves last for this run only; a run with its own file never does.
TEST_F(GameWindowTest, StartNoteAndTheScratchRunsFirstSave) {
  const std::string once = " FOR THIS RUN ONLY: START FROM THE LAUNCHER, OR PASS --backup FILE, TO KEEP IT";
  const struct {
    const char* name;
    bool scratch;
    bool gameSaves;  // else a state is saved (F5 at pass 3)
    std::string firstNote;
  } cases[] = {
      {"the game saves in a scratch run", true, true, "SAVED" + once},
      {"a state saved in a scratch run", true, false, "STATE SAVED  SLOT 1" + once},
      {"a state saved with its own backup file", false, false, "STATE SAVED  SLOT 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake port serves all the cases, so the states and the mark left by the case before have
    // to be cleared, or a save would not be the run's first.
    fake.states.clear();
    fake.savedSomething = false;
    fake.scratch = c.scratch;
    fake.startNote = "Drawing in software";
    // The second F5 falls among the 60 passes further down, 5 to 64. Its note must come without
    // the added sentence.
    if (!c.gameSaves) diagnostics.keys = port::ParseScriptedKeys("3:F5,50:F5");
    port::GameWindow& w = Open();
    EXPECT_EQ(w.Notes().Text(), "Drawing in software");
    if (c.gameSaves) {
      Passes(10);
      // Set after ten passes, so the window has to notice the game's save while it runs and not at
      // its start.
      fake.savedSomething = true;
      Passes(30);
    } else {
      Passes(4);
    }
    EXPECT_EQ(w.Notes().Text(), c.firstNote);
    clock.now += 2000000000;
    Passes(60);
    EXPECT_EQ(w.Notes().Text().find("FOR THIS RUN ONLY"), std::string::npos) << "said once";
    window.reset();
    // Otherwise the script would be copied into the next case's window.
    diagnostics.keys.clear();
  }
}

TEST_F(GameWindowTest, NoteIsHeldThenThePauseReminderComes) {
  diagnostics.keys = port::ParseScriptedKeys("2:F5,3:P");
  port::GameWindow& w = Open();
  Passes(3);
  const uint64_t shownAt = clock.now;
  EXPECT_EQ(w.Notes().Text(), "STATE SAVED  SLOT 1");
  // Checks the note up to 100 ms before its time is over; the ten passes after the loop then carry
  // the clock past it. The game is paused here, so the loop ends just because paused passes move
  // the clock too.
  while (clock.now - shownAt < port::WindowNotes::kHoldNs - 100000000) {
    Passes(1);
    ASSERT_EQ(w.Notes().Text(), "STATE SAVED  SLOT 1");
  }
  Passes(10);
  EXPECT_EQ(w.Notes().Text(), "PAUSED  O: A FRAME ON  P: GO ON");
}

TEST_F(GameWindowTest, MenuOpensOverThePictureAndTakesItsKeys) {
  const std::string shot = dir + "/menu.png";
  // Pass 1 asks for the menu before a picture exists, pass 3 opens it, 4 steps the slot, 5 takes
  // the shot, 6 slows the game and 7 closes the menu. The groups of passes below stop after 1, 4,
  // 6 and 7.
  diagnostics.keys = port::ParseScriptedKeys("1:ESC,3:ESC,4:F7,5:SHOT=" + shot + ",6:MINUS,7:ESC");
  port::GameWindow& w = Open();
  Passes(1);
  EXPECT_FALSE(fake.GameMenu().menu.open) << "no picture yet: the menu stays closed";
  Passes(3);
  ASSERT_TRUE(fake.GameMenu().menu.open);
  const uint64_t frames = fake.frames;
  EXPECT_EQ(fake.GameMenu().menu.slot, 2);
  EXPECT_EQ(w.Notes().Text(), "") << "a slot key in the menu shows no note";
  Passes(2);
  EXPECT_EQ(fake.frames, frames) << "the game is frozen under the menu";
  EXPECT_STREQ(fake.GameMenu().Rate().label, "3/4");
  EXPECT_EQ(w.Notes().Text(), "SPEED 3/4");
  std::ifstream in(shot, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  uint32_t pw = 0, ph = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(testsupport::DecodePngRgb(file, pw, ph, rgb));
  // Drawn at the window's own pixels over the enlarged picture, on the software presenter too.
  EXPECT_EQ(pw, 960u);
  EXPECT_EQ(ph, 720u);
  Passes(1);
  EXPECT_FALSE(fake.GameMenu().menu.open);
  // The shot with the menu in it was written by the window, so the port was not asked for one.
  EXPECT_TRUE(fake.shots.empty());
}

TEST_F(GameWindowTest, PointerInTheMenuMapsToItsPicture) {
  // The right click comes at pass 6, after the clicks that the test pushes for pass 5.
  diagnostics.keys = port::ParseScriptedKeys("3:ESC,6:RIGHT=10x10");
  port::GameWindow& w = Open();
  Passes(4);
  recomp::Menu& menu = fake.GameMenu().menu;
  ASSERT_TRUE(menu.open);
  // The menu is drawn at the window's own pixels: it fills the 960 x 720 window point for point.
  ASSERT_EQ(w.MenuWidth(), 960u);
  ASSERT_EQ(w.MenuHeight(), 720u);
  // Each match replaces the one before, so the last box of kind 10 is clicked. That has to be the
  // one that steps forward, as the slot is expected to go up by one.
  const recomp::Menu::TabbedBox* next = nullptr;
  for (const recomp::Menu::TabbedBox& box : menu.tabbedBoxes)
    if (box.kind == 10) next = &box;
  ASSERT_NE(next, nullptr) << "the drawing left the Slot button's boxes";
  const int wanted = menu.slot + 1;
  recomp::sdl::Event click;
  click.type = recomp::sdl::kEventMouseButtonDown;
  click.windowId = recomp::sdl::WindowId(w.Window());
  click.mouse.button = recomp::sdl::kMouseButtonLeft;
  click.mouse.down = true;
  click.mouse.x = next->x + next->width / 2;
  click.mouse.y = next->y + next->height / 2;
  recomp::sdl::PushEvent(click);
  // A middle click next to the real one must have no effect: the slot has to rise by exactly one
  // and the menu to stay open.
  recomp::sdl::Event middle = click;
  middle.mouse.button = recomp::sdl::kMouseButtonMiddle;
  middle.mouse.x = 3;
  recomp::sdl::PushEvent(middle);
  Passes(1);
  EXPECT_EQ(menu.slot, wanted);
  ASSERT_TRUE(menu.open);
  Passes(1);
  EXPECT_FALSE(menu.open) << "a right click at the top page closes the menu";
}

TEST_F(GameWindowTest, MuteAndQuitEvent) {
  port::GameWindow& w = Open();
  (void)w;
  fake.GameMenu().muted = true;
  Passes(1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Passes(1);
  EXPECT_EQ(fake.keptPictures, 1) << "a quit keeps the picture first";
  EXPECT_EQ(Passes(1), 0);
}

// The software picture through SDL's renderer at square pixels in a window of its own size comes
// back from the window exactly (at the smallest window the menu allows).
TEST_F(GameWindowTest, RendererShowsThePictureAsItIs) {
  // The window and the picture are both 640 x 480, so each pixel of the picture meets one of the
  // window. Any scaling, smoothing or shift would show in the comparison of all pixels.
  fake.options.scale = 2;
  fake.width = 640;
  fake.height = 480;
  nemrecomp::SetFeatureForNow("display_shape", 1);
  diagnostics.keys = port::ParseScriptedKeys("100:QUIT");
  port::GameWindow& w = Open();
  Passes(3);
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(w.CurrentPresenter()->ReadBack(shown, width, height));
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  EXPECT_EQ(shown, fake.Pattern());
}

// Joining by a code with the service off is refused at the start. The run still ends with 0, not
// the 1 of a window that cannot be made, and no game step is taken. Hidden or not, just the box
// differs.
TEST_F(GameWindowTest, AnOnlineStartThatFailsEndsTheLoopBeforeAFrame) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "shown");
    boxes.clear();
    diagnostics.hidden = hidden;
    port::Online online;
    online.title = "Kestrune";
    online.settings.join = "ABCDEF";
    online.settings.service = "off";
    FakeNetGame game;
    online.standIn = &game;
    // A fake port for each turn, since the run leaves quit set on it.
    windowtest::FakePort side;
    side.online = &online;
    EXPECT_EQ(port::RunWindowed(side, MakeSetup()), 0);
    EXPECT_EQ(online.waitState, -1);
    EXPECT_TRUE(side.quit);
    EXPECT_EQ(game.calls.step, 0);
    const std::string text = "Joining by a code needs the online service, which --net-service off turned off.";
    const std::vector<Box> shown = {{port::kMessageInformation, "Kestrune", text}};
    EXPECT_EQ(boxes, hidden ? std::vector<Box>() : shown);
  }
}

// The window hosts a match on loopback; the other side is a match object of the test's. Both run
// on one manual online clock that each pass moves by a millisecond.
class GameWindowMatch : public GameWindowTest {
 protected:
  // The base class goes first: it sets hidden to true, which must be undone here for the boxes to
  // be seen.
  void SetUp() override {
    GameWindowTest::SetUp();
    diagnostics.hidden = false;
    maker.fakeRenderer = true;
    online.title = "Kestrune";
    online.settings.host = true;
    // Port 0 lets the system choose a free one, so tests can run side by side. Join asks the open
    // socket which it was.
    online.settings.port = 0;
    online.settings.service = "off";
    online.settings.name = "Ann";
    online.standIn = &hostGame;
    fake.online = &online;
    // The movie gives the window's side a constant input. Its word for player 2 must not reach the
    // game, as the other side's input takes that place.
    fake.options.moviePlays = true;
    fake.movieWords[0] = 0x0400;
    fake.movieWords[1] = 0x0200;
  }

  // Call it after Open, which creates the match whose port is read here.
  void Join() {
    port::Netplay::Settings s;
    s.join = "127.0.0.1:" + std::to_string(online.match->Socket().LocalPort());
    s.service = "off";
    s.name = "Bob";
    joiner = std::make_unique<port::Netplay>(s, netClock);
    std::string error;
    ASSERT_TRUE(joiner->Begin(joinerGame, error)) << error;
  }
  // A tick of the joiner (unless it keeps quiet), then a pass of the window; false once the loop ended.
  bool Tick() {
    std::string error;
    if (joiner && !joinerQuiet) {
      // State 0 is the wait for the match. What Waiting returns becomes the new state: 1 plays,
      // and any other value but 0 leaves the joiner idle.
      if (joinerState == 0)
        joinerState = joiner->Waiting(joinerGame, error);
      else if (joinerState == 1 && joiner->Ready(joinerGame.frame))
        joiner->Frame(joinerGame, 0x0100, false);
    }
    // The result is kept so that the clock moves on also in the pass that ends the loop.
    const bool going = window->Pass();
    netClock.Advance(1);
    return going;
  }
  // Ticks until the window's match reached the frame; false when the loop ended or it took too long.
  bool PlayTo(uint64_t frame) {
    // At most 20000 ticks, which are 20 seconds of the match's clock, so a match that stalls fails
    // instead of hanging. A frame number already passed gives false without a tick.
    for (int i = 0; i < 20000 && hostGame.frame < frame; ++i)
      if (!Tick()) return false;
    return hostGame.frame == frame;
  }
  std::string Title() const { return SDL_GetWindowTitle(window->Window()); }

  // Has to stay ahead of online, which is built from it; members are built in the order of their
  // declaration.
  testsupport::ManualNetClock netClock;
  port::Online online{netClock};
  FakeNetGame hostGame, joinerGame;
  std::unique_ptr<port::Netplay> joiner;
  int joinerState = 0;
  bool joinerQuiet = false;
};

TEST_F(GameWindowMatch, WaitingScreenThenAFrameAPassAndTheTitleEverySixtyFrames) {
  Open();
  ASSERT_EQ(online.waitState, 0);
  const uint64_t slept = clock.slept;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tick());
  EXPECT_EQ(hostGame.frame, 0u);
  const PresenterLog& log = maker.Log(PresenterKind::kRenderer);
  EXPECT_EQ(log.shows, 1 + 3) << "the first picture as the window opens, then one a waiting pass";
  EXPECT_EQ(log.shownWidth, 640);
  EXPECT_EQ(log.shownHeight, 480);
  EXPECT_FALSE(log.shownShaded) << "the waiting screen replaces the game";
  // Each waiting pass sleeps 16 ms on the window's clock, apart from the millisecond that Tick
  // adds to the match's clock.
  EXPECT_EQ(clock.slept - slept, 3 * 16000000u);

  Join();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PlayTo(119));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("online: the match is on: Ann against Bob\n"), std::string::npos) << err;
  // A marker that any new title would overwrite. Frame 120 is 2 x 60 and must replace it; frame
  // 121 must leave it alone.
  recomp::sdl::SetWindowTitle(window->Window(), "before");
  ASSERT_TRUE(PlayTo(120));
  // rfind from position 0 tests the beginning of the title; the ping's number is left open.
  EXPECT_EQ(Title().rfind("Kestrune - online: Ann vs Bob, ping ", 0), 0u) << Title();
  EXPECT_NE(Title().find(" ms, delay 2"), std::string::npos) << Title();
  recomp::sdl::SetWindowTitle(window->Window(), "before");
  ASSERT_TRUE(PlayTo(121));
  EXPECT_EQ(Title(), "before");
  ASSERT_FALSE(hostGame.steps.empty());
  EXPECT_EQ(hostGame.steps.back(), std::make_pair(uint16_t(0x0400), uint16_t(0x0100)))
      << "the movie's word for player 1, the other side's input beside it";
  EXPECT_TRUE(boxes.empty());
}

// No joiner exists, so Tick runs just the window. The first tick closes the menu and sets quit but
// still says to go on; the second ends the loop.
TEST_F(GameWindowMatch, TheMenuDuringTheWaitStopsItWithoutABox) {
  Open();
  window->ToggleMenu();
  EXPECT_TRUE(fake.GameMenu().matchMode) << "a match's menu is its own page";
  EXPECT_TRUE(Tick());
  EXPECT_FALSE(fake.GameMenu().menu.open);
  EXPECT_TRUE(fake.quit);
  EXPECT_FALSE(Tick());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(hostGame.calls.step, 0);
}

TEST_F(GameWindowMatch, TheMatchPageLiesOverTheRunningGame) {
  Open();
  Join();
  ASSERT_TRUE(PlayTo(30));
  window->ToggleMenu();
  ASSERT_TRUE(fake.GameMenu().menu.open);
  EXPECT_TRUE(fake.GameMenu().matchMode);
  ASSERT_TRUE(PlayTo(40)) << "the match goes on under its page";
  // The movie still plays 0x0400, so the 0 shows that the open page holds input back. The check
  // comes ten frames after the page opened, more than the input delay of 2.
  EXPECT_EQ(hostGame.steps.back().first, 0) << "no input reaches the game while the page is open";
  // The page is the HUD's panel: it is drawn over whatever the HUD is drawn on.
  std::vector<uint32_t> picture(320 * 224, 0xFF808080u);
  port::DrawHud(picture.data(), 320, 224);
  // Counts the pixels that differ from the flat grey. The page has to cover over a quarter of
  // them, 17920 of 71680.
  const long covered = std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return p != 0xFF808080u; });
  EXPECT_GT(covered, 320 * 224 / 4);
  window->ToggleMenu();
  ASSERT_TRUE(PlayTo(50));
  EXPECT_EQ(hostGame.steps.back().first, 0x0400);
  std::vector<uint32_t> after(320 * 224, 0xFF808080u);
  // The HUD may still draw other things without the page, so the count has to fall but need not be
  // 0.
  port::DrawHud(after.data(), 320, 224);
  EXPECT_LT(std::count_if(after.begin(), after.end(), [](uint32_t p) { return p != 0xFF808080u; }), covered)
      << "the panel is gone with the page";
}

// How the match ended comes in a box: a warning for a fault, else information; the picture is kept.
TEST_F(GameWindowMatch, TheEndOfTheMatchShowsInABox) {
  const struct {
    const char* name;
    bool leaves;  // the other side leaves, or else falls silent
    uint32_t flags;
    std::string text;
  } cases[] = {
      {"left", true, port::kMessageInformation, "The other player left."},
      {"silent", false, port::kMessageWarning, "Lost the connection to the other player."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Join();
    ASSERT_TRUE(PlayTo(20));
    if (c.leaves) {
      joiner->Leave();
    } else {
      joinerQuiet = true;
      // Jumps past the allowed silence in one step. The joiner is quiet already, so the next ticks
      // find nothing from it.
      netClock.Advance(port::Netplay::kSilenceMs + 1);
    }
    int passes = 0;
    while (passes < 50 && Tick()) ++passes;
    EXPECT_LT(passes, 50);
    EXPECT_EQ(boxes, (std::vector<Box>{{c.flags, "Kestrune", c.text}}));
    EXPECT_EQ(fake.keptPictures, 1);
    EXPECT_TRUE(fake.quit);
    // The window and the joiner go before the games they play on are replaced. hostGame is
    // assigned in place, so the pointer in online.standIn stays valid for the next case.
    window.reset();
    boxes.clear();
    fake.quit = false;
    fake.keptPictures = 0;
    joiner.reset();
    joinerState = 0;
    joinerQuiet = false;
    hostGame = FakeNetGame{};
    joinerGame = FakeNetGame{};
  }
}

}  // namespace

namespace {

// The same window on a real X server (no window manager), where full screen really changes the
// window's size and place.
class UnderXGameWindow : public GameWindowTest {
 protected:
  // The base class has saved the original driver by now, so TearDown restores that and not x11.
  // SDL reads the variable when the window is opened, later than this.
  void SetUp() override {
    GameWindowTest::SetUp();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    diagnostics.hidden = false;
  }
};

TEST_F(UnderXGameWindow, FullScreenAndBackLeaveThePicturePlacedAsBefore) {
  // Three passes come before the switch at pass 4. The picture is read again after pass 7, in full
  // screen, and after pass 13, three passes past the way back.
  diagnostics.keys = port::ParseScriptedKeys("4:F11,10:F11");
  port::GameWindow& w = Open();
  auto shown = [&w](int& width, int& height) {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(w.CurrentPresenter()->ReadBack(pixels, width, height));
    return pixels;
  };
  Passes(3);
  int w0 = 0, h0 = 0;
  const std::vector<uint32_t> before = shown(w0, h0);
  ASSERT_EQ(w0, 960);
  int x0 = 0, y0 = 0;
  recomp::sdl::WindowPosition(w.Window(), x0, y0);
  Passes(4);
  int fw = 0, fh = 0;
  const std::vector<uint32_t> full = shown(fw, fh);
  SDL_Rect display{};
  ASSERT_TRUE(recomp::sdl::DisplayBounds(recomp::sdl::PrimaryDisplay(), display));
  EXPECT_EQ(fw, display.w);
  EXPECT_EQ(fh, display.h);
  // The picture keeps its shape, centred: black at both sides, the picture between.
  const int pictureWidth = fh * 4 / 3, left = (fw - pictureWidth) / 2;
  // Needs a display wider than 4:3. On 1920 x 1080 the picture is 1440 wide and left is 240: the
  // black is probed at x 120 and 1800, the picture at 244 and 1676, each four pixels inside its
  // edge.
  ASSERT_GT(left, 2);
  for (int y : {fh / 4, fh / 2, 3 * fh / 4}) {
    EXPECT_EQ(full[size_t(y) * size_t(fw) + size_t(left / 2)] & 0xFFFFFFu, 0u) << y;
    EXPECT_EQ(full[size_t(y) * size_t(fw) + size_t(fw - left / 2)] & 0xFFFFFFu, 0u) << y;
    EXPECT_NE(full[size_t(y) * size_t(fw) + size_t(left + 4)] & 0xFFFFFFu, 0u) << y;
    EXPECT_NE(full[size_t(y) * size_t(fw) + size_t(fw - left - 4)] & 0xFFFFFFu, 0u) << y;
  }
  Passes(6);
  int w1 = 0, h1 = 0;
  const std::vector<uint32_t> after = shown(w1, h1);
  EXPECT_EQ(w1, w0);
  EXPECT_EQ(h1, h0);
  // Below the pattern's moving dot on its first row, the picture is placed as before.
  ASSERT_EQ(after.size(), before.size());
  // Leaves out the first eight rows, 8 x 960 pixels. The sizes were asserted equal before, so the
  // comparison does not read past the end of before.
  EXPECT_TRUE(std::equal(after.begin() + 8 * w0, after.end(), before.begin() + 8 * w0))
      << "back in the window, the picture is placed as before";
  int x1 = 0, y1 = 0;
  recomp::sdl::WindowPosition(w.Window(), x1, y1);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
}

}  // namespace
