// GPU mode: per-line rows of every layer, the window bytes and back colours, gathered into the
// Frame that the GPU path draws at the frame's end.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/video/renderer.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

namespace {

// Gathers a frame's rows line by line and hands them over at its end. GpuLine sizes the planes and
// picks the row or rows a line fills, GpuRow writes the back colour, the window bytes and the five
// layer planes for one row, and GpuEndFrame points a Frame at those planes and calls the frame
// callback. The planes share one layout, row times RowWidth(), so a change of width or height
// makes them anew. HiddenLayers reads a bit mask from the environment at its first call and keeps
// it: bit k blanks layer k, so 0x6 blanks layers 1 and 2.
u32 HiddenLayers() {
  static const u32 bits = [] {
    // Base 0 lets the value be written in decimal, with 0x for hexadecimal or with a leading 0 for
    // octal. An unset variable gives 0, which hides nothing.
    const char* v = std::getenv("NEMRECOMP_HIDE_LAYERS");
    return v ? u32(std::strtoul(v, nullptr, 0)) : 0u;
  }();
  return bits;
}

// A layer's dots as the GPU reads them: colour in the low three bytes, flag byte on top. Sixteen
// at a time where the processor has the vectors, since every dot of every layer passes here.
void PackDots(u32* out, const u32* colors, const u8* flags, u32 n) {
  // Both loops share x, so the plain loop at the end takes up where the vectors stop: of 20 dots,
  // 16 go through the vectors and 4 one by one. Without SSE2 the plain loop does the whole row.
  u32 x = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
  // The test looks at the end of the block, so no load or store reaches past n. The loads and
  // stores are the unaligned kind, since a row may start at any address.
  for (; x + 16 <= n; x += 16) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + x));
    // Zero bytes below each flag byte, twice over, put it in the top byte of its word.
    const __m128i pairs[2] = {_mm_unpacklo_epi8(zero, f), _mm_unpackhi_epi8(zero, f)};
    for (int half = 0; half < 2; ++half)
      for (int quarter = 0; quarter < 2; ++quarter) {
        // The second interleave widens again: a flag of 5 is 0x0500 after the first step and
        // 0x05000000 after this one, which leaves the low 24 bits free for the colour.
        const __m128i top = quarter == 0 ? _mm_unpacklo_epi16(zero, pairs[half]) : _mm_unpackhi_epi16(zero, pairs[half]);
        // Each of the four steps covers four dots: half 1, quarter 0 starts at x + 8.
        const u32 at = x + u32(half * 8 + quarter * 4);
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_or_si128(_mm_and_si128(c, low), top));
      }
  }
#endif
  // Whatever the colour's own top byte held is dropped: colour 0x12345678 with flag 3 becomes
  // 0x03345678.
  for (; x < n; ++x) out[x] = (colors[x] & 0xFFFFFF) | (u32(flags[x]) << 24);
}

// Reads the low nine bits as a signed number by flipping the sign bit and taking its weight away:
// 0x0FF gives 255, 0x100 gives -256 and 0x1FF gives -1. Higher bits of v are ignored.
s16 Signed9(u16 v) { return s16(s32((u32(v) & 0x1FF) ^ 0x100) - 0x100); }

}  // namespace

void Renderer::GpuLine(u32 line) {
  const u32 rw = RowWidth();
  const size_t size = size_t(rw) * displayHeight;
  // The window plane's size stands for that of every plane, so they are remade together and start
  // out zero, which reads as transparent.
  if (windowPlane.size() != size) {
    for (auto& plane : rowPlanes) plane.assign(size, 0);
    windowPlane.assign(size, 0);
  }
  // The back rows have a fixed count of 512 whatever the picture's height, which is why GpuRow
  // turns away rows above 511.
  if (backRows.size() != 512) backRows.resize(512, 0);
  ++linesComposed;
  u32 row = line;
  if (vdp2.interlace >= 2 && !exclusive) {
    row = vdp2.field + 2 * line;
    if (bothFields) GpuRow(row ^ 1, line, true);
  }
  GpuRow(row, line, false);
}

