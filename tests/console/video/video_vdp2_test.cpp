// VDP2: register decoding and access slots, scroll layers, windows, the rotation layer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "console/video/video_memory.h"
#include "tests/console/video/video_rig.h"

namespace videotest {
namespace {

// ---- Register decoding and access cycles ----

struct Slots {
  u16 a0[2] = {0xFFFF, 0xFFFF}, a1[2] = {0xFFFF, 0xFFFF}, b0[2] = {0xFFFF, 0xFFFF},
      b1[2] = {0xFFFF, 0xFFFF};
};

Vdp2Regs DecodeWith(const Slots& s, std::initializer_list<std::pair<u32, u16>> more = {}) {
  u16 w[256] = {};
  w[8] = s.a0[0], w[9] = s.a0[1], w[10] = s.a1[0], w[11] = s.a1[1];
  w[12] = s.b0[0], w[13] = s.b0[1], w[14] = s.b1[0], w[15] = s.b1[1];
  w[16] = 0x000F;  // all four scroll layers on
  for (auto [index, value] : more) w[index] = value;
  Vdp2Regs r = {};
  r.Decode(w);
  return r;
}

TEST(Vdp2Decode, NoAccessSlotsMeansNoBanks) {
  const Vdp2Regs r = DecodeWith(Slots{});
  for (const LayerRegs& l : r.nbg)
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(0, l.nameBanks[b]);
      EXPECT_EQ(0, l.characterBanks[b]);
    }
}

TEST(Vdp2Decode, LateNamesAndDelaysFromTheSlotOrder) {
  struct Case {
    const char* what;
    int layer;
    u16 a0[2];
    bool late;
    u32 delay;
  } cases[] = {
      {"NBG0 names at T0, characters at T3: the T0 rule exempts it", 0, {0x0FF4, 0xFFFF}, false, 0},
      {"NBG2 names at T4, characters at T0: allowed", 2, {0x6FFF, 0x2FFF}, false, 0},
      {"NBG2 names at T0, characters at T3: a cell late", 2, {0x2FF6, 0xFFFF}, false, 8},
      {"NBG0 names at T1, characters at T4: late names", 0, {0xF0FF, 0x4FFF}, true, 0},
  };
  for (const Case& c : cases) {
    Slots s;
    s.a0[0] = c.a0[0];
    s.a0[1] = c.a0[1];
    const Vdp2Regs r = DecodeWith(s);
    const LayerRegs& l = r.nbg[c.layer];
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(c.late, l.lateNames[b] != 0) << c.what;
      EXPECT_EQ(c.delay, l.bankDelay[b]) << c.what;
    }
    EXPECT_EQ(1, l.nameBanks[0]) << c.what;
    EXPECT_EQ(1, l.nameBanks[1]) << c.what << ": A1 follows A0 while bank A is not split";
  }
}

TEST(Vdp2Decode, ColourCountsTurnOtherLayersOff) {
  const Vdp2Regs direct = DecodeWith(Slots{}, {{20, 4 << 4}});
  EXPECT_EQ(1, direct.shown[2]);
  EXPECT_EQ(0, direct.shown[3]);
  EXPECT_EQ(0, direct.shown[4]);
  EXPECT_EQ(0, direct.shown[5]);
  const Vdp2Regs many = DecodeWith(Slots{}, {{20, 2 << 4}});
  EXPECT_EQ(1, many.shown[3]);
  EXPECT_EQ(0, many.shown[4]);
  EXPECT_EQ(1, many.shown[5]);
}

TEST(Vdp2Decode, Rbg1TakesBankB) {
  Slots s;
  s.a0[0] = 0x1FFF;  // NBG1 names at T0
  s.a0[1] = 0x5FFF;  // NBG1 characters at T4
  s.b0[0] = 0x1FFF;
  s.b0[1] = 0x5FFF;
  const Vdp2Regs r = DecodeWith(s, {{16, 0x003F}, {7, 0x0300}});  // RBG0, RBG1; both banks split
  EXPECT_EQ((std::array<u8, 4>{0, 0, 0, 1}), std::to_array(r.nbg[0].nameBanks));
  EXPECT_EQ((std::array<u8, 4>{0, 0, 1, 0}), std::to_array(r.nbg[0].characterBanks));
  EXPECT_EQ(1, r.nbg[1].nameBanks[0]);
  EXPECT_EQ(0, r.nbg[1].nameBanks[2]);
  EXPECT_EQ(0, r.nbg[1].characterBanks[2]);
}

