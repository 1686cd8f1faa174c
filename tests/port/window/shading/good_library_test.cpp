// The shader presenter with the stand-in presets library beside the program: loading presets, the
// chain's frames and parameters, the plain copy, the overlay, the kept picture, and sharing the GPU
// path's context. Pictures are read back from the window as the presenter kept them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/runtime/runtime.h"
#include "console/video/gpu.h"
#include "port/port.h"
#include "port/window/presenter.h"
#include "port/window/shading.h"
#include "tests/support/fake_presets_log.h"
#include "tests/support/gl_env.h"
#include "tests/support/special_files.h"

namespace port {
namespace {

using Log = testsupport::FakePresetsLog;

constexpr int kWindowWidth = 160, kWindowHeight = 120;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xFF000000u; }
constexpr uint32_t kBlack = Rgb(0, 0, 0);

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// A picture whose every pixel differs from its neighbours, so a shift, a flip or a blend shows.
std::vector<uint32_t> Pattern(int w, int h) {
  std::vector<uint32_t> p(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[size_t(y * w + x)] = Rgb(uint32_t(x * 29 + 7) & 0xFF, uint32_t(y * 41 + 3) & 0xFF, 0x80);
  return p;
}

// A file of this process in the scratch folder.
std::filesystem::path Scratch(const std::string& name) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / (std::to_string(::getpid()) + "-" + name);
}

std::vector<uint32_t> Solid(int w, int h, uint32_t rgba) { return std::vector<uint32_t>(size_t(w * h), rgba); }

// Starts SDL's video and makes a window for OpenGL; empty on success, else why not.
std::string OpenWindow(recomp::sdl::Window*& window) {
  testsupport::ChooseTestVideo();
  if (!recomp::sdl::Init(recomp::sdl::kInitVideo)) return std::string("no video: ") + recomp::sdl::LastError();
  recomp::sdl::SetGlAttributes(false);
  window = recomp::sdl::CreateWindow("shading", kWindowWidth, kWindowHeight,
                                     recomp::sdl::kWindowOpenGl | recomp::sdl::kWindowHidden);
  if (!window) return std::string("no GL window: ") + recomp::sdl::LastError();
  return "";
}

// Skips (or fails, where GL is required) a test that cannot have GL.
#define SHADING_REQUIRE(why)                                  \
  do {                                                        \
    const std::string missing_ = (why);                       \
    if (!missing_.empty()) {                                  \
      if (::testsupport::GlRequired()) FAIL() << missing_;    \
      GTEST_SKIP() << missing_;                               \
    }                                                         \
  } while (0)

class GoodLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Shading::Available(error)) << error;
    EXPECT_EQ(error, "");
    SHADING_REQUIRE(OpenWindow(window));
    if (!shading.Open(window, error)) SHADING_REQUIRE("no presenter context: " + error);
    shading.HandOff(false);
    shading.keep = true;
  }
  void TearDown() override {
    shading.Close();
    if (window) recomp::sdl::DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    for (const auto& file : presets_) std::filesystem::remove(file);
  }

  // A preset file for the stand-in, holding text.
  std::string Preset(const std::string& text) {
    const auto path = Scratch("shading-" + std::to_string(presets_.size()) + ".slangp");
    std::ofstream(path) << text << "\n";
    presets_.push_back(path);
    return path.string();
  }

  std::string Loaded(const std::string& text) {
    const std::string path = Preset(text);
    std::string error = "stale";
    EXPECT_TRUE(shading.Load(path, error)) << error;
    EXPECT_EQ(error, "");
    return path;
  }

  // The window as last kept, rows top first.
  std::vector<uint32_t> Kept() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(shading.ReadBack(pixels, w, h));
    EXPECT_EQ(w, kWindowWidth);
    EXPECT_EQ(h, kWindowHeight);
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& window, int x, int y) {
    return window[size_t(y * kWindowWidth + x)];
  }

  void ShowWhole(const std::vector<uint32_t>& picture, int w, int h, recomp::sdl::FRect target, bool shade) {
    shading.Show(picture.data(), w, h, target, shade);
  }

  Log log{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  recomp::sdl::Window* window = nullptr;
  Shading shading;

 private:
  std::vector<std::filesystem::path> presets_;
};

