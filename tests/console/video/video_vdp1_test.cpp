// VDP1: register state, the software rasterizer's pixel rules and the GPU path's quads.
#include <gtest/gtest.h>

#include "tests/console/video/video_rig.h"

namespace videotest {
namespace {

// Writes small command lists into a Rig's memory, runs them through its Renderer and compares the
// outcome with values worked out by hand. In software mode the dots land in the framebuffer that
// is not displayed, where Pixel reads them back; in Gpu mode the same kinds of command add quads
// to frame, whose corners, clip and flags are compared instead. Clip and local-coordinate commands
// come ahead of the shapes they affect, because that state carries over from one command to the
// next. kRed holds 31 in its low five bits with the top bit set, so a dot drawn with it cannot be
// mistaken for the 0 of fresh memory.
constexpr u16 kRed = 0x801F;

TEST(Vdp1Regs, IgnoresThePlotTriggerAndRegistersPastTheEraseCorner) {
  Vdp1Regs v;
  v.Write(0x04, 0xFFFF);
  v.Write(0x0C, 0xFFFF);
  v.Write(0x1E, 0xFFFF);
  EXPECT_EQ(512u, v.width);
  EXPECT_EQ(256u, v.height);
  EXPECT_EQ(9u, v.lineShift);
  EXPECT_EQ(0, v.eraseData);
  EXPECT_EQ(0, v.eraseX3);
  v.Write(0x00, 0x0003);  // 8 bits a pixel with rotation: 512 x 512, 256 words a line
  EXPECT_EQ(512u, v.width);
  EXPECT_EQ(512u, v.height);
  EXPECT_EQ(8u, v.lineShift);
  // The erase corners pack X above bit 9 in units of 8 dots and Y in the low nine bits: 5 becomes
  // 40 and 0x7F becomes 0x3F8, while 17 and 0x1FF stay as they are.
  v.Write(0x08, u16((5 << 9) | 17));
  v.Write(0x0A, u16((0x7F << 9) | 0x1FF));
  EXPECT_EQ(40u, v.eraseX1);
  EXPECT_EQ(17u, v.eraseY1);
  EXPECT_EQ(0x3F8u, v.eraseX3);
  EXPECT_EQ(0x1FFu, v.eraseY3);
}

TEST(Vdp1Raster, HorizontalLineDrawnRightToLeft) {
  Rig rig;
  // Both ends belong to the line, so 5 to 1 covers five dots; the loop also reads 0 and 6 to catch
  // an overrun at either end.
  rig.Draw({6, 0, 0, kRed, 0, 0, 5, 5, 1, 5});
  for (s32 x = 0; x <= 6; ++x) EXPECT_EQ((x >= 1 && x <= 5) ? kRed : 0, rig.Pixel(x, 5)) << x;
}

TEST(Vdp1Raster, PolygonLinesFillTheStairStepWithTheExtraPixel) {
  Rig rig;
  // Where the line steps down, at x = 2, both (2,0) and (2,1) are set, so the dots join side to
  // side instead of only at a corner: five dots where a plain line from (0,0) to (3,1) has four.
  EXPECT_TRUE(rig.r.RasterLine({0, 0}, {3, 1}, 0, kRed, 0, 0, true));
  const bool expected[2][4] = {{true, true, true, false}, {false, false, true, true}};
  for (s32 y = 0; y < 2; ++y)
    for (s32 x = 0; x < 4; ++x) EXPECT_EQ(expected[y][x] ? kRed : 0, rig.Pixel(x, y)) << x << "," << y;
}

TEST(Vdp1Raster, LinesStartingFarOffScreenAreSkippedToTheEdge) {
  Rig rig;
  rig.Draw({6, 0, 0, kRed, 0, 0, u16(-100 & 0x1FFF), 3, 10, 3});
  for (s32 x = 0; x <= 11; ++x) EXPECT_EQ(x <= 10 ? kRed : 0, rig.Pixel(x, 3)) << x;
  Rig diagonal;
  // Skipping ahead must keep x and y in step: a start moved to the edge along one axis only would
  // put dots off the x == y diagonal.
  diagonal.Draw({6, 0, 0, kRed, 0, 0, u16(-50 & 0x1FFF), u16(-50 & 0x1FFF), 10, 10});
  for (s32 y = 0; y <= 11; ++y)
    for (s32 x = 0; x <= 11; ++x)
      EXPECT_EQ((x == y && x <= 10) ? kRed : 0, diagonal.Pixel(x, y)) << x << "," << y;
}

TEST(Vdp1Raster, QuadWhollyOutsideDrawsNothing) {
  Rig rig;
  Command c = {};
  c.control = 4;
  c.color = kRed;
  // Called directly to see the return value as well as the memory; the two quads lie off the left
  // and the right side.
  EXPECT_EQ(0u, rig.r.RasterQuad(c, {-20, 5}, {-1, 5}, {-1, 9}, {-20, 9}, false));
  EXPECT_EQ(0u, rig.r.RasterQuad(c, {600, 5}, {700, 5}, {700, 9}, {600, 9}, false));
  for (u8 b : rig.Back()) ASSERT_EQ(0, b);
}

TEST(Vdp1Raster, MeshLeavesOddDotsUntouched) {
  Rig rig;
  rig.Draw({4, 0, 0x100, kRed, 0, 0, 0, 0, 7, 0, 7, 7, 0, 7});
  for (s32 y = 0; y < 8; ++y)
    for (s32 x = 0; x < 8; ++x) EXPECT_EQ(((x + y) & 1) ? 0 : kRed, rig.Pixel(x, y)) << x << "," << y;
}

TEST(Vdp1Raster, ColourCalculationModes) {
  struct Case {
    u16 mode, under, expected;
  } cases[] = {
      {0, 0x7FFF, kRed},          // replace
      {1, 0x7FFF, 0x7FFF},        // shadow needs the MSB underneath
      {1, 0xFFFF, 0xBDEF},        // shadow halves
      {2, 0x7FFF, 0x800F},        // half luminance ignores what is underneath
      {3, 0x7FFF, kRed},          // half transparency over a dot without MSB: the colour
      {3, 0xFFFF, 0xBDFF},        // half transparency averages
      {0x8000, 0x1234, 0x9234},   // MSB on sets only the top bit
  };
  // All four corners sit on (0,0), so each polygon covers one dot. Shadow halves each channel of
  // 0xFFFF from 31 to 15, giving 0xBDEF; half transparency averages it with kRed, red (31 + 31) /
  // 2 = 31, green and blue (0 + 31) / 2 = 15, giving 0xBDFF.
  for (const Case& c : cases) {
    Rig rig;
    Rig::Put16(rig.Back(), 0, c.under);
    rig.Draw({4, 0, c.mode, kRed, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(c.expected, rig.Pixel(0, 0)) << "mode " << c.mode;
  }
}

TEST(Vdp1Raster, GouraudRampShadesEachChannelAroundSixteen) {
  Rig rig;
  Rig::Put16(rig.vdp1, 0x7000, 0x4200);  // A: red 0, green and blue 16 (neutral)
  Rig::Put16(rig.vdp1, 0x7002, 0x421F);  // B: red 31
  Rig::Put16(rig.vdp1, 0x7004, 0x421F);  // C
  Rig::Put16(rig.vdp1, 0x7006, 0x4200);  // D
  // The base colour has red 16 and each shade adds its distance from 16, so a ramp from 0 to 31
  // over 32 dots gives red x at dot x. Green and blue stay 0 + 16 - 16 = 0.
  rig.Draw({4, 0, 4, 0x8010, 0, 0, 0, 0, 31, 0, 31, 0, 0, 0, 0x7000 / 8});
  for (s32 x = 0; x < 32; ++x) EXPECT_EQ(0x8000 | x, rig.Pixel(x, 0)) << x;
}

TEST(Vdp1Raster, SecondEndCodeEndsTheLine) {
  Rig rig;
  // Texels 1 2 3 F 4 F 6 7 of a 4-bit colour-bank sprite, 8 x 1.
  const u8 texels[4] = {0x12, 0x3F, 0x4F, 0x67};
  for (int i = 0; i < 4; ++i) rig.vdp1[0x1000 + i] = texels[i];
  rig.Draw({0, 0, 0, 0x0100, 0x1000 / 8, 0x0101, 0, 0});
  // The first F only leaves its own dot blank and 4 is still drawn after it; the second F stops
  // the line, so 6 and 7 never appear. Drawn texels carry the colour bank 0x100.
  const u16 expected[8] = {0x101, 0x102, 0x103, 0, 0x104, 0, 0, 0};
  for (s32 x = 0; x < 8; ++x) EXPECT_EQ(expected[x], rig.Pixel(x, 0)) << x;
}

TEST(Vdp1Raster, HighSpeedShrinkTakesEvenOrOddTexels) {
  for (u16 eos : {0, 1}) {
    Rig rig;
    rig.r.WriteVdp1Reg(0x02, u16(eos << 4));
    // Texels run from 1 to 16 so that none is the transparent 0, and p - 1 below gives back the
    // texel's index, whose lowest bit must equal eos.
    for (int i = 0; i < 16; ++i) rig.vdp1[0x2000 + i] = u8(i + 1);
    // Scaled sprite, 16 x 1 texels of 256 colours shrunk onto 4 dots.
    rig.Draw({1, 0, 0x1000 | (4 << 3), 0, 0x2000 / 8, 0x0201, 0, 0, 0, 0, 3, 0});
    for (s32 x = 0; x < 4; ++x) {
      const u16 p = rig.Pixel(x, 0);
      ASSERT_NE(0, p) << x;
      EXPECT_EQ(eos, (p - 1) & 1) << "dot " << x << " texel " << (p - 1);
    }
  }
}

TEST(Vdp1Raster, EmptyNormalSpriteCoversOnePixel) {
  Rig rig;
  Rig::Put16(rig.vdp1, 0x3000, kRed);
  // A size word of 0 means zero width and height, yet the sprite still draws its first texel; the
  // dots to the right and below must stay 0.
  rig.Draw({0, 0, 5 << 3, 0, 0x3000 / 8, 0, 10, 10});
  EXPECT_EQ(kRed, rig.Pixel(10, 10));
  EXPECT_EQ(0, rig.Pixel(11, 10));
  EXPECT_EQ(0, rig.Pixel(10, 11));
}

TEST(Vdp1Raster, UserClippingInsideAndOutside) {
  for (u16 mode : {0x400, 0x600}) {
    Rig rig;
    rig.Command(0, {8, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0});
    rig.Command(32, {4, 0, mode, kRed, 0, 0, 0, 0, 7, 0, 7, 0, 0, 0});
    rig.r.BeginDrawing();
    rig.r.DrawCommand(0);
    rig.r.DrawCommand(32);
    rig.r.EndDrawing();
    for (s32 x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x <= 4;
      // With 0x400 dots 2 to 4 are drawn; adding 0x200 turns the test round, leaving 0, 1 and 5 to
      // 7.
      EXPECT_EQ((mode == 0x400) == inside ? kRed : 0, rig.Pixel(x, 0)) << mode << " " << x;
    }
  }
}

TEST(Vdp1Raster, LocalCoordinatesAreThirteenBitSigned) {
  Rig rig;
  rig.Command(0, {10, 0, 0, 0, 0, 0, 0x1FFF, 0x0005});
  // The offset (-1, 5) is added to the line's (1, 0), so its single dot lands on (0, 5).
  rig.Command(32, {6, 0, 0, kRed, 0, 0, 1, 0, 1, 0});
  rig.r.BeginDrawing();
  rig.r.DrawCommand(0);
  rig.r.DrawCommand(32);
  rig.r.EndDrawing();
  EXPECT_EQ(-1, rig.r.localX);
  EXPECT_EQ(5, rig.r.localY);
  EXPECT_EQ(kRed, rig.Pixel(0, 5));
}

TEST(Vdp1Raster, EraseUsesTheValuesLatchedAtTheSwapAndHonoursTheBudget) {
  for (u64 budget : {0ull, 10ull}) {
    Rig rig;
    rig.r.WriteVdp1Reg(0x06, 0x1234);
    rig.r.WriteVdp1Reg(0x08, 0);                     // from word 0, line 0
    rig.r.WriteVdp1Reg(0x0A, u16((1 << 9) | 2));     // to word 8 (excluded), line 2
    rig.r.EraseFramebuffer(budget);                  // nothing latched yet: an empty rectangle
    rig.r.SwapFramebuffer();
    rig.r.EraseFramebuffer(budget);
    const std::vector<u8>& shown = rig.fb[rig.r.displayedFramebuffer];
    u32 written = 0;
    for (u32 i = 0; i < 0x40000; i += 2) written += Rig::Get16(shown, i) == 0x1234;
    // A budget of 0 means no limit: 3 lines of 8 words, 24 in all. With 10, the first line uses 8
    // and leaves 2, and the second stops after the word at offset 2, so 8 + 3 = 11 are written.
    EXPECT_EQ(budget == 0 ? 24u : 11u, written);
    const u32 lastWord = budget == 0 ? (2 << 9) + 7 : (1 << 9) + 2;
    EXPECT_EQ(0x1234, Rig::Get16(shown, lastWord * 2));
    // This buffer was the displayed one during the first erase, so it also shows that the early
    // call did not use the unlatched registers.
    for (u8 b : rig.fb[rig.r.displayedFramebuffer ^ 1]) ASSERT_EQ(0, b);
  }
}

// ---- GPU path ----

TEST(Vdp1Quads, NormalSpriteCornersMoveToThePixelsOuterEdges) {
  Rig rig(Renderer::Gpu);
  rig.r.BeginDrawing();
  rig.Command(0, {0, 0, 0, 0, 0, u16((16 / 8) << 8 | 8), 100, 50});
  rig.r.DrawCommand(0);
  rig.r.EndDrawing();
  ASSERT_EQ(1u, rig.r.frame.quads.size());
  const Quad& q = rig.r.frame.quads[0];
  const float expected[4][2] = {{100, 50}, {116, 50}, {116, 58}, {100, 58}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i][0], q.corners[i][0]) << i;
    EXPECT_EQ(expected[i][1], q.corners[i][1]) << i;
  }
  EXPECT_EQ(8, q.steps);
  // B and C moved right, C and D down: the shader walks from the corners' own pixels.
  EXPECT_EQ(0xB4, q.flags >> 8);
  ASSERT_EQ(1u, rig.r.frame.events.size());
  EXPECT_EQ((std::array<u32, 4>{2, 0, 1, 0}), rig.r.frame.events[0]);
  EXPECT_EQ(1u, rig.r.frame.vdp1Copies.size());
}

TEST(Vdp1Quads, ShapesFromTheCommandKinds) {
  Rig rig(Renderer::Gpu);
  rig.r.BeginDrawing();
  rig.Command(0, {0, 0, 0, 0, 0, 0, 20, 30});                            // empty sprite: 1 pixel
  rig.Command(32, {1 | (2 << 8), 0, 0, 0, 0, 0, 50, 0, 7, 4, 0, 0});     // centred zoom, XB 7
  rig.Command(64, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0});                       // zero-length line
  for (u32 at : {0u, 32u, 64u}) rig.r.DrawCommand(at);
  rig.r.EndDrawing();
  const auto& quads = rig.r.frame.quads;
  ASSERT_EQ(3u, quads.size());
  EXPECT_EQ(20, quads[0].corners[0][0]);
  EXPECT_EQ(21, quads[0].corners[2][0]);
  EXPECT_EQ(31, quads[0].corners[2][1]);
  EXPECT_EQ(47, quads[1].corners[0][0]);   // 50 - 3
  // The zoom covers dots 47 to 54, eight of them for a width word of 7, because the far edge is
  // included.
  EXPECT_EQ(55, quads[1].corners[1][0]);   // 50 + 4, moved to the pixel's right edge
  const float line[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(line[i][0], quads[2].corners[i][0]) << i;
    EXPECT_FLOAT_EQ(line[i][1], quads[2].corners[i][1]) << i;
  }
  EXPECT_EQ(1u | 32u, quads[2].flags & 0xFF);  // a line, untextured
}

TEST(Vdp1Quads, WidescreenMovesQuadsAndStretchesEdgeClips) {
  Rig rig(Renderer::Gpu);
  rig.r.extraWidth = 48;
  rig.r.BeginDrawing();
  rig.Command(0, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 319, 223});  // system clip to the screen
  rig.Command(32, {4, 0, 0, 0, 0, 0, 0, 0, 9, 0, 9, 9, 0, 9});
  rig.r.DrawCommand(0);
  rig.r.DrawCommand(32);
  rig.r.EndDrawing();
  ASSERT_EQ(1u, rig.r.frame.quads.size());
  const Quad& q = rig.r.frame.quads[0];
  EXPECT_EQ(48, q.corners[0][0]);
  EXPECT_EQ(0, q.clip[0]);
  // The clip's 320 dots grow by 48 on each side: 320 + 2 * 48 = 416. The quad keeps its size and
  // only moves right by 48.
  EXPECT_EQ(416, q.clip[2]);
  // The erase that spans the screen spans the widened picture.
  rig.r.WriteVdp1Reg(0x0A, u16((40 << 9) | 223));
  rig.r.SwapFramebuffer();
  rig.r.EraseFramebuffer(0);
  const Quad& erase = rig.r.frame.quads.back();
  EXPECT_EQ(0, erase.corners[0][0]);
  EXPECT_EQ(416, erase.corners[1][0]);
  EXPECT_EQ(9, erase.flags);
}