TEST(Vdp2Decode, RecordDependsOnlyOnTheRegisterFile) {
  Rig one, two;
  const std::pair<u32, u16> writes[] = {{0, 0x8000}, {7, 0x1234}, {16, 0x001F}, {20, 0x1213},
                                        {29, 0x5A5A}, {32, 0x0102}, {88, 3},     {112, 0x0035},
                                        {8, 0x0123}, {137, 0x55}};
  for (auto [i, v] : writes) one.Reg(i, v);
  for (int k = int(std::size(writes)) - 1; k >= 0; --k) two.Reg(writes[k].first, writes[k].second);
  EXPECT_EQ(0, std::memcmp(&one.r.vdp2, &two.r.vdp2, sizeof(Vdp2Regs)));
}

// A write decodes only the fields its register feeds: the record must still be the whole file's
// decode, over random register files and writes to every register.
TEST(Vdp2Decode, AWriteLeavesTheRecordTheWholeFileDecodes) {
  std::mt19937 rng(16);
  u16 w[256];
  for (u32 round = 0; round < 300; ++round) {
    for (u16& v : w) v = u16(rng());
    auto kept = std::make_unique<Vdp2Regs>();
    auto fresh = std::make_unique<Vdp2Regs>();
    std::memset(kept.get(), 0, sizeof(Vdp2Regs));
    kept->Decode(w);
    for (u32 write = 0; write < 64; ++write) {
      const u32 index = write % 2 ? rng() % 256 : write % 4 ? 104 + rng() % 40 : 16;
      w[index] = u16(rng());
      kept->DecodeWrite(w, index);
      std::memset(fresh.get(), 0, sizeof(Vdp2Regs));
      fresh->Decode(w);
      ASSERT_EQ(0, std::memcmp(kept.get(), fresh.get(), sizeof(Vdp2Regs)))
          << "round " << round << " register " << index;
    }
  }
}

TEST(Vdp2Decode, PlaneAddressesFollowCellAndNameSize) {
  // NBG0 one-word names of 1x1 cells: 8 KB pages; two-word names of 2x2 characters: 4 KB.
  const Vdp2Regs one = DecodeWith(Slots{}, {{24, 0x8000}, {32, 0x0503}});
  EXPECT_EQ(3u << 13, one.nbg[0].planes[0]);
  EXPECT_EQ(5u << 13, one.nbg[0].planes[1]);
  const Vdp2Regs two = DecodeWith(Slots{}, {{20, 1}, {29, 3}, {32, 0x0503}});
  EXPECT_EQ((3u & 0xFC) << 12, two.nbg[0].planes[0]);
  EXPECT_EQ((5u & 0xFC) << 12, two.nbg[0].planes[1]);
}

// ---- Scroll layers ----

