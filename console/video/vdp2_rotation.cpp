// The rotation layer RBG0: per-line parameters from the rotation parameter table, per-dot
// coefficients, one line drawn on the CPU, and the hand-over of plain lines to the GPU's floor.
#include <algorithm>
#include <type_traits>

#include "console/video/renderer.h"
#include "console/video/vdp2_dots.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

namespace {

s64 SignExtend(u32 v, int bits) {
  const u32 m = 1u << (bits - 1);
  v &= (1u << bits) - 1;
  return s64(s32((v ^ m) - m));
}

// A dot's place in the rotated plane: the line's start p plus the scaled screen position k, which
// carries 16 bits of fraction; the map keeps 10 bits more than a dot.
inline s32 RotationMap(s64 p, s64 k) { return s32((p + (k >> 16)) >> 10); }

// Fixed point after reading: starts, steps, the matrix a to f, mx, my and the coefficient address
// fields have 10 fraction bits, kx and ky have 16, and the px and cx groups are whole dots. Sums
// that mix them therefore multiply the whole-dot values by 1024.
struct Table {
  s64 xst, yst, zst, dxst, dyst, dx, dy;
  s64 a, b, c, d, e, f;
  s64 px, py, pz, cx, cy, cz, mx, my, kx, ky;
  u32 kast;
  s64 dkast, dkax;
};

// Shifting right by 6 leaves 10 fraction bits, and SignExtend drops the unused bits above the
// field: 0x00010000 becomes 1024, which is 1.0.
Table ReadTable(const u8* vram, u32 base) {
  // A table that does not wrap past the end of VDP2 memory is read a word at a time.
  const bool whole = (base & 0x7FFFF) + 0x60 <= 0x80000;
  // The address is wrapped per byte when the table crosses the end: a base of 0x7FFFC takes its
  // first word from the last four bytes and the next one from address 0.
  auto r32 = [&](u32 o) {
    if (whole) return Read32(vram, (base & 0x7FFFF) + o);
    u32 v = 0;
    for (u32 i = 0; i < 4; ++i) v = (v << 8) | vram[(base + o + i) & 0x7FFFF];
    return v;
  };
  auto r16 = [&](u32 o) { return u32((vram[(base + o) & 0x7FFFF] << 8) | vram[(base + o + 1) & 0x7FFFF]); };
  Table t;
  t.xst = SignExtend(r32(0x00) >> 6, 23);
  t.yst = SignExtend(r32(0x04) >> 6, 23);
  t.zst = SignExtend(r32(0x08) >> 6, 23);
  t.dxst = SignExtend(r32(0x0C) >> 6, 13);
  t.dyst = SignExtend(r32(0x10) >> 6, 13);
  t.dx = SignExtend(r32(0x14) >> 6, 13);
  t.dy = SignExtend(r32(0x18) >> 6, 13);
  t.a = SignExtend(r32(0x1C) >> 6, 14);
  t.b = SignExtend(r32(0x20) >> 6, 14);
  t.c = SignExtend(r32(0x24) >> 6, 14);
  t.d = SignExtend(r32(0x28) >> 6, 14);
  t.e = SignExtend(r32(0x2C) >> 6, 14);
  t.f = SignExtend(r32(0x30) >> 6, 14);
  t.px = SignExtend(r16(0x34), 14);
  t.py = SignExtend(r16(0x36), 14);
  t.pz = SignExtend(r16(0x38), 14);
  t.cx = SignExtend(r16(0x3C), 14);
  t.cy = SignExtend(r16(0x3E), 14);
  t.cz = SignExtend(r16(0x40), 14);
  t.mx = SignExtend(r32(0x44) >> 6, 24);
  t.my = SignExtend(r32(0x48) >> 6, 24);
  t.kx = SignExtend(r32(0x4C), 24);
  t.ky = SignExtend(r32(0x50), 24);
  // Unlike its steps, the coefficient start address stays unsigned; the running sum in ka relies
  // on u32 wrap-around.
  t.kast = r32(0x54) >> 6;
  t.dkast = SignExtend(r32(0x58) >> 6, 20);
  t.dkax = SignExtend(r32(0x5C) >> 6, 20);
  return t;
}

}  // namespace

