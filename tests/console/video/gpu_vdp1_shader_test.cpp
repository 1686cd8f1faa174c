// The VDP1 polygon shaders alone: one quad drawn into a 16 x 8 sprite texture at scale 1, 2 and 4,
// read back and held to the words the VDP1 would write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/console/video/gpu_env.h"

namespace nemrecomp::video {
namespace {

constexpr u32 kWidth = 16, kLines = 8;
constexpr int kUntouched = 0xDEAD;

// The value (of n) at dot k of a line of `dots` dots: at scale 1 the VDP1's error walk, stepped
// one at a time as the chip does, as the expectation the shader's closed form is held to; on a
// finer grid the value under the dot's middle.
int Spread(int n, int dots, int k, u32 s) {
  if (s > 1) return int(std::floor(float(n) * (float(k) + 0.5f) / float(dots)));
  const int last = dots - 1;
  int add = 2 * (n - 1), sub = 2 * last, error = -last - 1;
  if (n - 1 >= last + 1) add = 2 * n, sub = 2 * last + 2, error = n - 2 * last - 2;
  int moves = 0;
  for (int i = 0; i <= k; ++i) {
    while (sub > 0 && error >= 0) ++moves, error -= sub;
    error += add;
  }
  return moves;
}

// The texel of the dot at p (VDP1 pixels from the quad's start) on a line `length` pixels long
// across n texels: at scale s the line is walked as s x length dots.
int WalkRule(float p, float length, int n, u32 s) {
  return Spread(n, int(length * float(s)), int(std::floor(p * float(s))), s);
}

// Corners on the pixels' outer edges as the renderer gives them: B and C moved right, C and D
// down (two bits a corner from bit 8 of the flags).
constexpr u16 kMovedRect = (1 << 2 | 1 << 4 | 1 << 5 | 1 << 7) << 8;

Quad Rect(float x0, float y0, float x1, float y1) {
  Quad q{};
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::memcpy(q.corners, corners, sizeof corners);
  q.clip[2] = kWidth, q.clip[3] = kLines;
  q.steps = u16(y1 - y0);
  q.flags = kMovedRect;
  return q;
}

void Put16(std::vector<u8>& vram, u32 a, u16 v) {
  vram[a] = u8(v >> 8);
  vram[a + 1] = u8(v);
}

struct Case {
  const char* name;
  Quad quad;
  std::function<void(std::vector<u8>&)> memory;
  // The word expected at VDP1 point p (a texture pixel's centre over the scale s), or kUntouched.
  std::function<int(float px, float py, u32 s)> want;
};

constexpr u16 kGouraud16 = 16 | 16 << 5 | 16 << 10;
constexpr u16 kGouraud31 = 0x7FFF;

std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    // A fill ignores texture, mesh, Gouraud and half luminance but obeys both clip rectangles;
    // left and top edges are inside, right and bottom ones outside (hit exactly at scale 2).
    Quad q = Rect(0, 0, 16, 8);
    q.flags |= 8, q.color = 0x1234, q.mode = 0x100 | 0x4 | 0x2, q.gouraud[0] = kGouraud31;
    const float clip[4] = {2.25f, 1.25f, 11.25f, 6.75f}, out[4] = {4.25f, 2, 6.25f, 4};
    std::memcpy(q.clip, clip, sizeof clip);
    std::memcpy(q.clipOut, out, sizeof out);
    cases.push_back({"fill in both clips", q, nullptr, [](float x, float y, u32) {
                       const bool in = x >= 2.25f && y >= 1.25f && x < 11.25f && y < 6.75f;
                       const bool cutOut = x >= 4.25f && x < 6.25f && y >= 2 && y < 4;
                       return in && !cutOut ? 0x1234 : kUntouched;
                     }});
  }
  {
    // 4-bit colour bank: the high nibble for even tx; nibble 15 (an end code) and 0 are not drawn,
    // and the pixels after an end code still are.
    Quad q = Rect(0, 0, 16, 8);
    q.texAddress = 0x100, q.texWidth = 16, q.texHeight = 8, q.color = 0x1230;
    auto nibble = [](int tx, int ty) { return tx == 5 && ty == 2 ? 15 : tx == 9 && ty == 3 ? 0 : (tx + ty) % 14 + 1; };
    cases.push_back({"4-bit bank", q,
                     [nibble](std::vector<u8>& m) {
                       for (int ty = 0; ty < 8; ++ty)
                         for (int tx = 0; tx < 16; tx += 2)
                           m[0x100 + (tx + ty * 16) / 2] = u8(nibble(tx, ty) << 4 | nibble(tx + 1, ty));
                     },
                     [nibble](float x, float y, u32 s) {
                       const int n = nibble(WalkRule(x, 16, 16, s), WalkRule(y, 8, 8, s));
                       return n == 15 || n == 0 ? kUntouched : 0x1230 | n;
                     }});
  }
  {
    // 4-bit lookup table at colour x 8.
    Quad q = Rect(0, 0, 4, 1);
    q.texAddress = 0x100, q.texWidth = 4, q.texHeight = 1, q.color = 0x400, q.mode = 1 << 3;
    cases.push_back({"4-bit table", q,
                     [](std::vector<u8>& m) {
                       m[0x100] = 0x12, m[0x101] = 0x3F;
                       for (u32 k = 0; k < 16; ++k) Put16(m, 0x2000 + 2 * k, u16(0x8000 | k * 3));
                     },
                     [](float x, float y, u32) {
                       const int nibbles[4] = {1, 2, 3, 15};
                       if (x >= 4 || y >= 1 || x >= 3) return kUntouched;
                       return 0x8000 | nibbles[int(x)] * 3;
                     }});
  }
  {
    // Texture width 0: every pixel reads the texel at index 0 (8-bit, 256 colours).
    Quad q = Rect(0, 0, 16, 8);
    q.texAddress = 0x300, q.color = 0x0100, q.mode = 4 << 3;
    cases.push_back({"width 0", q, [](std::vector<u8>& m) { m[0x300] = 0x42; },
                     [](float, float, u32) { return 0x0142; }});
  }
  for (u16 odd : {0, 1}) {
    // High-speed shrink: 16 texels drawn 10 pixels wide take 8 columns, even or odd texels, at
    // any scale.
    Quad q = Rect(0, 0, 10, 1);
    q.texAddress = 0x400, q.texWidth = 16, q.texHeight = 1, q.mode = 4 << 3 | 0x1000, q.flags |= u16(odd << 4);
    cases.push_back({odd ? "shrink odd" : "shrink even", q,
                     [](std::vector<u8>& m) {
                       for (int t = 0; t < 16; ++t) m[0x400 + t] = u8(0x10 + t);
                     },
                     [odd](float x, float y, u32 s) {
                       if (x >= 10 || y >= 1) return kUntouched;
                       return 0x10 + (WalkRule(x, 10, 8, s) << 1 | odd);
                     }});
  }
  {
    // A quad twice the texture's size: the first and last pixel centres reach the end texels.
    Quad q = Rect(0, 0, 8, 4);
    q.texAddress = 0x500, q.texWidth = 4, q.texHeight = 2, q.mode = 4 << 3;
    cases.push_back({"twice the size", q,
                     [](std::vector<u8>& m) {
                       for (int t = 0; t < 8; ++t) m[0x500 + t] = u8(1 + t);
                     },
                     [](float x, float y, u32 s) {
                       if (x >= 8 || y >= 4) return kUntouched;
                       return 1 + WalkRule(x, 8, 4, s) + 4 * WalkRule(y, 4, 2, s);
                     }});
  }
  struct Plain {
    const char* name;
    u16 color, mode, gouraud;
    int want;
  };
  for (const Plain& p : {Plain{"gouraud 16", 0x8421, 4, kGouraud16, 0x8421},
                         Plain{"gouraud 31", 0x8834, 4, kGouraud31, 0xC61F},
                         Plain{"half luminance", 0xFFFF, 2, 0, 0xBDEF},
                         Plain{"calculation 1 as 0", 0xFFFF, 1, 0, 0xFFFF},
                         Plain{"calculation 3 as 0", 0x7C1F, 3, 0, 0x7C1F}}) {
    Quad q = Rect(1, 1, 7, 5);
    q.flags |= 1, q.color = p.color, q.mode = p.mode;
    for (u16& g : q.gouraud) g = p.gouraud;
    const int want = p.want;
    cases.push_back({p.name, q, nullptr, [want](float x, float y, u32) {
                       return x >= 1 && x < 7 && y >= 1 && y < 5 ? want : kUntouched;
                     }});
  }
  {
    // Mesh: only pixels with x + y even, by VDP1 pixel at any scale.
    Quad q = Rect(0, 0, 16, 8);
    q.flags |= 1, q.color = 0x5555, q.mode = 0x100;
    cases.push_back({"mesh", q, nullptr, [](float x, float y, u32) {
                       return ((int(x) ^ int(y)) & 1) ? kUntouched : 0x5555;
                     }});
  }
  {
    // 16-bit RGB: big-endian words; bit 15 clear is transparent, 0x7FFF an end code.
    Quad q = Rect(0, 0, 4, 1);
    q.texAddress = 0x600, q.texWidth = 4, q.texHeight = 1, q.mode = 5 << 3;
    cases.push_back({"rgb", q,
                     [](std::vector<u8>& m) {
                       const u16 words[4] = {0x8001, 0x7FFF, 0x0005, 0xFC00};
                       for (int t = 0; t < 4; ++t) Put16(m, 0x600 + 2 * t, words[t]);
                     },
                     [](float x, float y, u32) {
                       if (x >= 4 || y >= 1) return kUntouched;
                       const int words[4] = {0x8001, kUntouched, kUntouched, 0xFC00};
                       return words[int(x)];
                     }});
  }
  {
    // A textured parallelogram (A - B + C - D = 0) leaning right by 3 over 6 lines: every line is
    // the top one moved along the left edge, whose walk steps right by the error term that spreads
    // its 3 (3s at scale s) steps over its lines.
    Quad q{};
    const float corners[4][2] = {{2, 1}, {10, 1}, {13, 7}, {5, 7}};
    std::memcpy(q.corners, corners, sizeof corners);
    q.clip[2] = kWidth, q.clip[3] = kLines, q.steps = 6;
    q.texAddress = 0x700, q.texWidth = 8, q.texHeight = 6, q.mode = 4 << 3, q.flags = kMovedRect;
    cases.push_back({"parallelogram", q,
                     [](std::vector<u8>& m) {
                       for (int t = 0; t < 48; ++t) m[0x700 + t] = u8(1 + t);
                     },
                     [](float x, float y, u32 s) {
                       const int S = int(s), line = int(std::floor(y * float(s))) - S, lines = 6 * S;
                       if (line < 0 || line >= lines) return kUntouched;
                       int left = 2 * S;
                       for (int i = 0, error = -lines; i < line; ++i)
                         if ((error += 6 * S) >= 0) error -= 2 * (lines - 1), ++left;
                       const int dot = int(std::floor(x * float(s))) - left;
                       if (dot < 0 || dot >= 8 * S) return kUntouched;
                       return 1 + Spread(8, 8 * S, dot, s) + 8 * Spread(6, lines, line, s);
                     }});
  }
  return cases;
}

