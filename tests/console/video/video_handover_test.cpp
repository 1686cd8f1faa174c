// The picture handed over at a frame's end, frame after frame, through everything that leaves
// some rows as the frame before had them: double-density interlace (both fields), frames that
// stop early, the display switched off, hidden frames, run-ahead's keep and put back, state loads
// and resolution changes. One renderer draws as it always does; its twin brings the whole
// picture up to date and marks it written after every hand-over, as a renderer that copies the
// picture would hold it. Every handed-over picture must be the twin's, and must stand unchanged
// while the next frame is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/console/video/video_scene.h"

namespace videotest {
namespace {

struct Twin {
  Rig rig;
  bool eager = false;
  const u32* handed = nullptr;
  std::vector<u32> handedCopy;
  std::vector<std::vector<u32>> pictures;

  explicit Twin(bool isEager) : eager(isEager) {
    rig.r.SetMode(
        Renderer::Software,
        [this](const u32* p, u32 w, u32 h) {
          handed = p;
          handedCopy.assign(p, p + size_t(w) * h);
          pictures.push_back(handedCopy);
        },
        nullptr);
    BuildLayers(rig, 25.0);
  }

  // Nothing the renderer draws may reach the picture it handed over last.
  void CheckHandedStands() const {
    if (handed) {
      ASSERT_TRUE(std::equal(handedCopy.begin(), handedCopy.end(), handed)) << "torn";
    }
  }

  // A frame of `lines` lines (fewer than the display's: the rows below stay as they were).
  void Frame(u32 lines) {
    rig.r.BeginFrame();
    for (u32 line = 0; line < lines; ++line) {
      rig.r.RenderLine(line);
      if (line % 37 == 0) CheckHandedStands();
    }
    CheckHandedStands();
    const size_t before = pictures.size();
    rig.r.EndFrame();
    if (eager && pictures.size() != before) rig.r.PictureToWrite();
  }
};

std::vector<u8> Saved(Renderer& r) {
  Archive w = Archive::Writer();
  r.Serialize(w);
  return w.data;
}

void Load(Renderer& r, const std::vector<u8>& state) {
  Archive in = Archive::Reader(state);
  r.Serialize(in);
  ASSERT_TRUE(in.Ok());
}

TEST(PictureHandOver, EveryFrameHandsOverThePictureACopyingRendererWould) {
  for (u32 seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Twin lazy(false), eager(true);
    Twin* both[2] = {&lazy, &eager};
    Lcg g{seed * 977u};
    std::vector<u8> loadable;
    bool interlace = false;
    for (int f = 0; f < 60; ++f) {
      const u32 what = g.Next() % 16;
      const u16 scroll = u16(g.Next() & 0x3FF);
      for (Twin* t : both) {
        t->rig.Reg(56, scroll), t->rig.Reg(58, u16(scroll / 3));
        t->rig.r.SetField(f & 1);
      }
      if (what == 0) {  // into or out of double-density interlace
        interlace = !interlace;
        for (Twin* t : both) {
          t->rig.Reg(0, interlace ? 0x80C0 : 0x8000);
          t->rig.r.SetResolution(320, interlace ? 448 : 224, false);
          t->rig.r.LatchDisplayMode();
        }
      } else if (what == 1) {  // the display off for a frame, then on at the next latch
        for (Twin* t : both) t->rig.Reg(0, interlace ? 0x00C0 : 0x0000);
      } else if (what == 2) {
        for (Twin* t : both) {
          t->rig.Reg(0, interlace ? 0x80C0 : 0x8000);
          t->rig.r.LatchDisplayMode();
        }
      } else if (what == 3) {
        loadable = Saved(lazy.rig.r);
      } else if (what == 4 && !loadable.empty()) {  // a state load mid-run
        for (Twin* t : both) Load(t->rig.r, loadable);
      }
      const u32 field = lazy.rig.r.ComposesOneField() ? 224 : lazy.rig.r.displayHeight;
      const u32 lines = what == 5 ? field / 2 + g.Next() % (field / 2) : field;
      if (what == 6) {  // a frame nobody sees
        for (Twin* t : both) t->rig.r.hiddenFrame = true;
      }
      for (Twin* t : both) t->Frame(lines);
      for (Twin* t : both) t->rig.r.hiddenFrame = false;
      if (what >= 7 && what <= 9) {  // run-ahead of one to three frames, put back
        const int n = int(what) - 6;
        for (Twin* t : both) {
          const std::vector<u8> state = Saved(t->rig.r);
          t->rig.r.KeepForRunAhead();
          for (int i = 0; i < n; ++i) {
            t->rig.Reg(56, u16(scroll + 11 * (i + 1)));
            t->rig.r.hiddenFrame = i + 1 != n && !(i + 2 == n && t->rig.r.ComposesOneField());
            t->Frame(field);
          }
          t->rig.r.hiddenFrame = false;
          Load(t->rig.r, state);
          t->rig.r.PutBackAfterRunAhead();
        }
      }
      if (what == 10) {  // a shot: the picture read between frames
        ASSERT_TRUE(lazy.rig.r.Picture() == eager.rig.r.Picture()) << "frame " << f;
      }
      ASSERT_EQ(lazy.pictures.size(), eager.pictures.size());
      if (!lazy.pictures.empty()) {
        ASSERT_TRUE(lazy.pictures.back() == eager.pictures.back()) << "frame " << f << ", what " << what;
      }
    }
    EXPECT_TRUE(lazy.rig.r.Picture() == eager.rig.r.Picture());
  }
}

}  // namespace
}  // namespace videotest
