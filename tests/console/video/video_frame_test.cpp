// GPU mode: the per-line rows, the wide splits and the Frame handed to the GPU path.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/console/video/video_rig.h"

namespace videotest {
namespace {

// NBG0: a 256-colour bitmap whose dot x of every line has code x & 0xFF; back screen green.
struct GpuRig : Rig {
  int handed = 0;
  // A copy, since the renderer empties its own lists once the callback has run.
  Frame last;
  GpuRig() : Rig(Renderer::Gpu) {
    Reg(0, 0x8000);
    Reg(8, 0x44EE);
    Reg(9, 0xEEEE);
    Reg(12, 0xFFFF);
    Reg(13, 0xFFFF);
    Reg(16, 0x0101);
    Reg(20, 0x0012);
    Reg(60, 1);
    Reg(62, 1);
    Reg(124, 3);
    Reg(86, 0x0003);
    // The back screen's one colour, five bits of green at full strength, at the address register
    // 86 selects (3 * 0x20000).
    Put16(vdp2, 0x60000, 0x03E0);
    // Each line takes 512 bytes, and codes repeat after 256 dots: dot 300 has code 44.
    for (u32 y = 0; y < 256; ++y)
      for (u32 x = 0; x < 512; ++x) vdp2[y * 512 + x] = u8(x);
    r.frameCallback = [this](const Frame& f) {
      ++handed;
      last = f;
    };
    r.LatchDisplayMode();
  }
  void Frame1() {
    r.BeginFrame();
    for (u32 line = 0; line < r.displayHeight; ++line) r.RenderLine(line);
    r.EndFrame();
  }
};

TEST(GpuFrame, PlainRowsWithoutWidescreen) {
  GpuRig t;
  t.r.BeginDrawing();
  t.Command(0, {4, 0, 0, 0x801F, 0, 0, 0, 0, 9, 0, 9, 9, 0, 9});
  t.r.DrawCommand(0);
  t.r.EndDrawing();
  t.Frame1();
  ASSERT_EQ(1, t.handed);
  EXPECT_EQ(320u, t.last.rowWidth);
  EXPECT_EQ(224u, t.last.lines);
  EXPECT_EQ(0u, t.last.extraDots);
  EXPECT_EQ(1u, t.last.quads.size());
  EXPECT_EQ(1u, t.last.vdp1Copies.size());
  // The NBG0 row: colour in the low 24 bits, priority on top.
  const u32 dot = t.r.rowPlanes[1][5 * 320 + 7];
  // The 3 is the priority written to register 124; dot 7 has code 7, hence the palette entry
  // compared next.
  EXPECT_EQ(3u, dot >> 24);
  EXPECT_EQ(t.r.PaletteColor(7) & 0xFFFFFF, dot & 0xFFFFFF);
  // Green 31 of the 0x03E0 entry widens to 31 * 8 = 0xF8 in the second byte, under an opaque top
  // byte.
  EXPECT_EQ(0xFF000000u | 0xF800u, t.r.backRows[5]);
  EXPECT_EQ(0u, t.r.rowPlanes[0][5 * 320 + 7]) << "RBG0 is off";
  // The lists are emptied once handed over.
  EXPECT_TRUE(t.r.frame.quads.empty());
  EXPECT_TRUE(t.r.frame.events.empty());
  EXPECT_TRUE(t.r.frame.vdp1Copies.empty());
}

TEST(GpuFrame, WidescreenHighResolutionSizes) {
  GpuRig t;
  t.Reg(0, 0x8002);
  t.Reg(16, 0x0111);  // RBG0 shown too
  t.r.SetResolution(704, 224, false);
  t.r.extraWidth = 40;
  t.Frame1();
  ASSERT_EQ(1, t.handed);
  // The extra width is per side and in normal-resolution dots, so it doubles here: 704 + 2 * 80 =
  // 864. The floor keeps half of that, 432.
  EXPECT_EQ(864u, t.last.rowWidth);
  EXPECT_EQ(432u, t.last.floorWidth);
  EXPECT_EQ(0u, t.last.extraDots) << "RBG0 is shown and the rotation is not widened";
  t.r.rotationWidened = 1;
  t.Frame1();
  EXPECT_EQ(80u, t.last.extraDots);
}

TEST(GpuFrame, DisplayOffKeepsTheRowsAndClearsTheBackEntry) {
  GpuRig t;
  // The first frame fills the rows, so the second can show which of them a switched-off display
  // leaves alone.
  t.Frame1();
  const u32 before = t.r.rowPlanes[1][3 * 320 + 9];
  ASSERT_NE(0u, before);
  t.Reg(0, 0x0000);
  t.Frame1();
  EXPECT_EQ(0u, t.r.backRows[3]);
  EXPECT_EQ(before, t.r.rowPlanes[1][3 * 320 + 9]);
}

TEST(GpuFrame, WideSplitWithNoLeftPartMovesOnlyTheRight) {
  GpuRig t;
  t.r.extraWidth = 32;
  // The last two numbers are the left and right split points, counted from the picture's own left
  // edge. Dot 300 sits at 32 + 300 = 332 in the 384-dot row and moves 32 to the right, to 364. The
  // gap it leaves and the empty left margin become 0, and the last 32 dots fall off the end.
  t.r.wideSplits = {{0, 0, 10, 0, 300}};
  std::vector<u32> row(384);
  for (u32 i = 0; i < 384; ++i) row[i] = i + 1;
  t.r.SplitLine(0, 5, row.data());
  for (u32 i = 0; i < 32; ++i) EXPECT_EQ(0u, row[i]) << i;
  for (u32 i = 32; i < 332; ++i) EXPECT_EQ(i + 1, row[i]) << i;
  for (u32 i = 332; i < 364; ++i) EXPECT_EQ(0u, row[i]) << i;
  for (u32 i = 364; i < 384; ++i) EXPECT_EQ(i - 32 + 1, row[i]) << i;
  std::vector<u32> other(384, 7);
  t.r.SplitLine(0, 10, other.data());  // past the entry's rows
  EXPECT_EQ(std::vector<u32>(384, 7), other);
  t.r.wideSplitsOn = 0;
  t.r.SplitLine(0, 5, other.data());
  EXPECT_EQ(std::vector<u32>(384, 7), other);
}

TEST(GpuFrame, DoubleDensityInterlaceFillsBothFieldsRows) {
  GpuRig t;
  t.Reg(0, 0x80C0);
  t.r.SetResolution(320, 448, false);
  t.r.SetField(false);
  t.r.LatchDisplayMode();
  t.r.BeginFrame();
  t.r.RenderLine(5);
  EXPECT_NE(0u, t.r.backRows[10]);
  EXPECT_NE(0u, t.r.backRows[11]);
  EXPECT_EQ(0u, t.r.backRows[12]);
  t.r.bothFields = false;
  t.r.RenderLine(6);
  EXPECT_NE(0u, t.r.backRows[12]);
  EXPECT_EQ(0u, t.r.backRows[13]);
}

TEST(GpuFrame, HiddenFramesHandNothingOver) {
  GpuRig t;
  t.r.hiddenFrame = true;
  t.r.BeginDrawing();
  t.r.EndDrawing();
  t.Frame1();
  EXPECT_EQ(0, t.handed);
  // The copy made by EndDrawing must not stay behind for the next shown frame, though the hidden
  // frame still counts as ended.
  EXPECT_TRUE(t.r.frame.vdp1Copies.empty());
  EXPECT_EQ(1u, t.r.framesEnded);
}

}  // namespace
}  // namespace videotest
