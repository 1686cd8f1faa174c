// The dot rules every cell and bitmap layer shares (scroll layers and RBG0), kept inline so the
// line loops of both can use them without a call per dot.
#pragma once

#include "console/video/renderer.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

namespace dots {
// Turns a dot position in a layer into a colour and a priority flag. Cell layers go from CellDot
// through ReadName and CharacterDot to FinishDot; bitmap layers go from BitmapDot straight to
// FinishDot, which settles transparency and priority for both. CellDot carries names from dot to
// dot in a CellCache, so a line is walked in order and the cache is reset before each line. The
// table holds the bytes of one 8 x 8 cell by colorCount, from 4 bits a dot (32 bytes) to 32 bits
// (256).
constexpr u32 kCellBytes[5] = {32, 64, 128, 128, 256};
}  // namespace dots

inline Renderer::PatternName Renderer::DecodeOneWord(const LayerRegs& l, u16 w) {
  Renderer::PatternName name = {};
  const u32 s = l.cellSize ? 1 : 0, m = l.characterMode ? 1 : 0;
  // The supplement bits below k are those the word already covers. With m and s both 1, k is 4:
  // the word's 12 bits fill bits 2 to 13 and supplement bit 4 lands on bit 14.
  const u32 k = 2 * m + 2 * s;
  name.character = u16((((w & (m ? 0xFFFu : 0x3FFu)) << (2 * s)) |
                        (s ? (l.supplementCharacter & 3) : 0) |
                        ((l.supplementCharacter >> k) << (k + 10))) &
                       0x7FFF);
  // With m set, bits 10 and 11 belong to the character number, so the name stays unflipped.
  if (!m) {
    name.vflip = (w >> 11) & 1;
    name.hflip = (w >> 10) & 1;
  }
  // Callers shift the palette left by 4. Past 16 colours only word bits 12 to 14 count: 0x3000
  // gives 0x30, then colour 0x300.
  name.palette = l.colorCount == 0 ? u8((w >> 12) | l.supplementPalette) : u8((w >> 8) & 0x70);
  name.specialPriority = l.specialPriority;
  return name;
}

inline u32 Renderer::ColorOf(u32 n) const {
  // The cache was decoded for one colour RAM mode; under another its entries would be wrong
  // colours.
  if (paletteCacheMode == vdp2.colorRamMode)
    return paletteCache[n & (vdp2.colorRamMode == 1 ? 0x7FF : 0x3FF)];
  return PaletteColor(n);  // the cache is refreshed before each line: this is the rare way
}

// On false, color and flag are left untouched, so the caller must clear the flag itself.
inline bool Renderer::FinishDot(const LayerRegs& l, u32 code, bool palette, u32 number, u32 direct,
                         u8 spr, u32& color, u8& flag) const {
  if (palette) {
    // The test is on the dot's code, not the colour number: code 0 of palette 3 is see-through
    // although its number is 0x30.
    if (code == 0 && l.transparent) return false;
    color = ColorOf(number + l.colorOffset);
  } else {
    // Bit 31 of a direct colour marks the dot as drawn.
    if (!(direct & 0x80000000u) && l.transparent) return false;
    color = direct;
  }
  const u8 p = l.priority;
  switch (l.specialPriorityMode) {
    case 0:
      flag = p;
      break;
    case 1:
      flag = u8((p & 0xFE) | spr);
      break;
    default: {
      flag = u8(p & 0xFE);
      if (palette && spr) {
        const u8* codes = l.specialCodeSelect ? vdp2.specialCodeB : vdp2.specialCodeA;
        // Codes go in pairs and only their low four bits count: 2, 3 and 0x12 all pick entry 1.
        flag |= codes[(code >> 1) & 7];
      }
      break;
    }
  }
  return true;
}

