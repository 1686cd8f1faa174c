// The rasterizer's short cuts against the walks they stand in for: a normal sprite drawn whole
// against the same rectangle as a distorted sprite stepped edge by edge, distorted sprites against
// the walk that tests every dot, plain polygons and lines against the dots tested in full, the
// end-code scan against a texel-by-texel scan, and the erase a row at a time against the
// dot-by-dot erase with its budget.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "console/video/vdp1_end_codes.h"
#include "tests/console/video/vdp1_line_reference.h"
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

// Draws one command (15 words) after a system clip of the whole screen and a user clip that leaves
// every dot of it in play: drawing outside the user clip (mode bit 9) keeps every dot when the user
// clip lies off the screen; drawing inside it keeps every dot when it is the system clip.
void DrawUnderOpenClips(Rig& rig, const std::array<u16, 15>& command) {
  constexpr u16 right = 319, bottom = 223;
  const bool outside = (command[2] & 0x200) != 0;
  const u16 low = outside ? 1000 : 0, highX = outside ? 1001 : right, highY = outside ? 1001 : bottom;
  rig.Command(0, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, right, bottom});
  rig.Command(32, {8, 0, 0, 0, 0, 0, low, low, 0, 0, highX, highY});
  for (u32 i = 0; i < 15; ++i) Rig::Put16(rig.vdp1, 64 + 2 * i, command[i]);
  Rig::Put16(rig.vdp1, 64 + 30, 0);
  rig.r.BeginDrawing();
  for (u32 at : {0u, 32u, 64u}) rig.r.DrawCommand(at);
  rig.r.EndDrawing();
}

// A distorted sprite drawn by the short cuts (inside the clip, and across its edges in plain
// modes) against the same sprite with a user clip that leaves every dot of the system clip in
// play, which sends every line through the walk that tests each dot in full.
TEST(Vdp1Fast, DistortedSpritesDrawTheDotsOfTheWalkThatTestsEachDot) {
  std::mt19937 rng(31);
  Rig fast, tested;
  RandomTextures(fast, rng);
  tested.vdp1 = fast.vdp1;
  for (u32 n = 0; n < 4000; ++n) {
    SCOPED_TRACE(n);
    // Framebuffer shapes of 16-bit dots, and which texels a shrunk line starts from, change
    // between sprites of the same shape now and then.
    if (n % 16 == 0) {
      const u16 tvmr = u16((rng() % 4) << 1), fbcr = u16(rng() % 2 ? 0x10 : 0);
      for (Rig* rig : {&fast, &tested}) {
        rig->r.WriteVdp1Reg(0x00, tvmr);
        rig->r.WriteVdp1Reg(0x02, fbcr);
      }
    }
    const u16 w8 = u16(1 + rng() % 8), h = u16(1 + rng() % 40);
    // Corners near a random square of a random size: skewed, stretched, shrunk, turned and now
    // and then folded over; every fourth sprite anywhere round the screen, across its edges.
    const bool across = n % 4 == 0;
    const s32 cx = across ? s32(rng() % 440) - 60 : s32(rng() % 280) + 20;
    const s32 cy = across ? s32(rng() % 340) - 60 : s32(rng() % 190) + 17;
    const s32 half = s32(1 + rng() % 60), jitter = s32(1 + rng() % (n % 3 ? 8 : 40));
    auto coord = [&](s32 centre, s32 sign) {
      return u16((centre + sign * half + s32(rng() % (2 * jitter + 1)) - jitter) & 0x1FFF);
    };
    const u16 xa = coord(cx, -1), ya = coord(cy, -1), xb = coord(cx, 1), yb = coord(cy, -1);
    const u16 xc = coord(cx, 1), yc = coord(cy, 1), xd = coord(cx, -1), yd = coord(cy, 1);
    const u16 flips = u16((rng() % 4) << 4);
    const u16 extra[] = {0, 0, 0, 0, 0x0200, 0x1000, 0x0004, 0x0100};
    u16 mode = u16(((rng() % 6) << 3) | (rng() % 2 ? 0x80 : 0) | (rng() % 2 ? 0x40 : 0) |
                   extra[rng() % 8]);
    // A line inside the clip that its end codes stop before its first dot counts as drawn, the
    // tested walk's line as not drawn when it may go on past the clip, which changes where a
    // folded sprite stops: those go on without end codes.
    if (mode & 0x200) mode |= 0x80;
    // Textures and lookup tables clear of the command table, which the two drawings write
    // differently.
    const u16 color = u16(0x20 + rng() % 0xFC00), source = u16(0x20 + rng() % 0xFC00);
    const u16 size = u16((w8 << 8) | h), gouraud = u16(0x7000 + rng() % 0x100);
    // A shrunk sprite is drawn again from the other starting texel: the same shapes of line,
    // other dots.
    for (int again = 0; again < ((mode & 0x1000) ? 2 : 1); ++again) {
      if (again)
        for (Rig* rig : {&fast, &tested}) rig->r.WriteVdp1Reg(0x02, u16((rig->r.vdp1.eos ^ 1) << 4));
      DrawUnderOpenClips(fast, {u16(2 | flips), 0, mode, color, source, size, xa, ya, xb, yb, xc, yc, xd, yd, gouraud});
      DrawUnderOpenClips(tested, {u16(2 | flips), 0, u16(mode | 0x400), color, source, size, xa, ya, xb, yb, xc,
                                  yc, xd, yd, gouraud});
      ASSERT_EQ(fast.Back(), tested.Back());
    }
  }
}

