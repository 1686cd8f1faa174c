// A renderer over video memories the test owns, with helpers to poke big-endian words into them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console/video/renderer.h"

namespace videotest {

using namespace nemrecomp;
using namespace nemrecomp::video;

struct Rig {
  std::vector<u8> vdp1 = std::vector<u8>(0x80000, 0);
  std::vector<u8> fb[2] = {std::vector<u8>(0x40000, 0), std::vector<u8>(0x40000, 0)};
  std::vector<u8> vdp2 = std::vector<u8>(0x80000, 0);
  std::vector<u8> cram = std::vector<u8>(0x1000, 0);
  Renderer r{Memory{vdp1.data(), fb[0].data(), fb[1].data(), vdp2.data(), cram.data()}};
  std::vector<u32> shown;
  u32 shownWidth = 0, shownHeight = 0;

  explicit Rig(Renderer::Mode mode = Renderer::Software) {
    r.SetMode(mode,
              [this](const u32* p, u32 w, u32 h) {
                shown.assign(p, p + size_t(w) * h);
                shownWidth = w;
                shownHeight = h;
              },
              nullptr);
  }
  Rig(const Rig&) = delete;

  static void Put16(std::vector<u8>& m, u32 at, u16 v) {
    m[at] = u8(v >> 8);
    m[at + 1] = u8(v);
  }
  static void Put32(std::vector<u8>& m, u32 at, u32 v) {
    Put16(m, at, u16(v >> 16));
    Put16(m, at + 2, u16(v));
  }
  static u16 Get16(const std::vector<u8>& m, u32 at) { return u16((m[at] << 8) | m[at + 1]); }

  // A VDP2 register by word index.
  void Reg(u32 word, u16 value) { r.WriteVdp2Reg(word * 2, value); }

  // One VDP1 command at a table address; words past the given ones are 0.
  void Command(u32 at, std::initializer_list<u16> words) {
    u32 i = 0;
    for (u16 w : words) Put16(vdp1, at + 2 * i++, w);
    for (; i < 16; ++i) Put16(vdp1, at + 2 * i, 0);
  }
  // Draws one command in its own pass.
  void Draw(std::initializer_list<u16> words) {
    Command(0, words);
    r.BeginDrawing();
    r.DrawCommand(0);
    r.EndDrawing();
  }
  // The framebuffer VDP1 draws into (the one not displayed), 512 pixels a line.
  std::vector<u8>& Back() { return fb[r.displayedFramebuffer ^ 1]; }
  u16 Pixel(s32 x, s32 y) { return Get16(Back(), u32(x + y * 512) * 2); }

  // Writes the shown picture as a PPM file in the build folder; returns its path.
  std::string WritePpm(const std::string& name) const {
    const std::string path = std::string(KESTRUNE_BINARY_DIR) + "/" + name + ".ppm";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fprintf(f, "P6\n%u %u\n255\n", shownWidth, shownHeight);
      for (u32 px : shown) {
        const u8 rgb[3] = {u8(px), u8(px >> 8), u8(px >> 16)};
        std::fwrite(rgb, 1, 3, f);
      }
      std::fclose(f);
    }
    return path;
  }
};

}  // namespace videotest