inline bool Renderer::CharacterDot(const LayerRegs& l, const PatternName& name, u32 x, u32 y, u32& color,
                            u8& flag) const {
  u32 dx = x & 7, dy = y & 7;
  if (name.hflip) dx = 7 - dx;
  if (name.vflip) dy = 7 - dy;
  u32 t = 0;
  if (l.cellSize) {
    t = ((x >> 3) & 1) | (((y >> 3) & 1) << 1);
    // A flip swaps the cells of a 2 x 2 character as well as the dots within each.
    if (name.hflip) t ^= 1;
    if (name.vflip) t ^= 2;
  }
  const u32 count = l.colorCount;
  // Character numbers count 32-byte units at every depth: character 0x10, cell 3, 256 colours
  // gives 0x200 + 3 * 64 = 0x2C0.
  const u32 base = u32(name.character) * 32 + t * dots::kCellBytes[count];
  const u32 dot = dx + 8 * dy;
  const u8* vram = memory.vdp2Ram;
  // Banks are 128 KiB each. A dot in an unreadable bank reads as 0, the see-through code in
  // palette layers.
  auto bankOk = [&](u32 a) { return l.characterBanks[(a >> 17) & 3] != 0; };
  switch (count) {
    case 0: {
      const u32 a = (base + dot / 2) & 0x7FFFF;
      const u8 byte = bankOk(a) ? vram[a] : 0;
      const u32 code = (dx & 1) ? (byte & 0xF) : (byte >> 4);
      return FinishDot(l, code, true, (u32(name.palette) << 4) | code, 0, name.specialPriority,
                       color, flag);
    }
    case 1: {
      const u32 a = (base + dot) & 0x7FFFF;
      const u32 code = bankOk(a) ? vram[a] : 0;
      return FinishDot(l, code, true, ((u32(name.palette) << 4) & 0x700) | code, 0,
                       name.specialPriority, color, flag);
    }
    case 2: {
      const u32 a = (base + 2 * dot) & 0x7FFFE;
      const u32 code = bankOk(a) ? (Read16(vram, a) & 0x7FF) : 0;
      return FinishDot(l, code, true, code, 0, name.specialPriority, color, flag);
    }
    case 3: {
      const u32 a = (base + 2 * dot) & 0x7FFFE;
      const u16 word = bankOk(a) ? Read16(vram, a) : 0;
      return FinishDot(l, 0, false, 0, Convert555(word), name.specialPriority, color, flag);
    }
    default: {
      const u32 a = (base + 4 * dot) & 0x7FFFC;
      const u32 word = bankOk(a) ? Read32(vram, a) : 0;
      return FinishDot(l, 0, false, 0, word, name.specialPriority, color, flag);
    }
  }
}

[[gnu::always_inline]] inline Renderer::PatternName Renderer::ReadName(const LayerRegs& l, u32 address) const {
  const bool readable = l.nameBanks[(address >> 17) & 3] != 0;
  // An unreadable name is still decoded, as word 0, so the supplement bits still apply.
  if (!l.twoWordNames) return DecodeOneWord(l, readable ? Read16(memory.vdp2Ram, address & 0x7FFFE) : 0);
  PatternName name = {};
  const u16 w0 = readable ? Read16(memory.vdp2Ram, address & 0x7FFFC) : 0;
  const u16 w1 = readable ? Read16(memory.vdp2Ram, (address & 0x7FFFC) + 2) : 0;
  name.vflip = (w0 >> 15) & 1;
  name.hflip = (w0 >> 14) & 1;
  name.specialPriority = (w0 >> 13) & 1;
  name.palette = w0 & 0x7F;
  name.character = w1 & 0x7FFF;
  return name;
}

