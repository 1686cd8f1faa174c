// Synthetic scenes for the renderer's benchmarks and picture tests: a VDP1 command list of textured
// sprites, and four scroll layers with a rotating RBG0, all in memory the rig owns.
#pragma once

#include <cmath>
#include <random>

#include "tests/console/video/video_rig.h"

namespace videotest {

// A small deterministic generator, so that pictures can be pinned by their hash.
struct Lcg {
  u32 state;
  u32 Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// n distorted and normal sprites with 8-bit and 4-bit textures scattered over a 320 x 224 screen,
// followed by an end command. Textures live from 0x40000, one command table slot per sprite.
inline void BuildSprites(Rig& rig, u32 n, u32 seed = 1) {
  Lcg g{seed};
  // Textures: 256-colour tiles 32 dots wide with a border, diagonal bands and a see-through
  // corner; 4-bit tiles of rings through a lookup table of warm colours.
  for (u32 i = 0; i < 0x10000; ++i) {
    const u32 x = i % 32, y = (i / 32) % 32, tile = i / 1024;
    const bool border = x == 0 || y == 0 || x == 31 || y == 31 || x == 15 || y == 15;
    const bool hole = x + y < 5;
    rig.vdp1[0x40000 + i] = hole ? 0 : u8(border ? 1 + tile % 4 : 16 + ((x + y + tile * 8) & 0x3F) * 3);
  }
  for (u32 i = 0; i < 0x10000; ++i) {
    const u32 x = (i * 2) % 32, y = (i * 2 / 32) % 32;
    const u32 ring = (std::max(x > 15 ? x - 15 : 15 - x, y > 15 ? y - 15 : 15 - y) / 3) % 4;
    rig.vdp1[0x50000 + i] = u8(((ring ? ring + 1 : 0) << 4) | (ring ? ring + 1 : 0));
  }
  for (u32 i = 0; i < 16; ++i)
    Rig::Put16(rig.vdp1, 0x7F000 + 2 * i, u16(0x8000 | (31 - i) | ((i * 2) << 5) | (4 << 10)));
  for (u32 i = 0; i < n; ++i) {
    const u32 at = 32 * i;
    const s32 x = s32(g.Next() % 340) - 10, y = s32(g.Next() % 244) - 10;
    const s32 w = 32, h = 16 + s32(g.Next() % 17);
    const u16 source = u16((i % 2 ? 0x50000 + 512 * (g.Next() % 32) : 0x40000 + 1024 * (g.Next() % 32)) / 8);
    const u16 size = u16(((w / 8) << 8) | h);
    if (i % 2 == 0) {
      // Distorted sprite of 256 colours, a little skewed.
      const s32 skew = s32(g.Next() % 9) - 4;
      rig.Command(at, {2, 0, u16(4 << 3), 0x0100, source, size, u16(x & 0x1FFF), u16(y & 0x1FFF),
                       u16((x + w - 1 + skew) & 0x1FFF), u16(y & 0x1FFF),
                       u16((x + w - 1) & 0x1FFF), u16((y + h - 1 + skew) & 0x1FFF),
                       u16(x & 0x1FFF), u16((y + h - 1) & 0x1FFF)});
    } else {
      // Normal sprite of 16 colours through a lookup table.
      rig.Command(at, {0, 0, u16(1 << 3), u16(0x7F000 / 8), source, size, u16(x & 0x1FFF),
                       u16(y & 0x1FFF)});
    }
  }
  rig.Command(32 * n, {0x8000});
}

// Draws the command list written by BuildSprites as one pass.
inline void DrawSprites(Rig& rig, u32 n) {
  rig.r.BeginDrawing();
  for (u32 i = 0; i < n; ++i) rig.r.DrawCommand(32 * i);
  rig.r.EndDrawing();
}

// NBG0-NBG3 of 16-colour cells over bank A, RBG0 of 16-colour cells over bank B turned by angle
// degrees, and sprites of type 0 from the displayed framebuffer; display on at 320 x 224.
inline void BuildLayers(Rig& rig, double angle, u32 seed = 2) {
  Lcg g{seed};
  rig.Reg(0, 0x8000);
  rig.Reg(7, 0x02E0);  // bank B split: B0 rotation names, B1 rotation characters
  rig.Reg(8, 0x0123);  // bank A: names of NBG0-NBG3 in T0-T3, characters in T4-T7
  rig.Reg(9, 0x4567);
  rig.Reg(16, 0x001F);
  for (u32 k = 0; k < 4; ++k) {
    rig.Reg(24 + k, 0x8002);  // one-word names; characters from 0x800 (0x10000)
    const u16 map = u16((1 + k) | ((1 + k) << 8));
    rig.Reg(32 + 2 * k, map);
    rig.Reg(33 + 2 * k, map);
  }
  rig.Reg(28, 0x800C);  // RBG0: characters from 0x3000 (0x60000)
  rig.Reg(60, 1), rig.Reg(62, 1), rig.Reg(68, 1), rig.Reg(70, 1);
  rig.Reg(56, 13), rig.Reg(58, 7), rig.Reg(64, 200), rig.Reg(66, 100);
  rig.Reg(72, 31), rig.Reg(73, 5), rig.Reg(74, 77), rig.Reg(75, 300);
  rig.Reg(124, 0x0405), rig.Reg(125, 0x0203), rig.Reg(126, 1);  // RBG0 is the floor
  rig.Reg(120, 0x0606), rig.Reg(121, 0x0606);
  for (u32 p = 0; p < 8; ++p) rig.Reg(40 + p, 0x2020);  // set A's planes at 0x40000
  rig.Reg(94, 1), rig.Reg(95, 0xF800);                  // rotation table at 0x3F000

  // Characters from 0x800 (0x10000): 0 empty, 1 a ring, 2 a diagonal band, 3 a round dot,
  // 4 solid, 5 and 6 solid floor tiles of codes 1 and 2 with a seam.
  auto character = [&rig](u32 c, auto code) {
    for (u32 y = 0; y < 8; ++y)
      for (u32 x = 0; x < 8; x += 2)
        rig.vdp2[0x10000 + c * 32 + y * 4 + x / 2] = u8((code(x, y) << 4) | code(x + 1, y));
  };
  character(0, [](u32, u32) { return 0u; });
  character(1, [](u32 x, u32 y) { return (x == 0 || y == 0 || x == 7 || y == 7) ? 1u + (x + y) % 3 : 0u; });
  character(2, [](u32 x, u32 y) { return ((x + y) & 7) < 3 ? 4u + ((x + y) & 1) : 0u; });
  character(3, [](u32 x, u32 y) {
    const int dx = int(x) * 2 - 7, dy = int(y) * 2 - 7;
    return dx * dx + dy * dy < 30 ? (dx * dx + dy * dy < 10 ? 7u : 6u) : 0u;
  });
  character(4, [](u32 x, u32 y) { return 8u + ((x ^ y) & 1); });
  // RBG0's two floor tiles, at 0x3000 (0x60000).
  for (u32 t = 0; t < 2; ++t)
    for (u32 y = 0; y < 8; ++y)
      for (u32 x = 0; x < 8; x += 2) {
        auto code = [t](u32 xx, u32 yy) { return (xx == 0 || yy == 0) ? 3u : 1u + t; };
        rig.vdp2[0x60000 + t * 32 + y * 4 + x / 2] = u8((code(x, y) << 4) | code(x + 1, y));
      }
  // Names: NBG3 rings everywhere, NBG2 diagonal bands on every third cell, NBG1 dots on a
  // checker of 4 x 4 cells, NBG0 a solid band and frame; RBG0 a checkerboard of 2 x 2 cells.
  auto name = [&rig](u32 layer, u32 cx, u32 cy, u32 palette, u32 c) {
    Rig::Put16(rig.vdp2, 0x2000 * (1 + layer) + 2 * (cy * 64 + cx), u16((palette << 12) | c));
  };
  for (u32 cy = 0; cy < 64; ++cy)
    for (u32 cx = 0; cx < 64; ++cx) {
      name(3, cx, cy, 4, 1);
      name(2, cx, cy, 3, (cx + cy) % 3 == 0 ? 2 : 0);
      name(1, cx, cy, 2, ((cx / 4 + cy / 4) & 1) ? 3 : 0);
      name(0, cx, cy, 1, (cy == 26 || cy == 27 || cx == 1 || cx == 40) ? 4 : 0);
      Rig::Put16(rig.vdp2, 0x40000 + 2 * (cy * 64 + cx), u16((5 << 12) | (((cx / 2 + cy / 2) & 1))));
    }
  // Palettes: 1 reds, 2 greens, 3 blues, 4 greys, 5 the floor's sand and earth; 0x10-0x1F of
  // sprites' 256 colours a rainbow.
  auto rgb = [](u32 r, u32 gr, u32 b) { return u16(0x8000 | (r & 31) | ((gr & 31) << 5) | ((b & 31) << 10)); };
  for (u32 c = 0; c < 16; ++c) {
    Rig::Put16(rig.cram, 2 * (0x10 + c), rgb(20 + c / 2, 4, 4));
    Rig::Put16(rig.cram, 2 * (0x20 + c), rgb(4, 16 + c, 6));
    Rig::Put16(rig.cram, 2 * (0x30 + c), rgb(6, 10, 20 + c / 2));
    Rig::Put16(rig.cram, 2 * (0x40 + c), rgb(12 + c, 12 + c, 12 + c));
  }
  Rig::Put16(rig.cram, 2 * 0x51, rgb(28, 24, 12));
  Rig::Put16(rig.cram, 2 * 0x52, rgb(14, 9, 4));
  Rig::Put16(rig.cram, 2 * 0x53, rgb(6, 4, 2));
  for (u32 c = 0; c < 256; ++c) {
    const u32 h = c % 192, seg = h / 32, f = h % 32;
    const u32 up = f, down = 31 - f;
    const u32 r = seg == 0 || seg == 5 ? 31 : seg == 1 ? down : seg == 4 ? up : 0;
    const u32 gr = seg == 1 || seg == 2 ? 31 : seg == 0 ? up : seg == 3 ? down : 0;
    const u32 b = seg == 3 || seg == 4 ? 31 : seg == 2 ? up : seg == 5 ? down : 0;
    Rig::Put16(rig.cram, 2 * (0x100 + c), c < 8 ? rgb(2, 2, 2) : rgb(r, gr, b));
  }
  (void)g;

  const double a = angle * 3.14159265358979 / 180.0;
  auto fixed = [](double v, int bits) { return u32(s32(std::lround(v * 1024))) & ((1u << bits) - 1); };
  const u32 t = 0x3F000;
  Rig::Put32(rig.vdp2, t + 0x00, fixed(-40, 23) << 6);   // Xst
  Rig::Put32(rig.vdp2, t + 0x04, fixed(-30, 23) << 6);   // Yst
  Rig::Put32(rig.vdp2, t + 0x10, fixed(1, 13) << 6);     // dYst
  Rig::Put32(rig.vdp2, t + 0x14, fixed(1, 13) << 6);     // dX
  Rig::Put32(rig.vdp2, t + 0x1C, fixed(std::cos(a), 14) << 6);
  Rig::Put32(rig.vdp2, t + 0x20, fixed(-std::sin(a), 14) << 6);
  Rig::Put32(rig.vdp2, t + 0x28, fixed(std::sin(a), 14) << 6);
  Rig::Put32(rig.vdp2, t + 0x2C, fixed(std::cos(a), 14) << 6);
  Rig::Put32(rig.vdp2, t + 0x4C, 0x10000);
  Rig::Put32(rig.vdp2, t + 0x50, 0x10000);
  rig.r.LatchDisplayMode();
}

// Runs one whole frame of display lines.
inline void RunFrame(Rig& rig) {
  rig.r.BeginFrame();
  for (u32 line = 0; line < rig.r.displayHeight; ++line) rig.r.RenderLine(line);
  rig.r.EndFrame();
}

// The scene of BuildLayers with random names (in runs of a few words, as layers have them, so
// that neighbours often share one), characters, colours, character modes, name forms, cell
// sizes, planes, scrolls and priorities. wide: NBG0 and NBG1 of 256 colours, NBG2 and NBG3 off.
inline void BuildRandomLayers(Rig& rig, std::mt19937& rng, bool wide) {
  BuildLayers(rig, 20.0);
  const u16 pool[3] = {u16(rng()), u16(rng()), u16(rng())};
  u16 word = pool[0];
  for (u32 a = 0x2000; a < 0xA000; a += 2) {
    if (rng() % 4 == 0) word = pool[rng() % 3];
    Rig::Put16(rig.vdp2, a, word);
  }
  // Mostly empty codes, as real characters are, so that transparency and whole empty rows occur.
  for (u32 a = 0x10000; a < 0x20000; ++a) rig.vdp2[a] = rng() % 3 ? 0 : u8(rng());
  for (u32 a = 0x42000; a < 0x60000; ++a) rig.vdp2[a] = u8(rng());
  for (u32 a = 0; a < 0x1000; ++a) rig.cram[a] = u8(rng());
  if (wide) {
    rig.Reg(8, 0x0145);  // NBG0 and NBG1: names in T0 and T1, characters in two slots each
    rig.Reg(9, 0x45FF);
    rig.Reg(16, u16(0x0013 | ((rng() & 3) << 8)));
    rig.Reg(20, u16(0x1010 | (rng() & 1) | ((rng() & 1) << 8)));
  } else {
    rig.Reg(16, u16(0x001F | ((rng() & 0xF) << 8)));
    rig.Reg(20, u16((rng() & 1) | ((rng() & 1) << 8)));
    rig.Reg(21, u16((rng() & 1) | ((rng() & 1) << 4) | 0x0800));
  }
  for (u32 k = 0; k < 4; ++k) {
    // Character mode, one or two words, supplementary bits; characters stay from 0x10000.
    const u16 control = u16((rng() & 0xC000) | 0x0002 | (rng() & 0x0360));
    rig.Reg(24 + k, control);
    // Planes over banks A0 to B0, whose B0 names no scroll layer may read; never bank B1.
    const LayerRegs& l = rig.r.vdp2.nbg[k];
    const u32 pages = 0x5C000 >> PageShift(l.cellSize, l.twoWordNames);
    auto page = [&] { return u16(rng() % pages & 0x3F); };
    rig.Reg(32 + 2 * k, u16((1 + k) | (page() << 8)));
    rig.Reg(33 + 2 * k, u16(page() | (page() << 8)));
  }
  rig.Reg(56, u16(rng() & 0x7FF)), rig.Reg(58, u16(rng() & 0x7FF));
  rig.Reg(64, u16(rng() & 0x7FF)), rig.Reg(66, u16(rng() & 0x7FF));
  rig.Reg(72, u16(rng() & 0x7FF)), rig.Reg(73, u16(rng() & 0x7FF));
  rig.Reg(74, u16(rng() & 0x7FF)), rig.Reg(75, u16(rng() & 0x7FF));
  rig.Reg(124, u16(rng() & 0x0707)), rig.Reg(125, u16(rng() & 0x0707));
}

}  // namespace videotest
