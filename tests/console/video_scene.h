// Synthetic scenes for the renderer's benchmarks and picture tests: a VDP1 command list of textured
// sprites, and four scroll layers with a rotating RBG0, all in memory the rig owns.
#pragma once

#include <cmath>

#include "tests/console/video_rig.h"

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
  for (u32 i = 0; i < 0x20000; ++i) rig.vdp1[0x40000 + i] = u8(g.Next() % 7 ? g.Next() : 0);
  for (u32 i = 0; i < 16; ++i) Rig::Put16(rig.vdp1, 0x7F000 + 2 * i, u16(0x8000 | g.Next()));
  for (u32 i = 0; i < n; ++i) {
    const u32 at = 32 * i;
    const s32 x = s32(g.Next() % 340) - 10, y = s32(g.Next() % 244) - 10;
    const s32 w = 16 + s32(g.Next() % 3) * 8, h = 16 + s32(g.Next() % 17);
    const u16 source = u16((0x40000 + (g.Next() % 0x1F000)) / 8);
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

  for (u32 k = 0; k < 4; ++k)
    for (u32 i = 0; i < 64 * 64; ++i)
      Rig::Put16(rig.vdp2, 0x2000 * (1 + k) + 2 * i, u16(((g.Next() & 7) << 12) | (g.Next() & 0xFF)));
  // Scroll layer characters are a quarter opaque, so the layers show through one another.
  auto sparse = [&g] { return g.Next() % 4 == 0 ? 1 + g.Next() % 15 : 0; };
  for (u32 i = 0; i < 256 * 32; ++i) rig.vdp2[0x10000 + i] = u8((sparse() << 4) | sparse());
  for (u32 i = 0; i < 64 * 64; ++i)
    Rig::Put16(rig.vdp2, 0x40000 + 2 * i, u16(((g.Next() & 7) << 12) | (g.Next() & 0xFF)));
  for (u32 i = 0; i < 256 * 32; ++i) rig.vdp2[0x60000 + i] = u8(g.Next() | 0x11);
  for (u32 i = 0; i < 1024; ++i) Rig::Put16(rig.cram, 2 * i, u16(g.Next()));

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

}  // namespace videotest