// The library opens a preset by name and would wait forever on a FIFO: a preset that is no regular
// file of a preset's size never reaches it, and the chain in use stays. (A missing one does, for
// the library's own message.)
TEST_F(GoodLibrary, APresetThatIsNoFileNeverReachesTheLibrary) {
  const std::string copy = Loaded("copy");
  void* const chain = shading.chain;
  log.Take();
  for (const SpecialFile& special : SpecialFiles()) {
    SCOPED_TRACE(special.what);
    const std::filesystem::path path = std::filesystem::path("/tmp") /
                                       ("shading-" + std::to_string(::getpid()) + "-" + special.what + ".slangp");
    ASSERT_TRUE(MakeSpecialFile(special.what, path));
    std::string error;
    EXPECT_FALSE(shading.Load(path.string(), error));
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(special.reason), std::string::npos) << error;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  EXPECT_EQ(Log::Starting(log.Take(), "preset_create").size(), 0u);
  EXPECT_EQ(shading.chain, chain);
  EXPECT_EQ(shading.presetPath, copy);
}

TEST_F(GoodLibrary, APresetDrawsThroughTheChainAndEachLoadStartsItsCountAgain) {
  const std::string copy = Loaded("copy");
  EXPECT_EQ(shading.presetPath, copy);
  EXPECT_NE(shading.chain, nullptr);
  EXPECT_EQ(shading.frameCount, 0u);
  const std::vector<std::string> made = Log::Starting(log.Take(), "chain_create");
  EXPECT_EQ(made, std::vector<std::string>{"chain_create version=5 glsl=410 flags=0 0 1"});

  // An 8 x 6 picture copied by the chain into a 32 x 24 rectangle at (16, 12): four window pixels a dot.
  const std::vector<uint32_t> picture = Pattern(8, 6);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{16, 12, 32, 24}, true);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{16, 12, 32, 24}, true);
  EXPECT_EQ(shading.frameCount, 2u);
  const std::vector<std::string> frames = Log::Starting(log.Take(), "frame");
  ASSERT_EQ(frames.size(), 2u);
  char want[512];
  std::snprintf(want, sizeof want,
                "frame %d in=%u 0x8058 8x6 out=%u 0x8058 32x24 viewport=0,0 32x24 mvp=null version=5 clear=0 "
                "direction=1 rotation=0 subframes=1/1 aspect=0 fps=59.826099 frametime=17 brightness=200 rest=zero",
                0, shading.pictureTexture, shading.outputTexture);
  EXPECT_EQ(frames[0], want);
  EXPECT_EQ(frames[1].compare(0, 8, "frame 1 "), 0) << frames[1];

  const std::vector<uint32_t> shown = Kept();
  for (int y = 0; y < kWindowHeight; ++y)
    for (int x = 0; x < kWindowWidth; ++x) {
      const bool inside = x >= 16 && x < 48 && y >= 12 && y < 36;
      const uint32_t expected = inside ? picture[size_t((y - 12) / 4 * 8 + (x - 16) / 4)] : kBlack;
      ASSERT_EQ(At(shown, x, y), expected) << x << "," << y;
    }

  // Another preset starts at frame 0 and is given the aspect parameters again.
  Loaded("fill 336699");
  EXPECT_EQ(shading.frameCount, 0u);
  EXPECT_EQ(shading.lastAspect, 0.0f);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{16, 12, 32, 24}, true);
  const std::vector<std::string> lines = log.Take();
  EXPECT_EQ(Log::Starting(lines, "chain_free").size(), 1u) << "the first chain is freed once replaced";
  EXPECT_EQ(Log::Starting(lines, "set_param"),
            (std::vector<std::string>{"set_param ASPECTx 4", "set_param ASPECTy 3"}));
  ASSERT_EQ(Log::Starting(lines, "frame").size(), 1u);
  EXPECT_EQ(Log::Starting(lines, "frame")[0].compare(0, 8, "frame 0 "), 0);
  EXPECT_EQ(At(Kept(), 20, 20), Rgb(0x33, 0x66, 0x99));
  // The preset is the library's once the chain is made: it is never freed by the program.
  EXPECT_TRUE(Log::Starting(lines, "preset_free").empty());
}