// Copies the read requests for RotationParameters, which uses them up, so this has to run first on
// a line for a reload to take effect there. The register copy is cleared only while the display is
// latched on with a rotation layer enabled; until then a request stays set and is handed over
// again on the next line.
void Renderer::LayersBeforeLine() {
  for (int s = 0; s < 2; ++s) {
    RotationParams& p = vdp2.rotation[s];
    RotationState& r = rotationStates[s];
    r.reloadX = p.readX;
    r.reloadY = p.readY;
    r.reloadK = p.readK;
    if (vdp2.displayLatched && (vdp2.rbg0On || vdp2.rbg1On)) p.readX = p.readY = p.readK = 0;
  }
}

// Returns false and leaves both outputs untouched when the bank may not be read or the memory is
// absent, so callers keep their previous coefficient. With noTable set, the bank permission is not
// tested.
bool Renderer::Coefficient(const RotationParams& set, u32 ka, bool noTable, s32& coefficient,
                           bool& msb) const {
  // The low 10 bits of ka are fraction, so several dots can share one coefficient.
  const u32 a = (ka >> 10) & 0x3FFFFF;
  if (!noTable && !vdp2.colorRamCoefficients) {
    // The byte address picks one of four 128 KB banks. oneWordCoefficients serves as a shift count
    // and must be 0 or 1: entry 0x10000 lies at 0x20000, bank 1, with one-word entries, and at
    // 0x40000, bank 2, with two-word ones.
    const u32 bank = (((4 * a) >> set.oneWordCoefficients) >> 17) & 3;
    if (!vdp2.coefficientBank[bank]) return false;
  }
  const u8* cram = memory.colorRam;
  const u8* vram = memory.vdp2Ram;
  const bool inCram = vdp2.colorRamCoefficients != 0;
  if ((inCram && !cram) || (!inCram && !vram)) return false;
  if (set.oneWordCoefficients) {
    u16 v;
    if (inCram) {
      // Colour RAM coefficients use the upper half in modes 0 and 1. In the other modes even and
      // odd entries are split between two areas: entries 0, 1, 2 and 3 are at 0x400, 0xC00, 0x402
      // and 0xC02.
      const u32 at = vdp2.colorRamMode < 2 ? (((2 * a) & 0xFFE) | 0x800)
                                           : (((((2 * a) & 0xFFC) | 0x800) >> 1) | ((a & 1) << 11));
      v = Read16(cram, at & 0xFFE);
    } else {
      v = Read16(vram, (2 * a) & 0x7FFFE);
    }
    // The top bit is the flag, not the sign; bit 14 is the sign. For the scale modes a shift by 6
    // brings 10 fraction bits to 16, so 0x0400 becomes 0x10000, which is 1.0.
    const s32 value = s32(SignExtend(v & 0x7FFF, 15));
    coefficient = s32(u32(value) << (set.coefficientMode == 3 ? 14 : 6));
    msb = (v >> 15) != 0;
  } else {
    u32 v;
    if (inCram) {
      u32 upper, lower;
      // The two halves are adjacent in modes 0 and 1 but 0x800 bytes apart otherwise: entry 3 is
      // read from 0x80C and 0x80E, or from 0x406 and 0xC06.
      if (vdp2.colorRamMode < 2) {
        upper = ((4 * a) & 0xFFC) | 0x800;
        lower = ((4 * a) & 0x7FC) | 0x802;
      } else {
        upper = (((4 * a) & 0xFFC) | 0x800) >> 1;
        lower = 2 * (a & 0x1FF) + 0xC00;
      }
      v = (u32(Read16(cram, upper & 0xFFE)) << 16) | Read16(cram, lower & 0xFFE);
    } else {
      v = Read32(vram, (4 * a) & 0x7FFFC);
    }
    // The value is the low 24 bits, already with 16 fraction bits for a scale; bit 31 is the flag
    // and bits 24 to 30 are ignored.
    const s32 value = s32(SignExtend(v & 0xFFFFFF, 24));
    coefficient = set.coefficientMode == 3 ? s32(u32(value) << 8) : value;
    msb = (v >> 31) != 0;
  }
  return true;
}

