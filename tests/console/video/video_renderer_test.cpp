// The renderer object: display latching, picture rows, the save-state section and the software
// composition of sprites and layers by priority.
#include <gtest/gtest.h>

#include <cstring>

#include "console/video/video_memory.h"
#include "tests/console/video/video_rig.h"

namespace videotest {
namespace {

TEST(Renderer, DisplayOnWaitsForTheLatchButOffIsImmediate) {
  Rig rig;
  rig.Reg(0, 0x8000);
  EXPECT_EQ(0, rig.r.vdp2.displayLatched);
  rig.r.LatchDisplayMode();
  EXPECT_EQ(1, rig.r.vdp2.displayLatched);
  rig.Reg(0, 0x0000);
  EXPECT_EQ(0, rig.r.vdp2.displayLatched);
}

TEST(Renderer, SetResolutionRepaintsButNeverShrinksThePicture) {
  Rig rig;
  ASSERT_EQ(704u * 512u, rig.r.Picture().size());
  std::fill(rig.r.PictureToWrite().begin(), rig.r.PictureToWrite().end(), 0x12345678u);
  rig.r.SetResolution(640, 448, false);
  EXPECT_EQ(704u * 512u, rig.r.Picture().size());
  EXPECT_EQ(0xFF000000u, rig.r.Picture()[640 * 448 - 1]);
  EXPECT_EQ(0x12345678u, rig.r.Picture()[640 * 448]);
}

TEST(Renderer, InterlacedLinesLandOnTheirFieldsRow) {
  for (bool exclusive : {false, true}) {
    Rig rig;
    rig.Reg(0, 0x80C0);            // display on, double-density interlace
    rig.Reg(86, 0x0003);           // back screen colour at 0x60000
    Rig::Put16(rig.vdp2, 0x60000, 0x001F);
    rig.r.SetField(true);
    rig.r.LatchDisplayMode();
    rig.r.SetResolution(320, 448, exclusive);
    std::fill(rig.r.PictureToWrite().begin(), rig.r.PictureToWrite().end(), 0u);
    rig.r.RenderLine(10);
    const u32 row = exclusive ? 10 : 21;
    EXPECT_EQ(0xF8u, rig.r.Picture()[row * 320] & 0xFFFFFF) << exclusive;
    EXPECT_EQ(0u, rig.r.Picture()[(row - 1) * 320]) << exclusive;
  }
}

TEST(Renderer, DrawingOffDoesNothing) {
  std::vector<u8> vdp1(0x80000), fb0(0x40000), fb1(0x40000), vdp2(0x80000), cram(0x1000);
  Renderer r(Memory{vdp1.data(), fb0.data(), fb1.data(), vdp2.data(), cram.data()});
  int calls = 0;
  r.SetMode(Renderer::Off, [&](const u32*, u32, u32) { ++calls; }, nullptr);
  r.RenderLine(0);
  r.EndFrame();
  EXPECT_EQ(0, calls);
  EXPECT_EQ(0u, r.framesEnded);
  EXPECT_TRUE(r.Picture().empty());
}

TEST(Renderer, ResetKeepsTheFieldAndRefillPaintsBlack) {
  Rig rig;
  rig.r.SetField(true);
  rig.Reg(16, 0x001F);
  rig.r.PictureToWrite()[5] = 0x00ABCDEF;
  rig.r.Reset(false);
  EXPECT_EQ(1, rig.r.vdp2.field);
  EXPECT_EQ(0, rig.r.vdp2.nbgOn[0]);
  EXPECT_EQ(0x00ABCDEFu, rig.r.Picture()[5]);
  rig.r.Reset(true);
  EXPECT_EQ(0xFF000000u, rig.r.Picture()[5]);
}

TEST(Renderer, IsACopyableValue) {
  Rig rig;
  rig.Reg(16, 0x0003);
  Renderer copy = rig.r;
  rig.Reg(16, 0x0000);
  rig.r.PictureToWrite()[0] = 1;
  EXPECT_EQ(1, copy.vdp2.nbgOn[1]);
  EXPECT_NE(1u, copy.Picture()[0]);
  rig.r = std::move(copy);
  EXPECT_EQ(1, rig.r.vdp2.nbgOn[1]);
}

// ---- The "VIDE" section ----

std::vector<u8> Saved(Rig& rig) {
  Archive w = Archive::Writer();
  rig.r.Serialize(w);
  return w.data;
}

TEST(RendererState, RoundTripsAndEmptiesTheFramesLists) {
  Rig a(Renderer::Gpu);
  a.Reg(0, 0x8001);
  a.Reg(16, 0x0015);
  a.Reg(89, 0x0101);
  a.r.SetResolution(352, 240, false);
  a.r.SetField(true);
  a.r.localX = -7;
  a.r.displayedFramebuffer = 0;
  a.r.scroll[2] = {1, 2, 3, 0x400};
  a.r.frame.quads.resize(3);
  const std::vector<u8> bytes = Saved(a);
  EXPECT_EQ(4u + 512 + 44 + 1324 + 20 + 4 + 13 + 64 + 24, bytes.size());
  EXPECT_EQ(0, std::memcmp(bytes.data(), "EDIV", 4));

  Rig b(Renderer::Gpu);
  b.r.frame.quads.resize(5);
  Archive rd = Archive::Reader(bytes);
  b.r.Serialize(rd);
  EXPECT_TRUE(rd.Ok());
  EXPECT_EQ(0, std::memcmp(&a.r.vdp2, &b.r.vdp2, sizeof(Vdp2Regs)));
  EXPECT_EQ(352u, b.r.displayWidth);
  EXPECT_EQ(-7, b.r.localX);
  EXPECT_EQ(0u, b.r.displayedFramebuffer);
  EXPECT_EQ(0x400u, b.r.scroll[2].table);
  EXPECT_TRUE(b.r.frame.quads.empty());
  EXPECT_EQ(1, b.r.frame.loaded);
}

TEST(RendererState, SavedBytesAreTheSameForACopy) {
  // Padding bytes of the raw records must not carry whatever a copy or a temporary left there.
  Rig a;
  a.Reg(84, 0x8001);
  a.Reg(86, 0x8002);
  a.r.WriteVdp1Reg(0x02, 0x1F);
  Renderer copy = a.r;
  Archive w = Archive::Writer();
  copy.Serialize(w);
  EXPECT_EQ(Saved(a), w.data);
  const size_t vdp1At = 4 + 512;
  for (size_t pad = 9; pad < 12; ++pad) EXPECT_EQ(0, w.data[vdp1At + pad]) << pad;
  const size_t lineColorPad = vdp1At + 44 + 987;
  EXPECT_EQ(0, w.data[lineColorPad]);
}

TEST(RendererState, WrongTagClearsOkButTheFieldsAreStillRead) {
  Rig a;
  a.r.SetResolution(704, 480, false);
  std::vector<u8> bytes = Saved(a);
  bytes[0] ^= 0xFF;
  Rig b;
  Archive rd = Archive::Reader(bytes);
  b.r.Serialize(rd);
  EXPECT_FALSE(rd.Ok());
  EXPECT_EQ(704u, b.r.displayWidth);
}

TEST(RendererState, OutOfRangeValuesAreRefused) {
  const size_t widthAt = 4 + 512 + 44 + 1324 + 20 + 4;
  const size_t shownAt = widthAt - 4;
  const size_t tvAt = 4 + 512;  // Vdp1Regs: its mode bits and geometry must agree
  struct Case {
    const char* what;
    size_t at;
    u32 value;
  } cases[] = {{"display width", widthAt, 5000},
               {"display height", widthAt + 4, 0},
               {"displayed framebuffer", shownAt, 2},
               {"VDP1 line shift", tvAt + 20, 40}};
  for (const Case& c : cases) {
    Rig a;
    std::vector<u8> bytes = Saved(a);
    std::memcpy(bytes.data() + c.at, &c.value, 4);
    Rig b;
    Archive rd = Archive::Reader(bytes);
    b.r.Serialize(rd);
    EXPECT_FALSE(rd.Ok()) << c.what;
    EXPECT_EQ(320u, b.r.displayWidth) << c.what;
    EXPECT_EQ(9u, b.r.vdp1.lineShift) << c.what;
  }
}

TEST(RendererState, TheDecodedRecordIsRebuiltFromTheRegisters) {
  Rig a;
  a.Reg(20, 0x0012);
  a.Reg(16, 0x0001);
  std::vector<u8> bytes = Saved(a);
  const size_t recordAt = 4 + 512 + 44;
  // Scribble over the decoded copy: a plane address far outside memory, an absurd bitmap width.
  std::memset(bytes.data() + recordAt + 24, 0xEE, 700);
  Rig b;
  Archive rd = Archive::Reader(bytes);
  b.r.Serialize(rd);
  EXPECT_TRUE(rd.Ok());
  EXPECT_EQ(0, std::memcmp(&a.r.vdp2, &b.r.vdp2, sizeof(Vdp2Regs)));
  EXPECT_EQ(512u, b.r.vdp2.nbg[0].bitmapWidth);
}

// ---- Composition ----

// NBG0: a 256-colour bitmap whose every dot has code 9; sprites from the displayed framebuffer.
struct ComposeRig : Rig {
  ComposeRig() {
    Reg(0, 0x8000);
    Reg(8, 0x44EE);
    Reg(9, 0xEEEE);
    Reg(12, 0xFFFF);
    Reg(13, 0xFFFF);
    Reg(16, 0x0001);
    Reg(20, 0x0012);
    Reg(60, 1);
    Reg(62, 1);
    Reg(124, 3);
    Reg(86, 0x0003);  // back screen colour at 0x60000
    Rig::Put16(vdp2, 0x60000, 0x03E0);
    std::memset(vdp2.data(), 9, 0x20000);
    Put16(cram, 2 * 9, 0x7C00);  // layer: blue
    Put16(cram, 2 * 5, 0x001F);  // sprite: red
    r.LatchDisplayMode();
  }
  void Sprite(u32 x, u16 word) { Put16(fb[r.displayedFramebuffer], 2 * x, word); }
  u32 Dot(u32 x) {
    r.BeginFrame();
    r.RenderLine(0);
    return r.Picture()[x] & 0xFFFFFF;
  }
};

constexpr u32 kBlue = 0xF80000, kRed = 0xF8, kGreen = 0xF800;

TEST(Composition, EqualPriorityGoesToTheSprite) {
  ComposeRig t;
  t.Reg(120, 3);  // sprite priority number 0 has priority 3
  t.Sprite(0, 0x0005);
  EXPECT_EQ(kRed, t.Dot(0));
  EXPECT_EQ(kBlue, t.Dot(1));
  t.Reg(124, 4);
  EXPECT_EQ(kBlue, t.Dot(0));
}

TEST(Composition, NormalShadowHalvesTheLayerUnderneathWhenItsShadowIsOn) {
  for (u16 shadow : {0, 1}) {
    ComposeRig t;
    t.Reg(120, 7);
    t.Reg(113, shadow);
    t.Sprite(0, 0x07FE);  // type 0: the largest code minus 1
    EXPECT_EQ(shadow ? (kBlue >> 1) & 0x7F7F7F : kBlue, t.Dot(0)) << shadow;
  }
}

TEST(Composition, MsbShadowOfSpriteTypeTwo) {
  ComposeRig t;
  t.Reg(112, 2);         // type 2, no sprite window
  t.Reg(113, 1);
  t.Reg(120, 0x0001);    // priority number 0: 1, below the layer
  t.Sprite(0, 0x8005);
  EXPECT_EQ((kBlue >> 1) & 0x7F7F7F, t.Dot(0));
  t.Reg(120, 0x0007);    // the sprite wins and halves itself
  EXPECT_EQ((kRed >> 1) & 0x7F7F7F, t.Dot(0));
}

TEST(Composition, DisplayOffShowsTheBorderColour) {
  ComposeRig t;
  t.Dot(0);          // a line with the display on reads the back screen's colour
  t.Reg(0, 0x0100);  // display off, border colour mode
  t.r.LatchDisplayMode();
  t.r.BeginFrame();
  t.r.RenderLine(0);
  EXPECT_EQ(0xFF000000u | kGreen, t.r.Picture()[0]);
}

TEST(Composition, ColourOffsetsClamp) {
  struct Case {
    u16 red;
    u32 expected;
  } cases[] = {{255, 0xFF}, {0x100, 0x00}};  // +255, -256
  for (const Case& c : cases) {
    ComposeRig t;
    Rig::Put16(t.cram, 2 * 9, 0x0008);  // red 0x40
    t.Reg(136, 0x0001);            // NBG0 offset on, set A
    t.Reg(138, c.red);
    EXPECT_EQ(c.expected, t.Dot(0)) << c.red;
  }
}

TEST(Composition, LinesAskingForWhatIsNotDrawnAreCounted) {
  ComposeRig t;
  t.Reg(118, 0x0004);  // NBG2 colour calculation
  t.Dot(0);
  EXPECT_EQ(1u, t.r.lineCounters[24]);
  ComposeRig rbg1;
  rbg1.Reg(16, 0x0021);  // NBG0 and RBG1
  rbg1.Dot(0);
  EXPECT_EQ(0u, rbg1.r.lineCounters[14]);  // the NBG0 slot is RBG1's and is not drawn
  EXPECT_EQ(kGreen, rbg1.Dot(0));
}

// A stand-in comparison renderer: a flat picture and empty layer lines.
struct FlatReference : Reference {
  std::vector<u32> picture = std::vector<u32>(704 * 512, 0x00123456);
  u32 layerLines = 0;
  bool LayerLine(u32, u32 width, u32* colors, u8* priorities) override {
    ++layerLines;
    std::fill(colors, colors + width, 0u);
    std::fill(priorities, priorities + width, u8(0));
    return true;
  }
  void SpriteExtras(u32 width, u8* special, u8* sow) override {
    std::fill(special, special + width, u8(2));
    std::fill(sow, sow + width, u8(0));
  }
  const u32* Picture() override { return picture.data(); }
};

TEST(Composition, CompareModeTakesWhatItCannotDrawFromTheReference) {
  ComposeRig t;
  FlatReference ref;
  t.r.SetMode(Renderer::Compare, [](const u32*, u32, u32) {}, &ref);
  t.r.SetResolution(320, 224, false);
  t.Reg(118, 0x0001);  // NBG0 asks for colour calculation: the whole line is the reference's
  t.Dot(0);
  EXPECT_EQ(0x123456u, t.r.Picture()[0] & 0xFFFFFF);
  EXPECT_EQ(1u, t.r.linesToReference);
  t.Reg(118, 0);
  t.Dot(0);  // drawn here, NBG0 compared against the reference's empty line
  EXPECT_EQ(kBlue, t.r.Picture()[0] & 0xFFFFFF);
  EXPECT_EQ(320u, t.r.lineCounters[2]) << "every NBG0 dot differs from the empty reference line";
  EXPECT_GE(ref.layerLines, 2u);
  t.r.EndFrame();
  EXPECT_EQ(1u, t.r.framesDiffer);
}

TEST(Composition, HighResolutionDoublesSixteenBitSprites) {
  ComposeRig t;
  t.Reg(0, 0x8002);
  t.r.SetResolution(704, 224, false);
  t.Reg(120, 7);
  t.Sprite(1, 0x0005);
  t.Dot(0);
  EXPECT_EQ(kBlue, t.r.Picture()[1] & 0xFFFFFF);
  EXPECT_EQ(kRed, t.r.Picture()[2] & 0xFFFFFF);
  EXPECT_EQ(kRed, t.r.Picture()[3] & 0xFFFFFF);
  EXPECT_EQ(kBlue, t.r.Picture()[4] & 0xFFFFFF);
}

}  // namespace
}  // namespace videotest
