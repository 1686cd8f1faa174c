// The VDP1 software rasterizer: every sprite and polygon is a series of lines stepped from its
// left edge to its right edge by integer error terms, so the result matches the chip's pixels.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "console/video/renderer.h"
#include "console/video/vdp1_end_codes.h"
#include "console/video/vdp1_line_plan.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

namespace {

s32 Signed13(u16 v) { return s32((u32(v) & 0x1FFF) ^ 0x1000) - 0x1000; }
s32 Sign(s32 v) { return v < 0 ? -1 : 1; }

struct Gouraud {
  s32 value = 0, sign = 1, increment = 0, decrement = 0, reset = 0, error = 0;

  void Setup(s32 n, s32 s0, s32 s1) {
    const s32 e = s1 - s0;
    sign = e < 0 ? -1 : 1;
    const s32 g = std::abs(e);
    const s32 lo = s1 < s0 ? 1 : 0;
    s32 r, m;
    if (g < n) {
      r = lo - n;
      reset = 2 * n - 2;
      m = 2 * g;
    } else {
      r = g - 2 * n - lo + 1;
      reset = 2 * n;
      m = 2 * g + 2;
    }
    value = s0;
    increment = 0;
    decrement = m;
    if (reset != 0) {
      if (r >= 0) {
        const s32 q = r / reset + 1;
        value += q * sign;
        r -= reset * q;
      }
      increment = (m / reset) * sign;
      decrement = m % reset;
    }
    error = -r - 1;
  }
  void Step() {
    value += increment;
    error -= decrement;
    if (error < 0) {
      value += sign;
      error += reset;
    }
  }
  void Skip(s32 k) {
    value += k * increment;
    error -= k * decrement;
    if (reset != 0 && error < 0) {
      const s32 more = (-error - 1 + reset) / reset;
      value += more * sign;
      error += more * reset;
    }
  }
};

// Three channels of one Gouraud ramp.
struct GouraudRamp {
  Gouraud channel[3];
  void Setup(s32 n, Color555 from, Color555 to) {
    for (int c = 0; c < 3; ++c) channel[c].Setup(n, (from >> (5 * c)) & 0x1F, (to >> (5 * c)) & 0x1F);
  }
  void Step() {
    for (auto& c : channel) c.Step();
  }
  void Skip(s32 k) {
    for (auto& c : channel) c.Skip(k);
  }
  Color555 Value() const {
    return Color555((channel[0].value & 0x1F) | ((channel[1].value & 0x1F) << 5) |
                    ((channel[2].value & 0x1F) << 10));
  }
};

struct LineStepper {
  s32 x, y, endX, endY;
  s32 majorX, majorY, minorX, minorY, extraX, extraY;
  s32 error, minorIncrement, majorIncrement, threshold;
  s32 last, count, index;
  bool extra;
  bool extraDue = false;

  void Setup(CoordS32 p0, CoordS32 p1, bool withExtra) {
    extra = withExtra;
    const s32 dx = p1.x - p0.x, dy = p1.y - p0.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const s32 major = std::max(std::abs(dx), std::abs(dy));
    const s32 minor = std::min(std::abs(dx), std::abs(dy));
    if (xMajor) {
      majorX = Sign(dx), majorY = 0, minorX = 0, minorY = Sign(dy);
    } else {
      majorX = 0, majorY = Sign(dy), minorX = Sign(dx), minorY = 0;
    }
    last = major;
    count = major + 1;
    minorIncrement = Wrap13(2 * minor);
    majorIncrement = Wrap13(2 * major);
    error = Wrap13(2 * minor + major + 1 - (extra ? 1 : 0));
    if (extra)
      threshold = -1;
    else
      threshold = (xMajor ? dx : dy) < 0 ? 1 : 0;
    if (!((p1.x < p0.x) != (p1.y >= p0.y))) {
      extraX = -Sign(dx), extraY = 0;
    } else {
      extraX = 0, extraY = -Sign(dy);
    }
    x = p0.x - majorX;
    y = p0.y - majorY;
    endX = p1.x;
    endY = p1.y;
    index = 0;
  }

  void Step() {
    ++index;
    x += majorX;
    y += majorY;
    error = Wrap13(error - minorIncrement);
    extraDue = false;
    if (error <= threshold) {
      error = Wrap13(error + majorIncrement);
      x += minorX;
      y += minorY;
      extraDue = extra;
    }
  }

  // Skips the part of the line before the clip and drops the part after it; returns the skip.
  s32 PreClip(s32 right, s32 bottom) {
    if (last == 0) return 0;
    const bool inside = x >= -1 && x <= right && endX >= -1 && endX <= right && y >= -1 &&
                        y <= bottom && endY >= -1 && endY <= bottom;
    if (inside) return 0;
    if ((x < -1 && endX < -1) || (x > right && endX > right) || (y < -1 && endY < -1) ||
        (y > bottom && endY > bottom)) {
      count = 0;
      return 0;
    }
    const bool alongX = majorX != 0;
    const s32 s = alongX ? x : y, e = alongX ? endX : endY, d = alongX ? majorX : majorY;
    const s32 bound = alongX ? right : bottom;
    s32 skip = 0;
    if (d > 0 && s < -1)
      skip = -s - 2;
    else if (d < 0 && s > bound)
      skip = s - bound;
    skip = std::min(skip, last - 1);
    if (skip > 0) {
      x += majorX * skip;
      y += majorY * skip;
      if (last != 1) {
        for (s32 i = 0; i < skip; ++i) {
          error = Wrap13(error - minorIncrement);
          if (majorIncrement == 0) continue;
          if (majorIncrement == -4096) {
            if (error <= threshold) {
              error = s32(u32(error) ^ 0xFFFFF000u);
              x += minorX;
              y += minorY;
            }
            continue;
          }
          for (int guard = 0; error <= threshold && guard < 16; ++guard) {
            x += minorX;
            y += minorY;
            error = Wrap13(error + majorIncrement);
          }
        }
      }
    } else {
      skip = std::max(skip, 0);
    }
    s32 tail = 0;
    if (d < 0 && e < -1)
      tail = -e - 2;
    else if (d > 0 && e > bound)
      tail = e - bound;
    count = std::max(last - skip - tail, 0) + 1;
    return skip;
  }
};

}  // namespace

u8* Renderer::RasterTarget(u32 index) {
  index &= 1;
  if (compare) return ownFramebuffers[index].data();
  return index ? memory.framebuffer1 : memory.framebuffer0;
}

bool Renderer::RasterLineOutside(s32 x0, s32 y0, s32 x1, s32 y1) const {
  return (x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) ||
         (x0 > s32(systemClipRight) && x1 > s32(systemClipRight)) ||
         (y0 > s32(systemClipBottom) && y1 > s32(systemClipBottom));
}