// Must be called for each line in order, even when dots is false, since x, y and ka are running
// sums. With dots false only the line values are updated and the maps keep their old contents.
void Renderer::RotationParameters(u32 line, bool dots) {
  if (!memory.vdp2Ram) return;
  // Above 352 dots the layer is computed at half width and each dot covers two screen dots: 640
  // becomes 320.
  const u32 h = displayWidth > 352 ? 1 : 0;
  const s64 w = s64(displayWidth >> h);
  // Extra dots on each side exist only with the GPU; index e is the first dot of the normal
  // picture.
  const s64 e = gpu ? s64(extraWidth) : 0;
  const size_t n = size_t(w + 2 * e);
  for (int s = 0; s < 2; ++s) {
    const RotationParams& p = vdp2.rotation[s];
    RotationState& r = rotationStates[s];
    if (r.mapX.size() != n) {
      r.mapX.resize(n);
      r.mapY.resize(n);
      r.flags.resize(n);
    }
    // The mask clears bit 7, so set B is always exactly 0x80 bytes after set A.
    const Table t = ReadTable(memory.vdp2Ram, (vdp2.parameterTable & 0x7FF7C) + 0x80 * u32(s));
    if (line == 0) {
      r.x = s32(t.xst);
      r.y = s32(t.yst);
      r.ka = t.kast + p.coefficientOffset;
    } else {
      // The sums are made in u32 because signed overflow would be undefined.
      r.x = r.reloadX ? s32(t.xst) : s32(u32(r.x) + u32(t.dxst));
      r.y = r.reloadY ? s32(t.yst) : s32(u32(r.y) + u32(t.dyst));
      r.ka = r.reloadK ? t.kast + p.coefficientOffset : r.ka + u32(t.dkast);
    }
    // A request counts for one line; left set, it would reload the start value on the next line
    // too.
    r.reloadX = r.reloadY = r.reloadK = 0;

    // The viewpoint, rotated about the centre and then shifted. It is the part the scale does not
    // touch, and xp is not const because coefficient mode 3 replaces it.
    s64 xp = t.a * (t.px - t.cx) + t.b * (t.py - t.cy) + t.c * (t.pz - t.cz) + 1024 * t.cx + t.mx;
    const s64 yp = t.d * (t.px - t.cx) + t.e * (t.py - t.cy) + t.f * (t.pz - t.cz) + 1024 * t.cy + t.my;
    // These values remain if the first read fails: scale 0 and the flag set, so a set using
    // per-dot coefficients shows nothing until a read succeeds.
    s32 coefficient = 0;
    bool msb = true;
    Coefficient(p, r.ka, !vdp2.coefficientsUsed, coefficient, msb);
    const bool perDot = p.coefficients && vdp2.coefficientsUsed;
    r.noCoefficients = !perDot;
    s64 kx = t.kx, ky = t.ky;
    // Overrides only what the mode names; the other values keep what the caller put in, which is
    // the table's own scale or viewpoint.
    auto apply = [&](s32 c, s64& ax, s64& ay, s64& axp) {
      switch (p.coefficientMode) {
        case 0: ax = ay = c; break;
        case 1: ax = c; break;
        case 2: ay = c; break;
        default: axp = s64(c) * 4; break;
      }
    };
    if (perDot) apply(coefficient, kx, ky, xp);

    // Screen start relative to the viewpoint. A matrix product has 20 fraction bits, and the shift
    // by 10 below brings it back to 10.
    const s64 bx = s64(r.x) - 1024 * t.px, by = s64(r.y) - 1024 * t.py, bz = t.zst - 1024 * t.pz;
    const s32 xsp = s32(u32(u64((t.a * bx + t.b * by + t.c * bz) >> 10)));
    const s32 ysp = s32(u32(u64((t.d * bx + t.e * by + t.f * bz) >> 10)));
    const s32 dx = s32((t.a * t.dx + t.b * t.dy) >> 10);
    const s32 dy = s32((t.d * t.dx + t.e * t.dy) >> 10);
    // Positions in dots of the first and last normal dots, without the extra width, so the end is
    // w - 1 steps from the start. FloorLine extends them.
    r.startX = double(((kx * xsp) >> 16) + xp) / 1024.0;
    r.startY = double(((ky * ysp) >> 16) + yp) / 1024.0;
    r.endX = double(((kx * (s64(xsp) + (w - 1) * dx)) >> 16) + xp) / 1024.0;
    r.endY = double(((ky * (s64(ysp) + (w - 1) * dy)) >> 16) + yp) / 1024.0;

    // Only RotationLine reads the per-dot maps, and only those of the sets its parameter mode
    // can pick; the other set's line values above are still kept up to date. A line nobody sees
    // needs none.
    if (!dots || (vdp2.parameterMode < 2 && u32(s) != vdp2.parameterMode)) continue;
    r.mapsPending = 0;
    s32* mapX = r.mapX.data();
    s32* mapY = r.mapY.data();
    u8* flags = r.flags.data();
    if (perDot) {
      // A local copy: the next line must step from the line's own address, not from where the dots
      // ended.
      u32 ka = r.ka;
      for (s64 i = 0; i < s64(n); ++i) {
        s64 dkx = kx, dky = ky, dxp = xp;
        apply(coefficient, dkx, dky, dxp);
        const s64 u = s64(xsp) + (i - e) * dx, v = s64(ysp) + (i - e) * dy;
        flags[i] = msb;
        mapX[i] = RotationMap(dxp, dkx * u);
        mapY[i] = RotationMap(yp, dky * v);
        // The address advances only across the normal picture. Dots to the left all use the first
        // coefficient and dots to the right keep the last one fetched. A failed read repeats the
        // previous value.
        if (i >= e && i < w + e) {
          ka += u32(t.dkax);
          s32 next = coefficient;
          bool nextMsb = msb;
          if (Coefficient(p, ka, false, next, nextMsb)) {
            coefficient = next;
            msb = nextMsb;
          }
        }
      }
    } else {
      // Without per-dot reads one flag holds for the whole line, and it can hide dots only if the
      // set has coefficients enabled.
      const u8 flag = p.coefficients ? u8(msb) : 0;
      std::fill(flags, flags + n, flag);
      // kx (Xsp + (i - E) dx) grows by kx dx a dot: exact in 64 bits, without a product per dot.
      r.xp = xp;
      r.yp = yp;
      r.ku = kx * (s64(xsp) - e * dx);
      r.kv = ky * (s64(ysp) - e * dy);
      r.kdx = kx * dx;
      r.kdy = ky * dy;
      // Filling the maps is put off: PlainRotationLine can walk these values directly, and a line
      // given to the floor needs no maps.
      r.mapsPending = 1;
    }
  }
}

