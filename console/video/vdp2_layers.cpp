// The VDP2 scroll layers NBG0-NBG3: the per-frame and per-line scroll state, the colour lookup all
// layers share, and the drawing of one line of a cell or bitmap layer.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "console/video/kept_dots.h"
#include "console/video/renderer.h"
#include "console/video/vdp2_dots.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

u32 Renderer::PaletteColor(u32 n) const {
  const u8* cram = memory.colorRam;
  if (!cram) return 0;
  switch (vdp2.colorRamMode) {
    case 0:
      return Convert555(Read16(cram, (2 * n) & 0x7FE));
    case 1:
      return Convert555(Read16(cram, (2 * n) & 0xFFE));
    default: {
      const u32 a = (2 * n) & 0x7FE;
      return (u32(cram[a]) << 24) | (u32(cram[a + 1]) << 16) | (u32(cram[0x800 + a]) << 8) |
             u32(cram[0x801 + a]);
    }
  }
}

void Renderer::RefreshPalette() {
  const u8* cram = memory.colorRam;
  if (!cram) {
    paletteCacheMode = 0xFF;
    return;
  }
  const u8 mode = vdp2.colorRamMode;
  const bool all = paletteCacheMode != mode;
  // Colour RAM changes on few lines: where the machine counts its changes, an unchanged count
  // settles the others; else one compare of the whole does.
  const u64 changes = memory.colorRamChanges ? *memory.colorRamChanges : 0;
  if (!all && memory.colorRamChanges && changes == colorRamSeen) return;
  colorRamSeen = changes;
  // Where the writers mark the blocks they write, those are the ones to take.
  u8* marks = memory.colorRamChanges ? memory.colorRamWritten : nullptr;
  if (!all && !marks && std::memcmp(cram, colorRamCopy.data(), 4096) == 0) return;
  constexpr u32 kBlock = 64;
  for (u32 b = 0; b < 4096; b += kBlock) {
    if (marks) {
      const bool marked = marks[b / kBlock] != 0;
      marks[b / kBlock] = 0;
      if (!all && !marked) continue;
    }
    if (!all && std::memcmp(cram + b, colorRamCopy.data() + b, kBlock) == 0) continue;
    std::memcpy(colorRamCopy.data() + b, cram + b, kBlock);
    if (all) continue;
    // The entries whose bytes lie in this block.
    const u32 first = (mode == 1 ? b : (b & 0x7FF)) / 2;
    paletteCacheMode = mode;  // (unchanged) the cache stays valid for the rest
    for (u32 e = first; e < first + kBlock / 2; ++e) paletteCache[e] = PaletteColor(e);
    ++paletteVersion;
  }
  if (all) {
    const u32 entries = mode == 1 ? 2048 : 1024;
    for (u32 e = 0; e < entries; ++e) paletteCache[e] = PaletteColor(e);
    paletteCacheMode = mode;
    ++paletteVersion;
  }
}

void Renderer::TakeVramWrites() {
  u8* marks = memory.vdp2Written;
  u64 any = 0;
  for (u32 p = 0; p < vramPageWrittenAt.size(); p += 8) {
    u64 group;
    std::memcpy(&group, marks + p, 8);
    any |= group;
  }
  if (!any) return;
  ++vramClock;
  for (u32 p = 0; p < vramPageWrittenAt.size(); ++p) {
    if (!marks[p]) continue;
    marks[p] = 0;
    vramPageWrittenAt[p] = vramClock;
  }
}

bool Renderer::KeptLayerLineMatches(const KeptLayerLine& k, const LayerRegs& l, u32 px, u32 dotY, u32 n,
                               const u8* mask) const {
  if (!k.valid || k.px != px || k.dotY != dotY || k.n != n || k.paletteVersion != paletteVersion ||
      k.colorRamMode != vdp2.colorRamMode)
    return false;
  if (std::memcmp(&k.regs, &l, sizeof(l)) != 0 ||
      std::memcmp(k.specialCodes, vdp2.specialCodeA, 8) != 0 ||
      std::memcmp(k.specialCodes + 8, vdp2.specialCodeB, 8) != 0 ||
      std::memcmp(k.mask.data(), mask, n) != 0)
    return false;
  for (u32 w = 0; w < 2; ++w)
    for (u64 bits = k.pages[w]; bits; bits &= bits - 1)
      if (vramPageWrittenAt[64 * w + u32(__builtin_ctzll(bits))] > k.vramClock) return false;
  return true;
}