namespace {

// What one pixel's tests say: inside the clip at all, and drawn.
struct PixelContext {
  u8* target;
  const Renderer* r;
  u16 drawMode;
};

bool PixelInside(const Renderer& r, u16 drawMode, s32 x, s32 y) {
  if (x < 0 || y < 0 || x > s32(r.systemClipRight) || y > s32(r.systemClipBottom)) return false;
  if (drawMode & 0x400) {
    const bool inUser = x >= s32(r.userClipLeft) && x <= s32(r.userClipRight) &&
                        y >= s32(r.userClipTop) && y <= s32(r.userClipBottom);
    if ((drawMode & 0x200) ? inUser : !inUser) return false;
  }
  return true;
}

// Tests and draws one pixel; returns whether it was inside.
bool Plot(const PixelContext& p, s32 x, s32 y, u16 color, Color555 shade) {
  const Renderer& r = *p.r;
  const u16 mode = p.drawMode;
  if (!PixelInside(r, mode, x, y)) return false;
  if ((mode & 0x100) && ((x ^ y) & 1)) return true;
  if (r.vdp1.die) {
    if (r.vdp2.interlace == 3 && u32(y & 1) != r.vdp1.dil) return true;
    y >>= 1;
  }
  if (!p.target) return true;
  u32 address = r.vdp1.eightBit ? u32(x + y * s32(r.vdp1.width)) : u32(x + y * s32(r.vdp1.width)) << 1;
  address &= 0x3FFFF;
  if (mode & 0x8000) {
    p.target[address & ~1u] |= 0x80;
    return true;
  }
  if (r.vdp1.eightBit) {
    p.target[address] = u8(color);
    return true;
  }
  u16 c = color;
  if (mode & 4) {
    u16 shaded = c & 0x8000;
    for (int ch = 0; ch < 3; ++ch) {
      const s32 v = s32((c >> (5 * ch)) & 0x1F) + s32((shade >> (5 * ch)) & 0x1F) - 16;
      shaded |= u16(std::clamp(v, 0, 31) << (5 * ch));
    }
    c = shaded;
  }
  const u16 f = Read16(p.target, address);
  switch (mode & 3) {
    case 0:
      break;
    case 1:
      if (!(f & 0x8000)) return true;
      c = u16(((f >> 1) & 0x3DEF) | 0x8000);
      break;
    case 2:
      c = u16((c & 0x8000) | ((c >> 1) & 0x3DEF));
      break;
    case 3:
      if (f & 0x8000) {
        u16 mixed = 0x8000;
        for (int ch = 0; ch < 3; ++ch)
          mixed |= u16(((((f >> (5 * ch)) & 0x1F) + ((c >> (5 * ch)) & 0x1F)) >> 1) << (5 * ch));
        c = mixed;
      }
      break;
  }
  Write16(p.target, address, c);
  return true;
}


// The common case of a textured line: wholly inside the system clip, drawn opaque into a 16-bit
// framebuffer without clipping, mesh, shading or colour calculation. Same pixels as the general
// path, without its per-pixel tests.
struct Texel {
  u16 color;
  u8 skip;  // not drawn: transparent or an end code
  u8 end;   // an end code
};

// kWrap: the texel's address may leave VDP1 memory and wraps round it; without it the caller has
// made sure it does not.
template <u32 kMode, bool kWrap = true>
inline Texel FetchTexel(const u8* vram, u32 address, u16 colr, u32 c, bool endCodes,
                        bool drawTransparent, const u16* lut) {
  constexpr u32 kBytes = kWrap ? 0x7FFFF : ~0u, kWords = kWrap ? 0x7FFFE : ~0u;
  u16 color;
  bool transparent, end;
  if constexpr (kMode <= 1) {
    const u8 byte = vram[(address + c / 2) & kBytes];
    const u32 nibble = (c & 1) ? (byte & 0xF) : (byte >> 4);
    transparent = nibble == 0;
    end = nibble == 15;
    color = kMode == 0 ? u16((colr & 0xFFF0) | nibble) : lut[nibble];
  } else if constexpr (kMode <= 4) {
    const u32 byte = vram[(address + c) & kBytes];
    transparent = byte == 0;
    end = byte == 255;
    if constexpr (kMode == 2)
      color = u16((byte & 0x3F) | (colr & 0xFFC0));
    else if constexpr (kMode == 3)
      color = u16((byte & 0x7F) | (colr & 0xFF80));
    else
      color = u16((colr & 0xFF00) | byte);
  } else {
    // One load of the big-endian word: the swap folds into the one PutPixel makes.
    u16 raw;
    std::memcpy(&raw, vram + ((address + 2 * c) & kWords), 2);
    color = u16((raw >> 8) | (raw << 8));
    end = color == 0x7FFF;
    transparent = !(color & 0x8000);
  }
  end = end && endCodes;
  return {color, u8(end || (transparent && !drawTransparent)), u8(end)};
}

// Writes one dot at a linear dot offset of the framebuffer (wrapped like the chip's address).
inline void PutPixel(u8* fb, s32 pos, u16 color) {
  const u32 at = (u32(pos) << 1) & 0x3FFFF;
  const u16 be = u16((color >> 8) | (color << 8));
  std::memcpy(fb + at, &be, 2);
}

// Writes `dots` dots of one colour (in memory order) side by side from p, eight a store: one
// 16-bit store a dot leaves long lines and the erase at a few bytes a cycle.
inline void FillDots(u8* p, u32 dots, u16 memoryOrder) {
  const u64 four = u64(memoryOrder) * 0x0001000100010001ull;
  const u64 eight[2] = {four, four};
  u32 i = 0;
  for (; i + 8 <= dots; i += 8) std::memcpy(p + 2 * i, eight, 16);
  for (; i + 4 <= dots; i += 4) std::memcpy(p + 2 * i, &four, 8);
  for (; i < dots; ++i) std::memcpy(p + 2 * i, &memoryOrder, 2);
}

// Texels a line may fetch beyond its row's ends, scanned along with the row to be safe.
constexpr u32 kRowSlack = 4;

// Whether every texel a kept line reads from `first` on lies in VDP1 memory without wrapping.
template <u32 kMode>
bool TexelsStayInMemory(u32 address, s32 first, const LinePlan& plan) {
  const s64 low = s64(first) + plan.lowTexel, high = s64(first) + plan.highTexel;
  if (low < 0) return false;
  const s64 end = kMode <= 1 ? s64(address) + high / 2 : kMode <= 4 ? s64(address) + high
                                                                    : s64(address) + 2 * high + 1;
  return end < 0x80000;
}

// A kept line's dots drawn run by run: a run's dots are one major step apart, so only its first
// dot (which may have an extra dot) is written twice.
template <u32 kMode, bool kWrap>
void PlannedRuns(u8* fb, s32 pos, const u8* vram, u32 address, u16 colr, u32 first,
                 bool drawTransparent, const u16* lut, const LinePlan& plan) {
  const s32 major = plan.shape.major;
  const s32* texels = plan.texels.data();
  for (const LineRun& r : plan.runs) {
    const s32* t = texels + r.first;
    Texel head = FetchTexel<kMode, kWrap>(vram, address, colr, first + u32(t[0]), false, drawTransparent, lut);
    if (!head.skip) {
      PutPixel(fb, pos + r.dot, head.color);
      PutPixel(fb, pos + r.second, head.color);
    }
    s32 at = pos + r.dot;
    const s32 count = r.count;  // kept out of memory the dots are written to
    for (s32 j = 1; j < count; ++j) {
      at += major;
      const Texel d = FetchTexel<kMode, kWrap>(vram, address, colr, first + u32(t[j]), false, drawTransparent, lut);
      if (!d.skip) PutPixel(fb, at, d.color);
    }
  }
}

template <u32 kMode, bool kEnds>
void FastTexturedLineOf(const LineStepper& stepper, s32 start, u8* fb, u32 width, const u8* vram, u32 address,
                        u16 colr, u32 rowBase, s32 texel, s32 step, s32 add, s32 sub, s32 error,
                        bool drawTransparent, const u16* lut, const LinePlan& plan) {
  constexpr bool endCodes = kEnds;
  int ends = 0;
  Texel t = FetchTexel<kMode>(vram, address, colr, u32(texel) + rowBase, endCodes, drawTransparent, lut);
  ends += t.end;
  // Dots are addressed by their linear offset, stepped along with the line instead of being
  // recomputed from x and y each dot.
  const s32 w = s32(width);
  s32 pos = start;
  if (stepper.minorIncrement == 0 && stepper.majorY == 0 && add == sub && add > 0 &&
      (error == -(add / 2) - 1 || error == -(add / 2))) {
    // Horizontal and one texel a dot: dot k shows texel first + k x step (the error walk above
    // advances exactly once a dot from the second dot on).
    const s32 dx = stepper.majorX;
    for (s32 k = 0; k < stepper.count; ++k, texel += step) {
      pos += dx;
      if (k > 0) {
        t = FetchTexel<kMode>(vram, address, colr, u32(texel) + rowBase, endCodes, drawTransparent, lut);
        ends += t.end;
        if (ends >= 2) return;
      }
      if (!t.skip) PutPixel(fb, pos, t.color);
    }
    return;
  }
  if constexpr (!kEnds) {
    // Without end codes nothing stops a line early, so its dots come from the kept walk of a
    // line of the same shape, a run of dots at a time.
    if (TexelsStayInMemory<kMode>(address, s32(rowBase) + texel, plan))
      PlannedRuns<kMode, false>(fb, pos, vram, address, colr, rowBase + u32(texel), drawTransparent, lut, plan);
    else
      PlannedRuns<kMode, true>(fb, pos, vram, address, colr, rowBase + u32(texel), drawTransparent, lut, plan);
    return;
  }
  if (stepper.minorIncrement == 0 && stepper.majorY == 0) {
    // A horizontal line: one dot a step, never a minor step or an extra dot.
    const s32 dx = stepper.majorX;
    for (s32 k = 0; k < stepper.count; ++k) {
      pos += dx;
      while (error >= 0) {
        texel += step;
        error -= sub;
        t = FetchTexel<kMode>(vram, address, colr, u32(texel) + rowBase, endCodes, drawTransparent, lut);
        ends += t.end;
        if (ends >= 2) return;
      }
      error += add;
      if (!t.skip) PutPixel(fb, pos, t.color);
    }
    return;
  }
  // The general line: the same walk as LineStepper::Step, on the linear offset.
  const s32 major = stepper.majorX + stepper.majorY * w;
  const s32 minor = stepper.minorX + stepper.minorY * w;
  const s32 extraStep = stepper.extra ? stepper.extraX + stepper.extraY * w : 0;
  const s32 minorIncrement = stepper.minorIncrement, majorIncrement = stepper.majorIncrement;
  const s32 threshold = stepper.threshold;
  s32 lineError = stepper.error;
  for (s32 k = 0; k < stepper.count; ++k) {
    while (error >= 0) {
      texel += step;
      error -= sub;
      t = FetchTexel<kMode>(vram, address, colr, u32(texel) + rowBase, endCodes, drawTransparent, lut);
      ends += t.end;
      if (ends >= 2) return;
    }
    error += add;
    pos += major;
    lineError = Wrap13(lineError - minorIncrement);
    s32 extra = 0;
    if (lineError <= threshold) {
      lineError = Wrap13(lineError + majorIncrement);
      pos += minor;
      extra = extraStep;
    }
    if (t.skip) continue;
    PutPixel(fb, pos, t.color);
    // Without an extra dot this writes the same dot again, which spares a branch that the
    // line's slope makes hard to predict.
    PutPixel(fb, pos + extra, t.color);
  }
}

// How a line steps through its texture row: the first texel, the step, and the error terms that
// spread the row's texels over the line's dots.
struct TexelWalk {
  s32 texel, step, add, sub, error;
};

TexelWalk TexelWalkFor(s32 w, s32 last, bool flip, bool shrinkable, s32 eos) {
  const s32 wl = w - 1;
  const s32 shrink = (shrinkable && last < wl) ? 1 : 0;
  const s32 start = (flip ? wl : 0) >> shrink, end = (flip ? 0 : wl) >> shrink;
  TexelWalk t;
  t.texel = shrink ? eos + 2 * start : (flip ? wl : 0);
  t.step = end >= start ? 1 + shrink : -(1 + shrink);
  const s32 n = std::abs(end - start);
  const s32 up = end >= start ? 1 : 0;
  if (n >= last + 1) {
    t.add = 2 * n + 2;
    t.sub = 2 * last + 2;
    t.error = n + up - 2 * last - 2;
  } else {
    t.add = 2 * n;
    t.sub = 2 * last;
    t.error = -last - up;
  }
  return t;
}

// A line inside the clip walked once from the origin: its stepper, its texel walk and its dots.
// Everything in it follows from the line's extent, the texture's width and the drawing mode, so
// the lines of the same shape a frame's sprites repeat are set up once.
struct KeptLine {
  s32 dx = 0, dy = 0, w = 0, flip = 0, shrinkable = 0, eos = 0, width = 0;
  bool valid = false;
  LineStepper stepper{};
  TexelWalk walk{};
  LinePlan plan;

