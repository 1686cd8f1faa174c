// The GPU path's rules without a GPU: placement, sizes, scale, supersampling, upload layout, quads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "console/video/gpu.h"
#include "console/video/gpu_rules.h"

namespace nemrecomp::video {
namespace {

// Holds the picture, scale, build, upload and uniform rules to fixed numbers, mostly as tables of
// inputs and wanted results run through a loop. No device is opened: the rules are called as plain
// functions, and the one Gpu object serves only for its settings and the sizes it derives from
// them. The tests share nothing but this 4:3 ratio, so they can run in any order. Sizes and
// offsets are compared exactly, which makes rounding part of the rules.
constexpr float k43 = 1.3333334f;

TEST(GpuRules, FitPicturePlacesByShapeAndScaling) {
  struct Case {
    s32 W, H;
    float pw, ph, aspect;
    s32 scaling, shape;
    Placement want;
  };
  // In the second row 1080 / 224 = 4.8 steps down to 4, so the height is 896 and the width 896 x
  // 4/3 = 1194.7, rounded to 1195. The bars are (1920 - 1195) / 2 = 362.5, cut to 362, and (1080 -
  // 896) / 2 = 92. Widths round to nearest while offsets drop their half.
  const Case cases[] = {
      {1920, 1080, 352, 224, k43, 0, 0, {240, 0, 1440, 1080}},
      {1920, 1080, 352, 224, k43, 1, 0, {362, 92, 1195, 896}},  // four whole multiples of 224
      {1920, 1080, 352, 448, k43, 1, 0, {362, 92, 1195, 896}},  // 448 lines count as 224
      {640, 400, 352, 240, k43, 0, 3, {0, 80, 640, 240}},       // as is: centred at its own lines
      {1920, 1080, 352, 240, k43, 0, 3, {0, 0, 1920, 1080}},
      {800, 300, 352, 224, k43, 0, 2, {0, 0, 800, 300}},        // fill
      {800, 300, 352, 224, k43, 1, 2, {0, 38, 800, 224}},       // fill, whole multiples
      {640, 200, 352, 224, k43, 1, 0, {186, 0, 267, 200}},      // lower than the base: sharp rule
      {1000, 448, 352, 224, 1.0f, 0, 1, {148, 0, 704, 448}},    // square pixels: 352 / 224
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Placement p = FitPicture(c.W, c.H, c.pw, c.ph, c.aspect, c.scaling, c.shape);
    EXPECT_EQ(p.x, c.want.x) << "case " << i;
    EXPECT_EQ(p.y, c.want.y) << "case " << i;
    EXPECT_EQ(p.width, c.want.width) << "case " << i;
    EXPECT_EQ(p.height, c.want.height) << "case " << i;
  }
  // A narrow window: whole multiples step down until the width fits (two of 224 give 597 > 500,
  // one gives 299).
  const Placement narrow = FitPicture(500, 1080, 352, 224, k43, 1, 0);
  // The width of 298.7 rounds to 299; the left bar of 100.5 is cut to 100, and the top bar is
  // (1080 - 224) / 2 = 428.
  EXPECT_EQ(narrow.height, 224);
  EXPECT_EQ(narrow.width, 299);
  EXPECT_EQ(narrow.x, 100);
  EXPECT_EQ(narrow.y, 428);
}

TEST(GpuRules, FitAndSizeForUseTheGpuSettings) {
  PictureSettings s;
  const Placement before = Fit(s, 1920, 1080);  // 352 x 224 before the first frame
  EXPECT_EQ(before.width, 1440);
  s.shape = 3;
  s.overlayShown = true;
  // (400 - 240) / 2 gives the 80 wanted below.
  s.overlayHeight = 480;  // counts as 240
  const Placement overlay = Fit(s, 640, 400);
  EXPECT_EQ(overlay.y, 80);
  EXPECT_EQ(overlay.height, 240);

  // Presented elsewhere, the size follows the picture's 224 lines and not the window: 224 x 4/3 =
  // 298.7, so 299.
  PictureSettings e;
  e.presentedElsewhere = true;
  EXPECT_EQ(SizeFor(e, 1920, 1080).width, 299u);
  EXPECT_EQ(SizeFor(e, 1920, 1080).height, 224u);
  // Here the internal scale sets the size, again without regard to the window: 240 x 3 = 720
  // lines, and 240 x 4/3 = 320 dots, times 3, is 960.
  PictureSettings smooth;
  smooth.scaling = 2;
  smooth.internalScale = 3;
  smooth.layerLines = 240;
  EXPECT_EQ(SizeFor(smooth, 1920, 1080).width, 320u * 3);
  EXPECT_EQ(SizeFor(smooth, 1920, 1080).height, 720u);
  PictureSettings plain;
  EXPECT_EQ(SizeFor(plain, 1920, 1080).width, 1440u);
  EXPECT_EQ(SizeFor(plain, 1920, 1080).height, 1080u);
  // Sixteen is the least size on either side, so a window of no area still yields a usable one; 17
  // passes unchanged.
  EXPECT_EQ(SizeFor(plain, 0, 0).width, 16u);
  EXPECT_EQ(SizeFor(plain, 0, 0).height, 16u);
  EXPECT_EQ(RequestedSize(0, 0).width, 16u);
  EXPECT_EQ(RequestedSize(17, 17).height, 17u);
}

TEST(GpuRules, TheGpuPlacesAndSizesByItsOwnFields) {
  Gpu gpu;  // no device: these rules need none
  EXPECT_EQ(gpu.requestedWidth, 640u);
  EXPECT_EQ(gpu.requestedHeight, 480u);
  gpu.SetOutputSize(0, 0);
  EXPECT_EQ(gpu.requestedWidth, 16u);
  EXPECT_EQ(gpu.requestedHeight, 16u);
  gpu.SetOutputSize(17, 17);
  EXPECT_EQ(gpu.requestedWidth, 17u);
  gpu.shape = 3;
  gpu.layerLines = 240;
  // Unlike PictureSettings above, the Gpu needs an actual overlay picture before overlayHeight
  // counts, so y is again (400 - 240) / 2 = 80.
  gpu.overlayShown = true;  // but no overlay picture: the layer's lines count
  gpu.overlayHeight = 100;
  EXPECT_EQ(gpu.Fit(640, 400).y, 80);
  gpu.shape = 0;
  gpu.presentedElsewhere = true;
  gpu.layerLines = 224;
  // The result is read back from requestedWidth and requestedHeight: the call stores the size in
  // the object.
  gpu.SizeFor(1920, 1080);
  EXPECT_EQ(gpu.requestedWidth, 299u);
  EXPECT_EQ(gpu.requestedHeight, 224u);
}

TEST(GpuRules, SpriteScaleAndSupersampling) {
  struct Scale {
    u32 internal, lines, requested, want;
  };
  // A given internal scale is used as it is, up to 8. With 0 the scale comes from the sizes, and
  // the numbers fit twice the output lines to a sprite line: 2160 / 448 = 4.8 gives 5, and 2160 /
  // 224 = 9.6 is held at 8. No lines gives 1 instead of a division by zero.
  for (const Scale& c : {Scale{0, 224, 1080, 8}, Scale{0, 448, 1080, 5}, Scale{12, 224, 480, 8},
                         Scale{3, 224, 1080, 3}, Scale{0, 224, 16, 1}, Scale{0, 0, 480, 1}})
    EXPECT_EQ(SpriteScale(c.internal, c.lines, c.requested), c.want) << c.internal << " " << c.lines;
  struct Samples {
    u32 outputHeight, spriteHeight, want;
  };
  // The ratio is sprite height to output height: 896 / 480 = 1.9 gives 2, while 1792 / 224 = 8 is
  // held at 4. A zero on either side gives 1.
  for (const Samples& c : {Samples{480, 896, 2}, Samples{1080, 448, 1}, Samples{224, 1792, 4},
                           Samples{100, 0, 1}, Samples{0, 448, 1}})
    EXPECT_EQ(Supersampling(c.outputHeight, c.spriteHeight), c.want) << c.outputHeight;
}

TEST(GpuRules, TheCompositionBuildFollowsTheFloorLinesAndSizes) {
  struct Case {
    const char* name;
    float kind;         // every floor line's kind but line 5's
    // One line apart from the rest shows that a single floor line is enough to change the build.
    float line5;        // line 5's kind
    u32 floorCount;     // the floor lines the shader reads
    u32 spriteScale;    // sprite texture pixels per dot
    u32 samples;
    u32 outputWidth, outputHeight;
    ComposeBuild want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"one dot a pixel, output larger", 2.0f, 0.0f, 224, 1, 1, 960, 720, ComposeBuild::Grid},
      {"output no larger than the grid", 2.0f, 2.0f, 224, 1, 1, 320, 224, ComposeBuild::Floorless},
      {"two samples", 0.0f, 2.0f, 224, 1, 2, 960, 720, ComposeBuild::DotSplit},
      {"two samples, output as large as the grid", 2.0f, 2.0f, 224, 2, 2, 320, 224, ComposeBuild::DotSplit},
      {"two samples, no floor lines", 2.0f, 2.0f, 0, 2, 2, 960, 720, ComposeBuild::DotSplit},
      {"two samples, fewer floor lines than grid lines", 2.0f, 2.0f, 112, 2, 2, 960, 720, ComposeBuild::Split},
      {"two samples, more floor lines than grid lines", 2.0f, 2.0f, 448, 2, 2, 960, 720, ComposeBuild::Split},
      {"two samples, output narrower than the grid", 2.0f, 2.0f, 224, 2, 2, 319, 720, ComposeBuild::Floorless},
      {"two samples, output shorter than the grid", 2.0f, 2.0f, 224, 2, 2, 960, 223, ComposeBuild::Floorless},
      {"four samples", 2.0f, 2.0f, 224, 4, 4, 960, 720, ComposeBuild::Floorless},
      {"sprites at twice the size", 2.0f, 2.0f, 224, 2, 1, 960, 720, ComposeBuild::Floorless},
      {"fewer floor lines than grid lines", 2.0f, 2.0f, 112, 1, 1, 960, 720, ComposeBuild::Floorless},
      {"no floor lines", 2.0f, 1.0f, 0, 1, 1, 960, 720, ComposeBuild::Grid},
      {"a line drawn as floor", 2.0f, 1.0f, 224, 1, 1, 960, 720, ComposeBuild::Plain},
      {"a kind at a half counts as floor", 0.0f, 0.5f, 224, 1, 2, 960, 720, ComposeBuild::Plain},
      {"a kind at one and a half counts as floor", 0.0f, 1.5f, 224, 1, 2, 960, 720, ComposeBuild::Plain},
      {"a kind that is no number counts as floor", 0.0f, nan, 224, 1, 1, 960, 720, ComposeBuild::Plain},
      {"more floor lines than the texture holds", 2.0f, 2.0f, 513, 1, 1, 960, 720, ComposeBuild::Plain},
  };
  for (const Case& c : cases) {
    std::vector<float> floorLines(4096, 0.0f);
    for (u32 line = 0; line < 512; ++line) floorLines[line * 8 + 4] = line == 5 ? c.line5 : c.kind;
    Frame f;
    f.rowWidth = 320, f.lines = 224;
    f.floorLines = floorLines.data();
    f.floorCount = c.floorCount;
    // The sprite size is passed in pixels, so scale 2 means 640 x 448 over the same 320 x 224
    // grid.
    EXPECT_EQ(ComposeBuildFor(f, 320 * c.spriteScale, 224 * c.spriteScale, c.samples, c.outputWidth, c.outputHeight),
              c.want)
        << c.name;
  }
}

// A part is left out of the composition only when the block cannot reach it.
TEST(GpuRules, TheCompositionLeavesOutOnlyUnusedParts) {
  struct Case {
    const char* name;
    std::function<void(ComposeUniforms&)> change;
    u32 want;
  };
  // All trim bits set. The last case uses both parts and wants 0, so the offset and border bits
  // are the whole set.
  const u32 all = kComposeTrims - 1;
  const Case cases[] = {
      {"nothing used", [](ComposeUniforms&) {}, all},
      {"sprites, windows and shadow reach no trimmed part",
       [](ComposeUniforms& u) {
         // These fill the sprite, window and shadow bits with set values; a trim keyed on them by
         // mistake would clear a bit.
         u.sprite[0] = 3, u.sprite[1] = 1, u.sprite[2] = 15, u.misc[0] = 127;
       },
       all},
      {"one offset channel", [](ComposeUniforms& u) { u.colorOffset[6][2] = -1 / 255.f; }, all & ~kTrimOffset},
      {"the sprite's offset", [](ComposeUniforms& u) { u.colorOffset[0][0] = 1.f; }, all & ~kTrimOffset},
      {"border dots", [](ComposeUniforms& u) { u.misc[2] = 1; }, all & ~kTrimBorder},
      {"both", [](ComposeUniforms& u) { u.misc[2] = 2, u.colorOffset[3][1] = 0.5f; }, 0},
  };
  for (const Case& c : cases) {
    ComposeUniforms u{};
    c.change(u);
    EXPECT_EQ(ComposeTrimsFor(u), c.want) << c.name;
  }
}

// Every part lands at its layout offset: planes and memories as they are, window bytes as 0 or
// 255 whatever their value, and zeros for what the frame lacks; over sizes that end mid-block.
TEST(GpuRules, FrameUploadsPutEveryPartAtItsOffset) {
  // A fixed seed keeps the data the same from run to run.
  std::mt19937 rng(7);
  // 37 x 5 is 185 dots and 3 x 3 is 9, so a copy working in blocks has a remainder to finish.
  for (const auto& [width, lines] : {std::pair<u32, u32>{37, 5}, {320, 224}, {16, 1}, {3, 3}}) {
    const size_t dots = size_t(width) * lines;
    std::vector<u32> planes[5], back(512), colors(2048);
    std::vector<u8> window(dots), vdp2(524288);
    std::vector<float> floorLines(4096);
    for (auto& p : planes) {
      p.resize(dots);
      for (u32& d : p) d = rng();
    }
    // About a third are surely 0 and the rest take arbitrary values, so a writer that copied the
    // bytes instead of widening them to 255 would fail.
    for (u8& b : window) b = rng() % 3 == 0 ? 0 : u8(rng());
    for (u32& b : back) b = rng();
    for (u32& c : colors) c = rng();
    for (u8& b : vdp2) b = u8(rng());
    // Small whole numbers are never NaN and have one bit pattern each, which suits the byte
    // comparison below.
    for (float& v : floorLines) v = float(rng() % 100);
    // The second pass leaves the frame's pointers unset, and each part must then read as zeros.
    for (bool lacking : {false, true}) {
      Frame f;
      f.rowWidth = width, f.lines = lines;
      if (!lacking) {
        f.rbg0Rows = planes[0].data(), f.nbg0Rows = planes[1].data(), f.nbg1Rows = planes[2].data();
        f.nbg2Rows = planes[3].data(), f.nbg3Rows = planes[4].data();
        f.windowRows = window.data(), f.backRows = back.data(), f.colors = colors.data();
        f.vdp2 = vdp2.data(), f.floorLines = floorLines.data();
      }
      const UploadLayout l = LayoutFor(0, 0, width, lines);
      // The fill is neither 0 nor 255, so a part that is skipped cannot pass for one that was
      // cleared.
      std::vector<u8> to(l.total, 0xAA);
      WriteFrameUploads(f, l, 1, to.data());
      for (int k = 0; k < 5; ++k)
        EXPECT_EQ(std::memcmp(to.data() + l.planes + k * l.planeStride,
                              lacking ? std::vector<u32>(dots).data() : planes[k].data(), dots * 4),
                  0)
            << "plane " << k << " at " << width << "x" << lines;
      size_t wrong = 0;
      // Mismatches are counted so that a wrong layout reports one failure per size and not one per
      // dot.
      for (size_t i = 0; i < dots; ++i) wrong += to[l.window + i] != (!lacking && window[i] ? 255 : 0);
      EXPECT_EQ(wrong, 0u) << "window bytes at " << width << "x" << lines;
      // Only the frame's own lines are compared, though the back part has room for 512 of them.
      const size_t backBytes = size_t(lines) * 4;
      EXPECT_EQ(std::memcmp(to.data() + l.back, lacking ? std::vector<u32>(lines).data() : back.data(), backBytes), 0);
      EXPECT_EQ(std::memcmp(to.data() + l.colors, lacking ? std::vector<u32>(2048).data() : colors.data(), 8192), 0);
      EXPECT_EQ(std::memcmp(to.data() + l.vdp2, lacking ? std::vector<u8>(524288).data() : vdp2.data(), 524288), 0);
      EXPECT_EQ(std::memcmp(to.data() + l.floorRecords,
                            lacking ? std::vector<float>(4096).data() : floorLines.data(), 16384),
                0);
    }
  }
}

TEST(GpuRules, UploadLayoutOffsets) {
  struct Case {
    u64 quads, copies;
    u32 rowWidth, lines;
    // In order: bytes of vertex data, start of the planes, stride of a plane, stride of the window
    // and total size.
    u64 V, B, P, W, T;
  };
  // Three quads of six 104-byte vertices make 1872 bytes, and two copies of 524,288 bytes follow.
  // The 351-dot row needs 1404 bytes a plane, rounded up to 1408, and 351 window bytes, rounded up
  // to 352. The closing 550,912 is 2048 back, 8192 colours, 524,288 for vdp2 and 16,384 of floor
  // records.
  const Case cases[] = {
      {0, 0, 352, 224, 0, 0, 315392, 78848, 0 + 5 * 315392 + 78848 + 550912},
      {3, 2, 351, 1, 1872, 1872 + 2 * 524288, 1408, 352, 1872 + 2 * 524288 + 5 * 1408 + 352 + 550912},
  };
  for (const Case& c : cases) {
    const UploadLayout l = LayoutFor(c.quads, c.copies, c.rowWidth, c.lines);
    // vertices is a byte count and copies an offset; they agree because the vertices start at 0
    // and the copies follow them directly.
    EXPECT_EQ(l.vertices, c.V);
    EXPECT_EQ(l.copies, c.V);
    EXPECT_EQ(l.planes, c.B);
    EXPECT_EQ(l.planeStride, c.P);
    EXPECT_EQ(l.windowStride, c.W);
    EXPECT_EQ(l.window, c.B + 5 * c.P);
    EXPECT_EQ(l.back, c.B + 5 * c.P + c.W);
    EXPECT_EQ(l.colors, l.back + 2048);
    EXPECT_EQ(l.vdp2, l.back + 10240);
    EXPECT_EQ(l.floorRecords, l.back + 534528);
    EXPECT_EQ(l.total, c.T);
  }
}

TEST(GpuRules, QuadVerticesCoverTheClippedRectangleAndPackTheTexture) {
  Quad q{};
  const float corners[4][2] = {{-5, 2}, {30, 4}, {28, 40}, {1, 38}};
  std::memcpy(q.corners, corners, sizeof corners);
  const float clip[4] = {0, 10, 20, 300};
  std::memcpy(q.clip, clip, sizeof clip);
  q.clipOut[0] = 3;
  q.texAddress = 0x7FFF8;
  // Width and height are at the top of their bit fields, so an overlap in the packing would
  // corrupt a neighbour.
  q.texWidth = 1023, q.texHeight = 255, q.steps = 300;
  // 0x1B leaves bit 64 clear, so the bottom edge stays at 40 without the extra half line.
  q.mode = 0x80C4, q.flags = 0x1B, q.color = 0xBEEF;
  q.gouraud[0] = 1, q.gouraud[3] = 0xFFFF;
  SpriteVertex v[6];
  QuadVertices(q, v);
  // lo = (max(0, -5), max(10, 2)); hi = (min(20, 30), min(300, 40)).
  const float want[6][2] = {{0, 10}, {20, 10}, {20, 40}, {0, 10}, {20, 40}, {0, 40}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].position[0], want[i][0]) << i;
    EXPECT_EQ(v[i].position[1], want[i][1]) << i;
    EXPECT_EQ(v[i].ab[0], -5);
    // ab carries corners 0 and 1 and cd corners 2 and 3, as x, y pairs: ab[3] is corner 1's y and
    // cd[2] corner 3's x.
    EXPECT_EQ(v[i].ab[3], 4);
    EXPECT_EQ(v[i].cd[2], 1);
    EXPECT_EQ(v[i].clip[2], 20);
    EXPECT_EQ(v[i].clipOut[0], 3);
    EXPECT_EQ(v[i].tex[0], 0x7FFF8u);
    EXPECT_EQ(v[i].tex[1], 1023u | 255u << 10 | 300u << 18);
    EXPECT_EQ(v[i].tex[2], 0x80C4u | 0x1Bu << 16);
    EXPECT_EQ(v[i].tex[3], 0xBEEFu);
    EXPECT_EQ(v[i].gouraud[0], 1u);
    EXPECT_EQ(v[i].gouraud[3], 0xFFFFu);
  }
  // A quad wholly right of its clip rectangle collapses onto the left clip edge.
  q.clip[0] = 50;
  q.clip[2] = 60;
  // Now lo = max(50, -5) = 50 and hi = max(min(60, 30), 50) = 50, so the width is 0 and not
  // negative.
  QuadVertices(q, v);
  EXPECT_EQ(v[2].position[0], 50);
  EXPECT_EQ(v[0].position[0], 50);
}