// Sprites one texture row high are one line: distorted ones from A (= D) to B (= C), scaled ones
// from the left to the right edge. Drawn by the renderer, whichever of its walks it takes, against
// the same line drawn a dot at a time by the plain walk, over random clips, framebuffer shapes,
// textures and modes, and lines inside the clip, across its edges and far off it, down to a dot.
TEST(Vdp1Fast, SpriteLinesDrawTheDotsOfThePlainWalk) {
  std::mt19937 rng(41);
  Rig rig;
  RandomTextures(rig, rng);
  for (auto& fb : rig.fb)
    for (u8& b : fb) b = u8(rng());
  for (u32 n = 0; n < 6000; ++n) {
    SCOPED_TRACE(n);
    if (n % 16 == 0) {
      rig.r.WriteVdp1Reg(0x00, u16((rng() % 4) << 1));
      rig.r.WriteVdp1Reg(0x02, u16(rng() % 2 ? 0x10 : 0));
    }
    // The system clip mostly the screen, now and then a corner of it; a user clip anywhere.
    const u16 right = u16(n % 5 ? 319 : rng() % 320), bottom = u16(n % 5 ? 223 : rng() % 224);
    const u16 ux = u16(rng() % 300), uy = u16(rng() % 200);
    const u16 ur = u16(ux + rng() % 120), ub = u16(uy + rng() % 120);
    // Ends inside the clip, across its edges, far off it, or the same dot; lines of any slope.
    const u32 kind = n % 8;
    auto end = [&](s32 limit) {
      if (kind < 4) return s32(rng() % u32(limit));
      if (kind < 7) return s32(rng() % u32(limit + 80)) - 40;
      return s32(rng() % 3000) - 1500;
    };
    const s32 x0 = end(320), y0 = end(224);
    s32 x1 = end(320), y1 = end(224);
    if (n % 13 == 0) x1 = x0, y1 = y0;
    if (n % 11 == 0) x1 = x0 + s32(rng() % 7) - 3;
    if (n % 9 == 0) y1 = y0 + s32(rng() % 5) - 2;
    if (kind == 7) {
      // Far off: no longer than the error terms' 13 bits hold.
      x1 = std::clamp(x1, x0 - 1000, x0 + 1000);
      y1 = std::clamp(y1, y0 - 1000, y0 + 1000);
    }
    const bool scaled = n % 6 == 5;
    if (scaled) y1 = y0;
    const u16 w8 = u16(1 + rng() % 8), flips = u16((rng() % 4) << 4);
    const u16 calc[] = {0, 0, 0, 0, 1, 2, 3, 0x100, 0x100, 0x8000, 0x1000, 0x1000};
    u16 mode = u16(((rng() % 6) << 3) | (rng() % 2 ? 0x80 : 0) | (rng() % 2 ? 0x40 : 0) |
                   calc[rng() % 12] | calc[rng() % 12]);
    if (rng() % 4 == 0) mode |= u16(0x400 | (rng() % 2 ? 0x200 : 0));
    const u16 color = u16(0x20 + rng() % 0xFC00), source = u16(0x20 + rng() % 0xFC00);
    const u16 size = u16((w8 << 8) | 1);
    auto at = [](s32 v) { return u16(v & 0x1FFF); };
    rig.Command(0, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, right, bottom});
    rig.Command(32, {8, 0, 0, 0, 0, 0, ux, uy, 0, 0, ur, ub});
    if (scaled)
      rig.Command(64, {u16(1 | flips), 0, mode, color, source, size, at(x0), at(y0), 0, 0, at(x1), at(y0)});
    else
      rig.Command(64, {u16(2 | flips), 0, mode, color, source, size, at(x0), at(y0), at(x1), at(y1), at(x1),
                       at(y1), at(x0), at(y0)});
    rig.Command(96, {0x8000});
    std::vector<u8> expected = rig.Back();
    rig.r.BeginDrawing();
    for (u32 a : {0u, 32u, 64u}) rig.r.DrawCommand(a);
    rig.r.EndDrawing();
    const Renderer& r = rig.r;
    const u32 colorMode = (mode >> 3) & 7;
    const ReferenceLine line{r.systemClipRight, r.systemClipBottom, r.userClipLeft, r.userClipTop,
                             r.userClipRight, r.userClipBottom, r.vdp1.width, r.vdp1.eos,
                             mode, color, colorMode == 5 ? (u32(source) * 8) & ~0xFu : u32(source) * 8,
                             u32(w8) * 8, (flips & 0x10) != 0};
    line.Draw(rig.vdp1, expected, x0, y0, x1, y1, 0);
    ASSERT_EQ(expected, rig.Back()) << "line " << x0 << "," << y0 << " to " << x1 << "," << y1 << " mode "
                                    << std::hex << mode;
  }
}