  bool Is(s32 x, s32 y, s32 tw, s32 f, s32 sh, s32 e, s32 fw) const {
    return valid && dx == x && dy == y && w == tw && flip == f && shrinkable == sh && eos == e &&
           width == fw;
  }
  void Keep(s32 x, s32 y, s32 tw, s32 f, s32 sh, s32 e, s32 fw) {
    dx = x, dy = y, w = tw, flip = f, shrinkable = sh, eos = e, width = fw;
    valid = true;
    stepper.Setup({0, 0}, {x, y}, true);
    walk = TexelWalkFor(tw, stepper.last, f != 0, sh != 0, e);
    const LineStepper& st = stepper;
    plan.Walk({st.count, st.majorX + st.majorY * fw, st.minorX + st.minorY * fw,
               st.extra ? st.extraX + st.extraY * fw : 0, st.error, st.minorIncrement,
               st.majorIncrement, st.threshold, walk.step, walk.add, walk.sub, walk.error});
  }
};

KeptLine& KeptLineFor(s32 dx, s32 dy, s32 w, s32 flip, s32 shrinkable, s32 eos, s32 width) {
  // Two ways a set, so that two shapes a frame keeps using never take one slot from each other.
  constexpr u32 kSetBits = 9;
  thread_local std::array<KeptLine, size_t(2) << kSetBits> kept;
  thread_local std::array<u8, size_t(1) << kSetBits> newer{};
  // The lines of a sprite mostly repeat the shape of the line before.
  thread_local KeptLine* last = nullptr;
  if (last && last->Is(dx, dy, w, flip, shrinkable, eos, width)) return *last;
  u32 h = u32(dx) * 0x9E3779B1u + u32(dy) * 0x85EBCA77u + u32(w) * 0xC2B2AE3Du +
          u32(flip | shrinkable << 1 | eos << 2) * 0x27D4EB2Fu + u32(width) * 0x165667B1u;
  // The sum alone is linear in the extent: the lines of a turning sprite step dx and dy by a few
  // dots at a time and would land in a handful of sets.
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  const u32 set = h >> (32 - kSetBits);
  u32 way = 0;
  if (kept[2 * set].Is(dx, dy, w, flip, shrinkable, eos, width)) {
    way = 0;
  } else if (kept[2 * set + 1].Is(dx, dy, w, flip, shrinkable, eos, width)) {
    way = 1;
  } else {
    way = newer[set] ^ 1u;
    kept[2 * set + way].Keep(dx, dy, w, flip, shrinkable, eos, width);
  }
  newer[set] = u8(way);
  last = &kept[2 * set + way];
  return *last;
}

// What the lines of one sprite in the fast line's modes share, and the drawing of its colour mode.
struct PlainSprite {
  u8* fb;
  u32 fbWidth;
  const u8* vram;
  u32 address;
  u16 color;
  s32 w, flip, shrinkable, eos;
  bool endCodes, drawTransparent;
  const u16* lut;
  void (*draw)(PlainSprite&, s32 x0, s32 y0, s32 x1, s32 y1, u32 row);
  // Whether the last row scanned may hold an end code: a stretched sprite draws a row again.
  s64 scannedRow = -1;
  bool rowMayEnd = false;
  // The kept line the sprite's last line was drawn from; its key is tested again before use, as
  // the slot may have taken another shape since.
  const KeptLine* lastKept = nullptr;
};

// A line of such a sprite inside the clip: nothing is skipped or cut off, so it is its kept
// shape moved to p0. A row without end codes takes the walk that does not count them.
template <u32 kMode>
void DrawKeptLineOf(PlainSprite& p, s32 x0, s32 y0, s32 x1, s32 y1, u32 row) {
  const s32 dx = x1 - x0, dy = y1 - y0;
  if (!p.lastKept || !p.lastKept->Is(dx, dy, p.w, p.flip, p.shrinkable, p.eos, s32(p.fbWidth)))
    p.lastKept = &KeptLineFor(dx, dy, p.w, p.flip, p.shrinkable, p.eos, s32(p.fbWidth));
  const KeptLine& kept = *p.lastKept;
  // The kept stepper's shape, moved to p0 by its linear offset alone.
  const LineStepper& s = kept.stepper;
  const s32 start = s.x + x0 + (s.y + y0) * s32(p.fbWidth);
  const u32 rowBase = u32(p.w) * row;
  if (p.endCodes && p.scannedRow != s64(row)) {
    const u32 first = rowBase >= kRowSlack ? rowBase - kRowSlack : 0;
    p.scannedRow = row;
    p.rowMayEnd = MayHoldEndCode<kMode>(p.vram, p.address, first, rowBase - first + u32(p.w) + kRowSlack);
  }
  const TexelWalk& tw = kept.walk;
  if (p.endCodes && p.rowMayEnd)
    FastTexturedLineOf<kMode, true>(s, start, p.fb, p.fbWidth, p.vram, p.address, p.color, rowBase, tw.texel,
                                    tw.step, tw.add, tw.sub, tw.error, p.drawTransparent, p.lut, kept.plan);
  else
    FastTexturedLineOf<kMode, false>(s, start, p.fb, p.fbWidth, p.vram, p.address, p.color, rowBase, tw.texel,
                                     tw.step, tw.add, tw.sub, tw.error, p.drawTransparent, p.lut, kept.plan);
}

PlainSprite PlainSpriteOf(const Renderer::Texture& t, u8* fb, const Vdp1Regs& v, const u8* vram) {
  using Draw = void (*)(PlainSprite&, s32, s32, s32, s32, u32);
  static constexpr Draw kDraw[8] = {DrawKeptLineOf<0>, DrawKeptLineOf<1>, DrawKeptLineOf<2>,
                                    DrawKeptLineOf<3>, DrawKeptLineOf<4>, DrawKeptLineOf<5>,
                                    nullptr,           nullptr};
  return {fb,
          v.width,
          vram,
          t.address,
          t.color,
          t.width ? s32(t.width) : 1,
          t.hflip ? 1 : 0,
          (t.drawMode & 0x1000) ? 1 : 0,
          s32(v.eos),
          !(t.drawMode & 0x80),
          (t.drawMode & 0x40) != 0,
          t.lut,
          kDraw[(t.drawMode >> 3) & 7]};
}

// A textured line that reaches past the system clip, in the modes the fast line takes: the walk
// that tests each dot, where the test is the system clip alone and a drawn dot is a plain write.
// A line stops where it leaves the clip after being inside it, unless its mode says to go on.
template <u32 kMode>
bool ClippedTexturedLine(LineStepper s, u8* fb, u32 width, s32 right, s32 bottom, const u8* vram,
                         u32 address, u16 colr, u32 rowBase, s32 texel, s32 step, s32 add, s32 sub,
                         s32 error, bool endCodes, bool drawTransparent, bool goOn, const u16* lut) {
  const s32 w = s32(width);
  auto inClip = [right, bottom](s32 x, s32 y) { return x >= 0 && y >= 0 && x <= right && y <= bottom; };
  int ends = 0;
  Texel t = FetchTexel<kMode>(vram, address, colr, u32(texel) + rowBase, endCodes, drawTransparent, lut);
  ends += t.end;
  bool inside = false, ended = false;
  s32 done = 0;
  for (; done < s.count; ++done) {
    while (error >= 0) {
      texel += step;
      error -= sub;
      t = FetchTexel<kMode>(vram, address, colr, u32(texel) + rowBase, endCodes, drawTransparent, lut);
      ends += t.end;
      if (ends >= 2) {
        ended = true;
        break;
      }
    }
    if (ended) break;
    error += add;
    s.Step();
    bool here = inClip(s.x, s.y);
    if (here && !t.skip) PutPixel(fb, s.x + s.y * w, t.color);
    if (s.extraDue) {
      const s32 ex = s.x + s.extraX, ey = s.y + s.extraY;
      const bool there = inClip(ex, ey);
      if (there && !t.skip) PutPixel(fb, ex + ey * w, t.color);
      here = there || here;
    }
    if (here) {
      inside = true;
    } else if (inside && !goOn) {
      return true;
    }
  }
  if (ended && !inside && !goOn) {
    // The chip still walks the rest of the line; whether it would have reached the clip decides
    // whether the sprite goes on.
    for (; done < s.count; ++done) {
      s.Step();
      if (inClip(s.x, s.y)) return true;
      if (s.extraDue && inClip(s.x + s.extraX, s.y + s.extraY)) return true;
    }
  }
  return inside;
}

// A whole normal sprite inside the clip: each of its lines is horizontal and one texel a dot, so
// dot k of line i shows texel k (or its mirror) of texture row i (or its mirror), and a line ends
// at its second end code as the line walk ends it.
// Both dots of every byte of 4-bit texels as the framebuffer holds them (the high nibble's dot
// first, or last for a flipped sprite) in the low half, and a mask over the dots drawn in the high
// half. Sprites mostly share a few colour banks and lookup tables, so the last table is kept.
struct NibblePairs {
  u16 colors[16];
  bool drawTransparent = false, valid = false;
  u64 straight[256], flipped[256];
};

const NibblePairs& NibblePairsFor(u32 mode, u16 colr, const u16* lut, bool drawTransparent) {
  thread_local NibblePairs kept;
  u16 colors[16];
  for (u32 n = 0; n < 16; ++n) colors[n] = mode == 0 ? u16((colr & 0xFFF0) | n) : lut[n];
  if (kept.valid && kept.drawTransparent == drawTransparent &&
      std::memcmp(kept.colors, colors, sizeof colors) == 0)
    return kept;
  std::memcpy(kept.colors, colors, sizeof colors);
  kept.drawTransparent = drawTransparent;
  kept.valid = true;
  auto memoryOrder = [](u16 c) { return u64(u16((c >> 8) | (c << 8))); };
  for (u32 b = 0; b < 256; ++b) {
    const u32 hi = b >> 4, lo = b & 0xF;
    const u64 first = memoryOrder(colors[hi]), second = memoryOrder(colors[lo]);
    const u64 drawFirst = hi || drawTransparent ? 0xFFFF : 0, drawSecond = lo || drawTransparent ? 0xFFFF : 0;
    kept.straight[b] = first | second << 16 | drawFirst << 32 | drawSecond << 48;
    kept.flipped[b] = second | first << 16 | drawSecond << 32 | drawFirst << 48;
  }
  return kept;
}

template <u32 kMode, bool kEnds>
void FastRectangleRow(u8* fb, s32 pos, const u8* vram, u32 address, u16 colr, u32 rowBase, s32 w,
                      bool hflip, bool drawTransparent, const u16* lut, const NibblePairs* np) {
  if constexpr (kMode <= 1 && !kEnds) {
    // Two dots a byte: sprites are a multiple of 8 dots wide, so every row starts on a byte.
    const u32 from = address + rowBase / 2;
    const s32 pairs = w / 2;
    const u32 at = (u32(pos) << 1) & 0x3FFFF;
    if (from + u32(pairs) <= 0x80000 && at + 2 * u32(w) <= 0x40000) {
      // Neither the texels nor the dots wrap: two bytes' four dots are one store (rows are a
      // multiple of four bytes), blended with what is there where a dot is not drawn.
      const u8* texels = vram + from;
      u8* out = fb + at;
      auto row = [&](auto flipped) {
        const u64* table = flipped ? np->flipped : np->straight;
        for (s32 j = 0; j < pairs; j += 2) {
          const u64 e0 = table[texels[flipped ? pairs - 1 - j : j]];
          const u64 e1 = table[texels[flipped ? pairs - 2 - j : j + 1]];
          const u64 dots = (e0 & 0xFFFFFFFFu) | (e1 << 32), keep = (e0 >> 32) | (e1 & ~0xFFFFFFFFull);
          u64 old;
          std::memcpy(&old, out + 4 * j, 8);
          const u64 all = (old & ~keep) | (dots & keep);
          std::memcpy(out + 4 * j, &all, 8);
        }
      };
      if (hflip)
        row(std::true_type{});
      else
        row(std::false_type{});
      return;
    }
    auto put = [&](s32 k, u32 nibble) {
      if (nibble == 0 && !drawTransparent) return;
      PutPixel(fb, pos + k, kMode == 0 ? u16((colr & 0xFFF0) | nibble) : lut[nibble]);
    };
    if (hflip) {
      for (s32 j = 0; j < pairs; ++j) {
        const u8 byte = vram[(from + u32(pairs - 1 - j)) & 0x7FFFF];
        put(2 * j, byte & 0xF);
        put(2 * j + 1, byte >> 4);
      }
    } else {
      for (s32 j = 0; j < pairs; ++j) {
        const u8 byte = vram[(from + u32(j)) & 0x7FFFF];
        put(2 * j, byte >> 4);
        put(2 * j + 1, byte & 0xF);
      }
    }
    return;
  }
  const s32 last = w - 1;
  int ends = 0;
  for (s32 k = 0; k < w; ++k) {
    const u32 texel = u32(hflip ? last - k : k);
    const Texel t = FetchTexel<kMode>(vram, address, colr, texel + rowBase, kEnds, drawTransparent, lut);
    if constexpr (kEnds) {
      ends += t.end;
      if (ends >= 2) break;
    }
    if (!t.skip) PutPixel(fb, pos + k, t.color);
  }
}

template <u32 kMode>
void FastRectangle(u8* fb, u32 width, const u8* vram, u32 address, u16 colr, s32 x, s32 y, s32 w,
                   s32 h, bool hflip, bool vflip, bool endCodes, bool drawTransparent,
                   const u16* lut) {
  const NibblePairs* np = kMode <= 1 ? &NibblePairsFor(kMode, colr, lut, drawTransparent) : nullptr;
  for (s32 i = 0; i < h; ++i) {
    const u32 rowBase = u32(w) * u32(vflip ? h - 1 - i : i);
    const s32 pos = x + (y + i) * s32(width);
    if (endCodes && MayHoldEndCode<kMode>(vram, address, rowBase, u32(w)))
      FastRectangleRow<kMode, true>(fb, pos, vram, address, colr, rowBase, w, hflip, drawTransparent, lut, np);
    else
      FastRectangleRow<kMode, false>(fb, pos, vram, address, colr, rowBase, w, hflip, drawTransparent, lut, np);
  }
}

}  // namespace