class GpuVdp1Shaders : public gputest::GpuTest {
 protected:
  // Draws the quad over the whole picture (so the shader alone decides coverage) and reads it back.
  std::vector<u16> Draw(const Case& c, u32 scale) {
    std::vector<u8> vram(kVdp1CopyBytes);
    if (c.memory) c.memory(vram);
    EXPECT_TRUE(gpu.LoadVdp1(vram.data()));
    gpu.spriteWidth = kWidth, gpu.spriteLines = kLines, gpu.scale = scale;
    GlTexture target = gpu.Texture(TexelFormat::R16Uint, kWidth * scale, kLines * scale, true);
    std::vector<u16> words(target.w * target.h, u16(kUntouched));
    EXPECT_TRUE(gpu.Fill(target, words.data()));
    SpriteVertex v[6];
    QuadVertices(c.quad, v);
    const float whole[6][2] = {{0, 0}, {kWidth, 0}, {kWidth, kLines}, {0, 0}, {kWidth, kLines}, {0, kLines}};
    for (int i = 0; i < 6; ++i) v[i].position[0] = whole[i][0], v[i].position[1] = whole[i][1];
    EXPECT_TRUE(gpu.LoadVertices(v, 1));
    gpu.PolygonPass(target, 0, 1);
    EXPECT_TRUE(gpu.Download(target, target.w, target.h, 2, words.data()));
    gpu.Release(target);
    return words;
  }
};

TEST_F(GpuVdp1Shaders, SingleQuadsWriteTheVdp1Words) {
  GPUTEST_OPEN();
  for (const Case& c : Cases()) {
    for (u32 scale : {1u, 2u, 4u}) {
      const std::vector<u16> words = Draw(c, scale);
      int wrong = 0;
      for (u32 y = 0; y < kLines * scale; ++y)
        for (u32 x = 0; x < kWidth * scale; ++x) {
          const int want = c.want((float(x) + 0.5f) / float(scale), (float(y) + 0.5f) / float(scale), scale);
          const int got = words[y * kWidth * scale + x];
          if (got != want && wrong++ < 4)
            ADD_FAILURE() << c.name << " at scale " << scale << ", pixel (" << x << ", " << y << "): got 0x"
                          << std::hex << got << ", want 0x" << want;
        }
    }
  }
}

}  // namespace
}  // namespace nemrecomp::video
