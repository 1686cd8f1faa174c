// The composition shader alone: synthetic sprite, layer, back, memory and floor textures composed
// into a small output picture and held to the colours the VDP2 would show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "tests/console/video/gpu_env.h"

namespace nemrecomp::video {
namespace {

constexpr u32 Rgba(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }
// The colour table: index k is (k's low byte, its high bits, 0x40).
constexpr u32 ColorOf(u32 k) { return Rgba(k & 0xFF, k >> 8, 0x40); }

constexpr u32 kBack = Rgba(0x30, 0x20, 0x10);
constexpr u32 kFloorNames = 0x10000;  // pattern names of every plane
constexpr u32 kFloorCharacter = 8;    // the one character they name: bytes at 8 << 5 = 0x100
constexpr u32 kFloorColorBase = 0x300;

// Everything one composition reads; a case changes what it shows.
struct Scene {
  u32 gridWidth = 8, lines = 2, outputWidth = 8, outputHeight = 2;
  u32 spriteScale = 1;       // sprite texels a dot along each axis
  std::vector<u16> sprites;  // the grid's size times spriteScale
  std::vector<u32> layers[5];
  std::vector<u8> window;
  std::vector<u32> back = std::vector<u32>(512, kBack);
  std::vector<u32> colors = std::vector<u32>(2048);
  std::vector<u8> vdp2 = std::vector<u8>(524288);
  std::vector<float> floor = std::vector<float>(512 * 8);
  ComposeUniforms u{};