bool Renderer::RasterRectangle(const Command& c, CoordS32 a, s32 w, s32 h) {
  const u16 mode = c.drawMode;
  const u32 colorMode = (mode >> 3) & 7;
  const s32 textureWidth = (c.size >> 5) & 0x1F8;
  const s32 textureHeight = c.size & 0xFF;
  u8* const target = RasterTarget(displayedFramebuffer ^ 1);
  const u8* vram = memory.vdp1Ram;
  // What the lines' own fast path asks (no shading, mesh, user clip, colour calculation or MSB
  // writes, 16-bit dots), with the texture as wide as the sprite and at least two rows.
  if (!target || !vram || vdp1.eightBit || vdp1.die || (mode & 0x8507) != 0 || colorMode > 5 ||
      textureWidth == 0 || textureHeight < 2 || w != textureWidth ||
      h != textureHeight)
    return false;
  if (a.x < 0 || a.y < 0 || a.x + w - 1 > s32(systemClipRight) || a.y + h - 1 > s32(systemClipBottom))
    return false;
  u32 address = u32(c.source) * 8;
  if (colorMode == 5) address &= ~0xFu;
  u16 lut[16] = {};
  if (colorMode == 1)
    for (u32 i = 0; i < 16; ++i) lut[i] = Read16(vram, (u32(c.color) * 8 + i * 2) & 0x7FFFE);
  using Fast = void (*)(u8*, u32, const u8*, u32, u16, s32, s32, s32, s32, bool, bool, bool, bool,
                        const u16*);
  static constexpr Fast kFast[6] = {FastRectangle<0>, FastRectangle<1>, FastRectangle<2>,
                                    FastRectangle<3>, FastRectangle<4>, FastRectangle<5>};
  kFast[colorMode](target, vdp1.width, vram, address, c.color, a.x, a.y, w, h, (c.control >> 4) & 1,
                   (c.control >> 5) & 1, !(mode & 0x80), (mode & 0x40) != 0, lut);
  return true;
}