// Must run before mapX or mapY is read directly; a second call does nothing. With kx 0x10000 and
// dx 1024, kdx is 0x4000000 and each step moves the map by exactly one dot.
void Renderer::FillRotationMaps(RotationState& r) {
  if (!r.mapsPending) return;
  r.mapsPending = 0;
  s32* mapX = r.mapX.data();
  s32* mapY = r.mapY.data();
  s64 ku = r.ku, kv = r.kv;
  const s64 xp = r.xp, yp = r.yp, kdx = r.kdx, kdy = r.kdy;
  for (size_t i = 0; i < r.mapX.size(); ++i, ku += kdx, kv += kdy) {
    mapX[i] = RotationMap(xp, ku);
    mapY[i] = RotationMap(yp, kv);
  }
}

// Draws the current line of RBG0, and needs RotationParameters with dots set and the window masks
// of the row beforehand. Returns false, drawing nothing, only when compare is set and the layer
// has mosaic or line colour; otherwise those settings just raise a counter.
bool Renderer::RotationLine() {
  const LayerRegs& l = vdp2.rbg0;
  if (l.mosaic || l.lineColor) {
    if (compare) return false;
    ++lineCounters[19];
  }
  const u32 h = displayWidth > 352 ? 1 : 0;
  const u32 w = displayWidth >> h;
  const u32 e = gpu ? extraWidth : 0;
  const u32 n = w + 2 * e;
  LayerOutput& out = layers[1];
  const u8* mask = windowMasks[0].data();
  const u8* parameterMask = windowMasks[5].data();
  const size_t limit = std::min(out.flags.size(), windowMasks[0].size());
  // Maps that are too short mean no parameters were computed for this width, so the line is made
  // transparent rather than read past the end.
  if (rotationStates[0].mapX.size() < n || rotationStates[1].mapX.size() < n || !memory.vdp2Ram) {
    std::fill(out.flags.begin(), out.flags.end(), 0);
    return true;
  }
  const RotationParams* sets = vdp2.rotation;
  // The length test belongs here because PlainRotationLine writes without bounds checks. Pending
  // maps are left as they are, since it can step through them itself.
  if (!l.bitmap && l.colorCount <= 1 && vdp2.parameterMode <= 1 &&
      sets[vdp2.parameterMode].overMode != 1 && n << h <= limit)
    return l.colorCount == 0 ? PlainRotationLine<true>(n) : PlainRotationLine<false>(n);
  for (RotationState& r : rotationStates) FillRotationMaps(r);
  for (u32 i = 0; i < n; ++i) {
    const u32 o = i << h;
    const u32 span = h ? 2 : 1;
    if (o + span > limit) break;
    int k = 0;
    switch (vdp2.parameterMode) {
      case 0: k = 0; break;
      case 1: k = 1; break;
      // Set A shows until its coefficient flag is set, and set B fills those dots.
      case 2: k = (sets[0].coefficients && rotationStates[0].flags[i]) ? 1 : 0; break;
      default: {
        // The parameter window mask is not widened, so extra dots take the value at the nearest
        // edge. With w 320, e 40 and double width, dot 399 becomes 319 and reads mask entry 638.
        const s32 j = std::clamp(s32(i) - s32(e), 0, s32(w) - 1);
        k = parameterMask[u32(j) << h] ? 1 : 0;
        break;
      }
    }
    const RotationParams& p = sets[k];
    const RotationState& r = rotationStates[k];
    bool allMasked = true;
    for (u32 q = 0; q < span; ++q) allMasked = allMasked && mask[o + q];
    if ((p.coefficients && r.flags[i]) || allMasked) {
      for (u32 q = 0; q < span; ++q) out.flags[o + q] = 0;
      continue;
    }
    // A negative position becomes a huge unsigned one, so a single comparison with the limit
    // covers both sides. Where the layer repeats, the low bits still wrap correctly.
    const u32 x = u32(r.mapX[i]), y = u32(r.mapY[i]);
    u32 color = 0;
    u8 flag = 0;
    bool drawn = false;
    if (l.bitmap) {
      const u32 limW = p.overMode == 3 ? 512 : l.bitmapWidth;
      const u32 limH = p.overMode == 3 ? 512 : l.bitmapHeight;
      if (!((x >= limW || y >= limH) && p.overMode != 0))
        drawn = BitmapDot(l, p.mapOffset, x, y, color, flag);
    } else {
      // The map is 4 by 4 planes, each 512 dots wide, or 1024 when planeWidth is 1, hence 2048 or
      // 4096 in all.
      const u32 limW = p.overMode == 3 ? 512 : (0x800u << p.planeWidth);
      const u32 limH = p.overMode == 3 ? 512 : (0x800u << p.planeHeight);
      const bool inside = x < limW && y < limH;
      if (inside || p.overMode == 0) {
        // Two bits of each position choose the plane: with single-size planes, x 1100 and y 600
        // give column 2, row 1, entry 6.
        const u32 plane = vdp2.rotationMaps[k][0][((x >> (9 + p.planeWidth)) & 3) +
                                                   ((y >> (9 + p.planeHeight)) & 3) * 4];
        drawn = CellDot(l, cellCaches[4 + k], plane, p.planeWidth, p.planeHeight, x, y, color, flag);
      } else if (p.overMode == 1) {
        const PatternName name = DecodeOneWord(l, p.overName);
        cellCaches[4].inUse = name;
        drawn = CharacterDot(l, name, x, y, color, flag);
      }
    }
    // A doubled dot may be half covered by a window, so each screen dot is tested alone. A
    // transparent dot gets flag 0 and its colour is left stale, so flags must be checked before
    // colours.
    for (u32 q = 0; q < span; ++q) {
      if (drawn && !mask[o + q]) {
        out.colors[o + q] = color;
        out.flags[o + q] = flag;
      } else {
        out.flags[o + q] = 0;
      }
    }
  }
  return true;
}