// The window chooses this presenter through the build's presenter maker once the library is there.
TEST(GoodLibraryInTheWindow, TheBuildsPresenterMakerOffersTheShaderPresenter) {
  std::string error = "stale";
  ASSERT_TRUE(SystemPresenters().ShadingAvailable(error)) << error;
  recomp::sdl::Window* window = nullptr;
  SHADING_REQUIRE(OpenWindow(window));
  std::unique_ptr<Presenter> presenter = SystemPresenters().Make(PresenterKind::kOpenGl, nullptr);
  ASSERT_TRUE(presenter);
  EXPECT_EQ(presenter->Kind(), PresenterKind::kOpenGl);
  ASSERT_TRUE(presenter->Open(window, error)) << error;
  const auto preset = Scratch("presenter-fill.slangp");
  std::ofstream(preset) << "fill 336699\n";
  ASSERT_TRUE(presenter->Load(preset.string(), error)) << error;
  presenter->SetKeep(true);
  int w = 0, h = 0;
  ASSERT_TRUE(presenter->OutputSize(w, h));
  EXPECT_EQ(w, kWindowWidth);
  const std::vector<uint32_t> picture = Pattern(8, 6);
  std::vector<uint32_t> kept;
  // Shaded, the chain draws; unshaded (a screen that replaces the game), the picture itself.
  presenter->Show(picture.data(), 8, 6, true, recomp::sdl::FRect{16, 12, 32, 24}, true);
  ASSERT_TRUE(presenter->ReadBack(kept, w, h));
  EXPECT_EQ(kept[size_t(20 * kWindowWidth + 20)], Rgb(0x33, 0x66, 0x99));
  presenter->Show(picture.data(), 8, 6, true, recomp::sdl::FRect{16, 12, 8, 6}, false);
  ASSERT_TRUE(presenter->ReadBack(kept, w, h));
  EXPECT_EQ(kept[size_t(12 * kWindowWidth + 16)], picture[0]);
  presenter->Close();
  presenter.reset();
  recomp::sdl::DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::filesystem::remove(preset);
}

TEST_F(GoodLibrary, AFailedLoadKeepsTheChainThatDraws) {
  const std::string green = Loaded("fill 00FF00");
  const presets::Chain first = shading.chain;
  const std::vector<uint32_t> picture = Pattern(8, 6);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 64, 48}, true);

  const std::string missing = Scratch("no such preset.slangp").string();
  const std::string failCreate = Preset("fail-create");
  const std::string noPreset = Preset("lanczos");
  const struct {
    std::string path, error;
  } cases[] = {
      {missing, "fake: cannot read " + missing},
      {failCreate, "fake: " + failCreate + " asks to fail"},
      {noPreset, "fake: " + noPreset + " is no preset"},
      {Preset("fail-chain"), "fake: the chain cannot be built"},
  };
  log.Take();
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(shading.Load(c.path, error)) << c.path;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(shading.chain, first);
    EXPECT_EQ(shading.presetPath, green);
  }
  // Every error the library handed out was written once and freed.
  const std::vector<std::string> lines = log.Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "error_write"), 4);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "error_free_string"), 4);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "error_free"), 4);
  EXPECT_TRUE(Log::Starting(lines, "chain_free").empty());

  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 64, 48}, true);
  EXPECT_EQ(shading.frameCount, 2u) << "the first chain's count goes on";
  EXPECT_EQ(At(Kept(), 10, 10), Rgb(0, 0xFF, 0));
}

// Two presets of the player's own, the second chosen in the launcher: the game's choice of preset
// hands the presenter the second, which draws.
TEST_F(GoodLibrary, TheChosenOwnPresetIsTheOneDrawnNotTheFirstByName) {
  static const bool registered = [] {
    RegisterPortFeatures();
    nemrecomp::RegisterGame();
    RegisterPortFeatures();
    return true;
  }();
  (void)registered;
  const auto dir = Scratch("own-presets");
  std::filesystem::create_directories(dir / "shaders");
  std::ofstream(dir / "shaders" / "a first.slangp") << "fill FF0000\n";
  std::ofstream(dir / "shaders" / "b second.slangp") << "fill 0000FF\n";
  Port game;
  game.options.settings = (dir / "settings.ini").string();
  nemrecomp::SetFeatureValue("display_shader", 12);
  ::setenv("RECOMP_OWN_SHADER", "b second.slangp", 1);
  const std::string chosen = game.ShaderPreset();
  ::unsetenv("RECOMP_OWN_SHADER");
  nemrecomp::SetFeatureValue("display_shader", 0);

  std::string error;
  EXPECT_TRUE(shading.Load(chosen, error)) << error;
  ShowWhole(Pattern(8, 6), 8, 6, recomp::sdl::FRect{0, 0, 64, 48}, true);
  EXPECT_EQ(At(Kept(), 10, 10), Rgb(0, 0, 0xFF));
  std::filesystem::remove_all(dir);
}

