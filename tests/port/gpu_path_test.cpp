// The game program on the GPU path, headless on the offscreen driver: its pictures come from the
// GPU, a device that cannot open falls back to software with a message, and rollbacks and
// run-ahead leave the hash logs as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "port/port.h"
#include "tests/support/gl_env.h"
#include "tests/support/png_decode.h"
#include "tests/support/run_program.h"

namespace {

const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";
const std::string kNoGpu = "No GPU renderer (";

class GpuPath : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    testsupport::ChooseTestVideo();  // the children inherit the offscreen driver and llvmpipe
    setenv("LP_NUM_THREADS", "2", 0);  // other tests run beside these
    dir = testing::TempDir() + "gpu-path-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  ProgramResult Run(const std::string& frames, std::vector<std::string> extra, std::vector<std::string> env = {}) {
    std::vector<std::string> args = {kProgram, "--disc", kDisc, "--headless", "--video", "gpu",
                                     "--frames", frames, "--backup", dir + "/backup.bin"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, dir, env);
  }
  // True when the run drew on the GPU; a missing GPU skips the test (fails it when GL is required).
  bool OnGpu(const ProgramResult& r) {
    EXPECT_EQ(r.status, 0) << r.err;
    if (r.err.find(kNoGpu) == std::string::npos) return true;
    if (testsupport::GlRequired()) ADD_FAILURE() << r.err;
    return false;
  }
};

struct Picture {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    return p[0] | p[1] << 8 | p[2] << 16;
  }
};

Picture Read(const std::string& path) {
  Picture p;
  const std::string bytes = Slurp(path);
  EXPECT_TRUE(testsupport::DecodePngRgb(std::vector<uint8_t>(bytes.begin(), bytes.end()), p.w, p.h, p.rgb)) << path;
  return p;
}

TEST_F(GpuPath, HeadlessShotsComeFromTheGpuPicture) {
  // At scale 1 and the picture's own size one output pixel is one dot, so the GPU's shots can be
  // held to the software renderer's.
  const ProgramResult r =
      Run("120", {"--internal-scale", "1", "--output", "320x224", "--shot-every", "60:" + dir + "/gpu"});
  if (!OnGpu(r)) GTEST_SKIP() << r.err;
  const ProgramResult soft = RunProgram({kProgram, "--disc", kDisc, "--headless", "--video", "software", "--frames",
                                         "120", "--backup", dir + "/backup.bin", "--shot-every",
                                         "120:" + dir + "/software"},
                                        dir);
  ASSERT_EQ(soft.status, 0) << soft.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/gpu000060.png"));
  const Picture p = Read(dir + "/gpu000120.png"), s = Read(dir + "/software000120.png");
  ASSERT_EQ(p.w, 320u);
  ASSERT_EQ(p.h, 224u);
  ASSERT_EQ(s.w, p.w);
  ASSERT_EQ(s.h, p.h);
  EXPECT_EQ(p.At(70, 60), 0x0000F8u) << "inside the polygon";
  for (uint32_t ty = 1; ty < 16; ty += 7) {
    for (uint32_t tx = 1; tx < 16; tx += 5) {
      const uint32_t c = (0x8000 + 0x21 * (ty * 16 + tx)) & 0x7FFF;
      const uint32_t rgb = ((c & 31) << 3) | (((c >> 5) & 31) << 11) | (((c >> 10) & 31) << 19);
      EXPECT_EQ(p.At(150 + tx, 40 + ty), rgb) << "the sprite's texel " << tx << "," << ty;
    }
  }
  // Only the distorted polygon, the scaled sprite and the line may differ, at most 2% of the
  // picture: the two sides step them by different rules (about 1.1% of the dots here).
  size_t differ = 0;
  for (uint32_t y = 0; y < p.h; ++y)
    for (uint32_t x = 0; x < p.w; ++x) differ += p.At(x, y) != s.At(x, y);
  EXPECT_LE(differ, size_t(p.w) * p.h / 50) << differ << " pixels differ";
  std::printf("GPU and software shots: %zu of %u pixels differ\n", differ, p.w * p.h);
}

TEST_F(GpuPath, ADeviceThatCannotOpenDrawsInSoftware) {
  const ProgramResult r =
      Run("5", {"--shot-every", "5:" + dir + "/soft"}, {"SDL_VIDEO_EGL_DRIVER=" + dir + "/no-such-libEGL.so"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("No GPU renderer (no OpenGL 3.3 core context: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("): drawing in software\n"), std::string::npos) << r.err;
  const Picture p = Read(dir + "/soft000005.png");
  EXPECT_EQ(p.w, 320u);
  EXPECT_EQ(p.h, 224u);
  const ProgramResult noVideo = Run("5", {}, {"SDL_VIDEODRIVER=no-such-driver"});
  EXPECT_EQ(noVideo.status, 1);
  EXPECT_NE(noVideo.err.find("SDL_Init: "), std::string::npos) << noVideo.err;
}

TEST_F(GpuPath, RollbacksAndRunAheadKeepTheHashLogs) {
  // A small output keeps the software GPU quick; the hashes take in every picture read back.
  const std::vector<std::string> small = {"--internal-scale", "1", "--output", "352x224", "--auto", "7"};
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.begin(), small.begin(), small.end());
    return extra;
  };
  // 130 frames: the scene's sprites are drawn from frame 115 on.
  const ProgramResult plain = Run("130", with({"--hash-log", dir + "/plain.txt"}));
  if (!OnGpu(plain)) GTEST_SKIP() << plain.err;
  Run("130", with({"--features", "run_ahead=2", "--hash-log", dir + "/ahead.txt"}));
  const std::string a = Slurp(dir + "/plain.txt");
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 130);
  EXPECT_EQ(Slurp(dir + "/ahead.txt"), a) << "run-ahead puts the GPU's sprites back with the state";

  // The rollback test's hashes leave the picture out, so these runs need not read it back.
  const std::vector<std::string> noRead = {"NEMRECOMP_GPU_NO_READ=1"};
  Run("130", with({"--rollback-test", "10:3", "--hash-log", dir + "/rolled.txt"}), noRead);
  Run("130", with({"--rollback-test", "0:0", "--hash-log", dir + "/straight.txt"}), noRead);
  const std::string rolled = Slurp(dir + "/rolled.txt");
  EXPECT_EQ(std::count(rolled.begin(), rolled.end(), '\n'), 130);
  EXPECT_EQ(rolled, Slurp(dir + "/straight.txt"));
}

}  // namespace

// The OpenGL renderers that draw on the processor, by the names they give, and real devices' names.
TEST(SoftwareRasteriser, KnownByItsName) {
  const struct {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Apple Software Renderer", true},
      {"GDI Generic", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(port::IsSoftwareRasteriser(c.name), c.software) << c.name;
}