TEST(Vdp1Quads, ModesTheGpuCannotDrawAreCountedPerQuad) {
  Rig rig(Renderer::Gpu);
  rig.r.BeginDrawing();
  rig.Command(0, {4, 0, 0x8003, 0, 0, 0, 0, 0, 9, 0, 9, 9, 0, 9});
  rig.Command(32, {5, 0, 0x8003, 0, 0, 0, 0, 0, 9, 0, 9, 9, 0, 9});
  rig.r.DrawCommand(0);
  EXPECT_EQ(1u, rig.r.gpuUnsupportedCommands);
  rig.r.DrawCommand(32);
  // A polyline becomes one quad for each of its four edges, so it adds 4 to the polygon's 1.
  EXPECT_EQ(5u, rig.r.gpuUnsupportedCommands);
}

TEST(Vdp1Quads, DoubleInterlaceHalvesQuadsButNotErases) {
  Rig rig(Renderer::Gpu);
  rig.Reg(0, 0x80C0);          // double-density interlace
  rig.r.WriteVdp1Reg(0x02, 8);  // double interlace drawing
  rig.r.SetResolution(320, 448, false);
  rig.r.BeginDrawing();
  rig.Command(0, {4, 0, 0, 0, 0, 0, 0, 0, 9, 0, 9, 9, 0, 9});
  rig.r.DrawCommand(0);
  rig.r.EndDrawing();
  const Quad& q = rig.r.frame.quads[0];
  // The bottom edge is at (9 + 1) / 2 = 5, halved after the corner has moved to the pixel's outer
  // edge.
  EXPECT_FLOAT_EQ(5, q.corners[2][1]);
  EXPECT_EQ(64, q.flags & 0xC0);  // walked over the even lines
  // The clip's last line, 256, is the even field's line 128.
  EXPECT_FLOAT_EQ(129, q.clip[3]);
  rig.r.WriteVdp1Reg(0x0A, u16((40 << 9) | 100));
  rig.r.SwapFramebuffer();
  rig.r.EraseFramebuffer(0);
  EXPECT_FLOAT_EQ(201, rig.r.frame.quads.back().corners[2][1]);
}

}  // namespace
}  // namespace videotest