  Scene() { Resize(8, 2); }
  void Resize(u32 w, u32 h, u32 scale = 1) {
    gridWidth = w, lines = h, spriteScale = scale;
    sprites.assign(w * scale * h * scale, 0);
    for (auto& l : layers) l.assign(w * h, 0);
    window.assign(w * h, 0);
    for (u32 k = 0; k < 2048; ++k) colors[k] = ColorOf(k);
    u = {};
    u.size[0] = float(w), u.size[1] = float(h), u.size[2] = float(w * scale), u.size[3] = float(h * scale);
    u.sprite[2] = 8;  // sprites shown
    u.misc[1] = 1;
    // Every RBG0 line made by the CPU unless a case draws the floor.
    u.floorSize[0] = s32(h);
    for (u32 r = 0; r < h; ++r) Floor(r, 2.0f, 0, 0, 0, 0);
  }
  void Floor(u32 line, float kind, float x0, float y0, float x1, float y1) {
    float* f = &floor[line * 8];
    f[0] = x0, f[1] = y0, f[2] = x1, f[3] = y1, f[4] = kind;
  }
  // An 8-bit floor whose dot (x, y) of a character has the value 1 + x + 8y, reaching colour
  // kFloorColorBase + that value; the floor is `priority` and reads (x0, y) .. (x1, y) on each line.
  void DrawFloor(u32 priority) {
    for (auto& plane : u.floorPlanes)
      for (u32& start : plane) start = kFloorNames;
    for (u32 i = 0; i < 4096; ++i) vdp2[kFloorNames + 2 * i + 1] = u8(kFloorCharacter);
    for (u32 i = 0; i < 64; ++i) vdp2[(kFloorCharacter << 5) + i] = u8(1 + i);
    u.floorSize[1] = s32(gridWidth);
    u.floorSize[2] = 8;  // 8-bit dots
    u.floorSize[3] = s32(priority);
    u.floorMore[0] = s32(kFloorColorBase);
    u.floorMore[3] = 0xFF;  // every bank open
  }
};

struct Want {
  u32 x, y, rgba;
};

struct Case {
  const char* name;
  std::function<void(Scene&)> build;
  std::vector<Want> want;
};

std::vector<Case> Cases() {
  // Layer colours without priority; a case ORs its priority into the top byte.
  const u32 spriteColor = ColorOf(0x10), nbg0 = Rgba(200, 101, 51, 0), rbg0 = Rgba(9, 8, 7, 0);
  const u32 nbg0Shown = nbg0 | 0xFF000000, rbg0Shown = rbg0 | 0xFF000000;
  return {
      {"priority ties",
       [=](Scene& s) {
         s.u.priLow[0] = 5;
         s.sprites[0] = 0x0010;  // type 0: colour data 16, priority number 0
         s.layers[1][0] = nbg0 | 5u << 24;
         s.layers[0][1] = rbg0 | 4u << 24;
         s.layers[1][1] = nbg0 | 4u << 24;
         s.layers[1][2] = nbg0 | 1u << 24;
       },
       {{0, 0, spriteColor}, {1, 0, rbg0Shown}, {2, 0, nbg0Shown}, {3, 0, kBack}}},
      {"back screen with its offset; a blank row",
       [=](Scene& s) {
         s.u.colorOffset[6][0] = 16 / 255.f, s.u.colorOffset[6][2] = -8 / 255.f;
         s.back[1] = Rgba(1, 2, 3, 0x40);  // display off: the row's colour, without offset
         s.u.priLow[0] = 5;
         s.sprites[8] = 0x0010;
         s.layers[1][9] = nbg0 | 5u << 24;
       },
       {{0, 0, Rgba(0x40, 0x20, 0x08)}, {0, 1, Rgba(1, 2, 3)}, {1, 1, Rgba(1, 2, 3)}}},
      {"border",
       [=](Scene& s) {
         s.u.misc[2] = 2;
         s.u.colorOffset[2][0] = 1.f;
         for (u32 i = 0; i < 16; ++i) s.layers[1][i] = nbg0 | 3u << 24;
       },
       {{0, 0, Rgba(0, 0, 0)}, {1, 1, Rgba(0, 0, 0)}, {2, 0, Rgba(255, 101, 51)}, {5, 1, Rgba(255, 101, 51)},
        {6, 0, Rgba(0, 0, 0)}, {7, 1, Rgba(0, 0, 0)}}},
      {"shadow sprite halves the layer under it",
       [=](Scene& s) {
         s.u.sprite[0] = 3;
         s.sprites[0] = s.sprites[1] = 0x87FE;  // shadow bit, colour data 2^11 - 2
         s.layers[1][0] = s.layers[1][1] = nbg0 | 3u << 24;
         s.layers[2][1] = Rgba(10, 20, 30, 4);  // NBG1 on top at cell 1, its shadow bit off
         s.u.misc[0] = 1 << 2;                  // NBG0 takes shadow
       },
       {{0, 0, Rgba(100, 50, 25)}, {1, 0, Rgba(10, 20, 30)}}},
      {"mixed RGB",
       [=](Scene& s) {
         s.u.sprite[1] = 1;
         s.u.priLow[0] = 6;
         s.sprites[0] = 0x8000 | 31 | 16 << 10;
         s.layers[1][0] = nbg0 | 5u << 24;
       },
       {{0, 0, Rgba(248, 0, 128)}}},
      {"mixed RGB with low byte 0 under type 8",
       [=](Scene& s) {
         s.u.sprite[0] = 8, s.u.sprite[1] = 1;
         s.u.priLow[0] = 6;
         s.sprites[0] = 0x8000 | 0x1F00;
         s.sprites[1] = 0x8000 | 0x1F01;
       },
       {{0, 0, kBack}, {1, 0, Rgba(8, 192, 56)}}},
      {"two by two samples",
       [=](Scene& s) {
         s.outputWidth = 4, s.outputHeight = 1;
         s.u.misc[1] = 2;
         const u32 reds[4] = {0, 40, 80, 120};
         for (u32 x = 0; x < 8; ++x)
           for (u32 y = 0; y < 2; ++y) s.layers[1][y * 8 + x] = Rgba(reds[(x & 1) + 2 * y], 0, 0, 1);
       },
       {{0, 0, Rgba(60, 0, 0)}, {3, 0, Rgba(60, 0, 0)}}},
      {"floor kinds",
       [=](Scene& s) {
         s.DrawFloor(7);
         s.Floor(0, 1.0f, 0, 0, 7, 0);  // drawn: dot (x, 0) at column x
         s.Floor(1, 0.0f, 0, 3, 7, 3);  // nothing of RBG0
         s.layers[0][8] = rbg0 | 9u << 24;
       },
       {{0, 0, ColorOf(kFloorColorBase + 1)}, {5, 0, ColorOf(kFloorColorBase + 6)}, {0, 1, kBack}}},
      {"floor line from the CPU",
       [=](Scene& s) {
         s.DrawFloor(7);
         s.Floor(0, 1.0f, 0, 0, 7, 0);
         s.Floor(1, 2.0f, 0, 0, 0, 0);
         s.layers[0][8] = rbg0 | 9u << 24;
       },
       {{0, 1, rbg0Shown}, {1, 1, kBack}}},
      {"floor ends mixed between drawn lines",
       [=](Scene& s) {
         s.DrawFloor(7);
         s.u.floorSize[0] = 4;  // row 0 falls halfway between floor lines 0 and 1
         s.Floor(0, 1.0f, 0, 0, 7, 0);
         s.Floor(1, 1.0f, 0, 2, 7, 2);
         s.Floor(2, 0.0f, 0, 0, 0, 0);
         s.Floor(3, 1.0f, 0, 5, 7, 5);  // row 1: between 2 (not drawn) and 3, so line 3's ends alone
       },
       {{0, 0, ColorOf(kFloorColorBase + 1 + 8)}, {2, 1, ColorOf(kFloorColorBase + 3 + 40)}}},
      {"screen over 2 cuts beyond 511",
       [=](Scene& s) {
         s.DrawFloor(7);
         s.u.floorSize[2] |= 2 << 8;
         s.Floor(0, 1.0f, 510, 0, 517, 0);
         s.Floor(1, 1.0f, -2, 0, 5, 0);
       },
       {{1, 0, ColorOf(kFloorColorBase + 8)}, {2, 0, kBack}, {1, 1, kBack}, {2, 1, ColorOf(kFloorColorBase + 1)}}},
      {"screen over 0 repeats",
       [=](Scene& s) {
         s.DrawFloor(7);
         s.Floor(0, 1.0f, 510, 0, 517, 0);
         s.Floor(1, 1.0f, -2, 0, 5, 0);
       },
       {{2, 0, ColorOf(kFloorColorBase + 1)}, {1, 1, ColorOf(kFloorColorBase + 8)}}},
      {"bank access mask",
       [=](Scene& s) {
         s.DrawFloor(7);
         for (u32 i = 0; i < 64; ++i) s.vdp2[i] = u8(0x80 + i);  // character 0
         s.Floor(0, 1.0f, 0, 0, 7, 0);
         s.Floor(1, 1.0f, 0, 0, 7, 0);
         s.u.floorMore[3] = 0xF0;  // pattern names closed: character 0, palette 0
       },
       {{3, 0, ColorOf(kFloorColorBase + 0x83)}}},
      {"character reads closed",
       [=](Scene& s) {
         s.DrawFloor(7);
         s.Floor(0, 1.0f, 0, 0, 7, 0);
         s.Floor(1, 1.0f, 0, 0, 7, 0);
         s.u.floorMore[3] = 0x0F;
         s.layers[1][3] = nbg0 | 3u << 24;
       },
       // Dot 0 is colour 0 of the palette over the floor's priority 7.
       {{3, 0, ColorOf(kFloorColorBase)}}},
      {"character reads closed, dot 0 transparent",
       [=](Scene& s) {
         s.DrawFloor(7);
         s.Floor(0, 1.0f, 0, 0, 7, 0);
         s.Floor(1, 1.0f, 0, 0, 7, 0);
         s.u.floorMore[3] = 0x0F;
         s.u.floorSize[2] |= 1 << 4;
         s.layers[1][3] = nbg0 | 3u << 24;
       },
       {{3, 0, nbg0Shown}, {4, 0, kBack}}},
  };
}

// Where a faster build's picture goes, and how many samples a pixel it takes.
struct Output {
  u32 width, height, samples;
  ComposeBuild build;
};

class GpuComposeShader : public gputest::GpuTest {
 protected:
  // The pixels of the scene at that output where the build's picture is not the plain build's.
  size_t DifferingPixels(Scene& s, const Output& o) {
    s.outputWidth = o.width, s.outputHeight = o.height;
    s.u.misc[1] = s32(o.samples);
    const std::vector<u32> plain = Compose(s), fast = Compose(s, o.build);
    size_t differ = 0;
    for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != fast[i];
    return differ;
  }