TEST(GpuRules, TheLineTableHoldsEveryLineOfTheQuadsKindBuildsDraw) {
  struct Case {
    float corners[4][2];
    u16 flags;
    u32 scale, rows;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A row of the table holds 256 lines, and the numbers fit the longer of the two side edges,
  // times scale, plus 4. For 63 at scale 4 that is 256, one row; 64 gives 260, two rows. The top
  // edge adds no lines: 4600 wide at scale 6 still needs one row. Flag 64 doubles vertical
  // distances, so y -7999 at scale 2 lands at -31,996 and is accepted, while -8001 lands at
  // -32,004 and is not. A result of 0 means the quad does not use the table.
  const Case cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 1, 1},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 8, 1, 0},       // a fill
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 32 | 1, 1, 0},  // a line
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 7, 1},       // untextured, 74 lines at most
      {{{0, 0}, {10, 0}, {12, 300}, {0, 300}}, 0, 7, 9},     // 2,104 lines at most
      {{{0, 0}, {10, 0}, {12, 63}, {0, 0}}, 0, 4, 1},        // the right edge the longer, 256 lines
      {{{0, 0}, {10, 0}, {12, 64}, {0, 0}}, 0, 4, 2},
      {{{0, 0}, {10, 0}, {10, 100}, {0, 100}}, 64, 2, 2},    // double interlace: lines twice as many
      {{{0, 0}, {10, 0}, {10, 0}, {500, 0}}, 0, 1, 2},       // the left edge along a row
      {{{0, 0}, {10, 0}, {10, 2340}, {0, 2340}}, 0, 7, 64},  // 16,384 lines at most
      {{{0, 0}, {10, 0}, {10, 2341}, {0, 2341}}, 0, 7, 0},   // beyond the table: the plain build's
      {{{0, 0}, {10, 0}, {10, nan}, {0, 10}}, 0, 1, 0},
      {{{0, 0}, {4600, 0}, {4600, 10}, {0, 10}}, 0, 7, 0},  // corners beyond 16 bits on the grid
      {{{0, 0}, {4600, 0}, {4600, 10}, {0, 10}}, 0, 6, 1},
      {{{0, -8001}, {10, -8001}, {10, -7990}, {0, -7990}}, 64, 2, 0},
      {{{0, -7999}, {10, -7999}, {10, -7990}, {0, -7990}}, 64, 2, 1},
  };
  for (const Case& c : cases) {
    Quad q{};
    std::memcpy(q.corners, c.corners, sizeof q.corners);
    q.flags = c.flags;
    EXPECT_EQ(LineTableRows(q, c.scale), c.rows) << c.corners[2][1] << " flags " << c.flags << " scale " << c.scale;
  }
}

