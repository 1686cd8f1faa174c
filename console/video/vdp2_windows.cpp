// VDP2 windows: the two rectangle (or per-line) windows and the sprite window, combined per layer
// into one mask byte per dot (1 = hidden).
#include <algorithm>

#include "console/video/renderer.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

// Turns the window settings into one mask per layer for a row. RectWindow finds a rectangle's
// inclusive span, PairWindowWalk combines two of them, WindowWalk adds the sprite window, and
// WidenWindow stretches the result over the extra GPU dots. spriteWindowDots must already hold the
// row when WindowLines runs.
bool Renderer::RectWindow(u32 row, int which, s32& start, s32& end) const {
  const s16* w = which == 0 ? vdp2.window0 : vdp2.window1;
  // Double density counts rows in both fields, so a window starting at 10 begins at row 20.
  const s32 s = vdp2.interlace == 2 ? 1 : 0;
  const s32 r = s32(row);
  if (!(s32(w[1]) * (1 << s) <= r && r <= s32(w[3]) * (1 << s))) return false;
  s32 x0 = w[0], x1 = w[2];
  const bool lines = which == 0 ? vdp2.window0Lines : vdp2.window1Lines;
  if (lines && memory.vdp2Ram) {
    const u32 table = which == 0 ? vdp2.window0Table : vdp2.window1Table;
    const u32 at = (table + 4 * row) & 0x7FFFE;
    x0 = s16(Read16(memory.vdp2Ram, at));
    x1 = s16(Read16(memory.vdp2Ram, (at + 2) & 0x7FFFE));
  }
  // A negative end means an empty span; start 1023 and end 0 stay empty through the halving and
  // the callers' clamping.
  if (x1 < 0) {
    x0 = 1023;
    x1 = 0;
  } else {
    x0 = std::max(x0, 0);
  }
  // Window X positions count high-resolution dots.
  if (vdp2.horizontalRes < 2) {
    x0 >>= 1;
    x1 >>= 1;
  }
  start = x0;
  end = std::min(x1, s32(displayWidth) - 1);
  return true;
}

// Area 0 hides the inside and area 1 the outside. OR starts from 0 and sets hidden dots; AND
// starts from 1 and clears visible ones.
void Renderer::PairWindowWalk(u32 row, const PairWindow& w, std::vector<u8>& mask) const {
  const u32 width = std::min<u32>(displayWidth, u32(mask.size()));
  u8* m = mask.data();
  if (!w.enable0 && !w.enable1) {
    std::fill(m, m + width, 0);
    return;
  }
  const u8 logic = w.logic ? 1 : 0;
  const u8 v = logic ^ 1;
  std::fill(m, m + width, logic);
  const u8 enables[2] = {w.enable0, w.enable1};
  const u8 areas[2] = {w.area0, w.area1};
  for (int k = 0; k < 2; ++k) {
    if (!enables[k]) continue;
    s32 start = 0, end = -1;
    if (!RectWindow(row, k, start, end)) {
      // The row is wholly outside this window. If that alone settles the result, the other window
      // cannot change it.
      if ((areas[k] && !logic) || (!areas[k] && logic)) {
        std::fill(m, m + width, v);
        return;
      }
      continue;
    }
    const s32 lo = std::clamp(start, 0, s32(width));
    // The lower bound lo keeps an empty span from becoming negative.
    const s32 hi = std::clamp(end + 1, lo, s32(width));  // inside: [lo, hi)
    const bool insideGetsV = (areas[k] == 0) == (logic == 0);
    if (insideGetsV) {
      std::fill(m + lo, m + hi, v);
    } else {
      std::fill(m, m + lo, v);
      std::fill(m + hi, m + width, v);
    }
  }
}

void Renderer::WindowWalk(u32 row, const LayerWindow& w, std::vector<u8>& mask) const {
  const u32 width = std::min<u32>(displayWidth, u32(mask.size()));
  u8* m = mask.data();
  if (!w.enable0 && !w.enable1 && !w.enableSprite) {
    std::fill(m, m + width, 0);
    return;
  }
  const PairWindow pair{w.enable0, w.enable1, w.area0, w.area1, w.logic};
  if (w.enable0 || w.enable1) {
    // Steps 1-4 are the pair walk; an early end means the whole row is decided.
    PairWindowWalk(row, pair, mask);
    // PairWindowWalk does not report an early end, so its test is repeated; the sprite window
    // could not alter such a row.
    for (int k = 0; k < 2; ++k) {
      const u8 enables[2] = {w.enable0, w.enable1};
      const u8 areas[2] = {w.area0, w.area1};
      s32 s, e;
      if (enables[k] && !RectWindow(row, k, s, e) &&
          ((areas[k] && !w.logic) || (!areas[k] && w.logic)))
        return;
    }
  } else {
    std::fill(m, m + width, w.logic ? 1 : 0);
  }
  if (w.enableSprite) {
    const u8* dots = spriteWindowDots.data();
    const u32 n = std::min<u32>(width, u32(spriteWindowDots.size()));
    for (u32 i = 0; i < n; ++i) {
      // areaSprite must be exactly 0 or 1 here: 0 hides dots inside the sprite window, 1 those
      // outside.
      const u8 h = u8(w.areaSprite != (dots[i] != 0));
      if (w.logic)
        m[i] &= h;
      else
        m[i] |= h;
    }
  }
}

void Renderer::WidenWindow(std::vector<u8>& mask) const {
  if (!gpu) return;
  const u32 e = ExtraDots();
  const u32 w = displayWidth;
  if (e == 0 || w == 0 || mask.size() < w + 2 * e) return;
  u8* m = mask.data();
  // Both edge values are read before the move overwrites them. The ranges overlap, hence the
  // backward copy.
  const u8 first = m[0], last = m[w - 1];
  std::copy_backward(m, m + w, m + w + e);
  std::fill(m, m + e, first);
  std::fill(m + w + e, m + w + 2 * e, last);
}

void Renderer::WindowLines(u32 row) {
  WindowWalk(row, vdp2.rbg0.window, windowMasks[0]);
  WidenWindow(windowMasks[0]);
  for (int k = 0; k < 4; ++k) {
    WindowWalk(row, vdp2.nbg[k].window, windowMasks[1 + k]);
    WidenWindow(windowMasks[1 + k]);
  }
  // Left at normal width; RotationLine clamps its index instead.
  PairWindowWalk(row, vdp2.parameterWindow, windowMasks[5]);
}

// Uses the two rectangles only, so it does not depend on spriteWindowDots.
void Renderer::SpriteWindowLine(u32 row) {
  PairWindowWalk(row, vdp2.spriteWindow, windowMasks[6]);
  WidenWindow(windowMasks[6]);
}

}  // namespace nemrecomp::video
