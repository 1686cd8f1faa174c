// The layers' fast line paths against the general walks they stand in for, over random names
// (flips, palettes, two-word names, 2 x 2 cells), characters, colours and scrolls: every line of
// every layer must agree, transparent dots' kept colours included.
//
// A scroll layer's cell columns are drawn eight dots at once, or a dot at a time while a window
// is enabled (one that hides nothing, here); late names in a bank no plane uses change no dot but
// send the layer through the general walk of one name look-up a dot, the reference for both. The rotation layer's plain
// line with one parameter set is held to the general per-dot line, which parameter mode 2 takes
// and which, while set A has no coefficients, also reads set A alone.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "tests/console/video/video_scene.h"

namespace {

using namespace videotest;

struct Scene {
  u32 seed;
  bool wide;  // NBG0 and NBG1 of 256 colours, NBG2 and NBG3 off
};

enum class Path { Columns, ColumnDots, DotWalk };

void Build(Rig& rig, const Scene& scene, Path path) {
  std::mt19937 rng(scene.seed);
  BuildRandomLayers(rig, rng, scene.wide);
  rig.Reg(114, u16(rng()));
  rig.Reg(117, u16(rng() & 0x55));  // special priority modes 0 and 1 only: no special codes
  if (path == Path::ColumnDots) {
    // Window 0 on rows far below the screen: it is enabled for every scroll layer and hides none
    // of their dots.
    rig.Reg(96, 0), rig.Reg(97, 500), rig.Reg(98, 600), rig.Reg(99, 500);
    rig.Reg(104, 0x0202), rig.Reg(105, 0x0202);
  }
  rig.r.LatchDisplayMode();
  if (path == Path::DotWalk)
    for (LayerRegs& l : rig.r.vdp2.nbg) l.lateNames[3] = 1;
}

std::vector<u32> LayerLines(Rig& rig, u32 first = 2, u32 last = 5) {
  std::vector<u32> lines;
  rig.r.BeginFrame();
  for (u32 line = 0; line < rig.r.displayHeight; ++line) {
    rig.r.RenderLine(line);
    for (u32 k = first; k <= last; ++k) {
      const auto& out = rig.r.layers[k];
      for (u32 x = 0; x < rig.r.displayWidth; ++x) {
        lines.push_back(out.colors[x]);
        lines.push_back(out.flags[x]);
      }
    }
  }
  rig.r.EndFrame();
  return lines;
}

TEST(CellColumns, MatchTheDotWalkOverRandomLayers) {
  for (u32 seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const Scene scene{seed, seed % 3 == 0};
    Rig columns, columnDots, dotWalk;
    Build(columns, scene, Path::Columns);
    Build(columnDots, scene, Path::ColumnDots);
    Build(dotWalk, scene, Path::DotWalk);
    // Two frames, so that the second starts from what the first left in the line buffers.
    for (int frame = 0; frame < 2; ++frame) {
      const std::vector<u32> a = LayerLines(columns), b = LayerLines(columnDots);
      const std::vector<u32> c = LayerLines(dotWalk);
      ASSERT_TRUE(a == c);
      ASSERT_TRUE(b == c);
      ASSERT_TRUE(columns.shown == dotWalk.shown);
    }
  }
}

struct RotationScene {
  u32 seed;
  u32 mode;           // 0 the plain line, 2 the general line
  bool emptyWindow;   // a window enabled that hides nothing
};

void BuildRotation(Rig& rig, const RotationScene& scene) {
  std::mt19937 rng(scene.seed);
  BuildLayers(rig, double(rng() % 360) + double(rng() % 100) / 100.0);
  for (u32 a = 0x40000; a < 0x50000; ++a) rig.vdp2[a] = u8(rng());
  for (u32 a = 0x60000; a < 0x70000; ++a) rig.vdp2[a] = rng() % 3 ? 0 : u8(rng());
  for (u32 a = 0; a < 0x1000; ++a) rig.cram[a] = u8(rng());
  rig.Reg(16, u16(0x0010 | ((rng() & 1) << 12)));  // RBG0 alone, see-through or not
  // 16 or 256 colours, 1 x 1 or 2 x 2 cells; one or two words, character mode.
  rig.Reg(21, u16((rng() & 1) << 12 | (rng() & 1) << 8));
  rig.Reg(28, u16((rng() & 0xC000) | 0x000C | (rng() & 0x0360)));
  const u16 over = u16(std::array<u16, 3>{0, 2, 3}[rng() % 3]);
  rig.Reg(29, u16((over << 10) | ((rng() & 3) << 8)));
  rig.Reg(117, u16((rng() & 1) << 8));
  rig.Reg(115, u16(rng() & 7));
  rig.Reg(88, u16(scene.mode));
  if (scene.emptyWindow) {
    rig.Reg(96, 0), rig.Reg(97, 500), rig.Reg(98, 600), rig.Reg(99, 500);
    rig.Reg(106, 0x0002);
  }
  // The start point and the matrix's scale, so that dots step across cells at every rate.
  const u32 t = 0x3F000;
  Rig::Put32(rig.vdp2, t + 0x00, (rng() & 0x7FFFFF) << 6);
  Rig::Put32(rig.vdp2, t + 0x04, (rng() & 0x7FFFFF) << 6);
  Rig::Put32(rig.vdp2, t + 0x14, ((rng() % 0x1800) + 0x100) << 6);
  Rig::Put32(rig.vdp2, t + 0x10, ((rng() % 0x1800) + 0x100) << 6);
  rig.r.LatchDisplayMode();
}

TEST(RotationLine, PlainLineMatchesTheGeneralLineOverRandomFloors) {
  for (u32 seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    Rig plain, windowed, general;
    BuildRotation(plain, {seed, 0, false});
    BuildRotation(windowed, {seed, 0, true});
    BuildRotation(general, {seed, 2, false});
    for (int frame = 0; frame < 2; ++frame) {
      const std::vector<u32> a = LayerLines(plain, 1, 1), b = LayerLines(windowed, 1, 1);
      const std::vector<u32> c = LayerLines(general, 1, 1);
      ASSERT_TRUE(a == c);
      ASSERT_TRUE(b == c);
    }
  }
}

}  // namespace
