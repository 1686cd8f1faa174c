// The two picture buffers held to one plain buffer that is copied at every hand-over: random
// writes (whole spans and spans read before they are written, on and off block edges), hand-overs,
// run-ahead's keep and put back, growth and whole-picture access must give the same pictures, and
// a handed-over picture must not change before the next hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/video/picture_buffers.h"

namespace {

using nemrecomp::u32;
using nemrecomp::video::PictureBuffers;

struct Gen {
  u32 state;
  u32 Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  u32 Below(u32 n) { return Next() % n; }
};

// The picture as a single buffer: what the renderer was before the hand-over swapped.
struct Plain {
  std::vector<u32> picture, kept;
  std::vector<u32> handed;
};

void Write(PictureBuffers& buffers, Plain& plain, Gen& g, size_t first, size_t count, bool whole) {
  u32* out = buffers.Span(first, count, whole);
  const u32 salt = g.Next();
  for (size_t i = 0; i < count; ++i) {
    // A span that is not written whole reads each word before it changes it.
    const u32 value = whole ? salt + u32(i) * 7919u : (out[i] | 0xFF000000u) ^ (salt & u32(i));
    out[i] = value;
    plain.picture[first + i] = whole ? value : (plain.picture[first + i] | 0xFF000000u) ^ (salt & u32(i));
  }
}

TEST(PictureBuffers, MatchAPlainBufferCopiedAtEveryHandOver) {
  // Row widths of the display modes and one that is not a multiple of the block.
  const size_t widths[] = {320, 352, 640, 704, 100};
  for (u32 seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Gen g{seed};
    const size_t size = seed % 7 == 0 ? 1000 : 704 * 64;
    PictureBuffers buffers;
    Plain plain;
    buffers.Assign(size, 0xFF000000u);
    plain.picture.assign(size, 0xFF000000u);
    const u32* shown = nullptr;
    std::vector<u32> shownCopy;
    bool keeping = false;
    for (int step = 0; step < 400; ++step) {
      const size_t w = widths[g.Below(5)];
      const size_t rows = std::max<size_t>(1, buffers.Size() / w);
      switch (g.Below(12)) {
        case 0: case 1: case 2: case 3: {  // one row, as a composed line writes it
          const size_t row = g.Below(u32(rows));
          Write(buffers, plain, g, row * w, std::min(w, buffers.Size() - row * w), true);
          break;
        }
        case 4: {  // every other row: one field of double-density interlace
          for (size_t row = g.Below(2); row < rows; row += 2)
            Write(buffers, plain, g, row * w, std::min(w, buffers.Size() - row * w), true);
          break;
        }
        case 5: {  // a stretch anywhere, read before it is written (rows made opaque at the end)
          const size_t first = g.Below(u32(buffers.Size()));
          const size_t count = std::min<size_t>(g.Below(3 * 32 + 5), buffers.Size() - first);
          Write(buffers, plain, g, first, count, g.Below(2) == 0);
          break;
        }
        case 6: case 7: {  // the frame ends
          shown = buffers.HandOver();
          plain.handed = plain.picture;
          ASSERT_TRUE(std::equal(plain.handed.begin(), plain.handed.end(), shown))
              << "the handed-over picture is the drawn one, step " << step;
          shownCopy.assign(shown, shown + plain.handed.size());
          buffers.MatchSizes();
          break;
        }
        case 8: {  // the picture read through
          const size_t first = g.Below(u32(buffers.Size()));
          const size_t count = std::min<size_t>(g.Below(200), buffers.Size() - first);
          const u32* in = buffers.Read(first, count);
          ASSERT_TRUE(std::equal(in, in + count, plain.picture.begin() + first)) << "step " << step;
          break;
        }
        case 9: {  // run-ahead: keep, or put back what its frames wrote
          if (!keeping) {
            buffers.Keep();
            plain.kept = plain.picture;
          } else {
            buffers.PutBack();
            plain.picture = plain.kept;
          }
          keeping = !keeping;
          break;
        }
        case 10: {  // the whole picture, now and then written by its caller
          if (g.Below(4) == 0) {
            std::vector<u32>& whole = buffers.Whole();
            const size_t at = g.Below(u32(whole.size()));
            whole[at] = plain.picture[at] = g.Next();
          } else {
            ASSERT_TRUE(buffers.Current() == plain.picture) << "step " << step;
          }
          break;
        }
        case 11: {  // a rare growth
          if (g.Below(8) == 0 && buffers.Size() < 704 * 80) {
            const size_t to = buffers.Size() + g.Below(700);
            const u32 fill = g.Next();
            buffers.Grow(to, fill);
            plain.picture.resize(to, fill);
          }
          break;
        }
      }
      if (shown) {
        ASSERT_TRUE(std::equal(shownCopy.begin(), shownCopy.end(), shown))
            << "the handed-over picture changed before the next hand-over, step " << step;
      }
    }
    if (keeping) {
      buffers.PutBack();
      plain.picture = plain.kept;
    }
    EXPECT_TRUE(buffers.Current() == plain.picture);
  }
}

}  // namespace