// NBG0 of 16-colour 1x1 cells with one-word names: names from plane address 0x2000, characters
// from 0x4000 (character 0x200), both read through bank A0.
struct CellLayer : Rig {
  explicit CellLayer(Renderer::Mode mode = Renderer::Software, u16 slots0 = 0x04EE) : Rig(mode) {
    Reg(0, 0x8000);     // display on, 320 dots
    Reg(8, slots0);
    Reg(9, 0xEEEE);
    Reg(12, 0xFFFF);
    Reg(13, 0xFFFF);
    Reg(16, 0x0001);    // NBG0 on, code 0 transparent
    Reg(24, 0x8000);    // one-word names
    Reg(32, 0x0101);    // every plane at map 1
    Reg(33, 0x0101);
    Reg(60, 0x0001);    // zoom 1.0
    Reg(62, 0x0001);
    Reg(124, 0x0003);   // priority 3
    for (u32 e = 0; e < 1024; ++e) Palette(e, u16(e * 37));  // a distinct colour per entry
    r.LatchDisplayMode();
  }
  // The one-word name of cell (cx, cy) of the first page.
  void Name(u32 cx, u32 cy, u16 name) { Put16(vdp2, 0x2000 + 2 * (cy * 64 + cx), name); }
  // Character c: every dot of row y has the code row[x].
  void Character(u32 c, const u8 codes[8]) {
    for (u32 y = 0; y < 8; ++y)
      for (u32 x = 0; x < 8; x += 2) vdp2[c * 32 + y * 4 + x / 2] = u8((codes[x] << 4) | codes[x + 1]);
  }
  void Palette(u32 entry, u16 colour) { Put16(cram, 2 * entry, colour); }
  // Draws one line (software composition runs the layer).
  const Renderer::LayerOutput& Line(u32 line) {
    if (line == 0) r.BeginFrame();
    r.RenderLine(line);
    return r.layers[2];
  }
};

constexpr u8 kRamp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr u8 kSolid3[8] = {3, 3, 3, 3, 3, 3, 3, 3};

TEST(Vdp2Layers, PaletteNumberAndColourOffset) {
  CellLayer t;
  t.Reg(114, 1);  // colour offset 0x100
  t.Character(0x200, kSolid3);
  t.Name(0, 0, u16((5 << 12) | 0x200));
  t.Palette(0x153, 0x7C1F);
  const auto& out = t.Line(0);
  EXPECT_EQ(3, out.flags[0]);
  EXPECT_EQ(Convert555(0x7C1F), out.colors[0]);
}

TEST(Vdp2Layers, ColourRamModeZeroWrapsAtEntry1024) {
  CellLayer t;
  t.Reg(16, 0x0101);  // code 0 drawn
  t.Reg(114, 4);      // colour offset 0x400
  t.Name(0, 0, 0x200);
  t.Palette(0, 0x03E0);
  EXPECT_EQ(Convert555(0x03E0), t.Line(0).colors[0]);
}

TEST(Vdp2Layers, NamesFromABankWithoutAccessReadAsNameZero) {
  CellLayer t;
  t.Reg(32, 0x2020);  // planes in bank B0, which has no slot
  t.Reg(33, 0x2020);
  t.Character(0, kSolid3);  // character 0 lies in bank A0, which the layer may read
  t.Palette(3, 0x001F);
  const auto& out = t.Line(0);
  EXPECT_EQ(3, out.flags[0]);
  EXPECT_EQ(Convert555(0x001F), out.colors[0]);
}

TEST(Vdp2Layers, LateNamesShowThePreviousCellsName) {
  CellLayer t(Renderer::Software, 0xF0FF);  // names at T1
  t.Reg(9, 0x4EEE);                         // characters at T4
  ASSERT_EQ(1, t.r.vdp2.nbg[0].lateNames[0]);
  const u8 one[8] = {1, 1, 1, 1, 1, 1, 1, 1}, two[8] = {2, 2, 2, 2, 2, 2, 2, 2};
  t.Character(0x200, one);
  t.Character(0x201, two);
  t.Name(0, 0, 0x200);
  t.Name(1, 0, 0x201);
  const auto& out = t.Line(0);
  for (u32 x = 0; x < 24; ++x) {
    const u8 expected = x < 8 ? 0 : 3;  // the first cell shows "no name yet": character 0, empty
    EXPECT_EQ(expected, out.flags[x]) << x;
  }
  const u32 c1 = out.colors[9], c2 = out.colors[17];
  EXPECT_EQ(t.r.PaletteColor(1), c1);
  EXPECT_EQ(t.r.PaletteColor(2), c2);
}

TEST(Vdp2Layers, HalfZoomDrawsEachDotTwice) {
  CellLayer t;
  t.Reg(60, 0);
  t.Reg(61, 0x8000);  // 0x80: half a dot a step
  t.Character(0x200, kRamp);
  t.Name(0, 0, 0x200);
  for (u32 e = 1; e <= 8; ++e) t.Palette(e, u16(e));
  const auto& out = t.Line(0);
  for (u32 x = 0; x < 16; ++x) EXPECT_EQ(t.r.PaletteColor(x / 2 + 1), out.colors[x]) << x;
}