TEST_F(GoodLibrary, AFrameErrorIsPrintedOncePerLoadAndLeavesThePictureBlack) {
  const uint32_t overlay = 0x80000040u;  // premultiplied: red 0x40 at half cover
  const std::vector<uint32_t> cover = Solid(16, 12, overlay);
  shading.SetOverlay(cover.data(), 16, 12);
  const std::vector<uint32_t> picture = Solid(8, 6, Rgb(200, 200, 200));
  for (int load = 0; load < 2; ++load) {
    Loaded("fail-frame");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 80, 60}, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shader: fake: frame 0 failed\n") << "load " << load;
    EXPECT_EQ(shading.frameCount, 3u);
    // The rectangle stays black; the overlay is still drawn over it.
    const uint32_t shown = At(Kept(), 40, 30);
    EXPECT_NEAR(int(Channel(shown, 0)), 0x40, 1);
    EXPECT_EQ(Channel(shown, 8), 0u);
    EXPECT_EQ(Channel(shown, 16), 0u);
  }
}

TEST_F(GoodLibrary, AspectParametersAreSentOnlyWhenTheRatioMovesAndNeverAfterARefusal) {
  const std::vector<uint32_t> picture = Pattern(8, 6);
  Loaded("copy");
  log.Take();
  const struct {
    recomp::sdl::FRect target;
    std::vector<std::string> sent;
    float lastAspect;
  } steps[] = {
      {{0, 0, 64, 48}, {"set_param ASPECTx 4", "set_param ASPECTy 3"}, 4.0f / 3.0f},
      {{8, 8, 64, 48}, {}, 4.0f / 3.0f},
      // 535 / 401 lies 0.0008 from 4:3: not worth sending.
      {{0, 0, 535, 401}, {}, 4.0f / 3.0f},
      {{0, 0, 80, 48}, {"set_param ASPECTx 5", "set_param ASPECTy 3"}, 5.0f / 3.0f},
  };
  for (const auto& step : steps) {
    ShowWhole(picture, 8, 6, step.target, true);
    EXPECT_EQ(Log::Starting(log.Take(), "set_param"), step.sent) << step.target.w << "x" << step.target.h;
    EXPECT_FLOAT_EQ(shading.lastAspect, step.lastAspect);
  }

  // A preset without the parameters refuses the first call; none follows until the next load.
  Loaded("no-aspect");
  log.Take();
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 64, 48}, true);
  EXPECT_EQ(Log::Starting(log.Take(), "set_param"), std::vector<std::string>{"set_param ASPECTx 4"});
  EXPECT_EQ(shading.lastAspect, -1.0f);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 80, 48}, true);
  EXPECT_TRUE(Log::Starting(log.Take(), "set_param").empty());
  EXPECT_EQ(At(Kept(), 4, 4), picture[0]) << "the preset still draws";
  Loaded("copy");
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 80, 48}, true);
  EXPECT_EQ(Log::Starting(log.Take(), "set_param").size(), 2u);
}

TEST_F(GoodLibrary, ThePlainCopyIsExactOneToOneAndBlendsWhenScaled) {
  std::vector<uint32_t> kept;
  int w = 0, h = 0;
  EXPECT_FALSE(shading.ReadBack(kept, w, h)) << "nothing kept yet";
  shading.keep = false;
  const std::vector<uint32_t> picture = Pattern(16, 12);
  ShowWhole(picture, 16, 12, recomp::sdl::FRect{10, 20, 16, 12}, false);
  EXPECT_FALSE(shading.ReadBack(kept, w, h)) << "kept only while asked";

  // One to one, linear allowed: every pixel exactly the picture's, upright, black around it. With the
  // shade flag but no chain loaded the picture is drawn plainly too.
  shading.keep = true;
  for (bool shade : {false, true}) {
    ShowWhole(picture, 16, 12, recomp::sdl::FRect{10, 20, 16, 12}, shade);
    const std::vector<uint32_t> shown = Kept();
    for (int y = 0; y < kWindowHeight; ++y)
      for (int x = 0; x < kWindowWidth; ++x) {
        const bool inside = x >= 10 && x < 26 && y >= 20 && y < 32;
        ASSERT_EQ(At(shown, x, y), inside ? picture[size_t((y - 20) * 16 + x - 10)] : kBlack) << x << "," << y;
      }
  }

  // Twice the size blends neighbours: between two dots the colour lies between theirs.
  ShowWhole(picture, 16, 12, recomp::sdl::FRect{0, 0, 32, 24}, false);
  const std::vector<uint32_t> scaled = Kept();
  const uint32_t left = Channel(picture[3], 0), right = Channel(picture[4], 0);
  const uint32_t between = Channel(At(scaled, 8, 1), 0);
  EXPECT_GT(between, std::min(left, right));
  EXPECT_LT(between, std::max(left, right));
}