void Renderer::Colors(u32* out) const {
  const u8* cram = memory.colorRam;
  for (u32 i = 0; i < 2048; ++i) {
    if (!cram) {
      out[i] = 0xFF000000;
    } else if (vdp2.colorRamMode < 2) {
      const u32 mask = vdp2.colorRamMode == 0 ? 0x7FE : 0xFFE;
      out[i] = (Convert555(Read16(cram, (2 * i) & mask)) & 0xFFFFFF) | 0xFF000000;
    } else {
      const u32 a = (2 * i) | 0x800, b = (2 * i) & 0x7FE;
      out[i] = u32(cram[(a + 1) & 0xFFF]) | (u32(cram[a & 0xFFF]) << 8) | (u32(cram[b + 1]) << 16) |
               0xFF000000;
    }
  }
}

void Renderer::LayersBeginFrame() {
  const bool oddDouble = vdp2.interlace == 3 && vdp2.field == 1;
  for (int k = 0; k < 4; ++k) {
    if (k == 0 && vdp2.rbg1On) continue;
    const LayerRegs& l = vdp2.nbg[k];
    scroll[k].x = 0;
    scroll[k].y = oddDouble ? l.zoomY : 0;
    if (k < 2) scroll[k].table = l.lineScrollTable;
  }
}

void Renderer::LayersPrepareLine(u32 line) {
  if (!vdp2.displayLatched) return;
  if (vdp2.rbg0On || vdp2.rbg1On) RotationParameters(line, !hiddenFrame || compare);
  if (memory.vdp2Ram) {
    const u32 at = (vdp2.back.address + (vdp2.back.perLine ? 2 * line : 0)) & 0x7FFFE;
    backColor = Convert555(Read16(memory.vdp2Ram, at));
  }
  for (int k = 0; k < 4; ++k) {
    const LayerRegs& l = vdp2.nbg[k];
    ScrollState& s = scroll[k];
    s.xStep = l.zoomX;
    if (k >= 2 || !memory.vdp2Ram) continue;
    if (line & ((1u << l.lineScrollStep) - 1)) continue;
    const int sets = (vdp2.interlace == 3 && !(line == 0 && vdp2.field == 0)) ? 2 : 1;
    for (int set = 0; set < sets; ++set) {
      auto next = [&] {
        const u32 w = Read32(memory.vdp2Ram, s.table & 0x7FFFC);
        s.table += 4;
        return w;
      };
      if (l.lineScrollX) s.x = (next() >> 8) & 0x7FFFF;
      if (l.lineScrollY) s.y = (next() >> 8) & 0x7FFFF;
      if (l.lineZoomX) s.xStep = (next() >> 8) & 0x7FF;
    }
  }
  for (CellCache& c : cellCaches) c = CellCache{{}, {}, 0xFFFFFFFFu, 0xFF};
}

void Renderer::LayersFinishLine() {
  const u32 factor = vdp2.interlace == 3 ? 2 : 1;
  for (int k = 0; k < 4; ++k) scroll[k].y += vdp2.nbg[k].zoomY * factor;
}