  std::vector<u32> Compose(const Scene& s, ComposeBuild build = ComposeBuild::Plain) {
    for (int i = 0; i < 5; ++i) {
      gpu.Release(gpu.layerTextures[i]);
      gpu.layerTextures[i] = gpu.Texture(TexelFormat::Rgba8, s.gridWidth, s.lines, false);
      EXPECT_TRUE(gpu.Fill(gpu.layerTextures[i], s.layers[i].data()));
    }
    gpu.Release(gpu.windowTexture);
    gpu.windowTexture = gpu.Texture(TexelFormat::R8Unorm, s.gridWidth, s.lines, false);
    gpu.Release(gpu.spriteTextures[0]);
    gpu.spriteTextures[0] =
        gpu.Texture(TexelFormat::R16Uint, s.gridWidth * s.spriteScale, s.lines * s.spriteScale, true);
    gpu.Release(gpu.outputTexture);
    gpu.outputTexture = gpu.Texture(TexelFormat::Rgba8, s.outputWidth, s.outputHeight, true);
    EXPECT_TRUE(gpu.Fill(gpu.windowTexture, s.window.data()));
    EXPECT_TRUE(gpu.Fill(gpu.spriteTextures[0], s.sprites.data()));
    EXPECT_TRUE(gpu.Fill(gpu.backTexture, s.back.data()));
    EXPECT_TRUE(gpu.Fill(gpu.colorTexture, s.colors.data()));
    EXPECT_TRUE(gpu.Fill(gpu.vdp2Texture, s.vdp2.data()));
    EXPECT_TRUE(gpu.Fill(gpu.floorLineTexture, s.floor.data()));
    gpu.ComposePass(s.u, build);
    std::vector<u32> out(s.outputWidth * s.outputHeight);
    EXPECT_TRUE(gpu.Download(gpu.outputTexture, s.outputWidth, s.outputHeight, 4, out.data()));
    return out;
  }
};

TEST_F(GpuComposeShader, SyntheticScenesShowTheVdp2Colours) {
  GPUTEST_OPEN();
  for (const Case& c : Cases()) {
    Scene s;
    c.build(s);
    const std::vector<u32> out = Compose(s);
    for (const Want& w : c.want)
      EXPECT_EQ(out[w.y * s.outputWidth + w.x], w.rgba)
          << c.name << " at (" << w.x << ", " << w.y << "): 0x" << std::hex << out[w.y * s.outputWidth + w.x]
          << " instead of 0x" << w.rgba;
  }
}

// A scene of random words everywhere the composition reads, with no line drawn as floor; lines
// made by the CPU and lines without RBG0 mixed. With more than one sprite texel a dot, the sprites
// come in squares of that many texels as a picture drawn at that scale does, a few texels apart.
Scene RandomScene(std::mt19937& rng, u32 width, u32 lines, u32 spriteScale = 1) {
  Scene s;
  s.Resize(width, lines, spriteScale);
  auto any = [&](u32 below) { return u32(rng() % below); };
  if (spriteScale == 1) {
    for (u16& w : s.sprites) w = u16(any(4) == 0 ? 0 : rng());
  } else {
    const u32 across = width * spriteScale, shift = any(spriteScale);
    std::vector<u16> squares((width + 1) * (lines + 1));
    for (u16& w : squares) w = u16(any(4) == 0 ? 0 : rng());
    for (u32 y = 0; y < lines * spriteScale; ++y)
      for (u32 x = 0; x < across; ++x)
        s.sprites[y * across + x] = any(16) == 0 ? u16(rng())
                                                 : squares[(y + shift) / spriteScale * (width + 1) +
                                                           (x + shift) / spriteScale];
  }
  for (auto& layer : s.layers)
    for (u32& dot : layer) dot = (rng() & 0xFFFFFF) | any(8) << 24;
  for (u8& cut : s.window) cut = any(5) == 0 ? 255 : 0;
  for (u32& entry : s.back) entry = (rng() & 0xFFFFFF) | (any(8) == 0 ? 0x40u : 0xFFu) << 24;
  for (u32& c : s.colors) c = rng() | 0xFF000000u;
  for (u32 r = 0; r < lines; ++r) s.Floor(r, any(3) == 0 ? 0.0f : 2.0f, 0, 0, 0, 0);
  s.u.sprite[0] = s32(any(16));
  s.u.sprite[1] = s32(any(2));
  s.u.sprite[2] = s32(any(16));
  s.u.sprite[3] = s32(any(8) << 8);
  for (int i = 0; i < 4; ++i) s.u.priLow[i] = s32(any(8)), s.u.priHigh[i] = s32(any(8));
  s.u.misc[0] = s32(any(128));
  s.u.misc[2] = s32(any(3));
  for (auto& offset : s.u.colorOffset)
    for (int c = 0; c < 3; ++c) offset[c] = float(s32(any(512)) - 256) / 255.f;
  return s;
}

// Makes most of the scene's layer dots, sprite-window bits and back entries repeat the one to their
// left or above, each on its own, a few staying their own; half the dots show no layer, so that the
// back screen shows through.
void RepeatDots(std::mt19937& rng, Scene& s) {
  const u32 w = s.gridWidth;
  auto neighbour = [&](u32 x, u32 y) {
    const u32 pick = rng() % 8, i = y * w + x;
    return pick < 4 && x > 0 ? i - 1 : pick < 7 && y > 0 ? i - w : i;
  };
  for (u32 i = 0; i < w * s.lines; ++i)
    if (rng() % 2 == 0)
      for (auto& layer : s.layers) layer[i] &= 0xFFFFFF;
  for (u32 y = 0; y < s.lines; ++y) {
    if (y > 0 && rng() % 4 != 0) s.back[y] = s.back[y - 1];
    for (u32 x = 0; x < w; ++x) {
      const u32 i = y * w + x, from = neighbour(x, y);
      for (auto& layer : s.layers) layer[i] = layer[from];
      s.window[i] = s.window[neighbour(x, y)];
    }
  }
}

// The faster builds give the plain build's picture byte for byte wherever they are chosen.
TEST_F(GpuComposeShader, FasterBuildsGiveThePlainPicture) {
  GPUTEST_OPEN();
  std::mt19937 rng(20270101);
  // Whole and uneven multiples of the 24 x 10 grid, and one no larger than it.
  const Output outputs[] = {{24, 10, 1, ComposeBuild::Floorless}, {72, 30, 1, ComposeBuild::Floorless},
                            {72, 30, 1, ComposeBuild::Grid},      {61, 27, 1, ComposeBuild::Grid},
                            {50, 21, 2, ComposeBuild::Floorless}, {97, 41, 4, ComposeBuild::Floorless}};
  for (int round = 0; round < 6; ++round) {
    Scene s = RandomScene(rng, 24, 10);
    for (const Output& o : outputs) {
      EXPECT_EQ(DifferingPixels(s, o), 0u) << "round " << round << ", build " << int(o.build) << " at " << o.width
                                           << "x" << o.height;
    }
  }
}

// The builds left without the parts a frame does not use give the plain picture on scenes that turn
// each part off or leave it on at random; every part is seen both ways.
TEST_F(GpuComposeShader, TrimmedBuildsGiveThePlainPicture) {
  GPUTEST_OPEN();
  std::mt19937 rng(20270102);
  u32 seenOn = 0, seenOff = 0;
  for (int round = 0; round < 12; ++round) {
    Scene s = RandomScene(rng, 24, 10);
    auto off = [&] { return rng() % 2 == 0; };
    if (off())
      for (auto& offset : s.u.colorOffset) offset[0] = offset[1] = offset[2] = 0.f;
    if (off()) s.u.misc[2] = 0;
    const u32 trims = ComposeTrimsFor(s.u);
    seenOff |= trims, seenOn |= ~trims;
    const Output outputs[] = {{72, 30, 1, ComposeBuild::Grid}, {50, 21, 2, ComposeBuild::Floorless}};
    for (const Output& o : outputs) {
      EXPECT_EQ(DifferingPixels(s, o), 0u) << "round " << round << ", build " << int(o.build) << ", trims " << trims;
    }
  }
  EXPECT_EQ(seenOff, kComposeTrims - 1);
  EXPECT_EQ(seenOn & (kComposeTrims - 1), kComposeTrims - 1);
}

// The split builds give the plain picture byte for byte on pixels of each kind: samples that all
// read one dot and one sprite word, samples alike only along each row, and samples that differ in
// a row; with and without the trims. The dot split, which reads each layer dot worked out once,
// is held to it on its own frames (floor lines the grid's lines or none); the split also on
// interlaced ones, whose floor lines are half the grid's.
TEST_F(GpuComposeShader, SplitBuildGivesThePlainPicture) {
  GPUTEST_OPEN();
  std::mt19937 rng(20270103);
  const Output outputs[] = {{24, 10, 2, ComposeBuild::Split},    {50, 21, 2, ComposeBuild::Split},
                            {72, 30, 2, ComposeBuild::Split},    {97, 41, 2, ComposeBuild::Split},
                            {61, 27, 2, ComposeBuild::Split},    {24, 10, 2, ComposeBuild::DotSplit},
                            {50, 21, 2, ComposeBuild::DotSplit}, {72, 30, 2, ComposeBuild::DotSplit},
                            {97, 41, 2, ComposeBuild::DotSplit}, {61, 27, 2, ComposeBuild::DotSplit}};
  for (int round = 0; round < 12; ++round) {
    Scene s = RandomScene(rng, 24, 10, 1 + round % 3);
    if (rng() % 2 == 0)
      for (auto& offset : s.u.colorOffset) offset[0] = offset[1] = offset[2] = 0.f;
    if (rng() % 2 == 0) s.u.misc[2] = 0;
    const int floorLines = round < 9 ? (round % 3 == 0 ? 0 : 10) : 5;
    s.u.floorSize[0] = floorLines;
    // Every other round, dots mostly repeat their neighbour to the left or above, so that many
    // pixels' samples fall on different dots of one colour.
    if (round % 2 == 1) RepeatDots(rng, s);
    for (const Output& o : outputs) {
      if (o.build == ComposeBuild::DotSplit && floorLines == 5) continue;
      EXPECT_EQ(DifferingPixels(s, o), 0u) << "round " << round << ", build " << int(o.build) << " at " << o.width
                                           << "x" << o.height << ", " << floorLines << " floor lines";
      // A split that could not be made would fall back to the floorless build and prove nothing.
      ASSERT_NE(gpu.splitDepth.fbo, 0u);
      if (o.build == ComposeBuild::DotSplit) {
        ASSERT_NE(gpu.layerDots.fbo, 0u);
      }
    }
  }
}

// The dot split reads each dot's line from the dot, so on interlaced frames (floor lines half the
// grid's) it is not the plain picture: the build choice must keep it to its own frames.
TEST_F(GpuComposeShader, DotSplitNeedsTheGridsFloorLines) {
  GPUTEST_OPEN();
  std::mt19937 rng(20270104);
  Scene s = RandomScene(rng, 24, 10, 2);
  s.u.floorSize[0] = 5;
  for (u32 r = 0; r < 10; ++r) s.Floor(r, r % 2 == 0 ? 2.0f : 0.0f, 0, 0, 0, 0);
  EXPECT_GT(DifferingPixels(s, {72, 30, 2, ComposeBuild::DotSplit}), 0u);
  EXPECT_EQ(DifferingPixels(s, {72, 30, 2, ComposeBuild::Split}), 0u);
}

}  // namespace
}  // namespace nemrecomp::video