void Renderer::RasterCommand(const Command& c) {
  const u32 t = c.control & 0xF;
  if (ClipCommand(c)) return;
  if (t >= 12 || vdp2.shown[0] != 1) return;
  const CoordS32 a{Signed13(c.xa) + localX, Signed13(c.ya) + localY};
  const CoordS32 b{Signed13(c.xb) + localX, Signed13(c.yb) + localY};
  const CoordS32 cc{Signed13(c.xc) + localX, Signed13(c.yc) + localY};
  const CoordS32 d{Signed13(c.xd) + localX, Signed13(c.yd) + localY};
  switch (t) {
    case 0: {
      s32 w = (c.size >> 5) & 0x1F8;
      s32 h = c.size & 0xFF;
      if (w == 0) w = 1;
      if (h <= 1) h = 1;
      if (RasterRectangle(c, a, w, h)) break;
      RasterQuad(c, a, {a.x + w - 1, a.y}, {a.x + w - 1, a.y + h - 1}, {a.x, a.y + h - 1}, true);
      break;
    }
    case 1: {
      s32 left, right, top, bottom;
      auto span = [](u32 point, s32 p, s32 q, s32 r, s32& low, s32& high) {
        switch (point) {
          case 0: low = p; high = r; break;
          case 1: low = p; high = p + q; break;
          case 2: low = p - (q >> 1); high = p + ((q + 1) >> 1); break;
          default: low = p - q; high = p; break;
        }
      };
      span((c.control >> 8) & 3, Signed13(c.xa), Signed13(c.xb), Signed13(c.xc), left, right);
      span((c.control >> 10) & 3, Signed13(c.ya), Signed13(c.yb), Signed13(c.yc), top, bottom);
      left += localX;
      right += localX;
      top += localY;
      bottom += localY;
      RasterQuad(c, {left, top}, {right, top}, {right, bottom}, {left, bottom}, true);
      break;
    }
    case 2:
    case 3:
      RasterQuad(c, a, b, cc, d, true);
      break;
    case 4:
      RasterQuad(c, a, b, cc, d, false);
      break;
    case 5:
    case 6:
    case 7: {
      Color555 g[4] = {};
      if (memory.vdp1Ram)
        for (u32 i = 0; i < 4; ++i)
          g[i] = Read16(memory.vdp1Ram, (u32(c.gouraud) * 8 + 2 * i) & 0x7FFFE);
      if (t == 6) {
        RasterLine(a, b, c.drawMode, c.color, g[0], g[1], false);
        break;
      }
      const CoordS32 p[4] = {a, b, cc, d};
      bool allLeft = true, allAbove = true, allRight = true, allBelow = true;
      for (const CoordS32& q : p) {
        allLeft = allLeft && q.x < 0;
        allAbove = allAbove && q.y < 0;
        allRight = allRight && q.x > s32(systemClipRight);
        allBelow = allBelow && q.y > s32(systemClipBottom);
      }
      if (allLeft || allAbove || allRight || allBelow) break;
      for (int i = 0; i < 4; ++i)
        RasterLine(p[i], p[(i + 1) & 3], c.drawMode, c.color, g[i], g[(i + 1) & 3], false);
      break;
    }
  }
}