template <bool kSixteen>
void Renderer::CellColumns(const LayerRegs& regs, u32 px, u32 dotY, u32 n, const u8* mask,
                           u32* colors, u8* flags, u64 pages[2]) const {
  // One pattern name and one row of character data serve the (up to) eight dots of a cell
  // column; without late names or delays this gives the same dots as the dot-by-dot walk.
  // The settings are read from a copy: a store into the line buffers could alias the registers,
  // and every column would read them again.
  const LayerRegs copy = regs;
  const LayerRegs& l = copy;
  const u8* vram = memory.vdp2Ram;
  const u32 pw = l.planeWidth, ph = l.planeHeight;
  const u32 shift = PageShift(l.cellSize, l.twoWordNames);
  const u32 s = l.cellSize ? 1 : 0;
  const u32 nameBytes = l.twoWordNames ? 4 : 2;
  const u32 planeRow = ((dotY >> (9 + ph)) & 1) * 2;
  const u32 pageRow = ((dotY >> 9) & ph) * 2;
  const u32 rowEntry = (((dotY >> 3) & 63) >> s) << (6 - s);
  const u32 subRow = ((dotY >> 3) & 1) * 2;
  // 16 or 256 colours is a template argument: the code of a dot is then a fixed shift.
  constexpr bool sixteen = kSixteen;
  constexpr u32 cellBytes = sixteen ? 32 : 64, rowBytes = sixteen ? 4 : 8;
  const u8* codesA = l.specialCodeSelect ? vdp2.specialCodeB : vdp2.specialCodeA;
  const u32* palette = paletteCacheMode == vdp2.colorRamMode ? paletteCache.data() : nullptr;
  const u32 paletteMask = vdp2.colorRamMode == 1 ? 0x7FF : 0x3FF;
  // With no window enabled the layer's mask is all 0 (see WindowWalk).
  const bool windowed = l.window.enable0 || l.window.enable1 || l.window.enableSprite;
  const bool transparent = l.transparent != 0;
  const bool twoWordNames = l.twoWordNames != 0;
  // What a column's name gives, kept while the next columns read the same name word (and, in
  // 2 x 2 cells, stand in the same half): runs of one name are most of a layer.
  bool known = false;
  u32 lastWord = 0, lastHalf = 0;
  u64 bits = 0, rowCodes = 0;
  bool straight = false;
  u32 paletteBase = 0;
  u8 plainFlag = 0;
  bool special = false, hflip = false;
  // The plane and page of a column follow from its 512-dot stretch alone: the row of names they
  // give is worked out again only where a line crosses into another stretch.
  u32 stretch = 0;
  bool stretchKnown = false;
  u32 rowNames = 0;
  u32 i = 0;
  while (i < n) {
    const u32 dotX = px >> 8;
    const u32 run = std::min(8 - (dotX & 7), n - i);
    if (!stretchKnown || (dotX >> 9) != stretch) {
      stretchKnown = true;
      stretch = dotX >> 9;
      const u32 plane = l.planes[((dotX >> (9 + pw)) & 1) + planeRow];
      const u32 page = ((dotX >> 9) & pw) + pageRow;
      rowNames = plane + (page << shift) + rowEntry * nameBytes;
      // The stretch reads its names from one row of at most 256 bytes: its pages, whether
      // readable or not, are those of the row's ends.
      for (const u32 end : {rowNames, rowNames + (64 >> s) * nameBytes - 1}) {
        const u32 at = end & 0x7FFFF;
        pages[at >> 18] |= u64(1) << ((at >> 12) & 63);
      }
    }
    const u32 address = (rowNames + (((dotX >> 3) & 63) >> s) * nameBytes) & 0x7FFFF;
    // The name word as ReadName sees it: a bank without name access reads as 0.
    const bool readable = l.nameBanks[(address >> 17) & 3] != 0;
    const u32 word = !readable      ? 0
                     : twoWordNames ? Read32(vram, address & 0x7FFFC)
                                    : Read16(vram, address & 0x7FFFE);
    const u32 half = s ? (dotX >> 3) & 1 : 0;
    if (!known || word != lastWord || half != lastHalf) {
      known = true;
      lastWord = word;
      lastHalf = half;
      PatternName name = {};
      if (twoWordNames) {
        const u16 w0 = u16(word >> 16), w1 = u16(word);
        name.vflip = (w0 >> 15) & 1;
        name.hflip = (w0 >> 14) & 1;
        name.specialPriority = (w0 >> 13) & 1;
        name.palette = w0 & 0x7F;
        name.character = w1 & 0x7FFF;
      } else {
        name = DecodeOneWord(l, u16(word));
      }
      const u32 dy = name.vflip ? 7 - (dotY & 7) : (dotY & 7);
      u32 t = 0;
      if (s) t = ((half | subRow) ^ (name.hflip | (name.vflip << 1))) & 3;
      const u32 row = u32(name.character) * 32 + t * cellBytes + dy * rowBytes;
      const bool dataOk = l.characterBanks[((row & 0x7FFFF) >> 17) & 3] != 0;
      paletteBase =
          (sixteen ? (u32(name.palette) << 4) : ((u32(name.palette) << 4) & 0x700)) + l.colorOffset;
      plainFlag = l.specialPriorityMode == 0   ? l.priority
                  : l.specialPriorityMode == 1 ? u8((l.priority & 0xFE) | name.specialPriority)
                                               : u8(l.priority & 0xFE);
      special = l.specialPriorityMode >= 2 && name.specialPriority;
      hflip = name.hflip != 0;
      // The cell row's eight codes, first dot in the top bits.
      bits = 0;
      if (dataOk) {
        // A cell row is 4 or 8 bytes on its own alignment, so it never wraps in the middle.
        const u32 at = row & 0x7FFFF;
        pages[at >> 18] |= u64(1) << ((at >> 12) & 63);
        bits = sixteen ? Read32(vram, at) : (u64(Read32(vram, at)) << 32) | Read32(vram, at + 4);
      }
      // A flipped row read backwards is the row with its codes reversed: then every dot's
      // code sits at a fixed place and the eight dots of a whole column unroll into straight
      // code.
      rowCodes = bits;
      if (hflip) {
        if (sixteen) {
          const u32 swapped = ((u32(bits) & 0x0F0F0F0Fu) << 4) | ((u32(bits) >> 4) & 0x0F0F0F0Fu);
          rowCodes = __builtin_bswap32(swapped);
        } else {
          rowCodes = __builtin_bswap64(bits);
        }
      }
      straight = paletteBase + (sixteen ? 15 : 255) <= paletteMask;
    }
    const u32 flip = hflip ? 7 : 0;
    if (run == 8 && palette && !special && !windowed) {
      // A whole cell column with nothing hidden: eight codes, no per-dot tests but transparency.
      if (bits == 0 && transparent) {
        // An empty row of a see-through layer, as most rows of a sparse layer are.
        std::memset(flags + i, 0, 8);
      } else {
        const u64 row = rowCodes;
        // A name's colours that do not wrap round the palette are read from its own start.
        const u32* colorsOfName = palette + paletteBase;
        auto dots = [&](auto straightTag) {
          constexpr bool kStraight = decltype(straightTag)::value;
#pragma GCC unroll 8
          for (u32 j = 0; j < 8; ++j) {
            const u32 code =
                sixteen ? u32(row >> (28 - 4 * j)) & 0xF : u32(row >> (56 - 8 * j)) & 0xFF;
            const bool draw = code != 0 || !transparent;
            const u32 color = kStraight ? colorsOfName[code]
                                        : palette[(paletteBase + code) & paletteMask];
            const u32 was = colors[i + j];
            colors[i + j] = draw ? color : was;
            flags[i + j] = draw ? plainFlag : 0;
          }
        };
        if (straight)
          dots(std::true_type{});
        else
          dots(std::false_type{});
      }
      i += 8;
      px += 8 << 8;
      continue;
    }
    for (u32 j = 0; j < run; ++j, ++i) {
      const u32 dx = ((dotX + j) & 7) ^ flip;
      const u32 code = sixteen ? u32(bits >> (28 - 4 * dx)) & 0xF : u32(bits >> (56 - 8 * dx)) & 0xFF;
      const bool draw = !mask[i] && (code != 0 || !l.transparent);
      const u32 color = palette ? palette[(paletteBase + code) & paletteMask]
                                : ColorOf(paletteBase + code);
      colors[i] = draw ? color : colors[i];
      u8 flag = plainFlag;
      if (special) flag |= codesA[(code >> 1) & 7];
      flags[i] = draw ? flag : 0;
    }
    px += run << 8;
  }
}