TEST(Vdp2Layers, LineZoomHoldsOnlyOnTableLines) {
  CellLayer t;
  t.Reg(77, 0x0018);  // line zoom, table every second line
  t.Reg(81, 0x8000);  // table at 0x10000
  Rig::Put32(t.vdp2, 0x10000, 0x80 << 8);
  Rig::Put32(t.vdp2, 0x10004, 0x80 << 8);
  t.Character(0x200, kRamp);
  t.Name(0, 0, 0x200);
  for (u32 e = 1; e <= 8; ++e) t.Palette(e, u16(e));
  EXPECT_EQ(t.r.PaletteColor(1), t.Line(0).colors[1]);  // zoomed: dot 1 repeats dot 0
  EXPECT_EQ(t.r.PaletteColor(2), t.Line(1).colors[1]);  // the register's zoom again
  EXPECT_EQ(0x10004u, t.r.scroll[0].table);
}

TEST(Vdp2Layers, BitmapDotsAndTheWidenedLine) {
  CellLayer t(Renderer::Gpu, 0x44EE);
  t.r.extraWidth = 32;
  t.Reg(16, 0x0101);               // code 0 drawn too
  t.Reg(20, 0x0012);               // bitmap, 256 colours, 512 x 256
  t.Reg(56, 100);                  // scroll X 100
  for (u32 x = 0; x < 512; ++x) t.vdp2[x] = u8(x);
  const auto& out = t.Line(0);
  // 384 dots, the first 32 dots left of the scroll position.
  EXPECT_EQ(t.r.PaletteColor(68), out.colors[0]);
  EXPECT_EQ(t.r.PaletteColor((100 + 351) & 0xFF), out.colors[383]);
  EXPECT_EQ(3, out.flags[383]);
}

TEST(Vdp2Layers, TwoByTwoCharactersOf2048ColoursReadTheSecondCell128BytesOn) {
  CellLayer t(Renderer::Software, 0x0444);
  t.Reg(9, 0x4EEE);
  t.Reg(20, 0x0021);   // 2048 colours, 2x2 characters
  t.Reg(32, 0x0101);   // map 1: plane at 0x800 with 2 KB pages
  t.Put16(t.vdp2, 0x800, 0x0080);  // character 0x200 at 0x4000
  t.Put16(t.vdp2, 0x4000, 0x0111);
  t.Put16(t.vdp2, 0x4080, 0x0123);
  const auto& out = t.Line(0);
  EXPECT_EQ(t.r.PaletteColor(0x111), out.colors[0]);
  EXPECT_EQ(t.r.PaletteColor(0x123), out.colors[8]);
}

TEST(Vdp2Layers, LineBuffersGrowPastTheUsualWidth) {
  CellLayer t(Renderer::Gpu, 0x44EE);
  t.Reg(0, 0x8002);     // 704 dots
  t.Reg(16, 0x0101);
  t.Reg(20, 0x0012);
  t.r.SetResolution(704, 224, false);
  t.r.extraWidth = 264;  // 704 + 2 x 528 = 1,760 dots
  std::memset(t.vdp2.data(), 7, 0x20000);
  // A 704-dot mode has only four slots; two character reads still cover 256 colours.
  ASSERT_EQ(1, t.r.vdp2.nbg[0].characterBanks[0]);
  const auto& out = t.Line(0);
  ASSERT_GE(out.flags.size(), 1760u);
  EXPECT_GE(t.r.windowMasks[1].size(), 1760u);
  EXPECT_EQ(3, out.flags[1759]);
}

// ---- Windows ----