// Relies on the tests in RotationLine: parameterMode is 0 or 1 and doubles as the set index, and
// the buffers hold the whole line.
template <bool kSixteen>
bool Renderer::PlainRotationLine(u32 n) {
  // One parameter set, cells of 16 or 256 colours and no over pattern name: RBG0 has no late
  // names or delays, so a name is decoded only when the dot's name address changes.
  // Settings come from copies: the stores into the line buffers could otherwise alias them.
  const LayerRegs l = vdp2.rbg0;
  const u32 k = vdp2.parameterMode;
  const RotationParams& p = vdp2.rotation[k];
  const RotationState& r = rotationStates[k];
  const s32* mapX = r.mapX.data();
  const s32* mapY = r.mapY.data();
  const u8* holes = r.flags.data();
  CellCache& cache = cellCaches[4 + k];
  const u32 h = displayWidth > 352 ? 1 : 0;
  const u8* vram = memory.vdp2Ram;
  const u8* mask = windowMasks[0].data();
  u32* colors = layers[1].colors.data();
  u8* flags = layers[1].flags.data();
  const u32 pw = p.planeWidth, ph = p.planeHeight;
  const u32 limW = p.overMode == 3 ? 512 : (0x800u << pw);
  const u32 limH = p.overMode == 3 ? 512 : (0x800u << ph);
  const bool wrap = p.overMode == 0;
  const u32 shift = PageShift(l.cellSize, l.twoWordNames);
  const u32 s = l.cellSize ? 1 : 0;
  const u32 nameBytes = l.twoWordNames ? 4 : 2;
  // 16 or 256 colours is a template argument: the code of a dot is then a fixed shift.
  constexpr bool sixteen = kSixteen;
  constexpr u32 cellBytes = sixteen ? 32 : 64, rowBytes = sixteen ? 4 : 8;
  // Settings read once: the stores into the line buffers could otherwise alias them.
  const bool transparent = l.transparent != 0;
  const u32 colorOffset = l.colorOffset;
  const bool specialCodes = l.specialPriorityMode >= 2;
  const bool twoWordNames = l.twoWordNames;
  const u8* codes = l.specialCodeSelect ? vdp2.specialCodeB : vdp2.specialCodeA;
  const bool coefficientHoles = p.coefficients != 0;
  const u32* maps = vdp2.rotationMaps[k][0];
  // The cached palette is usable only if built for the present colour RAM mode; otherwise colours
  // go through ColorOf.
  const u32* palette = paletteCacheMode == vdp2.colorRamMode ? paletteCache.data() : nullptr;
  const u32 paletteMask = vdp2.colorRamMode == 1 ? 0x7FF : 0x3FF;
  // The name is carried over from the last line drawn with this cache. A matching address is
  // reused without reading memory again.
  u32 lastAddress = cache.index;
  PatternName name = cache.inUse;
  u32 paletteBase = 0;
  u8 plainFlag = 0;
  // A name's colours that do not wrap round the palette are read from their own start.
  const u32* colorsOfName = palette;
  bool straight = false;
  // Has to run after every change of name, as it derives all colour and priority values from it.
  // With a mask of 0x3FF, a 16-colour base of 0x3F0 and offset 0 ends at 0x3FF and is read
  // straight; offset 0x100 would wrap, so each index is masked instead.
  auto prepare = [&] {
    paletteBase = sixteen ? (u32(name.palette) << 4) : ((u32(name.palette) << 4) & 0x700);
    straight = palette && paletteBase + colorOffset + (sixteen ? 15 : 255) <= paletteMask;
    if (straight) colorsOfName = palette + paletteBase + colorOffset;
    plainFlag = l.specialPriorityMode == 0 ? l.priority
                : l.specialPriorityMode == 1 ? u8((l.priority & 0xFE) | name.specialPriority)
                                             : u8(l.priority & 0xFE);
  };
  // The first dot may match the carried-over address and skip decoding, so its values are prepared
  // here.
  prepare();
  const u32 span = h ? 2 : 1;
  // A cell number is at most 0x1FFFFFFF, so this start value never matches and the first visible
  // dot always fetches its row.
  u32 lastCellX = 0xFFFFFFFFu, lastY = 0xFFFFFFFFu;
  u64 rowBits = 0;
  // With no window enabled the mask is all 0 (see WindowWalk): single-width lines with the
  // palette cache up to date then skip every mask test, and each dot is one store.
  const bool windowed = l.window.enable0 || l.window.enable1 || l.window.enableSprite;
  // Maps left pending are walked here, a dot's map from the one before.
  const s64 xp = r.xp, yp = r.yp, kdx = r.kdx, kdy = r.kdy;
  s64 ku = r.ku, kv = r.kv;
  auto walk = [&](auto plainTag, auto pendingTag) {
    constexpr bool kPlain = decltype(plainTag)::value;
    constexpr bool kPending = decltype(pendingTag)::value;
    // The running position advances in the loop header, so dots skipped by continue still move it.
    for (u32 i = 0; i < n; ++i, ku += kPending ? kdx : 0, kv += kPending ? kdy : 0) {
      const u32 o = kPlain ? i : i << h;
      const bool hidden = kPlain ? false : h ? (mask[o] && mask[o + 1]) : mask[o];
      if ((coefficientHoles && holes[i]) || hidden) {
        flags[o] = 0;
        if (!kPlain && h) flags[o + 1] = 0;
        continue;
      }
      const u32 x = kPending ? u32(RotationMap(xp, ku)) : u32(mapX[i]);
      const u32 y = kPending ? u32(RotationMap(yp, kv)) : u32(mapY[i]);
      u8 flag = 0;
      u32 color = 0;
      bool drawn = false;
      if (wrap || (x < limW && y < limH)) {
        // Dots of the same cell row share the name and the character row: most neighbours do.
        if ((x >> 3) != lastCellX || y != lastY) {
          // The name address depends on the cell alone: a new row of the same cell keeps it.
          const bool sameCell = (x >> 3) == lastCellX && (y >> 3) == (lastY >> 3);
          lastCellX = x >> 3;
          lastY = y;
          if (!sameCell) {
            const u32 plane = maps[((x >> (9 + pw)) & 3) + ((y >> (9 + ph)) & 3) * 4];
            const u32 page = ((x >> 9) & pw) + ((y >> 9) & ph) * 2;
            // A page is 64 by 64 cells, or 32 by 32 names of 2x2 cells. For x 40 and y 24 the
            // entry is 3 * 64 + 5 = 197 with single cells and 1 * 32 + 2 = 34 with 2x2.
            const u32 entry = ((((y >> 3) & 63) >> s) << (6 - s)) + (((x >> 3) & 63) >> s);
            const u32 address = (plane + (page << shift) + entry * nameBytes) & 0x7FFFF;
            if (address != lastAddress) {
              lastAddress = address;
              // Without read permission the name is decoded from zero words, not skipped.
              const bool readable = l.nameBanks[(address >> 17) & 3] != 0;
              if (twoWordNames) {
                const u16 w0 = readable ? Read16(vram, address & 0x7FFFC) : 0;
                const u16 w1 = readable ? Read16(vram, (address & 0x7FFFC) + 2) : 0;
                name = {u16(w1 & 0x7FFF), u8(w0 & 0x7F), u8((w0 >> 13) & 1),
                        u8((w0 >> 14) & 1), u8((w0 >> 15) & 1)};
              } else {
                name = DecodeOneWord(l, readable ? Read16(vram, address & 0x7FFFE) : 0);
              }
              prepare();
            }
          }
          const u32 dy = name.vflip ? 7 - (y & 7) : (y & 7);
          u32 t = 0;
          // Picks the cell within a 2x2 character; flipping swaps the cells as well as the dots
          // inside them, so the top left position with hflip reads cell 1.
          if (s)
            t = ((((x >> 3) & 1) | (((y >> 3) & 1) << 1)) ^ (name.hflip | (name.vflip << 1))) & 3;
          // Character numbers count 32 bytes at either colour depth: character 5, cell 1, row 2 in
          // 16 colours is 160 + 32 + 8 = 200.
          const u32 row = u32(name.character) * 32 + t * cellBytes + dy * rowBytes;
          // The row's codes, first dot in the top bits; a row is 4 or 8 bytes on its own
          // alignment, so it never wraps in the middle.
          rowBits = 0;
          // A bank without permission leaves all codes 0, which is transparent or, with
          // transparency off, the name's first colour.
          if (l.characterBanks[((row & 0x7FFFF) >> 17) & 3]) {
            const u32 at = row & 0x7FFFF;
            rowBits = sixteen ? Read32(vram, at)
                              : (u64(Read32(vram, at)) << 32) | Read32(vram, at + 4);
          }
        }
        // For row bits 0x12345678, dot 2 of a 16-colour cell is shifted down by 20 and gives code
        // 3; hflip makes it dot 5, code 6.
        const u32 dx = name.hflip ? 7 - (x & 7) : (x & 7);
        const u32 code =
            sixteen ? u32(rowBits >> (28 - 4 * dx)) & 0xF : u32(rowBits >> (56 - 8 * dx)) & 0xFF;
        if (code != 0 || !transparent) {
          drawn = true;
          color = straight              ? colorsOfName[code]
                  : kPlain || palette ? palette[(paletteBase + code + colorOffset) & paletteMask]
                                      : ColorOf(paletteBase + code + colorOffset);
          flag = plainFlag;
          // prepare left the low priority bit clear in these modes. Codes share table entries in
          // pairs: 6 and 7 both use entry 3.
          if (specialCodes && name.specialPriority) flag |= codes[(code >> 1) & 7];
        }
      }
      if (kPlain) {
        if (drawn) colors[i] = color;
        flags[i] = drawn ? flag : 0;
        continue;
      }
      for (u32 q = 0; q < span; ++q) {
        if (drawn && !mask[o + q]) {
          colors[o + q] = color;
          flags[o + q] = flag;
        } else {
          flags[o + q] = 0;
        }
      }
    }
  };
  const bool pending = r.mapsPending != 0;
  // The plain walk dereferences palette without a test, so it must be chosen only when palette is
  // not null.
  if (!h && !windowed && palette) {
    if (pending)
      walk(std::true_type{}, std::true_type{});
    else
      walk(std::true_type{}, std::false_type{});
  } else if (pending) {
    walk(std::false_type{}, std::true_type{});
  } else {
    walk(std::false_type{}, std::false_type{});
  }
  cache.index = lastAddress;
  cache.inUse = cache.last = name;
  return true;
}