bool Renderer::NormalLine(u32 layer, s32 yOffset) {
  layer &= 3;
  const LayerRegs& l = vdp2.nbg[layer];
  ScrollState& s = scroll[layer];
  if (l.mosaic || (layer < 2 && l.cellScroll)) {
    if (compare) return false;
    ++lineCounters[20 + layer];
  }
  const u32 e = gpu ? ExtraDots() : 0;
  const u32 n = std::min<u32>(displayWidth + 2 * e, lineBufferSize);
  u32 px = l.scrollX + s.x - e * s.xStep;
  const u32 dotY = (l.scrollY + u32(yOffset) + s.y) >> 8;
  LayerOutput& out = layers[2 + layer];
  const u8* mask = windowMasks[1 + layer].data();
  u32* colors = out.colors.data();
  u8* flags = out.flags.data();
  CellCache& cache = cellCaches[layer];
  if (!memory.vdp2Ram) {
    std::fill(flags, flags + n, 0);
    return true;
  }
  bool plain = !l.bitmap && l.colorCount <= 1 && s.xStep == 0x100;
  for (int b = 0; b < 4; ++b) plain = plain && !l.lateNames[b] && !l.bankDelay[b];
  if (plain) {
    // Most layers stand still over most frames: a line read from settings, colours and pages
    // that did not change since it was decoded is taken as it was. In software mode such lines
    // are decoded into their keeping place and composed from there, never copied. The GPU rows
    // show the colours of see-through dots too, what the line buffer held before: there a kept
    // line gives only its drawn dots, which are the dots with a flag while the layer's priority
    // is 2 or more.
    KeptLayerLine* keep = nullptr;
    if (memory.vdp2Written && !compare && paletteCacheMode == vdp2.colorRamMode &&
        (!gpu || (l.priority & 0xFE) != 0)) {
      TakeVramWrites();
      std::vector<KeptLayerLine>& slots = keptLayerLines[layer];
      if (slots.empty()) slots.resize(kKeptSlots);
      keep = &slots[dotY % kKeptSlots];
      if (!gpu) layerViews[2 + layer] = {keep->colors.data(), keep->flags.data()};
      if (KeptLayerLineMatches(*keep, l, px, dotY, n, mask)) {
        ++layerLinesKept;
        if (gpu) LayKeptDots(colors, flags, keep->colors.data(), keep->flags.data(), n);
        return true;
      }
      if (!gpu) {
        keep->colors.resize(n);
        keep->flags.resize(n);
        colors = keep->colors.data();
        flags = keep->flags.data();
        layerViews[2 + layer] = {colors, flags};
      }
    }
    u64 pages[2] = {};
    if (l.colorCount == 0)
      CellColumns<true>(l, px, dotY, n, mask, colors, flags, pages);
    else
      CellColumns<false>(l, px, dotY, n, mask, colors, flags, pages);
    if (keep) {
      keep->valid = true;
      std::memcpy(static_cast<void*>(&keep->regs), &l, sizeof(l));
      keep->px = px, keep->dotY = dotY, keep->n = n;
      keep->paletteVersion = paletteVersion;
      keep->vramClock = vramClock;
      keep->colorRamMode = vdp2.colorRamMode;
      std::memcpy(keep->specialCodes, vdp2.specialCodeA, 8);
      std::memcpy(keep->specialCodes + 8, vdp2.specialCodeB, 8);
      keep->pages[0] = pages[0], keep->pages[1] = pages[1];
      keep->mask.assign(mask, mask + n);
      if (gpu) {
        keep->colors.assign(colors, colors + n);
        keep->flags.assign(flags, flags + n);
      }
    }
    return true;
  }
  for (u32 i = 0; i < n; ++i, px += s.xStep) {
    if (mask[i]) {
      flags[i] = 0;
      continue;
    }
    const u32 dotX = px >> 8;
    u32 color = colors[i];
    u8 flag = 0;
    bool drawn;
    if (l.bitmap) {
      drawn = BitmapDot(l, l.mapOffset, dotX, dotY, color, flag);
    } else {
      const u32 plane = l.planes[((dotX >> (9 + l.planeWidth)) & 1) +
                                 ((dotY >> (9 + l.planeHeight)) & 1) * 2];
      drawn = CellDot(l, cache, plane, l.planeWidth, l.planeHeight, dotX, dotY, color, flag);
    }
    if (drawn) {
      colors[i] = color;
      flags[i] = flag;
    } else {
      flags[i] = 0;
    }
  }
  return true;
}

}  // namespace nemrecomp::video