struct WindowRig : Rig {
  explicit WindowRig(Renderer::Mode mode = Renderer::Software) : Rig(mode) { Reg(0, 0x8000); }
  void Window0(s16 x0, s16 y0, s16 x1, s16 y1) {
    Reg(96, u16(x0)), Reg(97, u16(y0)), Reg(98, u16(x1)), Reg(99, u16(y1));
  }
  void Window1(s16 x0, s16 y0, s16 x1, s16 y1) {
    Reg(100, u16(x0)), Reg(101, u16(y0)), Reg(102, u16(x1)), Reg(103, u16(y1));
  }
  std::string Mask(u32 row, u32 n = 320) {
    r.WindowLines(row);
    std::string s;
    for (u32 i = 0; i < n; ++i) s += r.windowMasks[1][i] ? '1' : '0';
    return s;
  }
};

std::string Span(u32 from, u32 to, u32 n = 320) {
  std::string s(n, '0');
  for (u32 i = from; i <= to && i < n; ++i) s[i] = '1';
  return s;
}

TEST(Vdp2Windows, RectangleCountsHighResolutionDots) {
  WindowRig t;
  t.Window0(16, 0, 31, 239);
  t.Reg(104, 0x02);
  EXPECT_EQ(Span(8, 15), t.Mask(0));
}

TEST(Vdp2Windows, NegativeEndIsAnEmptyWindow) {
  WindowRig t;
  t.Window0(0, 0, -1, 239);
  t.Reg(104, 0x02);
  EXPECT_EQ(std::string(320, '0'), t.Mask(5));
  t.Reg(104, 0x03);
  EXPECT_EQ(std::string(320, '1'), t.Mask(5));
}

TEST(Vdp2Windows, OutsideAreaOnARowBelowTheWindowHidesTheRow) {
  WindowRig t;
  t.Window0(0, 10, 100, 20);
  t.Window1(0, 0, -1, 300);
  t.Reg(104, 0x03 | 0x08);  // window 0 area outside, window 1 area inside, OR
  EXPECT_EQ(std::string(320, '1'), t.Mask(50));
}

TEST(Vdp2Windows, AndHidesOnlyTheOverlap) {
  WindowRig t;
  t.Window0(0, 0, 100, 239);
  t.Window1(80, 0, 200, 239);
  t.Reg(104, 0x80 | 0x02 | 0x08);
  EXPECT_EQ(Span(40, 50), t.Mask(3));
}

TEST(Vdp2Windows, SingleDensityInterlaceDoublesTheRows) {
  WindowRig t;
  t.Reg(0, 0x8080);
  t.Window0(0, 10, 100, 20);
  t.Reg(104, 0x02);
  EXPECT_EQ(std::string(320, '0'), t.Mask(19));
  EXPECT_EQ(Span(0, 50), t.Mask(20));
}

TEST(Vdp2Windows, LineTableWithEndBeforeStartHidesNothing) {
  WindowRig t;
  t.Window0(0, 0, 0, 239);
  t.Reg(108, 0x8000);
  t.Reg(109, 0x4000);  // table at 0x8000
  Rig::Put16(t.vdp2, 0x8000 + 4 * 7, 100);
  Rig::Put16(t.vdp2, 0x8000 + 4 * 7 + 2, 50);
  Rig::Put16(t.vdp2, 0x8000 + 4 * 8, 20);
  Rig::Put16(t.vdp2, 0x8000 + 4 * 8 + 2, 41);
  t.Reg(104, 0x02);
  EXPECT_EQ(std::string(320, '0'), t.Mask(7));
  EXPECT_EQ(Span(10, 20), t.Mask(8));
}

TEST(Vdp2Windows, WideningRepeatsTheEdgeValues) {
  WindowRig t(Renderer::Gpu);
  t.r.extraWidth = 32;
  t.Window0(0, 0, 1, 239);  // hides dot 0 only
  t.Reg(104, 0x02);
  const std::string m = t.Mask(0, 384);
  EXPECT_EQ(std::string(33, '1') + std::string(351, '0'), m);
}

// ---- Rotation layer ----