TEST_F(GoodLibrary, AnEmptyRectangleIsSwappedBlackWithoutTheOverlayOrAKeep) {
  Loaded("copy");
  const std::vector<uint32_t> white = Solid(16, 12, 0xFFFFFFFFu);
  shading.SetOverlay(white.data(), 16, 12);
  const std::vector<uint32_t> picture = Pattern(8, 6);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 32, 24}, true);
  const std::vector<uint32_t> before = Kept();
  EXPECT_EQ(At(before, 100, 100), Rgb(255, 255, 255));
  log.Take();

  for (recomp::sdl::FRect empty : {recomp::sdl::FRect{10, 10, 0, 20}, recomp::sdl::FRect{10, 10, 20, 0.4f}}) {
    ShowWhole(picture, 8, 6, empty, true);
    EXPECT_EQ(Kept(), before) << "no keep";
    EXPECT_TRUE(Log::Starting(log.Take(), "frame").empty()) << "no chain frame";
    EXPECT_EQ(shading.frameCount, 1u);
    // The offscreen window keeps its back buffer across the swap: it holds the clear alone.
    std::vector<uint32_t> window(size_t(kWindowWidth * kWindowHeight));
    shading.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    shading.gl.ReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    EXPECT_EQ(window, Solid(kWindowWidth, kWindowHeight, kBlack));
  }
}

TEST_F(GoodLibrary, TheOverlayIsBlendedPremultipliedTopRowFirstAndRemovedWithNull) {
  const std::vector<uint32_t> picture = Solid(8, 6, Rgb(200, 100, 50));
  // Top half: red 100 at half cover, premultiplied; bottom half: nothing.
  std::vector<uint32_t> overlay = Solid(80, 60, 0);
  for (int i = 0; i < 80 * 30; ++i) overlay[size_t(i)] = 0x80000064u;
  shading.SetOverlay(overlay.data(), 80, 60);
  EXPECT_NE(shading.overlayTexture, 0u);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, kWindowWidth, kWindowHeight}, false);
  const std::vector<uint32_t> shown = Kept();
  // one times the overlay plus (1 - its alpha) times the picture
  const uint32_t top = At(shown, 80, 10);
  EXPECT_NEAR(int(Channel(top, 0)), 100 + 200 * 127 / 255, 2);
  EXPECT_NEAR(int(Channel(top, 8)), 100 * 127 / 255, 2);
  EXPECT_NEAR(int(Channel(top, 16)), 50 * 127 / 255, 2);
  EXPECT_EQ(At(shown, 80, 110), Rgb(200, 100, 50));

  shading.SetOverlay(nullptr, 0, 0);
  EXPECT_EQ(shading.overlayTexture, 0u);
  EXPECT_EQ(shading.overlayWidth, 0);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, kWindowWidth, kWindowHeight}, false);
  EXPECT_EQ(At(Kept(), 80, 10), Rgb(200, 100, 50));
}

TEST_F(GoodLibrary, CloseFreesTheChainAndEveryObjectAndTheContext) {
  Loaded("copy");
  const std::vector<uint32_t> picture = Pattern(8, 6);
  shading.SetOverlay(picture.data(), 8, 6);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 32, 24}, true);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 32, 24}, false);
  log.Take();
  shading.Close();
  EXPECT_EQ(Log::Starting(log.Take(), "chain_free").size(), 1u);
  EXPECT_EQ(shading.context, nullptr);
  EXPECT_EQ(shading.chain, nullptr);
  EXPECT_EQ(shading.presetPath, "");
  EXPECT_EQ(shading.pictureTexture | shading.outputTexture | shading.overlayTexture | shading.blitProgram |
                shading.overlayProgram,
            0u);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  // The kept picture outlives the close, for a screenshot taken as the window goes.
  std::vector<uint32_t> kept;
  int w = 0, h = 0;
  EXPECT_TRUE(shading.ReadBack(kept, w, h));

  // Closed, it draws nothing; opened again it loads and draws.
  shading.Show(picture.data(), 8, 6, recomp::sdl::FRect{0, 0, 32, 24}, true);
  std::string error;
  EXPECT_FALSE(shading.Load(Preset("copy"), error));
  EXPECT_EQ(error, "");
  ASSERT_TRUE(shading.Open(window, error)) << error;
  Loaded("copy");
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 32, 24}, true);
  EXPECT_EQ(At(Kept(), 0, 0), picture[0]);
}