inline bool Renderer::CellDot(const LayerRegs& l, CellCache& cache, u32 plane, u32 pw, u32 ph, u32 x,
                       u32 y, u32& color, u8& flag) const {
  const u32 b = (plane >> 17) & 3;
  // The delay is in dots and moves the name lookup and the dot within the cell together.
  const u32 xd = x + l.bankDelay[b];
  const u32 page = ((xd >> 9) & pw) + ((y >> 9) & ph) * 2;
  const u32 shift = PageShift(l.cellSize, l.twoWordNames);
  const u32 s = l.cellSize ? 1 : 0;
  const u32 cx = (xd >> 3) & 63, cy = (y >> 3) & 63;
  // A page is 64 names wide, or 32 with 2 x 2 cells: cx 5, cy 3 then gives (1 << 5) + 2 = 34.
  const u32 entry = ((cy >> s) << (6 - s)) + (cx >> s);
  const u32 address = (plane + (page << shift) + entry * (l.twoWordNames ? 4 : 2)) & 0x7FFFF;
  // The per-line reset sets the index to 0xFFFFFFFF, which no masked address equals, so a line's
  // first dot always reads its name.
  if (address != cache.index) {
    cache.index = address;
    const PatternName name = ReadName(l, address);
    // A late name shows the previous cell's pattern name in this cell.
    cache.inUse = l.lateNames[b] ? cache.last : name;
    // Kept even when the name is late, since the next cell shows it.
    cache.last = name;
  } else if (s && l.lateNames[b]) {
    const u8 column = (xd >> 3) & 1;
    if (column != cache.half) {
      cache.half = column;
      // Both columns of a 2 x 2 character share one name address, so a late name takes over at the
      // second column.
      if (column == 1) cache.inUse = cache.last;
    }
  }
  return CharacterDot(l, cache.inUse, xd, y, color, flag);
}

inline bool Renderer::BitmapDot(const LayerRegs& l, u32 base, u32 x, u32 y, u32& color, u8& flag) const {
  // Masking repeats the bitmap in both directions and relies on power-of-two sizes.
  x &= l.bitmapWidth - 1;
  y &= l.bitmapHeight - 1;
  const u32 o = x + y * l.bitmapWidth;
  u32 a = base;
  switch (l.colorCount) {
    case 0: a += o / 2; break;
    case 1: a += o; break;
    case 2:
    case 3: a += 2 * o; break;
    default: a += 4 * o; break;
  }
  a &= 0x7FFFF;
  const u32 bank = (a >> 17) & 3;
  const bool readable = l.characterBanks[bank] != 0;
  // Here the delay counts bytes and moves whole 8-byte groups; the dot keeps its place inside the
  // group.
  const u32 group = ((a & 0x7FFF8) + l.bankDelay[bank]) & 0x7FFF8;
  const u8* vram = memory.vdp2Ram;
  auto byteAt = [&](u32 i) -> u32 { return readable ? vram[group + ((a + i) & 7)] : 0; };
  const u8 spr = l.bitmapSpecialPriority;
  switch (l.colorCount) {
    case 0: {
      const u32 byte = byteAt(0);
      const u32 code = (x & 1) ? (byte & 0xF) : (byte >> 4);
      // bitmapPalette is already in place, so unlike a name's palette it is not shifted.
      return FinishDot(l, code, true, l.bitmapPalette | code, 0, spr, color, flag);
    }
    case 1: {
      const u32 code = byteAt(0);
      return FinishDot(l, code, true, (l.bitmapPalette & 0x700) | code, 0, spr, color, flag);
    }
    case 2: {
      const u32 code = ((byteAt(0) << 8) | byteAt(1)) & 0x7FF;
      return FinishDot(l, code, true, code, 0, spr, color, flag);
    }
    case 3: {
      const u16 word = u16((byteAt(0) << 8) | byteAt(1));
      return FinishDot(l, 0, false, 0, Convert555(word), spr, color, flag);
    }
    default: {
      const u32 word = (byteAt(0) << 24) | (byteAt(1) << 16) | (byteAt(2) << 8) | byteAt(3);
      return FinishDot(l, 0, false, 0, word, spr, color, flag);
    }
  }
}

}  // namespace nemrecomp::video