// RBG0 with identity rotation tables for both parameter sets at 0x10000 (bank A0), a 256-colour
// bitmap in bank A1 whose every byte is 7, coefficients (if any) in bank A0.
struct RotationRig : Rig {
  explicit RotationRig(Renderer::Mode mode = Renderer::Software) : Rig(mode) {
    Reg(0, 0x8000);
    Reg(7, 0x010D);     // bank A split; A0 coefficients, A1 characters
    Reg(16, 0x1010);    // RBG0 on, code 0 drawn
    Reg(21, 0x1200);    // RBG0 bitmap of 256 colours
    Reg(31, 0x0011);    // both sets' bitmaps at 0x20000
    Reg(94, 0);
    Reg(95, 0x8000);    // parameter table at 0x10000
    Reg(126, 5);
    for (u32 set = 0; set < 2; ++set) Table(set, 0, 1024);
    std::memset(vdp2.data() + 0x20000, 7, 0x20000);
    r.LatchDisplayMode();
  }
  // An identity table: start X, step per dot (both 10 fractional bits).
  void Table(u32 set, s32 xst, s32 dx) {
    const u32 t = 0x10000 + 0x80 * set;
    Put32(vdp2, t + 0x00, u32(xst) << 6);
    Put32(vdp2, t + 0x14, u32(dx) << 6);
    Put32(vdp2, t + 0x1C, 0x400 << 6);  // A = 1
    Put32(vdp2, t + 0x2C, 0x400 << 6);  // E = 1
    Put32(vdp2, t + 0x4C, 0x10000);     // kx = 1
    Put32(vdp2, t + 0x50, 0x10000);     // ky = 1
  }
};

TEST(Vdp2Rotation, IdentityMapsDotsThroughTheStartPointAndStep) {
  RotationRig t;
  t.Table(0, 5 << 10, 512);
  t.r.LayersPrepareLine(0);
  t.r.FillRotationMaps(t.r.rotationStates[0]);  // the maps are walked only where they are read
  const auto& mapX = t.r.rotationStates[0].mapX;
  ASSERT_EQ(320u, mapX.size());
  for (u32 i = 0; i < 320; ++i) ASSERT_EQ(s32((5 * 1024 + 512 * i) >> 10), mapX[i]) << i;
}

TEST(Vdp2Rotation, StartPointStepsPerLineUntilAReadRequest) {
  RotationRig t;
  Rig::Put32(t.vdp2, 0x10000 + 0x0C, u32(3 << 10) << 6);  // dXst = 3 dots a line
  auto firstDot = [&](u32 line) {
    t.r.LayersBeforeLine();
    t.r.LayersPrepareLine(line);
    t.r.FillRotationMaps(t.r.rotationStates[0]);
    return t.r.rotationStates[0].mapX[0];
  };
  EXPECT_EQ(0, firstDot(0));
  EXPECT_EQ(3, firstDot(1));
  EXPECT_EQ(6, firstDot(2));
  t.Reg(89, 0x0001);  // reload set A's start X
  EXPECT_EQ(0, firstDot(3));
  EXPECT_EQ(3, firstDot(4));
}

TEST(Vdp2Rotation, CoefficientMsbMakesDotsTransparentOrSwitchesToSetB) {
  for (u16 mode : {0, 2}) {
    RotationRig t;
    t.Reg(88, mode);
    t.Reg(90, 0x0003);  // set A: one-word coefficients on
    Rig::Put16(t.vdp2, 0, 0x8000);
    t.r.BeginFrame();
    t.r.RenderLine(0);
    const auto& out = t.r.layers[1];
    for (u32 x = 0; x < 320; x += 37) EXPECT_EQ(mode == 0 ? 0 : 5, out.flags[x]) << mode << " " << x;
  }
}

TEST(Vdp2Rotation, OverModesOutsideTheMap) {
  struct Case {
    u16 overMode;
    u8 flag;
  } cases[] = {{0, 5}, {2, 0}, {3, 0}};
  for (const Case& c : cases) {
    RotationRig t;
    t.Table(0, 600 << 10, 1024);
    t.Reg(29, u16(c.overMode << 10));
    t.r.BeginFrame();
    t.r.RenderLine(0);
    EXPECT_EQ(c.flag, t.r.layers[1].flags[0]) << "over mode " << c.overMode;  // map X 600 of 512
  }
}

