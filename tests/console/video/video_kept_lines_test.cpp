// Scroll-layer lines kept from one frame to the next against lines decoded afresh: two renderers
// over the same random scenes, one told of every VDP2 RAM page and colour RAM block written (so
// it keeps lines and refreshes only written blocks of its palette), one not (so it decodes every
// line and compares colour RAM), must compose the same pictures and the same drawn dots frame
// after frame while VDP2 RAM, colour RAM and registers change between frames. In GPU mode the
// rows handed to the GPU must be the same to the bit, see-through dots' colours included.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "tests/console/video/video_scene.h"

namespace {

using namespace videotest;

// A rig whose renderer is told of its VDP2 RAM and colour RAM writes, as the machine's is.
struct TrackedRig : Rig {
  std::array<u8, 128> written{};
  std::array<u8, 64> colorsWritten{};
  u64 colorChanges = 0;
  explicit TrackedRig(Renderer::Mode mode) : Rig(mode) {
    r.memory.vdp2Written = written.data();
    r.memory.colorRamWritten = colorsWritten.data();
    r.memory.colorRamChanges = &colorChanges;
  }
  void Write8(u32 at, u8 v) {
    vdp2[at] = v;
    written[at >> 12] = 1;
  }
  void WriteColor8(u32 at, u8 v) {
    cram[at] = v;
    colorsWritten[at >> 6] = 1;
    ++colorChanges;
  }
};

// Cell sizes, colour counts, name forms, flips (random names), priorities, special priority
// modes and codes, see-through or not, and a window that hides part of each line.
void BuildScene(Rig& rig, u32 seed) {
  std::mt19937 rng(seed);
  BuildRandomLayers(rig, rng, seed % 3 == 0);
  rig.Reg(114, u16(rng()));
  rig.Reg(117, u16(rng() & 0xFF));  // every special priority mode, special codes included
  rig.Reg(118, u16(rng()));
  if (seed % 2) {
    rig.Reg(96, u16(rng() % 200)), rig.Reg(97, u16(rng() % 100));
    rig.Reg(98, u16(200 + rng() % 300)), rig.Reg(99, u16(100 + rng() % 100));
    rig.Reg(104, 0x0202), rig.Reg(105, 0x0202);
  }
  rig.r.LatchDisplayMode();
}

// One frame: per line, every scroll layer's flags and the colours of its drawn dots (a see-through
// dot's colour is what the line buffer held, which no picture shows).
std::vector<u32> Frame(Rig& rig) {
  std::vector<u32> lines;
  rig.r.BeginFrame();
  for (u32 line = 0; line < rig.r.displayHeight; ++line) {
    rig.r.RenderLine(line);
    for (u32 k = 2; k <= 5; ++k) {
      if (!rig.r.vdp2.shown[k]) continue;
      const Renderer::LayerLineView& out = rig.r.layerViews[k];
      for (u32 x = 0; x < rig.r.displayWidth; ++x) {
        lines.push_back(out.flags[x]);
        lines.push_back(out.flags[x] ? out.colors[x] : 0);
      }
    }
  }
  rig.r.EndFrame();
  return lines;
}

enum class Change { None, Names, Characters, ColorRam, Scroll, Priority, Window, UnreadPage };

// The same change to both rigs; the tracked one is told of its VDP2 RAM writes.
void Apply(Change c, std::mt19937& rng, TrackedRig& kept, Rig& fresh) {
  auto vram = [&](u32 at, u8 v) {
    kept.Write8(at, v);
    fresh.vdp2[at] = v;
  };
  auto reg = [&](u32 word, u16 v) {
    kept.Reg(word, v);
    fresh.Reg(word, v);
  };
  switch (c) {
    case Change::None:
      break;
    case Change::Names:
      for (int i = 0; i < 8; ++i) vram(0x2000 + rng() % 0x8000, u8(rng()));
      break;
    case Change::Characters:
      for (int i = 0; i < 8; ++i) vram(0x10000 + rng() % 0x10000, u8(rng()));
      break;
    case Change::ColorRam:
      for (int i = 0; i < 8; ++i) {
        const u32 at = rng() % 0x1000;
        const u8 v = u8(rng());
        kept.WriteColor8(at, v);
        fresh.cram[at] = v;
      }
      break;
    case Change::Scroll:
      reg(56 + 2 * (rng() % 2), u16(rng() & 0x7FF));
      reg(72 + rng() % 4, u16(rng() & 0x7FF));
      break;
    case Change::Priority:
      reg(124 + rng() % 2, u16(rng() & 0x0707));
      break;
    case Change::Window:
      reg(96 + rng() % 4, u16(rng() % 400));
      break;
    case Change::UnreadPage:
      vram(0x70000 + rng() % 0x8000, u8(rng()));
      break;
  }
}

TEST(KeptLines, MatchFreshlyDecodedLinesWhileMemoriesAndRegistersChange) {
  const Change changes[] = {Change::None,     Change::Names,  Change::None,
                            Change::Characters, Change::ColorRam, Change::Scroll,
                            Change::None,     Change::Priority, Change::Window,
                            Change::UnreadPage, Change::None,   Change::Names};
  for (const Renderer::Mode mode : {Renderer::Software, Renderer::Gpu}) {
    for (u32 seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " seed " << seed);
      TrackedRig kept(mode);
      Rig fresh(mode);
      BuildScene(kept, seed);
      BuildScene(fresh, seed);
      std::mt19937 rng(seed * 77);
      u64 taken = 0;
      for (u32 f = 0; f < 2 * std::size(changes); ++f) {
        const Change c = changes[f % std::size(changes)];
        SCOPED_TRACE(int(c));
        Apply(c, rng, kept, fresh);
        const u64 before = kept.r.layerLinesKept;
        if (mode == Renderer::Software) {
          ASSERT_TRUE(Frame(kept) == Frame(fresh));
          ASSERT_TRUE(kept.shown == fresh.shown);
        } else {
          RunFrame(kept);
          RunFrame(fresh);
          for (u32 k = 0; k < 5; ++k) ASSERT_TRUE(kept.r.rowPlanes[k] == fresh.r.rowPlanes[k]) << k;
        }
        taken += kept.r.layerLinesKept - before;
        EXPECT_EQ(fresh.r.layerLinesKept, 0u);
      }
      // Lines were kept, or the comparison proved nothing.
      EXPECT_GT(taken, 0u);
    }
  }
}

// The comparison sees a missed write: a name changed behind the tracked renderer's back keeps
// its old line (and so its old picture) while the fresh renderer shows the change.
TEST(KeptLines, AWriteNobodyMarksKeepsTheOldLine) {
  TrackedRig kept(Renderer::Software);
  Rig fresh;
  BuildLayers(kept, 20.0);
  BuildLayers(fresh, 20.0);
  RunFrame(kept);
  RunFrame(fresh);
  ASSERT_TRUE(kept.shown == fresh.shown);
  // NBG3's names (rings everywhere) in the page at 0x8000: its cells become solid.
  for (u32 at = 0x8000; at < 0x9000; at += 2) {
    Rig::Put16(kept.vdp2, at, u16((4 << 12) | 4));
    Rig::Put16(fresh.vdp2, at, u16((4 << 12) | 4));
  }
  RunFrame(kept);
  RunFrame(fresh);
  EXPECT_FALSE(kept.shown == fresh.shown);
  kept.written[0x8000 >> 12] = 1;
  RunFrame(kept);
  EXPECT_TRUE(kept.shown == fresh.shown);
}

}  // namespace