// GCC pairs an edge's x and y into one vector load right after storing them one by one, a stall
// of a store not forwarded on every line of every sprite.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-slp-vectorize")))
#endif
u32 Renderer::RasterQuad(const Command& c, CoordS32 a, CoordS32 b, CoordS32 cc, CoordS32 d,
                         bool textured) {
  const CoordS32 p[4] = {a, b, cc, d};
  bool allLeft = true, allAbove = true, allRight = true, allBelow = true;
  for (const CoordS32& q : p) {
    allLeft = allLeft && q.x < 0;
    allAbove = allAbove && q.y < 0;
    allRight = allRight && q.x > s32(systemClipRight);
    allBelow = allBelow && q.y > s32(systemClipBottom);
  }
  if (allLeft || allAbove || allRight || allBelow) return 0;

  Texture tex = {};
  s32 firstRow = 0, lastRow = 0;
  if (textured) {
    tex.address = u32(c.source) * 8;
    if (((c.drawMode >> 3) & 7) == 5) tex.address &= ~0xFu;
    tex.width = (c.size >> 5) & 0x1F8;
    tex.drawMode = c.drawMode;
    tex.color = c.color;
    tex.hflip = (c.control >> 4) & 1;
    // A lookup table of 16 colours is read once for the sprite rather than once a dot.
    if (((c.drawMode >> 3) & 7) == 1 && memory.vdp1Ram)
      for (u32 i = 0; i < 16; ++i)
        tex.lut[i] = Read16(memory.vdp1Ram, (u32(c.color) * 8 + i * 2) & 0x7FFFE);
    const s32 height = c.size & 0xFF;
    s32 last = tex.width == 0 ? 0 : height - 1;
    if (last < 0) last = 0;
    if (c.control & 0x20) {
      firstRow = last;
      lastRow = 0;
    } else {
      firstRow = 0;
      lastRow = last;
    }
  }

  struct Edge {
    s32 x, y, sx, sy;
    s32 advError, advInc, advDec, advThr;
    s32 xError, xInc, xDec, xThr;
    s32 yError, yInc, yDec, yThr;
    GouraudRamp ramp;
  };
  const CoordS32 dl{Wrap13(d.x - a.x), Wrap13(d.y - a.y)};
  const CoordS32 dr{Wrap13(cc.x - b.x), Wrap13(cc.y - b.y)};
  const s32 lenL = std::max(std::abs(dl.x), std::abs(dl.y));
  const s32 lenR = std::max(std::abs(dr.x), std::abs(dr.y));
  const s32 v = std::max(lenL, lenR) & 0xFFF;
  auto setup = [v](Edge& e, CoordS32 start, CoordS32 delta, s32 len) {
    e.x = start.x;
    e.y = start.y;
    e.sx = Sign(delta.x);
    e.sy = Sign(delta.y);
    const s32 major = std::abs(delta.x) >= std::abs(delta.y) ? delta.x : delta.y;
    e.advError = Wrap13(-v - 1);
    e.advInc = Wrap13(2 * len);
    e.advDec = Wrap13(2 * v);
    e.advThr = major < 0 ? -1 : 0;
    e.xError = Wrap13(-len - 1);
    e.xInc = Wrap13(2 * std::abs(delta.x));
    e.xDec = Wrap13(2 * len);
    e.xThr = delta.y < 0 ? -1 : 0;
    e.yError = Wrap13(-len - 1);
    e.yInc = Wrap13(2 * std::abs(delta.y));
    e.yDec = Wrap13(2 * len);
    e.yThr = delta.x < 0 ? -1 : 0;
  };
  Edge left, right;
  setup(left, a, dl, lenL);
  setup(right, b, dr, lenR);
  const bool gouraud = (c.drawMode & 4) != 0;
  if (gouraud) {
    Color555 g[4] = {};
    if (memory.vdp1Ram)
      for (u32 i = 0; i < 4; ++i) g[i] = Read16(memory.vdp1Ram, (u32(c.gouraud) * 8 + 2 * i) & 0x7FFFE);
    left.ramp.Setup(lenL + 1, g[0], g[3]);
    right.ramp.Setup(lenR + 1, g[1], g[2]);
  }

  s32 row = firstRow, rowAdd = 0, rowSub = 0, rowError = 0;
  const s32 rowSign = lastRow >= firstRow ? 1 : -1;
  if (textured) {
    const s32 dRow = std::abs(lastRow - firstRow);
    const s32 up = lastRow >= firstRow ? 1 : 0;
    if (dRow < v + 1) {
      rowAdd = 2 * dRow;
      rowSub = 2 * v;
      rowError = -v - up;
    } else {
      rowAdd = 2 * dRow + 2;
      rowSub = 2 * v + 2;
      rowError = dRow + up - rowSub;
    }
  }

  auto cross = [](CoordS32 p0, CoordS32 p1, CoordS32 p2) {
    const s64 x1 = p1.x - p0.x, y1 = p1.y - p0.y, x2 = p2.x - p1.x, y2 = p2.y - p1.y;
    return x1 * y2 - y1 * x2;
  };
  const bool turn = cross(a, b, cc) > 0 && cross(b, cc, d) > 0 && cross(cc, d, a) > 0 &&
                    cross(d, a, b) > 0;
  const int runsAllowed = turn ? 2 : 1;
  int runs = 0;
  bool previous = false;
  auto stepEdge = [](Edge& e, bool shade) {
    e.advError = Wrap13(e.advError + e.advInc);
    if (e.advError >= e.advThr) {
      e.advError = Wrap13(e.advError - e.advDec);
      e.xError = Wrap13(e.xError + e.xInc);
      if (e.xError >= e.xThr) {
        e.xError = Wrap13(e.xError - e.xDec);
        e.x += e.sx;
      }
      e.yError = Wrap13(e.yError + e.yInc);
      if (e.yError >= e.yThr) {
        e.yError = Wrap13(e.yError - e.yDec);
        e.y += e.sy;
      }
      if (shade) e.ramp.Step();
    }
  };
  // Lines of a sprite in the fast line's modes that lie inside the clip are drawn here, without
  // the per-line tests of the general line.
  u8* const target = RasterTarget(displayedFramebuffer ^ 1);
  const bool plain = textured && target && memory.vdp1Ram && !vdp1.eightBit && !vdp1.die &&
                     (c.drawMode & 0x8507) == 0 && ((c.drawMode >> 3) & 7) <= 5;
  PlainSprite sprite = PlainSpriteOf(tex, target, vdp1, memory.vdp1Ram);
  const s32 clipRight = s32(systemClipRight), clipBottom = s32(systemClipBottom);
  // One unsigned test a coordinate; tests that pair x with y cost a stall on the edge just stepped.
  auto inside = [clipRight, clipBottom](const Edge& e) {
    return (u32(e.x) <= u32(clipRight)) & (u32(e.y) <= u32(clipBottom));
  };
  // The colour mode of a plain sprite is a template argument of the walk, so its inside lines are
  // drawn by a direct call; kOther is every other quad.
  constexpr u32 kOther = 6;
  auto walk = [&](auto mode) -> u32 {
    constexpr u32 kMode = decltype(mode)::value;
    u32 lines = 0;
    for (s32 i = 0; i <= v; ++i) {
      const Color555 gl = gouraud ? left.ramp.Value() : 0;
      const Color555 gr = gouraud ? right.ramp.Value() : 0;
      bool drawn;
      if (textured) {
        while (rowError >= 0) {
          rowError -= rowSub;
          row += rowSign;
        }
        bool inClip = false;
        if constexpr (kMode != kOther) inClip = inside(left) && inside(right);
        if (inClip) {
          if constexpr (kMode != kOther) DrawKeptLineOf<kMode>(sprite, left.x, left.y, right.x, right.y, u32(row));
          drawn = true;
        } else {
          drawn = RasterTexturedLine({left.x, left.y}, {right.x, right.y}, tex, u32(row), gl, gr);
        }
        rowError += rowAdd;
      } else {
        drawn = RasterLine({left.x, left.y}, {right.x, right.y}, c.drawMode, c.color, gl, gr, true);
      }
      ++lines;
      if (drawn && !previous) ++runs;
      if (!drawn && runs >= runsAllowed) break;
      previous = drawn;
      stepEdge(left, gouraud);
      stepEdge(right, gouraud);
    }
    return lines;
  };
  if (!plain) return walk(std::integral_constant<u32, kOther>{});
  switch ((c.drawMode >> 3) & 7) {
    case 0: return walk(std::integral_constant<u32, 0>{});
    case 1: return walk(std::integral_constant<u32, 1>{});
    case 2: return walk(std::integral_constant<u32, 2>{});
    case 3: return walk(std::integral_constant<u32, 3>{});
    case 4: return walk(std::integral_constant<u32, 4>{});
    default: return walk(std::integral_constant<u32, 5>{});
  }
}