TEST(Vdp2Rotation, HighResolutionDotsCoverTwoPositions) {
  RotationRig t;
  t.Reg(0, 0x8002);
  t.r.SetResolution(704, 224, false);
  t.Reg(96, 0), t.Reg(97, 0), t.Reg(98, 0), t.Reg(99, 239);
  t.Reg(106, 0x02);  // RBG0 hidden inside window 0: position 0 only
  t.r.BeginFrame();
  t.r.RenderLine(0);
  EXPECT_EQ(0, t.r.layers[1].flags[0]);
  EXPECT_EQ(5, t.r.layers[1].flags[1]);
  EXPECT_EQ(5, t.r.layers[1].flags[703]);
}

TEST(Vdp2Rotation, OnlyPlainCellLinesAreFloorLines) {
  RotationRig t(Renderer::Gpu);
  t.r.LayersPrepareLine(0);
  float row[8] = {};
  EXPECT_FALSE(t.r.FloorLine(row));  // a bitmap
  t.Reg(21, 0x1000);                 // cells of 256 colours
  t.r.LayersPrepareLine(0);
  ASSERT_TRUE(t.r.FloorLine(row));
  EXPECT_FLOAT_EQ(0, row[0]);
  EXPECT_FLOAT_EQ(1, row[4]);
  t.Reg(21, 0x2000);                 // 2048 colours
  EXPECT_FALSE(t.r.FloorLine(row));
  t.Reg(21, 0x1000);
  t.Reg(90, 0x0001);                 // per-dot coefficients
  t.r.LayersPrepareLine(0);
  EXPECT_FALSE(t.r.FloorLine(row));
}

// ---- Sprite lines ----

// Runs of empty framebuffer words are taken four at a time: each dot of such a run gives what an
// empty word alone between drawn ones gives. The same lines are drawn from a framebuffer with long
// empty runs and from one with a drawn word planted in every group of four, under random sprite,
// colour-RAM and window settings and colour RAM, and compared at every dot whose word they share.
TEST(Vdp2Sprites, EmptyRunsGiveWhatLoneEmptyWordsGive) {
  std::mt19937 rng(25);
  for (int round = 0; round < 24; ++round) {
    auto runs = std::make_unique<Rig>();
    auto lone = std::make_unique<Rig>();
    const u16 sprite = u16(rng() & 0x3F);        // type, sprite window, colour mode
    const u16 offsets = u16((rng() & 7) << 4);   // the sprite colour-RAM offset
    const u16 spriteWindow = u16(rng() & 0x3000);
    const u16 ramctl = u16((rng() % 3) << 12);
    std::vector<u16> palette(2048);
    for (u16& c : palette) c = u16(rng());
    std::vector<u16> words(512 * 8);
    for (u32 i = 0; i < words.size();) {
      const u32 run = 1 + rng() % 24;
      const bool empty = rng() % 3 != 0;
      for (u32 k = 0; k < run && i < words.size(); ++k, ++i) words[i] = empty ? 0 : u16(rng());
    }
    std::vector<bool> planted(words.size());
    for (Rig* t : {runs.get(), lone.get()}) {
      t->Reg(0, 0x8000);  // display on, 320 dots
      t->Reg(7, ramctl);
      t->Reg(106, spriteWindow);
      t->Reg(112, sprite);
      t->Reg(115, offsets);
      for (u32 e = 0; e < palette.size(); ++e) Rig::Put16(t->cram, 2 * e, palette[e]);
      for (u32 i = 0; i < words.size(); ++i) {
        u16 w = words[i];
        if (t == lone.get() && w == 0 && i % 4 == 1) {
          w = u16((rng() & 0x7FFE) | 1);  // drawn, outside the sprite window
          planted[i] = true;
        }
        for (auto& fb : t->fb) Rig::Put16(fb, 2 * i, w);
      }
      t->r.LatchDisplayMode();
    }
    for (u32 line = 0; line < 8; ++line) {
      for (Rig* t : {runs.get(), lone.get()}) {
        if (line == 0) t->r.BeginFrame();
        t->r.RenderLine(line);
      }
      const Renderer& a = runs->r;
      const Renderer& b = lone->r;
      ASSERT_EQ(a.spriteColors.size(), b.spriteColors.size());
      for (u32 x = 0; x < a.spriteColors.size(); ++x) {
        if (planted[line * 512 + x]) continue;
        ASSERT_EQ(a.spriteColors[x], b.spriteColors[x]) << "round " << round << " line " << line << " dot " << x;
        ASSERT_EQ(a.spritePriorities[x], b.spritePriorities[x]) << "round " << round << " dot " << x;
        ASSERT_EQ(a.spriteSpecial[x], b.spriteSpecial[x]) << "round " << round << " dot " << x;
        ASSERT_EQ(a.spriteSow[x], b.spriteSow[x]) << "round " << round << " dot " << x;
      }
    }
  }
}