TEST(GpuRules, ComposeUniformsPackTheFrame) {
  Frame f;
  // Most values in this frame differ from one another, so a field packed into the wrong slot shows
  // up below.
  f.rowWidth = 704, f.lines = 448, f.extraDots = 40;
  f.spriteType = 3, f.spriteMixed = 1, f.spriteWindowOn = 1, f.spriteWindowCtl[1] = 1, f.spriteShown = 1;
  f.spriteColorBase = 0x500;
  for (u8 i = 0; i < 8; ++i) f.spritePriorities[i] = u8(i + 1);
  // Shadow switches become bits by index: 1 and 6 give 2 + 64 = 66 in misc[0].
  f.shadowOn[1] = f.shadowOn[6] = 1;
  // Offsets are divided by 255: -255 becomes -1 and 51 becomes 0.2. The fourth slot of a row stays
  // 0.
  f.colorOffsets[2][0] = -255, f.colorOffsets[6][2] = 51;
  f.floorCount = 224, f.floorWidth = 352;
  f.floorFlags.cells2x2 = 1, f.floorFlags.colors256 = 1, f.floorFlags.overMode = 2, f.floorFlags.planeHeight = 1;
  f.floorFlags.priority = 6, f.floorFlags.banks = 0x31;
  f.floorFlags.colorOffset = 0x200, f.floorFlags.supplementCharacter = 0x1F, f.floorFlags.supplementPalette = 0x70;
  // Planes are packed four to a row, so index 5 lands at [1][1].
  f.floorPlanes[5] = 0x12345;
  const ComposeUniforms u = ComposeUniformsFor(f, 2816, 1792, 2);
  EXPECT_EQ(u.size[0], 704);
  EXPECT_EQ(u.size[3], 1792);
  EXPECT_EQ(u.sprite[0], 3);
  EXPECT_EQ(u.sprite[1], 1);
  EXPECT_EQ(u.sprite[2], 1 | 4 | 8);
  EXPECT_EQ(u.sprite[3], 0x500);
  // The eight priorities are split four and four: the first opens priLow and the eighth closes
  // priHigh.
  EXPECT_EQ(u.priLow[0], 1);
  EXPECT_EQ(u.priHigh[3], 8);
  EXPECT_EQ(u.misc[0], 1 << 1 | 1 << 6);
  EXPECT_EQ(u.misc[1], 2);
  EXPECT_EQ(u.misc[2], 40);
  EXPECT_EQ(u.misc[3], 0);
  EXPECT_EQ(u.colorOffset[2][0], -1.f);
  EXPECT_EQ(u.colorOffset[6][2], 0.2f);
  EXPECT_EQ(u.colorOffset[6][3], 0.f);
  EXPECT_EQ(u.floorSize[0], 224);
  EXPECT_EQ(u.floorSize[1], 352);
  // overMode's value 2 sits from bit 8 up; the three flags set to 1 take bits 0, 3 and 13.
  EXPECT_EQ(u.floorSize[2], 1 | 8 | 2 << 8 | 1 << 13);
  EXPECT_EQ(u.floorSize[3], 6);
  EXPECT_EQ(u.floorMore[0], 0x200);
  EXPECT_EQ(u.floorMore[1], 0x1F);
  EXPECT_EQ(u.floorMore[2], 0x70);
  EXPECT_EQ(u.floorMore[3], 0x31);
  EXPECT_EQ(u.floorPlanes[1][1], 0x12345u);
}

}  // namespace
}  // namespace nemrecomp::video
