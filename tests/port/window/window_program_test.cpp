// The game program in a window on the test disc, under an X server of the test's own, driven by
// scripted keys: states, screenshots and quitting work, the sound the window queues for the device
// is the headless run's sound over the same frames, and a joiner in the window plays a match
// against a host without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "console/fnv1a.h"
#include "tests/port/netplay/match_pair.h"
#include "tests/support/golden_image.h"
#include "tests/support/loopback_ports.h"
#include "tests/support/png_decode.h"
#include "tests/support/run_program.h"

namespace {

const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";

class UnderXWindowProgram : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "window-program-" + std::to_string(::getpid()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The window's own switches: hidden, logged, software rendering, sound into a file.
  std::vector<std::string> WindowEnv(const std::string& keys) const {
    return {"NEMRECOMP_WINDOW_HIDDEN=1", "NEMRECOMP_WINDOW_LOG=1", "SDL_RENDER_DRIVER=software",
            "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir + "/device.raw",
            "NEMRECOMP_WINDOW_KEYS=" + keys};
  }

  std::string dir;
};

TEST_F(UnderXWindowProgram, ScriptedKeysSaveLoadShootAndQuit) {
  const std::string keys = "30:F5,40:F7,45:F6,50:F9,60:SHOT=" + dir + "/shot.png,70:F12,80:F4,90:QUIT";
  const ProgramResult r =
      RunProgram({kProgram, "--disc", kDisc, "--video", "software", "--backup", dir + "/backup.bin"}, dir, WindowEnv(keys));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/state1.bin"));
  EXPECT_NE(r.err.find("note \"STATE SAVED  SLOT 1\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("slot 2 note"), std::string::npos);
  EXPECT_NE(r.err.find("note \"STATE LOADED  SLOT 1\""), std::string::npos);
  EXPECT_NE(r.err.find("stopped speed Full"), std::string::npos) << "F4 pauses";
  const std::string shot = Slurp(dir + "/shot.png");
  EXPECT_EQ(shot.substr(1, 3), "PNG");
  size_t screenshots = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/screenshots")) screenshots += e.path().extension() == ".png";
  EXPECT_EQ(screenshots, 1u);
  EXPECT_NE(r.err.find("window: pass 1 frame 0"), std::string::npos);
  EXPECT_EQ(r.err.find("window: pass 91 "), std::string::npos) << "QUIT at pass 90 ends the loop";
}

TEST_F(UnderXWindowProgram, QueuedSoundAndPictureEqualTheHeadlessRun) {
  const std::string frames = "240";
  const ProgramResult headless =
      RunProgram({kProgram, "--disc", kDisc, "--headless", "--frames", frames, "--backup", dir + "/h.bin",
                  "--shot-every", "40:" + dir + "/h_"},
                 dir, {"NEMRECOMP_AUDIO_DUMP=" + dir + "/headless.raw"});
  ASSERT_EQ(headless.status, 0) << headless.err;
  const ProgramResult windowed =
      RunProgram({kProgram, "--disc", kDisc, "--video", "software", "--frames", frames, "--backup", dir + "/w.bin"}, dir,
                 WindowEnv("41:SHOT=" + dir + "/w.png"));
  ASSERT_EQ(windowed.status, 0) << windowed.err;

  const std::string sound = Slurp(dir + "/headless.raw");
  ASSERT_GT(sound.size(), 240u * 4 * 700) << "about 737 sample pairs a frame";
  char expected[96];
  std::snprintf(expected, sizeof expected, "window: %zu bytes of sound queued, FNV-1a %016" PRIx64 "\n", sound.size(),
                nemrecomp::Fnv1a(sound.data(), sound.size()));
  EXPECT_NE(windowed.err.find(expected), std::string::npos) << expected << windowed.err;

  // The device's file may hold extra silence from underruns, but the game's sound is in it.
  const std::string device = Slurp(dir + "/device.raw");
  size_t loud = 0;
  for (size_t i = 0; i + 1 < device.size(); i += 2) loud += (device[i] | device[i + 1]) != 0;
  EXPECT_GT(loud, 10000u) << device.size();

  // Pass 41 comes after 40 frames: the picture is the headless run's at frame 40.
  const std::string picture = Slurp(dir + "/w.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture, Slurp(dir + "/h_000040.png"));
}

// Asked for, the window presents through the GPU path on the device's one context, even on an
// OpenGL that the processor draws (the X server of the tests has no other).
TEST_F(UnderXWindowProgram, TheGpuPathPresentsInTheWindow) {
  const ProgramResult r =
      RunProgram({kProgram, "--disc", kDisc, "--frames", "12", "--video", "gpu", "--backup", dir + "/g.bin"}, dir,
                 WindowEnv("11:SHOT=" + dir + "/gpu.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("No GPU renderer"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("window: pass 1 frame 0"), std::string::npos);
  EXPECT_EQ(Slurp(dir + "/gpu.png").substr(1, 3), "PNG");
}

// Where OpenGL is drawn by the processor (as on the tests' X server) the window's default is the
// software presenter, said in one line and a note; the picture is the headless run's.
TEST_F(UnderXWindowProgram, ASoftwareOpenGlMakesSoftwareTheDefault) {
  const ProgramResult r = RunProgram({kProgram, "--disc", kDisc, "--frames", "12", "--backup", dir + "/d.bin"}, dir,
                                     WindowEnv("11:SHOT=" + dir + "/default.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("video: OpenGL here is "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(", drawn by the processor: drawing in software (--video gpu draws on it anyway)\n"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("note \"OpenGL is drawn by the processor here: drawing in software"), std::string::npos) << r.err;
  const ProgramResult headless = RunProgram({kProgram, "--disc", kDisc, "--headless", "--frames", "10", "--backup",
                                             dir + "/h.bin", "--shot-every", "10:" + dir + "/h_"}, dir);
  ASSERT_EQ(headless.status, 0) << headless.err;
  // The picture is the console's own size, as software draws it (the GPU path's is the window's).
  const std::string shot = Slurp(dir + "/default.png"), own = Slurp(dir + "/h_000010.png");
  ASSERT_GT(shot.size(), 24u);
  ASSERT_GT(own.size(), 24u);
  EXPECT_EQ(shot.substr(16, 8), own.substr(16, 8)) << "the PNG files' width and height";
}

// The window's first passes when no sound device opens: one line, a note, and the game runs on.
TEST_F(UnderXWindowProgram, NoSoundDeviceIsOneLineAndANote) {
  std::vector<std::string> env = WindowEnv("5:F5,20:QUIT");
  for (std::string& e : env)
    if (e.rfind("SDL_AUDIODRIVER=", 0) == 0) e = "SDL_AUDIODRIVER=no-such-driver";
  const ProgramResult r = RunProgram({kProgram, "--disc", kDisc, "--video", "software"}, dir, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("sound: no sound device ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("): playing silently\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("note \"No sound device: playing silently\""), std::string::npos) << r.err;
  // Without --backup the first state save says where it goes: nowhere after this run.
  EXPECT_NE(r.err.find("note \"STATE SAVED  SLOT 1 FOR THIS RUN ONLY: START FROM THE LAUNCHER, OR PASS --backup "
                       "FILE, TO KEEP IT\""),
            std::string::npos)
      << r.err;
}

// The menu in the window speaks the language the launcher passes on in RECOMP_LANGUAGE, or, run on
// its own, the one the locale names, by the launcher's rule; English otherwise.
TEST_F(UnderXWindowProgram, TheMenuSpeaksTheLanguageItIsGiven) {
  const std::vector<std::string> nothingElse = {"RECOMP_LANGUAGE=", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="};
  auto menuShot = [&](const std::string& name, const std::vector<std::string>& language) {
    std::vector<std::string> env = WindowEnv("20:ESC,30:SHOT=" + dir + "/" + name + ".png,35:QUIT");
    for (const std::vector<std::string>* list : {&nothingElse, &language})
      for (const std::string& e : *list) {
        const std::string key = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& have) { return have.rfind(key, 0) == 0; });
        env.push_back(e);
      }
    const ProgramResult r =
        RunProgram({kProgram, "--disc", kDisc, "--video", "software", "--backup", dir + "/b.bin"}, dir, env);
    EXPECT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(testsupport::ReadRgbPng(dir + "/" + name + ".png", w, h, rgb)) << name;
    return std::make_tuple(rgb, w, h);
  };
  const auto [portuguese, pw, ph] = menuShot("pt", {"RECOMP_LANGUAGE=pt-BR"});
  EXPECT_TRUE(testsupport::MatchesGolden("window_menu_pt_br", portuguese, pw, ph));
  const auto [spanish, sw, sh] = menuShot("es", {"RECOMP_LANGUAGE=es"});
  EXPECT_TRUE(testsupport::MatchesGolden("window_menu_es", spanish, sw, sh));
  const auto [english, ew, eh] = menuShot("en", {});
  EXPECT_NE(english, spanish);
  EXPECT_NE(english, portuguese);
  // No RECOMP_LANGUAGE: a Mexican Spanish locale gives the same Spanish menu.
  const auto [fromLocale, lw, lh] = menuShot("locale", {"LANG=es_MX.UTF-8"});
  EXPECT_EQ(fromLocale, spanish);
}

// One scene through the shader presenter (the stand-in presets library's plain copy, square pixels,
// the window one picture wide) and through SDL's renderer: the window holds the very picture the
// renderer's run shot, placed 1:1 in the middle of the window's lines.
TEST_F(UnderXWindowProgram, TheShaderPresenterShowsTheRenderersPictureExactly) {
  const std::string preset = dir + "/copy.slangp";
  std::ofstream(preset) << "copy\n";
  std::ofstream(dir + "/settings.ini") << "[features]\ndisplay_shape=1\n";
  const ProgramResult plain =
      RunProgram({kProgram, "--disc", kDisc, "--video", "software", "--frames", "130", "--backup", dir + "/p.bin"}, dir,
                 WindowEnv("121:SHOT=" + dir + "/plain.png"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> env = WindowEnv("121:SHOT=" + dir + "/shaded.png");
  env.push_back("LD_LIBRARY_PATH=" KESTRUNE_BINARY_DIR "/tests/shading/good_library");
  const ProgramResult shaded =
      RunProgram({kProgram, "--disc", kDisc, "--video", "software", "--frames", "130", "--scale", "1", "--shader", preset,
                  "--settings", dir + "/settings.ini", "--backup", dir + "/s.bin"},
                 dir, env);
  ASSERT_EQ(shaded.status, 0) << shaded.err;
  EXPECT_EQ(shaded.err.find("shader: "), std::string::npos) << shaded.err;

  uint32_t pw = 0, ph = 0, sw = 0, sh = 0;
  std::vector<uint8_t> picture, window;
  const std::string plainFile = Slurp(dir + "/plain.png"), shadedFile = Slurp(dir + "/shaded.png");
  ASSERT_TRUE(testsupport::DecodePngRgb({plainFile.begin(), plainFile.end()}, pw, ph, picture));
  ASSERT_TRUE(testsupport::DecodePngRgb({shadedFile.begin(), shadedFile.end()}, sw, sh, window));
  // --scale 1 gives the smallest window the menu fits, two pictures wide: each picture pixel is a
  // square of two by two.
  ASSERT_EQ(sw, 2 * pw) << "two pictures wide";
  ASSERT_GE(sh, 2 * ph);
  const uint32_t top = (sh - 2 * ph) / 2;
  for (uint32_t y = 0; y < 2 * ph; ++y)
    for (uint32_t x = 0; x < sw; ++x)
      ASSERT_EQ(0, std::memcmp(&window[(size_t(y + top) * sw + x) * 3], &picture[(size_t(y / 2) * pw + x / 2) * 3], 3))
          << "line " << y << " column " << x;
  for (uint32_t y = 0; y < top; ++y)
    for (uint32_t x = 0; x < sw * 3; ++x) ASSERT_EQ(window[size_t(y) * sw * 3 + x], 0) << "black above the picture";
}

// A host without a window and a joiner in one, each on a movie of changing inputs through a
// simulated bad network: both play their frames, end well, and settle the same games.
TEST_F(UnderXWindowProgram, AJoinerInTheWindowPlaysAHostWithoutOne) {
  constexpr uint64_t kFrames = 600;
  {
    std::ofstream host(dir + "/Ann-movie.txt"), joiner(dir + "/Bob-movie.txt");
    for (std::ofstream* movie : {&host, &joiner}) *movie << "# nemrecomp input movie: frame pad1 pad2 (pressed bits, hex)\n";
    char line[64];
    for (uint64_t f = 0; f < kFrames + 20; ++f) {
      std::snprintf(line, sizeof line, "%llu %04x 0000\n", (unsigned long long)f, testsupport::HostInput(f));
      host << line;
      std::snprintf(line, sizeof line, "%llu 0000 %04x\n", (unsigned long long)f, testsupport::JoinerInput(f));
      joiner << line;
    }
  }
  auto side = [&](const std::string& name) {
    return std::vector<std::string>{kProgram, "--disc", kDisc, "--frames", std::to_string(kFrames), "--backup",
                                    dir + "/" + name + "-backup.bin", "--movie", dir + "/" + name + "-movie.txt",
                                    "--hash-log", dir + "/" + name + "-hashes.txt", "--net-fake", "40:10:5",
                                    "--net-name", name};
  };
  const uint16_t port = testsupport::FreeUdpPort();
  std::vector<std::string> host = side("Ann");
  for (const std::string& a : {std::string("--headless"), std::string("--host"), std::to_string(port),
                               std::string("--net-service"), std::string("off")})
    host.push_back(a);
  std::vector<std::string> joiner = side("Bob");
  for (const std::string& a : {std::string("--video"), std::string("software"), std::string("--join"),
                               "127.0.0.1:" + std::to_string(port)})
    joiner.push_back(a);
  const pid_t h = SpawnProgram(host, dir + "/host-err.txt", dir);
  const pid_t j = SpawnProgram(joiner, dir + "/joiner-err.txt", dir, WindowEnv(""));
  ASSERT_GT(h, 0);
  ASSERT_GT(j, 0);
  const int joinerStatus = WaitProgram(j), hostStatus = WaitProgram(h);
  const std::string hostErr = Slurp(dir + "/host-err.txt"), joinerErr = Slurp(dir + "/joiner-err.txt");
  EXPECT_EQ(hostStatus, 0) << hostErr;
  EXPECT_EQ(joinerStatus, 0) << joinerErr;
  EXPECT_NE(joinerErr.find("online: the match is on: Bob against Ann\n"), std::string::npos) << joinerErr;
  EXPECT_NE(joinerErr.find("online: frame "), std::string::npos) << "the statistics as the window ends\n" << joinerErr;

  const auto a = Lines(Slurp(dir + "/Ann-hashes.txt")), b = Lines(Slurp(dir + "/Bob-hashes.txt"));
  const size_t both = std::min(a.size(), b.size());
  EXPECT_GT(both, kFrames - kFrames / 12);
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + long(both)),
            std::vector<std::string>(b.begin(), b.begin() + long(both)));
}

}  // namespace