bool Renderer::RasterLine(CoordS32 p0, CoordS32 p1, u16 drawMode, u16 color, Color555 g0,
                          Color555 g1, bool extra) {
  if (RasterLineOutside(p0.x, p0.y, p1.x, p1.y)) return false;
  LineStepper s;
  s.Setup(p0, p1, extra);
  const bool gouraud = (drawMode & 4) != 0;
  GouraudRamp ramp;
  if (gouraud) ramp.Setup(s.last + 1, g0, g1);
  const s32 skip = s.PreClip(s32(systemClipRight) + 2, s32(systemClipBottom) + 2);
  if (gouraud && skip > 0) ramp.Skip(skip);
  const PixelContext ctx{RasterTarget(displayedFramebuffer ^ 1), this, drawMode};
  auto walk = [&](auto plot) {
    bool inside = false;
    for (s32 k = 0; k < s.count; ++k) {
      s.Step();
      const Color555 shade = gouraud ? ramp.Value() : 0;
      bool here = plot(s.x, s.y, shade);
      if (s.extraDue) here = plot(s.x + s.extraX, s.y + s.extraY, shade) || here;
      if (here) {
        inside = true;
      } else if (inside && !(drawMode & 0x200)) {
        return true;
      }
      if (gouraud) ramp.Step();
    }
    return inside;
  };
  // Most polygons and lines are drawn plain (replace, no shading, mesh, user clip, MSB or double
  // interlace into a 16-bit framebuffer): a dot is then the system clip test and one store.
  const bool plain = (drawMode & 0x8507) == 0 && !vdp1.die && !vdp1.eightBit && ctx.target;
  if (plain) {
    u8* const fb = ctx.target;
    const s32 right = s32(systemClipRight), bottom = s32(systemClipBottom), width = s32(vdp1.width);
    if (extra && p0.x >= 0 && p1.x >= 0 && p0.y >= 0 && p1.y >= 0 && p0.x <= right && p1.x <= right &&
        p0.y <= bottom && p1.y <= bottom) {
      // A polygon's line inside the clip tests no dot: its dots are those of the kept walk of a
      // line of the same extent (the texture fields of the key are fixed, only dots are read).
      const KeptLine& kept = KeptLineFor(p1.x - p0.x, p1.y - p0.y, 1, 0, 0, 0, width);
      const s32 pos = p0.x + kept.stepper.x + (p0.y + kept.stepper.y) * width;
      const s32 major = kept.plan.shape.major;
      const u16 be = u16((color >> 8) | (color << 8));
      for (const LineRun& r : kept.plan.runs) {
        PutPixel(fb, pos + r.dot, color);
        PutPixel(fb, pos + r.second, color);
        const s32 count = r.count;  // kept out of memory the dots are written to
        const s32 from = std::min(pos + r.dot + major, pos + r.dot + (count - 1) * major);
        if (std::abs(major) == 1 && count > 1 && from >= 0 && from + count - 1 <= 0x1FFFF) {
          // Dots side by side that do not wrap: one stretch of the framebuffer.
          FillDots(fb + 2 * from, u32(count - 1), be);
          continue;
        }
        s32 at = pos + r.dot;
        for (s32 j = 1; j < count; ++j) PutPixel(fb, at += major, color);
      }
      return !kept.plan.runs.empty();
    }
    return walk([=](s32 x, s32 y, Color555) {
      if (x < 0 || y < 0 || x > right || y > bottom) return false;
      PutPixel(fb, x + y * width, color);
      return true;
    });
  }
  return walk([&](s32 x, s32 y, Color555 shade) { return Plot(ctx, x, y, color, shade); });
}