// Fills row with both end positions and a visibility value, or returns false with row untouched if
// the line needs per-dot work. It depends on RotationParameters having run for this line with dots
// set, as the flag comes from there.
bool Renderer::FloorLine(float* row) {
  const LayerRegs& l = vdp2.rbg0;
  const RotationParams& a = vdp2.rotation[0];
  const RotationState& r = rotationStates[0];
  // Mode 3 with both windows off gives an all-zero mask, which selects set A on every dot, just as
  // mode 0 does.
  const bool modeOk = vdp2.parameterMode == 0 ||
                      (vdp2.parameterMode == 3 && !vdp2.parameterWindow.enable0 &&
                       !vdp2.parameterWindow.enable1);
  bool plain = modeOk && r.noCoefficients && !vdp2.rbg1On && !l.bitmap && !l.mosaic &&
               !l.lineColor && !l.window.enable0 && !l.window.enable1 && !l.window.enableSprite &&
               l.colorCount <= 1 && l.specialPriorityMode != 2 && a.overMode != 1;
  for (int b = 0; b < 4; ++b) plain = plain && !l.lateNames[b] && !l.bankDelay[b];
  if (!plain) return false;
  const u32 h = displayWidth > 352 ? 1 : 0;
  const u32 w = displayWidth >> h;
  // Stretches the ends over the extra dots: with w 320 and 40 extra, each end moves by 40/319 of
  // the line's span. The test on w avoids dividing by zero.
  const double ratio = (gpu && w > 1) ? double(extraWidth) / double(w - 1) : 0.0;
  const double ddx = ratio * (r.endX - r.startX), ddy = ratio * (r.endY - r.startY);
  row[0] = float(r.startX - ddx);
  row[1] = float(r.startY - ddy);
  row[2] = float(r.endX + ddx);
  row[3] = float(r.endY + ddy);
  const size_t first = gpu ? extraWidth : 0;
  // Without per-dot coefficients all flags of a line are equal, so one stands for the line.
  const bool transparent = a.coefficients && first < r.flags.size() && r.flags[first];
  row[4] = transparent ? 0.0f : 1.0f;
  row[5] = row[6] = row[7] = 0.0f;
  return true;
}