void Renderer::GpuRow(u32 row, u32 line, bool other) {
  // Rows past 511 have no back colour entry, and rows from displayHeight on have no room in the
  // planes.
  if (row > 511 || row >= displayHeight) return;
  if (!vdp2.display) {
    // The top byte stays 0 here and is 0xFF for a displayed row, so the back row alone tells the
    // two apart. The layer planes are not touched and keep what they held.
    backRows[row] = vdp2.borderLatched ? (backColor & 0xFFFFFF) : 0;
    return;
  }
  backRows[row] = 0xFF000000 | (backColor & 0xFFFFFF);
  const u32 rw = RowWidth();
  SpriteWindowLine(row);
  // Copied between the two window calls, so the plane gets the mask as SpriteWindowLine left it,
  // before WindowLines runs. The length is the shorter of row and mask, so neither is overrun.
  std::memcpy(windowPlane.data() + size_t(row) * rw, windowMasks[6].data(),
              std::min<size_t>(rw, windowMasks[6].size()));
  WindowLines(row);
  if (floorLines.size() != 4096) floorLines.assign(4096, 0.0f);
  float* record = floorLines.data() + (line & 0x1FF) * 8;
  for (u32 k = 1; k <= 5; ++k) {
    u32* plane = rowPlanes[k - 1].data() + size_t(row) * rw;
    if (k == 1 && !other) {
      // Cleared first, so a line on which layer 1 is not shown leaves a record of zeros and not
      // that of an earlier frame.
      std::fill(record, record + 8, 0.0f);
      if (vdp2.shown[1]) {
        // Slot 4 holding 2 is what lets the rotation row be drawn below. FloorLine is handed the
        // record, and if it puts another value there the plane's row is left transparent.
        record[4] = 2.0f;
        if (floorOn && FloorLine(record)) ++lineCounters[13];
      }
    }
    const bool hidden = !vdp2.shown[k] || (k == 2 && vdp2.rbg1On) ||
                        (k == 1 && record[4] != 2.0f) || ((HiddenLayers() >> k) & 1);
    if (hidden) {
      // The planes outlive the frame, so a hidden layer's row must be wiped or its old dots would
      // be shown again.
      std::fill(plane, plane + rw, 0);
      continue;
    }
    if (k == 1) {
      RotationLine();
    } else if (other) {
      // The twin row lies one below the line's own row when it is odd and one above when it is
      // even, so its step down the layer is added or taken away.
      const s32 step = s32(vdp2.nbg[k - 2].zoomY);
      // The cached index is set to all ones before and after the shifted line, so neither this
      // line nor the next starts from an index the other left.
      cellCaches[k - 2].index = 0xFFFFFFFFu;
      NormalLine(k - 2, (row & 1) ? step : -step);
      cellCaches[k - 2].index = 0xFFFFFFFFu;
    } else {
      ++lineCounters[12 + k];
      NormalLine(k - 2, 0);
    }
    PackDots(plane, layers[k].colors.data(), layers[k].flags.data(), std::min<u32>(rw, u32(layers[k].flags.size())));
    // Works on the packed dots, so it must follow PackDots. The rotation layer is not split.
    if (k >= 2 && ExtraDots() > 0) SplitLine(k - 2, row, plane);
  }
}

// Opens a layer's row at the two seams of the first split that matches layer and row: the left
// part moves out to the left edge, the right part to the right edge, and the gaps turn
// transparent. With displayWidth 320, e 40, leftCount 100 and rightStart 200, dots 40-139 move to
// 0-99, dots 240-359 move to 280-399, 140-239 stay, and 100-139 and 240-279 are zeroed.
void Renderer::SplitLine(u32 layer, u32 row, u32* p) const {
  if (!wideSplitsOn) return;
  const u32 e = gpu ? ExtraDots() : 0;
  const u32 total = displayWidth + 2 * e;
  for (const WideSplit& s : wideSplits) {
    // The row range is half open: firstRow belongs to the split, endRow does not.
    if (s.layer != layer || row < s.firstRow || row >= s.endRow) continue;
    const u32 left = std::min(s.leftCount, total);
    // Copies upwards, since each source lies e dots to the right of its place and must be read
    // before it is written over.
    for (u32 i = 0; i < left && i + e < total; ++i) p[i] = p[i + e];
    for (u32 i = left; i < left + e && i < total; ++i) p[i] = 0;
    if (s.rightStart + 2 * e <= total) {
      // Copies downwards for the same reason the other way round: the source lies to the left. The
      // loop starts at total - 1 and ends at rightStart + 2e.
      for (u32 j = total; j-- > s.rightStart + 2 * e;) p[j] = p[j - e];
    }
    for (u32 j = s.rightStart + e; j < s.rightStart + 2 * e && j < total; ++j) p[j] = 0;
    return;
  }
}

