// The rasterizer's short cuts against the walks they stand in for: a normal sprite drawn whole
// against the same rectangle as a distorted sprite stepped edge by edge, and the erase a row at a
// time against the dot-by-dot erase with its budget.
#include <gtest/gtest.h>

#include <random>

#include "tests/console/video/video_rig.h"

namespace videotest {
namespace {

// Random textures: every colour mode's transparent and end codes turn up often.
void RandomTextures(Rig& rig, std::mt19937& rng) {
  for (u32 i = 0; i < 0x80000; ++i) {
    const u32 kind = rng() % 16;
    rig.vdp1[i] = kind == 0 ? 0 : kind == 1 ? 0xFF : kind == 2 ? 0x0F : kind == 3 ? 0xF0 : kind == 4 ? 0x7F : u8(rng());
  }
}

TEST(Vdp1Fast, NormalSpritesDrawTheDotsOfTheSameRectangleDistorted) {
  std::mt19937 rng(2025);
  Rig whole, stepped;
  RandomTextures(whole, rng);
  stepped.vdp1 = whole.vdp1;
  for (u32 n = 0; n < 1500; ++n) {
    SCOPED_TRACE(n);
    const u16 w8 = u16(1 + rng() % 12), h = u16(rng() % 40);
    const s32 w = w8 * 8, height = std::max<s32>(h, 1);
    // Mostly inside the clip, some across its edges, where the whole-sprite way stands aside.
    const s32 x = s32(rng() % 560) - 40, y = s32(rng() % 300) - 30;
    const u16 flips = u16((rng() % 4) << 4);
    // Colour mode, end codes on or off, transparent dots drawn or not; now and then a mode the
    // short cut leaves to the walk (shading, mesh, half transparency, high-speed shrink).
    const u16 extra[] = {0, 0, 0, 0, 0x0004, 0x0100, 0x0002, 0x1000};
    const u16 mode = u16(((rng() % 6) << 3) | (rng() % 2 ? 0x80 : 0) | (rng() % 2 ? 0x40 : 0) |
                         extra[rng() % 8]);
    const u16 color = u16(rng());
    const u16 source = u16(rng() % 0x10000);
    const u16 size = u16((w8 << 8) | h);
    const u16 gouraud = u16(0x7000 + rng() % 0x100);
    whole.Draw({u16(0 | flips), 0, mode, color, source, size, u16(x & 0x1FFF), u16(y & 0x1FFF), 0, 0,
                0, 0, 0, 0, gouraud});
    const u16 x1 = u16((x + w - 1) & 0x1FFF), y1 = u16((y + height - 1) & 0x1FFF);
    stepped.Draw({u16(2 | flips), 0, mode, color, source, size, u16(x & 0x1FFF), u16(y & 0x1FFF), x1,
                  u16(y & 0x1FFF), x1, y1, u16(x & 0x1FFF), y1, gouraud});
    ASSERT_EQ(whole.Back(), stepped.Back());
  }
}

// The erase as the chip walks it: dot after dot, stopping after the dot its budget reaches.
void DotByDotErase(const Renderer& r, std::vector<u8>& fb, u64 budget) {
  const Vdp1Regs& v = r.vdp1;
  const u32 xLimit = (r.vdp2.horizontalRes & 1) ? 428 : 400;
  const u32 s = r.vdp2.interlace == 3 ? 1 : 0;
  const u32 h = r.displayHeight >> s;
  const u32 firstRow = std::min<u32>(h, v.swapEraseY1) << s;
  const u32 lastRow = std::min<u32>(h, v.swapEraseY3) << s;
  const u32 x1 = std::min<u32>(xLimit, v.swapEraseX1);
  const u32 x3 = std::min<u32>(xLimit, v.swapEraseX3);
  if (firstRow > lastRow || x3 <= v.swapEraseX1) return;
  u64 left = budget;
  for (u32 row = firstRow; row <= lastRow; ++row) {
    for (u32 x = x1; x < x3; ++x) {
      Rig::Put16(fb, (((row << v.lineShift) + x) * 2) & 0x3FFFE, v.swapEraseData);
      if (budget != 0 && x - x1 == left) return;
    }
    if (budget != 0) left -= x3 - x1;
  }
}

TEST(Vdp1Fast, EraseByRowsMatchesTheDotByDotEraseAndItsBudget) {
  std::mt19937 rng(7);
  for (u32 n = 0; n < 400; ++n) {
    SCOPED_TRACE(n);
    Rig rig;
    // Tall pictures and 256-dot lines reach the framebuffer's end, where addresses wrap.
    rig.r.SetResolution(n % 2 ? 352 : 320, n % 3 ? 224 : 480, false);
    rig.r.WriteVdp1Reg(0x00, u16(rng() % 8));
    rig.r.vdp1.swapEraseData = u16(rng());
    rig.r.vdp1.swapEraseX1 = u16(rng() % 450);
    rig.r.vdp1.swapEraseX3 = u16(rng() % 480);
    rig.r.vdp1.swapEraseY1 = u16(rng() % 300);
    rig.r.vdp1.swapEraseY3 = u16(rng() % 520);
    if (n % 5 == 0) rig.Reg(0, 0x0001);  // the 428-dot limit
    const u64 budgets[] = {0, 1, 2, u64(rng() % 400), u64(rng() % 40000), u64(rng() % 300000)};
    const u64 budget = budgets[rng() % 6];
    std::vector<u8>& shown = rig.fb[rig.r.displayedFramebuffer & 1];
    for (u8& b : shown) b = u8(rng());
    std::vector<u8> expected = shown;
    DotByDotErase(rig.r, expected, budget);
    rig.r.EraseFramebuffer(budget);
    ASSERT_EQ(expected, shown);
  }
}

}  // namespace
}  // namespace videotest