TEST_F(GoodLibrary, HandOffReleasesTheContextAfterEachOperation) {
  shading.HandOff(true);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  const std::vector<uint32_t> picture = Pattern(8, 6);
  ShowWhole(picture, 8, 6, recomp::sdl::FRect{0, 0, 8, 6}, false);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  EXPECT_EQ(At(Kept(), 7, 5), picture[47]);
  shading.HandOff(false);
  shading.SetSwapInterval(0);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), shading.context);
}

// One frame for the GPU path: 16 x 16 dots, the back screen dark above and light below, an NBG0
// dot at (3, 0), and a VDP1 fill of the whole sprite framebuffer being drawn.
struct GpuFrame {
  static constexpr uint32_t kSize = 16;
  nemrecomp::video::Frame frame;
  std::vector<uint32_t> planes[5];
  std::vector<uint8_t> window = std::vector<uint8_t>(kSize * kSize, 0);
  std::vector<uint32_t> back = std::vector<uint32_t>(512, 0);
  std::vector<uint32_t> colors = std::vector<uint32_t>(2048, 0);
  std::vector<uint8_t> vdp2 = std::vector<uint8_t>(524288, 0);
  std::vector<float> floor = std::vector<float>(4096, 0.f);

  GpuFrame() {
    for (auto& p : planes) p.assign(kSize * kSize, 0);
    for (uint32_t y = 0; y < kSize; ++y) back[y] = y < kSize / 2 ? Rgb(10, 20, 30) : Rgb(40, 50, 60);
    planes[1][3] = (Rgb(200, 100, 50) & 0x00FFFFFFu) | 3u << 24;  // priority 3
    nemrecomp::video::Frame& f = frame;
    f.spriteWidth = f.spriteLines = f.rowWidth = f.lines = kSize;
    f.rbg0Rows = planes[0].data(), f.nbg0Rows = planes[1].data(), f.nbg1Rows = planes[2].data();
    f.nbg2Rows = planes[3].data(), f.nbg3Rows = planes[4].data();
    f.windowRows = window.data(), f.backRows = back.data(), f.colors = colors.data();
    f.vdp2 = vdp2.data(), f.floorLines = floor.data();
    f.spriteShown = 1;
    nemrecomp::video::Quad q{};
    const float corners[4][2] = {{0, 0}, {kSize, 0}, {kSize, kSize}, {0, kSize}};
    std::memcpy(q.corners, corners, sizeof corners);
    q.clip[2] = q.clip[3] = kSize;
    q.flags = 8, q.color = 0x1234;
    f.quads.push_back(q);
    f.events.push_back({2, 0, 1, 0});
    f.vdp1Copies.emplace_back(nemrecomp::video::kVdp1CopyBytes, 0);
  }
};

// The GPU path's picture of the frame and the VDP1 framebuffer it drew into. Both are cleared first,
// so a pass that drew nothing, or only part, shows.
struct GpuPicture {
  std::vector<uint32_t> picture;
  std::vector<uint16_t> drawn;
  bool operator==(const GpuPicture&) const = default;
};
GpuPicture DrawOnTheGpu(nemrecomp::video::Gpu& gpu, const GpuFrame& f) {
  constexpr uint32_t n = GpuFrame::kSize * GpuFrame::kSize;
  if (gpu.outputTexture.tex) {
    EXPECT_TRUE(gpu.Fill(gpu.outputTexture, std::vector<uint32_t>(n, 0).data()));
  }
  if (gpu.spriteTextures[1].tex) {
    EXPECT_TRUE(gpu.Fill(gpu.spriteTextures[1], std::vector<uint16_t>(n, 0).data()));
  }
  gpu.Draw(f.frame);
  GpuPicture out;
  EXPECT_TRUE(gpu.Read(out.picture));
  out.drawn.assign(n, 0xBEEF);
  EXPECT_TRUE(gpu.Download(gpu.spriteTextures[1], GpuFrame::kSize, GpuFrame::kSize, 2, out.drawn.data()));
  return out;
}

