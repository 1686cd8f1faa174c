// Frames nobody sees: they must leave the renderer's saved state exactly as a composed frame does,
// touch no picture, and run-ahead's keep must take back everything its frames change.
#include <gtest/gtest.h>

#include "tests/console/video/video_scene.h"

namespace videotest {
namespace {

std::vector<u8> Saved(Renderer& r) {
  Archive w = Archive::Writer();
  r.Serialize(w);
  return w.data;
}

// The same random VDP2 registers and memory in both rigs; the display on and the layers' scroll,
// rotation and line-scroll settings whatever the generator gives.
void RandomScene(Rig& rig, u32 seed) {
  Lcg g{seed};
  BuildLayers(rig, double(seed % 90));
  for (u32 i = 0; i < 0x80000; i += 4) Rig::Put32(rig.vdp2, i, (i & 0x20000) ? g.Next() : rig.vdp2[i]);
  for (u32 i = 0; i < 0x1000; ++i) rig.cram[i] = u8(g.Next());
  for (u32 i = 0; i < 0x40000; ++i) rig.fb[0][i] = rig.fb[1][i] = u8(g.Next() & (g.Next() & 1 ? 0xFF : 0));
  // Scroll, zoom, line scroll and rotation registers: words 56-95 and the parameter table.
  for (u32 word = 56; word < 96; ++word) rig.Reg(word, u16(g.Next()));
  rig.Reg(77, u16(g.Next() & 0x3F3F));  // line and vertical cell scroll of NBG0 and NBG1
  rig.Reg(94, u16(g.Next() & 7)), rig.Reg(95, u16(g.Next() & 0xFF80));
  rig.Reg(0, u16(0x8000 | (seed % 3 == 0 ? 0x00C0 : 0)));
  if (seed % 3 == 0) rig.r.SetResolution(320, 448, false);
  rig.r.LatchDisplayMode();
}

TEST(HiddenFrame, KeepsTheSavedStateOfAComposedFrameAndTouchesNoPicture) {
  for (u32 seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Rig seen, hidden;
    RandomScene(seen, seed);
    RandomScene(hidden, seed);
    ASSERT_EQ(Saved(seen.r), Saved(hidden.r));
    RunFrame(seen);
    RunFrame(hidden);
    const std::vector<u32> before = hidden.r.Picture();
    hidden.shown.clear();
    for (int f = 0; f < 3; ++f) {
      // Scroll moves between frames as a game moves it.
      for (Rig* rig : {&seen, &hidden}) rig->Reg(56, u16(17 * f)), rig->Reg(58, u16(3 * f));
      hidden.r.hiddenFrame = true;
      RunFrame(seen);
      RunFrame(hidden);
      EXPECT_EQ(Saved(seen.r), Saved(hidden.r)) << "frame " << f;
    }
    EXPECT_TRUE(hidden.shown.empty()) << "no picture is handed over";
    EXPECT_TRUE(hidden.r.Picture() == before) << "the picture stays as the last shown frame left it";
    EXPECT_EQ(seen.r.framesEnded, hidden.r.framesEnded);

    // Shown again, a single-field frame composes every row: the two pictures meet.
    hidden.r.hiddenFrame = false;
    RunFrame(seen);
    RunFrame(hidden);
    if (!hidden.r.ComposesOneField()) {
      EXPECT_TRUE(seen.shown == hidden.shown);
    }
  }
}

TEST(HiddenFrame, DoubleDensityNeedsTheFrameBeforeAShownOne) {
  // Both fields of a picture come from two frames: a hidden frame before the shown one leaves
  // the other field's rows as they were, a composed one fills them.
  Rig a, b;
  for (Rig* rig : {&a, &b}) {
    BuildLayers(*rig, 10.0);
    rig->Reg(0, 0x80C0);
    rig->r.SetResolution(320, 448, false);
    rig->r.LatchDisplayMode();
    ASSERT_TRUE(rig->r.ComposesOneField());
  }
  for (int f = 0; f < 3; ++f) {
    for (Rig* rig : {&a, &b}) {
      rig->Reg(56, u16(40 * f));
      rig->r.SetField(f & 1);
      rig->r.hiddenFrame = rig == &b && f == 1;
      RunFrame(*rig);
    }
  }
  ASSERT_EQ(a.shown.size(), b.shown.size());
  size_t oddDiffer = 0, evenDiffer = 0;
  for (size_t row = 0; row < 448; ++row)
    for (size_t x = 0; x < 320; ++x)
      if (a.shown[row * 320 + x] != b.shown[row * 320 + x]) ++(row & 1 ? oddDiffer : evenDiffer);
  EXPECT_EQ(0u, evenDiffer) << "the shown frame's own field";
  EXPECT_GT(oddDiffer, 0u) << "the other field is the hidden frame's";
}

TEST(RunAheadKeep, PutsBackThePictureAndTheTallies) {
  Rig rig;
  BuildLayers(rig, 30.0);
  RunFrame(rig);
  const std::vector<u32> picture = rig.r.Picture();
  const u64 frames = rig.r.framesEnded, lines = rig.r.linesComposed;
  const std::vector<u8> state = Saved(rig.r);

  rig.r.KeepForRunAhead();
  rig.Reg(56, 99);
  rig.Reg(0, 0x80C0);  // a resolution change repaints the whole picture
  rig.r.SetResolution(704, 480, false);
  rig.r.LatchDisplayMode();
  RunFrame(rig);
  rig.r.SetResolution(320, 224, false);
  RunFrame(rig);
  ASSERT_FALSE(rig.r.Picture() == picture);
  Archive r = Archive::Reader(state);
  rig.r.Serialize(r);
  ASSERT_TRUE(r.Ok());
  rig.r.PutBackAfterRunAhead();
  EXPECT_TRUE(rig.r.Picture() == picture);
  EXPECT_EQ(frames, rig.r.framesEnded);
  EXPECT_EQ(lines, rig.r.linesComposed);

  // Kept again, nothing written: nothing to put back, and the keep works a second time.
  rig.r.KeepForRunAhead();
  rig.r.hiddenFrame = true;
  RunFrame(rig);
  rig.r.PutBackAfterRunAhead();
  EXPECT_TRUE(rig.r.Picture() == picture);
  EXPECT_EQ(frames, rig.r.framesEnded);
}

}  // namespace
}  // namespace videotest