// Polygons, polylines and lines in plain modes, whose dots are a clip test and a store, against
// the same shapes with a user clip that leaves every dot of the system clip in play, which sends
// every dot through the full per-dot test. Now and then a mode that is not plain, or 8-bit dots.
TEST(Vdp1Fast, PlainPolygonsAndLinesDrawTheDotsOfTheWalkThatTestsEachDot) {
  std::mt19937 rng(77);
  Rig fast, tested;
  const u16 right = 319, bottom = 223;
  for (u32 n = 0; n < 4000; ++n) {
    SCOPED_TRACE(n);
    if (n % 16 == 0) {
      const u16 tvmr = u16(((rng() % 4) << 1) | (rng() % 8 == 0 ? 1 : 0));
      for (Rig* rig : {&fast, &tested}) rig->r.WriteVdp1Reg(0x00, tvmr);
    }
    // Shapes inside the screen, and every fourth across its edges or far off it.
    const bool across = n % 4 == 0;
    const s32 spread = across ? 700 : 300;
    auto coord = [&](s32 limit) {
      return u16((across ? s32(rng() % spread) - 200 : s32(rng() % u32(limit))) & 0x1FFF);
    };
    const u16 kinds[] = {4, 5, 6};
    const u16 control = u16(kinds[rng() % 3] | ((rng() % 4) << 4));
    const u16 extra[] = {0, 0, 0, 0, 0x0200, 0x0004, 0x0100, 0x0001, 0x0003, 0x8000};
    const u16 mode = u16(((rng() % 6) << 3) | (rng() % 2 ? 0x80 : 0) | (rng() % 2 ? 0x40 : 0) |
                         extra[rng() % 10]);
    const u16 color = u16(rng()), gouraud = u16(0x7000 + rng() % 0x100);
    std::array<u16, 15> shape = {control, 0, mode, color, 0, 0};
    for (int i = 0; i < 4; ++i) {
      shape[6 + 2 * i] = coord(right + 1);
      shape[7 + 2 * i] = coord(bottom + 1);
    }
    shape[14] = gouraud;
    DrawUnderOpenClips(fast, shape);
    shape[2] = u16(mode | 0x400);
    DrawUnderOpenClips(tested, shape);
    ASSERT_EQ(fast.Back(), tested.Back());
  }
}

// The end-code scan eight bytes at a time against one texel at a time, over rows that start and
// end anywhere and memory where end codes are rare.
TEST(Vdp1Fast, EndCodeScanFindsWhatATexelByTexelScanFinds) {
  std::mt19937 rng(5);
  std::vector<u8> vram(0x80000);
  for (u8& b : vram) b = u8(rng() % 0x7F);
  for (u32 i = 0; i < 3000; ++i) {
    const u8 codes[] = {0xFF, 0x0F, 0xF0, 0x7F};
    vram[rng() % vram.size()] = codes[rng() % 4];
  }
  // The bytes a row of texels lies in (4-bit texels come in pairs), tested one lane at a time.
  auto texelByTexel = [&](u32 mode, u32 address, u32 first, u32 count) {
    const u32 from = address + (mode <= 1 ? first / 2 : mode <= 4 ? first : 2 * first);
    const u32 to = address + (mode <= 1 ? (first + count + 1) / 2 : mode <= 4 ? first + count : 2 * (first + count));
    if (to > 0x80000 || (mode == 5 && (from & 1))) return true;
    for (u32 a = from; a < to; a += mode == 5 ? 2 : 1) {
      if (mode <= 1 && ((vram[a] & 0xF) == 0xF || (vram[a] >> 4) == 0xF)) return true;
      if (mode >= 2 && mode <= 4 && vram[a] == 0xFF) return true;
      if (mode == 5 && vram[a] == 0x7F && vram[a + 1] == 0xFF) return true;
    }
    return false;
  };
  using Scan = bool (*)(const u8*, u32, u32, u32);
  const Scan scans[6] = {MayHoldEndCode<0>, MayHoldEndCode<1>, MayHoldEndCode<2>,
                         MayHoldEndCode<3>, MayHoldEndCode<4>, MayHoldEndCode<5>};
  for (u32 n = 0; n < 20000; ++n) {
    const u32 mode = rng() % 6;
    const u32 address = n % 50 == 0 ? 0x80000 - rng() % 200 : rng() % 0x80000;
    const u32 first = rng() % 64, count = rng() % 80;
    SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << address << " texels " << first
                                    << "+" << count);
    ASSERT_EQ(texelByTexel(mode, address, first, count), scans[mode](vram.data(), address, first, count));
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