TEST(GoodLibraryOnTheGpuDevice, AdoptsTheDeviceContextAndTheTwoDrawingsLeaveEachOtherAlone) {
  testsupport::FakePresetsLog log("gpu-device");
  testsupport::ChooseTestVideo();
  SHADING_REQUIRE(recomp::sdl::Init(recomp::sdl::kInitVideo) ? "" : std::string("no video: ") + recomp::sdl::LastError());
  nemrecomp::video::GpuDevice* device = nemrecomp::video::CreateDevice(false);
  SHADING_REQUIRE(device ? "" : std::string("no GPU device: ") + recomp::sdl::LastError());
  nemrecomp::video::Gpu gpu;
  ASSERT_TRUE(gpu.Init(device));
  recomp::sdl::Window* window = nullptr;
  SHADING_REQUIRE(OpenWindow(window));
  int swaps = 0;
  device->beforeSwap = [&] { ++swaps; };

  gpu.internalScale = 1;
  gpu.SetOutputSize(GpuFrame::kSize, GpuFrame::kSize);
  const GpuFrame frame;
  const GpuPicture drawn = DrawOnTheGpu(gpu, frame);
  ASSERT_EQ(drawn.picture.size(), size_t(GpuFrame::kSize * GpuFrame::kSize));
  EXPECT_EQ(drawn.picture[0], Rgb(10, 20, 30));
  EXPECT_EQ(drawn.picture[3], Rgb(200, 100, 50));
  EXPECT_EQ(drawn.picture[15 * GpuFrame::kSize + 5], Rgb(40, 50, 60));
  EXPECT_EQ(drawn.drawn, std::vector<uint16_t>(GpuFrame::kSize * GpuFrame::kSize, 0x1234));

  {
    Shading shading;
    std::string error;
    ASSERT_TRUE(shading.Open(window, error, device)) << error;
    EXPECT_EQ(shading.context, device->context) << "no second context";
    EXPECT_EQ(device->claimed, window);
    EXPECT_FALSE(shading.handOff);
    const auto preset = Scratch("gpu-device.slangp");
    std::ofstream(preset) << "copy\n";
    ASSERT_TRUE(shading.Load(preset.string(), error)) << error;
    std::filesystem::remove(preset);

    // Left white, right clear: sampled linearly, the overlay fades across the window's middle, even
    // right after GPU passes that left their point sampler on unit 0.
    const uint32_t overlay[2] = {0xFFFFFFFFu, 0};
    shading.SetOverlay(overlay, 2, 1);
    shading.keep = true;
    const std::vector<uint32_t> picture = Pattern(8, 6);
    for (int round = 0; round < 2; ++round) {
      shading.Show(picture.data(), 8, 6, recomp::sdl::FRect{0, 0, 32, 24}, true);
      // After the chain's frame, the GPU path still draws the same frame.
      EXPECT_TRUE(DrawOnTheGpu(gpu, frame) == drawn) << "round " << round;
    }
    EXPECT_EQ(Log::Starting(log.Take(), "frame").size(), 2u);
    EXPECT_EQ(swaps, 2) << "the presenter swaps through the device";
    std::vector<uint32_t> kept;
    int w = 0, h = 0;
    ASSERT_TRUE(shading.ReadBack(kept, w, h));
    const uint32_t middle = Channel(kept[size_t(60 * w + 80)], 8);
    EXPECT_GT(middle, 80u);
    EXPECT_LT(middle, 176u);
    EXPECT_EQ(kept[size_t(100 * w + 2)], Rgb(255, 255, 255));
    EXPECT_EQ(Channel(kept[size_t(20 * w + 157)], 8), 0u) << "the picture is under the overlay's clear right edge";
  }
  // The presenter is gone; the device's context lives on, back on its hidden window.
  EXPECT_EQ(device->claimed, nullptr);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), device->context);
  EXPECT_TRUE(DrawOnTheGpu(gpu, frame) == drawn);

  gpu.Shutdown();
  recomp::sdl::DestroyWindow(window);
  nemrecomp::video::DestroyDevice(device);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace port