// Hands over set A and its RBG0 planes only, which matches the lines FloorLine accepts.
void Renderer::FloorSettings(Frame& f) const {
  const LayerRegs& l = vdp2.rbg0;
  const RotationParams& a = vdp2.rotation[0];
  for (int i = 0; i < 16; ++i) f.floorPlanes[i] = vdp2.rotationMaps[0][0][i];
  FloorFlags& g = f.floorFlags;
  g.cells2x2 = l.cellSize != 0;
  g.twoWordNames = l.twoWordNames;
  g.characterMode = l.characterMode;
  g.colors256 = l.colorCount == 1;
  g.transparent = l.transparent;
  g.specialPriorityMode1 = l.specialPriorityMode == 1;
  g.specialPriority = l.specialPriority;
  // Renumbered for the floor: 0 repeats, 2 limits to 512 x 512, and 1 is transparent outside the
  // map.
  g.overMode = a.overMode == 0 ? 0 : (a.overMode == 3 ? 2 : 1);
  g.planeWidth = u8(a.planeWidth);
  g.planeHeight = u8(a.planeHeight);
  g.priority = l.priority;
  // Name permissions fill bits 0 to 3 and character permissions bits 4 to 7: names in bank 0 and
  // characters in bank 1 give 0x21.
  u8 banks = 0;
  for (int b = 0; b < 4; ++b) {
    if (l.nameBanks[b]) banks |= u8(1 << b);
    if (l.characterBanks[b]) banks |= u8(1 << (4 + b));
  }
  g.banks = banks;
  g.colorOffset = l.colorOffset;
  g.supplementCharacter = l.supplementCharacter;
  g.supplementPalette = l.supplementPalette;
}

}  // namespace nemrecomp::video