void Renderer::GpuEndFrame() {
  const u32 rw = RowWidth();
  // Planes of another size mean that the display changed and no line has been gathered since, so
  // there is nothing fit to hand over. The lists at the end are cleared in any case.
  if (windowPlane.size() == size_t(rw) * displayHeight && frameCallback) {
    Frame& f = frame;
    // Modes 2 and 3 count as doubled unless VDP1 is in its HDTV or eight-bit mode. Any mode with
    // bit 2 set is halved whatever VDP1 does, so a display 704 wide then has 352 sprite dots plus
    // the extra ones.
    const bool doubled = !vdp1.hdtv && !vdp1.eightBit && (vdp2.horizontalRes & 6) == 2;
    const bool halved = doubled || (vdp2.horizontalRes & 4);
    // A shift of 1 halves the sprite lines of an interlaced picture: 480 rows take 240.
    f.fieldShift = (vdp2.interlace >= 2 && !exclusive) ? 1 : 0;
    f.spriteWidth = (halved ? displayWidth >> 1 : displayWidth) + 2 * extraWidth;
    f.spriteLines = displayHeight >> f.fieldShift;
    f.rowWidth = rw;
    f.lines = displayHeight;
    f.extraDots = (vdp2.shown[1] && !rotationWidened) ? 0 : ExtraDots();
    // These are pointers into the renderer's own vectors, not copies. They hold until GpuLine
    // sizes the planes again.
    f.rbg0Rows = rowPlanes[0].data();
    f.nbg0Rows = rowPlanes[1].data();
    f.nbg1Rows = rowPlanes[2].data();
    f.nbg2Rows = rowPlanes[3].data();
    f.nbg3Rows = rowPlanes[4].data();
    f.windowRows = windowPlane.data();
    if (backRows.size() != 512) backRows.resize(512, 0);
    f.backRows = backRows.data();
    colorTable.resize(2048);
    Colors(colorTable.data());
    f.colors = colorTable.data();
    f.spriteType = vdp2.spriteType;
    f.spriteMixed = vdp2.spriteColorMode;
    f.spriteWindowOn = vdp2.spriteWindowOn;
    f.spriteWindowCtl[0] = vdp2.spriteSwEnable;
    f.spriteWindowCtl[1] = vdp2.spriteSwArea;
    f.spriteShown = vdp2.shown[0];
    f.spriteColorBase = vdp2.spriteColorOffset;
    std::memcpy(f.spritePriorities, vdp2.spritePriority, 8);
    const u8 shadows[7] = {0, vdp2.rbg0.shadow, vdp2.nbg[0].shadow, vdp2.nbg[1].shadow,
                           vdp2.nbg[2].shadow, vdp2.nbg[3].shadow, vdp2.back.shadow};
    std::memcpy(f.shadowOn, shadows, 7);
    for (int t = 0; t < 7; ++t) {
      // Every target uses one of the two offsets, and only if its switch is on and that offset is
      // not zero. The rest get zeros, so a component of 0x1F0 comes out as -16 on an active target
      // and as 0 on an inactive one.
      const bool useB = vdp2.offsetSelect[t] != 0;
      const bool active = vdp2.offsetOn[t] && (useB ? vdp2.offsetBNonZero : vdp2.offsetANonZero);
      for (int c = 0; c < 3; ++c)
        f.colorOffsets[t][c] = active ? Signed9(useB ? vdp2.offsetB[c] : vdp2.offsetA[c]) : 0;
    }
    if (floorLines.size() != 4096) floorLines.assign(4096, 0.0f);
    f.floorLines = floorLines.data();
    f.floorCount = f.spriteLines;
    f.floorWidth = (displayWidth > 352 ? displayWidth >> 1 : displayWidth) + 2 * extraWidth;
    // VDP2 memory stands still while the frame is handed over, so the frame reads it in place;
    // without it the upload writes zeros.
    f.vdp2 = memory.vdp2Ram;
    FloorSettings(f);
    frameCallback(f);
  }
  // Emptied after the callback has had them, and also when it was not called, so one frame's lists
  // never pile onto the next.
  frame.events.clear();
  frame.quads.clear();
  frame.vdp1Copies.clear();
  frame.loaded = 0;
}

}  // namespace nemrecomp::video
