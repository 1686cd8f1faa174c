// A textured VDP1 line drawn the plain way, one dot at a time with every test on every dot: the
// walk the rasterizer's kept lines, runs and short cuts must agree with. No Gouraud shading, 16-bit
// dots without double interlace.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/console/video/video_rig.h"

namespace videotest {

struct ReferenceLine {
  // What the renderer holds while the line is drawn.
  s32 clipRight, clipBottom, userLeft, userTop, userRight, userBottom;
  u32 fbWidth, eos;
  // The command's texture and mode.
  u16 drawMode, color;
  u32 address, width;
  bool hflip;

  static s32 Wrap(s32 v) { return s32((u32(v) & 0x1FFF) ^ 0x1000) - 0x1000; }
  static s32 Sign(s32 v) { return v < 0 ? -1 : 1; }

  bool Inside(s32 x, s32 y) const {
    if (x < 0 || y < 0 || x > clipRight || y > clipBottom) return false;
    if (drawMode & 0x400) {
      const bool inUser = x >= userLeft && x <= userRight && y >= userTop && y <= userBottom;
      if ((drawMode & 0x200) ? inUser : !inUser) return false;
    }
    return true;
  }

  // The texel c of the texture: its colour, and whether it is transparent or an end code.
  void Fetch(const std::vector<u8>& vram, u32 c, u16& out, bool& transparent, bool& end) const {
    const u32 mode = (drawMode >> 3) & 7;
    if (mode <= 1) {
      const u8 byte = vram[(address + c / 2) & 0x7FFFF];
      const u32 nibble = (c & 1) ? byte & 0xF : byte >> 4;
      transparent = nibble == 0;
      end = nibble == 15;
      out = mode == 0 ? u16((color & 0xFFF0) | nibble) : Rig::Get16(vram, (u32(color) * 8 + 2 * nibble) & 0x7FFFE);
    } else if (mode <= 4) {
      const u32 byte = vram[(address + c) & 0x7FFFF];
      transparent = byte == 0;
      end = byte == 255;
      const u16 keep = mode == 2 ? 0xFFC0 : mode == 3 ? 0xFF80 : 0xFF00;
      out = u16((byte & ~keep & 0xFF) | (color & keep));
    } else {
      out = Rig::Get16(vram, (address + 2 * c) & 0x7FFFE);
      end = out == 0x7FFF;
      transparent = !(out & 0x8000);
    }
  }

  void Put(std::vector<u8>& fb, s32 x, s32 y, u16 c) const {
    if ((drawMode & 0x100) && ((x ^ y) & 1)) return;
    const u32 at = (u32(x + y * s32(fbWidth)) << 1) & 0x3FFFF;
    if (drawMode & 0x8000) {
      fb[at] |= 0x80;
      return;
    }
    const u16 f = Rig::Get16(fb, at);
    const bool under = (f & 0x8000) != 0;
    // Shadow darkens what is there, half luminance halves the dot, half transparency averages the
    // two where something is there; each channel of five bits on its own.
    u16 out = 0;
    for (u32 shift : {0u, 5u, 10u}) {
      const u32 mine = (c >> shift) & 0x1F, there = (f >> shift) & 0x1F;
      const u32 mode = drawMode & 3;
      const u32 v = mode == 0 ? mine : mode == 1 ? there / 2 : mode == 2 ? mine / 2 : under ? (mine + there) / 2 : mine;
      out = u16(out | (v << shift));
    }
    if ((drawMode & 3) == 1) {
      if (!under) return;
      out |= 0x8000;
    } else {
      out |= u16(((drawMode & 3) == 3 && under) ? 0x8000 : c & 0x8000);
    }
    Rig::Put16(fb, at, out);
  }

  // Draws the line from p0 to p1 showing texture row `row` into fb.
  void Draw(const std::vector<u8>& vram, std::vector<u8>& fb, s32 x0, s32 y0, s32 x1, s32 y1, u32 row) const {
    // The dots: one a major step, a minor step where the error term says, and then an extra dot
    // that closes the diagonal gap.
    const s32 dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const s32 major = std::max(std::abs(dx), std::abs(dy)), minor = std::min(std::abs(dx), std::abs(dy));
    const s32 mx = xMajor ? Sign(dx) : 0, my = xMajor ? 0 : Sign(dy);
    const s32 nx = xMajor ? 0 : Sign(dx), ny = xMajor ? Sign(dy) : 0;
    const bool backX = (x1 < x0) == (y1 >= y0);
    const s32 ex = backX ? -Sign(dx) : 0, ey = backX ? 0 : -Sign(dy);
    s32 lineError = Wrap(2 * minor + major);
    const s32 down = Wrap(2 * minor), up = Wrap(2 * major);
    // The texels: the row's texels spread over the dots by their own error term; a shrunk line
    // reads every other texel from the one the even/odd select says.
    const s32 w = s32(width ? width : 1), wl = w - 1, last = major;
    const s32 shrink = ((drawMode & 0x1000) && last < wl) ? 1 : 0;
    const s32 start = (hflip ? wl : 0) >> shrink, stop = (hflip ? 0 : wl) >> shrink;
    s32 texel = shrink ? s32(eos) + 2 * start : (hflip ? wl : 0);
    const s32 step = stop >= start ? 1 + shrink : -(1 + shrink);
    const s32 n = std::abs(stop - start), rising = stop >= start ? 1 : 0;
    const s32 add = n >= last + 1 ? 2 * n + 2 : 2 * n;
    const s32 sub = n >= last + 1 ? 2 * last + 2 : 2 * last;
    s32 error = n >= last + 1 ? n + rising - 2 * last - 2 : -last - rising;

    const bool endCodes = !(drawMode & 0x80), drawTransparent = (drawMode & 0x40) != 0;
    u16 c = 0;
    bool transparent = false, end = false;
    int ends = 0;
    auto fetch = [&] {
      Fetch(vram, u32(texel) + u32(w) * row, c, transparent, end);
      end = end && endCodes;
      ends += end;
    };
    fetch();
    s32 x = x0 - mx, y = y0 - my;
    bool inside = false;
    for (s32 k = 0; k <= major; ++k) {
      while (error >= 0) {
        texel += step;
        error -= sub;
        fetch();
        if (ends >= 2) return;
      }
      error += add;
      x += mx, y += my;
      lineError = Wrap(lineError - down);
      bool extra = false;
      if (lineError <= -1) {
        lineError = Wrap(lineError + up);
        x += nx, y += ny;
        extra = true;
      }
      const bool drawn = !end && !(transparent && !drawTransparent);
      bool here = false;
      for (int d = 0; d < (extra ? 2 : 1); ++d) {
        const s32 px = d ? x + ex : x, py = d ? y + ey : y;
        if (!Inside(px, py)) continue;
        here = true;
        if (drawn) Put(fb, px, py, c);
      }
      if (here)
        inside = true;
      else if (inside && !(drawMode & 0x200))
        return;
    }
  }
};

}  // namespace videotest