// Runs of RGB words outside every window are drawn by a loop of their own; with a window enabled
// that hides nothing, every word takes the general path. Both give the same dots over random
// words (RGB, palette and empty mixed in runs), sprite types and colour-RAM settings.
TEST(Vdp2Sprites, RgbRunsGiveWhatTheGeneralPathGives) {
  std::mt19937 rng(31);
  for (int round = 0; round < 32; ++round) {
    auto runs = std::make_unique<Rig>();
    auto general = std::make_unique<Rig>();
    const u16 sprite = u16(0x0020 | (rng() & 0x1F));  // colour mode 1: RGB words stand
    const u16 offsets = u16((rng() & 7) << 4);
    const u16 spriteWindow = u16(rng() & 0x3000);
    const u16 ramctl = u16((rng() % 3) << 12);
    const u16 priorities = u16(rng() & 0x0707);
    std::vector<u16> palette(2048);
    for (u16& c : palette) c = u16(rng());
    std::vector<u16> words(512 * 8);
    for (u32 i = 0; i < words.size();) {
      const u32 run = 1 + rng() % 40;
      const u32 kind = rng() % 4;  // RGB, RGB with a zero low byte or colour, palette, empty
      for (u32 k = 0; k < run && i < words.size(); ++k, ++i) {
        const u16 r = u16(rng());
        words[i] = kind == 0 ? u16(0x8000 | r) : kind == 1 ? u16(0x8000 | (r & 0x7F00)) : kind == 2 ? u16(r & 0x7FFF) : 0;
      }
    }
    for (Rig* t : {runs.get(), general.get()}) {
      t->Reg(0, 0x8000);
      t->Reg(7, ramctl);
      // Window 0 on rows far below the screen, enabled for the sprites in one of the two.
      t->Reg(96, 0), t->Reg(97, 500), t->Reg(98, 600), t->Reg(99, 500);
      t->Reg(106, u16(spriteWindow | (t == general.get() ? 0x0200 : 0)));
      t->Reg(112, sprite);
      t->Reg(115, offsets);
      t->Reg(120, priorities);
      for (u32 e = 0; e < palette.size(); ++e) Rig::Put16(t->cram, 2 * e, palette[e]);
      for (u32 i = 0; i < words.size(); ++i)
        for (auto& fb : t->fb) Rig::Put16(fb, 2 * i, words[i]);
      t->r.LatchDisplayMode();
    }
    for (u32 line = 0; line < 8; ++line) {
      for (Rig* t : {runs.get(), general.get()}) {
        if (line == 0) t->r.BeginFrame();
        t->r.RenderLine(line);
      }
      const Renderer& a = runs->r;
      const Renderer& b = general->r;
      ASSERT_EQ(a.spriteColors, b.spriteColors) << "round " << round << " line " << line;
      ASSERT_EQ(a.spritePriorities, b.spritePriorities) << "round " << round << " line " << line;
      ASSERT_EQ(a.spriteSpecial, b.spriteSpecial) << "round " << round << " line " << line;
      ASSERT_EQ(a.spriteSow, b.spriteSow) << "round " << round << " line " << line;
    }
  }
}

}  // namespace
}  // namespace videotest
