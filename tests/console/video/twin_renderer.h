// Two renderers over two identical sets of video memories, one drawing in software and one
// gathering frames for a Gpu at internal scale 1 with an output of the display's own size, so one
// output pixel is one dot and one sprite texel is one VDP1 pixel. Every write goes to both.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/video/gpu.h"
#include "tests/console/video/video_scene.h"
#include "tests/support/golden_image.h"

namespace videotest {

class TwinRenderer {
 public:
  Rig software{Renderer::Software};
  Rig gpuSide{Renderer::Gpu};
  nemrecomp::video::Gpu& gpu;

  explicit TwinRenderer(nemrecomp::video::Gpu& g) : gpu(g) {
    gpu.internalScale = 1;
    // A new twin starts from cleared VDP1 framebuffers on both sides.
    for (auto& t : gpu.spriteTextures) gpu.Release(t);
    // The per-pixel floor exists only on the GPU; both sides draw RBG0 line by line here.
    gpuSide.r.floorOn = false;
    gpuSide.r.frameCallback = [this](const nemrecomp::video::Frame& f) {
      gpu.SetOutputSize(f.rowWidth, f.lines);
      gpu.Draw(f);
      ++gpuFrames;
    };
  }
  TwinRenderer(const TwinRenderer&) = delete;

  // The same calls on both renderers and both sets of memories.
  template <class Step>
  void Both(Step&& step) {
    step(software);
    step(gpuSide);
  }
  void OneFrame() {
    Both([](Rig& rig) { RunFrame(rig); });
  }

  // Pixels whose 32 bits differ between the two pictures; on any difference, or when the
  // pictures cannot be had, both are written as PNG files beside the test log (for every scene
  // with KESTRUNE_KEEP_TWIN_PICTURES=1).
  size_t Differ(const std::string& name, size_t* total = nullptr) {
    std::vector<u32> gpuPicture;
    const bool read = gpu.Read(gpuPicture);
    const u32 w = software.shownWidth, h = software.shownHeight;
    EXPECT_TRUE(read) << name << ": no GPU picture";
    EXPECT_EQ(gpu.outputWidth, w) << name;
    EXPECT_EQ(gpu.outputHeight, h) << name;
    size_t differ = 0;
    const size_t n = size_t(w) * h;
    if (!read || gpuPicture.size() != n || software.shown.size() < n || n == 0) {
      differ = n ? n : 1;
    } else {
      for (size_t i = 0; i < n; ++i) differ += gpuPicture[i] != software.shown[i];
    }
    if (total) *total = n;
    if (differ || std::getenv("KESTRUNE_KEEP_TWIN_PICTURES")) Keep(name, gpuPicture, w, h);
    return differ;
  }

  // The software side's tally of the GPU's displayed VDP1 framebuffer against its own.
  void CompareSprites() {
    std::vector<u16> words;
    u32 w = 0, h = 0;
    ASSERT_TRUE(gpu.ReadSprites(words, w, h));
    software.r.CompareSprites(words.data(), w, h);
  }
  // Sprite dots that differ, are only on the GPU or only in software, of the dots either shows.
  double SpriteShare() const {
    const Renderer& r = software.r;
    return r.spriteEither ? double(r.spriteDifferent + r.spriteOnlyHere + r.spriteOnlyReference) / double(r.spriteEither)
                          : 0.0;
  }

  u64 gpuFrames = 0;

 private:
  void Keep(const std::string& name, const std::vector<u32>& gpuPicture, u32 w, u32 h) const {
    const std::string folder = std::string(KESTRUNE_BINARY_DIR) + "/Testing/Temporary";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string file = name;
    for (char& c : file)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    const std::string base = folder + "/twin-" + file;
    if (software.shown.size() >= size_t(w) * h && w && h)
      testsupport::WriteRgbPng(base + "-software.png", testsupport::RgbOf(software.shown.data(), int(w), int(h)),
                               int(w), int(h));
    if (gpuPicture.size() == size_t(gpu.outputWidth) * gpu.outputHeight && !gpuPicture.empty())
      testsupport::WriteRgbPng(base + "-gpu.png",
                               testsupport::RgbOf(gpuPicture.data(), int(gpu.outputWidth), int(gpu.outputHeight)),
                               int(gpu.outputWidth), int(gpu.outputHeight));
    std::printf("twin pictures of \"%s\": %s-{software,gpu}.png\n", name.c_str(), base.c_str());
  }
};

}  // namespace videotest