bool Renderer::RasterTexturedLine(CoordS32 p0, CoordS32 p1, const Texture& t, u32 row,
                                  Color555 g0, Color555 g1) {
  if (RasterLineOutside(p0.x, p0.y, p1.x, p1.y)) return false;
  const u16 mode = t.drawMode;
  const s32 w = t.width ? s32(t.width) : 1;
  const bool flip = t.hflip != 0;
  const u32 colorMode = (mode >> 3) & 7;
  const bool endCodes = !(mode & 0x80);
  const bool drawTransparent = (mode & 0x40) != 0;
  const u8* vram = memory.vdp1Ram;
  u8* const target = RasterTarget(displayedFramebuffer ^ 1);
  const s32 right = s32(systemClipRight), bottom = s32(systemClipBottom);
  const bool plain = target && vram && !vdp1.eightBit && !vdp1.die && (mode & 0x8507) == 0 &&
                     colorMode <= 5;
  if (plain && p0.x >= 0 && p1.x >= 0 && p0.y >= 0 && p1.y >= 0 && p0.x <= right && p1.x <= right &&
      p0.y <= bottom && p1.y <= bottom) {
    PlainSprite sprite = PlainSpriteOf(t, target, vdp1, vram);
    sprite.draw(sprite, p0.x, p0.y, p1.x, p1.y, row);
    return true;  // every pixel of the line lies inside the clip
  }
  LineStepper s;
  s.Setup(p0, p1, true);
  const bool gouraud = (mode & 4) != 0;
  GouraudRamp ramp;
  if (gouraud) ramp.Setup(s.last + 1, g0, g1);
  const s32 k = s.PreClip(s32(systemClipRight) + 2, s32(systemClipBottom) + 2);
  if (gouraud && k > 0) ramp.Skip(k);

  const TexelWalk walk = TexelWalkFor(w, s.last, flip, (mode & 0x1000) != 0, s32(vdp1.eos));
  s32 texel = walk.texel;
  const s32 step = walk.step, add = walk.add, sub = walk.sub;
  s32 error = walk.error + k * add;
  if (plain) {
    using Clipped = bool (*)(LineStepper, u8*, u32, s32, s32, const u8*, u32, u16, u32, s32, s32, s32,
                             s32, s32, bool, bool, bool, const u16*);
    static constexpr Clipped kClipped[6] = {ClippedTexturedLine<0>, ClippedTexturedLine<1>,
                                            ClippedTexturedLine<2>, ClippedTexturedLine<3>,
                                            ClippedTexturedLine<4>, ClippedTexturedLine<5>};
    return kClipped[colorMode](s, target, vdp1.width, right, bottom, vram, t.address, t.color,
                               u32(w) * row, texel, step, add, sub, error, endCodes, drawTransparent,
                               (mode & 0x200) != 0, t.lut);
  }
  u16 texColor = 0;
  bool transparent = false, endCode = false;
  int endCodesSeen = 0;
  auto fetch = [&] {
    const u32 c = u32(texel) + u32(w) * row;
    transparent = false;
    endCode = false;
    if (!vram) {
      texColor = 0;
      transparent = true;
      return;
    }
    switch (colorMode) {
      case 0:
      case 1: {
        const u8 byte = vram[(t.address + c / 2) & 0x7FFFF];
        const u8 nibble = (c & 1) ? (byte & 0xF) : (byte >> 4);
        transparent = nibble == 0;
        endCode = nibble == 15;
        texColor = colorMode == 0 ? u16((t.color & 0xFFF0) | nibble)
                                  : Read16(vram, (u32(t.color) * 8 + nibble * 2) & 0x7FFFE);
        break;
      }
      case 2:
      case 3:
      case 4: {
        const u8 byte = vram[(t.address + c) & 0x7FFFF];
        transparent = byte == 0;
        endCode = byte == 255;
        if (colorMode == 2)
          texColor = u16((byte & 0x3F) | (t.color & 0xFFC0));
        else if (colorMode == 3)
          texColor = u16((byte & 0x7F) | (t.color & 0xFF80));
        else
          texColor = u16((t.color & 0xFF00) | byte);
        break;
      }
      case 5: {
        texColor = Read16(vram, (t.address + 2 * c) & 0x7FFFE);
        endCode = texColor == 0x7FFF;
        transparent = !(texColor & 0x8000);
        break;
      }
      default:
        texColor = 0;
        break;
    }
    if (!endCodes) endCode = false;
    if (endCode) ++endCodesSeen;
  };
  fetch();

  const PixelContext ctx{RasterTarget(displayedFramebuffer ^ 1), this, mode};
  bool inside = false;
  bool ended = false;
  s32 done = 0;
  for (; done < s.count; ++done) {
    while (error >= 0) {
      texel += step;
      error -= sub;
      fetch();
      if (endCodesSeen >= 2) {
        ended = true;
        break;
      }
    }
    if (ended) break;
    error += add;
    s.Step();
    const Color555 shade = gouraud ? ramp.Value() : 0;
    bool here;
    if (endCode || (transparent && !drawTransparent)) {
      here = PixelInside(*this, mode, s.x, s.y);
      if (s.extraDue) here = PixelInside(*this, mode, s.x + s.extraX, s.y + s.extraY) || here;
    } else {
      here = Plot(ctx, s.x, s.y, texColor, shade);
      if (s.extraDue) here = Plot(ctx, s.x + s.extraX, s.y + s.extraY, texColor, shade) || here;
    }
    if (here) {
      inside = true;
    } else if (inside && !(mode & 0x200)) {
      return true;
    }
    if (gouraud) ramp.Step();
  }
  if (ended && !inside && !(mode & 0x200)) {
    // The chip still walks the rest of the line; whether it would have reached the clip decides
    // whether the sprite goes on.
    for (; done < s.count; ++done) {
      s.Step();
      if (PixelInside(*this, mode, s.x, s.y)) return true;
      if (s.extraDue && PixelInside(*this, mode, s.x + s.extraX, s.y + s.extraY)) return true;
    }
  }
  return inside;
}

void Renderer::RasterErase(u64 budget) {
  u8* target = compare ? ownFramebuffers[displayedFramebuffer & 1].data()
                       : (displayedFramebuffer ? memory.framebuffer1 : memory.framebuffer0);
  if (!target) return;
  const u32 xLimit = (vdp2.horizontalRes & 1) ? 428 : 400;
  const u32 s = vdp2.interlace == 3 ? 1 : 0;
  const u32 h = displayHeight >> s;
  const u32 firstRow = std::min<u32>(h, vdp1.swapEraseY1) << s;
  const u32 lastRow = std::min<u32>(h, vdp1.swapEraseY3) << s;
  const u32 x1 = std::min<u32>(xLimit, vdp1.swapEraseX1);
  const u32 x3 = std::min<u32>(xLimit, vdp1.swapEraseX3);
  if (firstRow > lastRow || x3 <= vdp1.swapEraseX1) return;
  // A row at a time: its dots are one stretch of the framebuffer, split only where the address
  // wraps. A budget that runs out stops after the dot it reaches.
  const u8 pair[2] = {u8(vdp1.swapEraseData >> 8), u8(vdp1.swapEraseData)};
  u16 dot;
  std::memcpy(&dot, pair, 2);
  auto fill = [&](u32 row, u32 dots) {
    u32 at = (((row << vdp1.lineShift) + x1) * 2) & 0x3FFFE;
    while (dots) {
      const u32 here = std::min(dots, (0x40000 - at) / 2);
      FillDots(target + at, here, dot);
      dots -= here;
      at = 0;
    }
  };
  const u32 full = x3 - x1;
  u64 left = budget;
  for (u32 row = firstRow; row <= lastRow; ++row) {
    if (budget != 0 && left < full) {
      fill(row, u32(left) + 1);
      return;
    }
    fill(row, full);
    if (budget != 0) left -= full;
  }
}

}  // namespace nemrecomp::video
