// Software line composition: the sprite line read from the displayed framebuffer, the layers'
// lines, and the choice of the visible dot by priority with shadows and colour offsets.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/video/compose_dots.h"
#include "console/video/renderer.h"
#include "console/video/sprite_types.h"
#include "console/video/vdp2_dots.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

namespace {

s32 Signed9(u16 v) { return s32((u32(v) & 0x1FF) ^ 0x100) - 0x100; }

// Sixteen dots of a layer against what the line holds so far, in vector registers: the layer
// takes the dots where its priority is strictly higher. The compiler leaves this loop scalar
// (its selects of bytes and words), and it is most of a line's composition.
using Bytes = u8 __attribute__((vector_size(16)));
using Words = u32 __attribute__((vector_size(16)));

template <typename V, typename T>
V LoadVector(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
template <typename V, typename T>
void StoreVector(T* p, V v) {
  std::memcpy(p, &v, sizeof(v));
}

// Whether kBytes bytes from p are all zero, read a word at a time.
template <u32 kBytes>
inline bool AllZero(const u8* p) {
  u64 any = 0;
  for (u32 k = 0; k < kBytes; k += 8) {
    u64 v;
    std::memcpy(&v, p + k, 8);
    any |= v;
  }
  return any == 0;
}

// A byte mask of sixteen dots spread over the words of their colours, by interleaving each half
// with itself twice (what the vector unit does in one step each).
using Halves = u16 __attribute__((vector_size(16)));

struct WordMasks {
  Words m[4];
};

inline WordMasks Widen(Bytes b) {
  const Halves lo = Halves(__builtin_shufflevector(b, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                                   6, 22, 7, 23));
  const Halves hi = Halves(__builtin_shufflevector(b, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13,
                                                   29, 14, 30, 15, 31));
  return {{Words(__builtin_shufflevector(lo, lo, 0, 8, 1, 9, 2, 10, 3, 11)),
           Words(__builtin_shufflevector(lo, lo, 4, 12, 5, 13, 6, 14, 7, 15)),
           Words(__builtin_shufflevector(hi, hi, 0, 8, 1, 9, 2, 10, 3, 11)),
           Words(__builtin_shufflevector(hi, hi, 4, 12, 5, 13, 6, 14, 7, 15))}};
}

inline void SelectWords(Bytes m, const u32* colors, u32* out) {
  const WordMasks t = Widen(m);
  for (u32 q = 0; q < 4; ++q) {
    const Words c = LoadVector<Words>(colors + 4 * q), was = LoadVector<Words>(out + 4 * q);
    StoreVector(out + 4 * q, Words((c & t.m[q]) | (was & ~t.m[q])));
  }
}

inline void TakeGroup(const u8* flags, const u32* colors, u8 layer, u8* priority, u8* winner,
                      u32* out) {
  const Bytes f = LoadVector<Bytes>(flags), p = LoadVector<Bytes>(priority);
  const Bytes won = LoadVector<Bytes>(winner);
  const Bytes take = Bytes(f > p);
  // A layer that takes none of the sixteen (see-through there, or beneath) leaves them as they
  // are: most groups of a sparse layer.
  if (AllZero<16>(reinterpret_cast<const u8*>(&take))) return;
  StoreVector(priority, Bytes((f & take) | (p & ~take)));
  StoreVector(winner, Bytes((take & layer) | (won & ~take)));
  SelectWords(take, colors, out);
}

// Sixteen dots of the sprite line over the back screen: a sprite dot that is normal and has a
// priority stands, every other dot shows the back screen.
inline void SpriteGroup(const u8* special, const u8* priorities, const u32* colors, u32 back,
                        u8* priority, u8* winner, u32* out) {
  const Bytes normal = Bytes(LoadVector<Bytes>(special) == 0);
  const Bytes p = LoadVector<Bytes>(priorities) & normal;
  const Bytes shows = Bytes(p != 0);
  StoreVector(priority, p);
  StoreVector(winner, Bytes(~shows & 6));
  // The back colour is selected in the registers, not stored first: a fill of sixteen words
  // stays a scalar loop.
  const WordMasks t = Widen(shows);
  const Words backs = {back, back, back, back};
  for (u32 q = 0; q < 4; ++q) {
    const Words c = LoadVector<Words>(colors + 4 * q);
    StoreVector(out + 4 * q, Words((c & t.m[q]) | (backs & ~t.m[q])));
  }
}

// Whether a sprite word with its top bit set, in the RGB colour mode, is an RGB dot (else it is
// clear): for types 8 and up only with a colour in its low byte, for types 2 to 7 not when it is
// the sprite window's empty word.
inline bool RgbSpriteWord(u16 word, u32 type, u8 windowOn) {
  if (type >= 8) return (word & 0xFF) != 0;
  if (type <= 1) return true;
  return !(windowOn == 1 && (word & 0x7FFF) == 0);
}

// Eight framebuffer words that all pass RgbSpriteWord (with `check` its bits, see SpriteLine)
// as eight RGB sprite dots; false, and nothing written, when one does not.
inline bool RgbGroup(const u8* words, u16 check, u8 priority, u32* colors, u8* priorities,
                     u8* special, u8* sow) {
  const Halves raw = LoadVector<Halves>(words);
  const Halves v = Halves((raw << 8) | (raw >> 8));
  const Halves fails = Halves(((v & 0x8000) == 0) | ((v & check) == 0));
  u64 any[2];
  std::memcpy(any, &fails, 16);
  if (any[0] | any[1]) return false;
  for (u32 q = 0; q < 2; ++q) {
    const Words c = {v[4 * q], v[4 * q + 1], v[4 * q + 2], v[4 * q + 3]};
    StoreVector(colors + 4 * q, Words(((c & 0x1F) << 3) | (((c >> 5) & 0x1F) << 11) |
                                      (((c >> 10) & 0x1F) << 19) | ((c >> 15) << 31)));
  }
  std::memset(priorities, priority, 8);
  std::memset(special, 0, 8);
  std::memset(sow, 0, 8);
  return true;
}

}  // namespace

void Renderer::ComposeLine(u32 line) {
  const u32 w = displayWidth;
  const u32 row = PictureRow(line);
  ++linesComposed;
  if (row >= displayHeight || size_t(row + 1) * w > picture_.Size()) return;
  // Every path below writes the whole row before reading any of it.
  u32* out = picture_.Span(size_t(row) * w, w, true);

  bool colorCalc = vdp2.spriteColorCalc || vdp2.back.colorCalc || vdp2.rbg0.colorCalc;
  for (const LayerRegs& l : vdp2.nbg) colorCalc = colorCalc || l.colorCalc;
  if (colorCalc) {
    if (compare && reference) {
      std::memcpy(out, reference->Picture() + size_t(row) * w, size_t(w) * 4);
      ++linesToReference;
      return;
    }
    ++lineCounters[24];
  }
  if (!vdp2.display) {
    const u32 fill = vdp2.borderLatched ? (0xFF000000 | backColor) : 0xFF000000;
    std::fill(out, out + w, fill);
    return;
  }

  SpriteWindowLine(row);
  if (!SpriteLine(line) && reference) {
    reference->LayerLine(0, w, spriteColors.data(), spritePriorities.data());
    reference->SpriteExtras(w, spriteSpecial.data(), spriteSow.data());
    ++spriteLinesToReference;
  }
  WindowLines(row);

  bool drawn[6] = {};
  for (u32 k = 1; k <= 5; ++k) {
    if (!vdp2.shown[k] || (k == 2 && vdp2.rbg1On)) continue;
    drawn[k] = true;
    LayerOutput& layer = layers[k];
    layerViews[k] = {layer.colors.data(), layer.flags.data()};
    if (vdp2.rbg1On) {
      if (compare && reference) {
        ++lineCounters[12 + k];
        reference->LayerLine(k, w, layer.colors.data(), layer.flags.data());
        ++lineCounters[6 + k];
        continue;
      }
      ++lineCounters[19];
    }
    bool ok;
    if (k == 1) {
      ok = RotationLine();
      ++lineCounters[13];
    } else {
      ok = NormalLine(k - 2, 0);
      ++lineCounters[12 + k];
    }
    if (!ok) {
      if (reference) reference->LayerLine(k, w, layer.colors.data(), layer.flags.data());
      ++lineCounters[6 + k];
    } else if (compare && reference) {
      reference->LayerLine(k, w, compareColors.data(), comparePriorities.data());
      for (u32 x = 0; x < w && x < compareColors.size(); ++x) {
        const u8 mine = layer.flags[x], theirs = comparePriorities[x];
        const bool differ =
            mine != theirs || (mine && ((layer.colors[x] ^ compareColors[x]) & 0xFFFFFF));
        if (!differ) continue;
        ++lineCounters[k];
        if (messageBudget) {
          --messageBudget;
          std::fprintf(stderr,
                       "layer %u line %u x=%u: mine pri %u color %06X, ref pri %u color %06X\n", k,
                       line, x, mine, layer.colors[x] & 0xFFFFFF, theirs,
                       compareColors[x] & 0xFFFFFF);
        }
      }
    }
  }

  // Colour offsets of the seven targets: sprite, RBG0, NBG0-NBG3, back screen.
  ComposeInputs in;
  in.width = w;
  for (int t = 0; t < 7; ++t) {
    if (!vdp2.offsetOn[t]) continue;
    const bool useB = vdp2.offsetSelect[t] != 0;
    if (!(useB ? vdp2.offsetBNonZero : vdp2.offsetANonZero)) continue;
    in.offsetActive[t] = true;
    for (int c = 0; c < 3; ++c) in.offset[t][c] = Signed9(useB ? vdp2.offsetB[c] : vdp2.offsetA[c]);
  }
  const u8 shadowSwitch[7] = {0, vdp2.rbg0.shadow, vdp2.nbg[0].shadow, vdp2.nbg[1].shadow,
                              vdp2.nbg[2].shadow, vdp2.nbg[3].shadow, vdp2.back.shadow};
  std::memcpy(in.shadowSwitch, shadowSwitch, sizeof(shadowSwitch));
  in.spriteShown = vdp2.shown[0] != 0;
  in.spriteWindowOn = vdp2.spriteWindowOn != 0;
  in.spriteColors = spriteColors.data();
  in.spritePriorities = spritePriorities.data();
  in.spriteSpecial = spriteSpecial.data();
  in.spriteSow = spriteSow.data();
  in.backColor = backColor;
  for (u32 k = 1; k <= 5; ++k) {
    if (!drawn[k]) continue;
    in.order[in.count++] = k;
    in.layerFlags[k] = layerViews[k].flags;
    in.layerColors[k] = layerViews[k].colors;
  }
  if (composePriority_.size() < w) {
    composePriority_.resize(w);
    composeWinner_.resize(w);
  }
  ComposeDots(in, composePriority_.data(), composeWinner_.data(), out);
  // Made opaque now, while the line is at hand, rather than in a pass over the whole picture at
  // the frame's end.
  if (opaqueWidth_ == w && row < opaqueRows_.size()) {
    u32 x = 0;
    for (; x + 4 <= w; x += 4)
      StoreVector(out + x, Words(LoadVector<Words>(out + x) | 0xFF000000u));
    for (; x < w; ++x) out[x] |= 0xFF000000;
    opaqueRows_[row] = 1;
  }
}

void ComposeDots(const ComposeInputs& in, u8* __restrict priority, u8* __restrict winner,
                 u32* __restrict out) {
  const u32 w = in.width;
  // Each pass runs over whole groups of kGroup dots, a loop of known length the compiler widens
  // without runtime checks, and ends with the dots left over one by one.
  constexpr u32 kGroup = 16;
  const u32 grouped = w - w % kGroup;
  // The sprite first: it wins ties, and where it does not show the back screen stands.
  if (in.spriteShown) {
    const u8* __restrict special = in.spriteSpecial;
    const u8* __restrict sp = in.spritePriorities;
    const u32* __restrict sc = in.spriteColors;
    const u32 back = in.backColor;
    auto dot = [&](u32 x) {
      const u8 s = sp[x];
      const u32 c = sc[x];
      const u8 p = special[x] == 0 ? s : 0;
      priority[x] = p;
      winner[x] = p ? 0 : 6;
      out[x] = p ? c : back;
    };
    u32 x = 0;
    for (; x < grouped; x += kGroup)
      SpriteGroup(special + x, sp + x, sc + x, back, priority + x, winner + x, out + x);
    for (; x < w; ++x) dot(x);
  } else {
    std::memset(priority, 0, w);
    std::memset(winner, 6, w);
    std::fill(out, out + w, in.backColor);
  }
  // Then each layer in tie order; a later one takes a dot only with a strictly higher priority.
  for (u32 j = 0; j < in.count; ++j) {
    const u32 k = in.order[j];
    const u8* __restrict f = in.layerFlags[k];
    const u32* __restrict c = in.layerColors[k];
    u32 x = 0;
    for (; x < grouped; x += kGroup) TakeGroup(f + x, c + x, u8(k), priority + x, winner + x, out + x);
    for (; x < w; ++x) {
      const u8 flag = f[x], p = priority[x], won = winner[x];
      const u32 color = c[x], was = out[x];
      const bool take = flag > p;
      priority[x] = take ? flag : p;
      winner[x] = take ? u8(k) : won;
      out[x] = take ? color : was;
    }
  }

  // A shadow needs a sprite dot that is a shadow, or whose shadow bit stands outside a sprite
  // window: most lines have none.
  const u8* special = in.spriteSpecial;
  const u8* sow = in.spriteSow;
  u8 any = 0;
  const u8 sowShadows = in.spriteWindowOn ? 0 : 1;
  {
    u32 x = 0;
    Bytes found = {};
    for (; x < grouped; x += kGroup)
      found |= Bytes(LoadVector<Bytes>(special + x) == 1) |
               Bytes(LoadVector<Bytes>(sow + x) == sowShadows);
    any = AllZero<16>(reinterpret_cast<const u8*>(&found)) ? 0 : 1;
    for (; x < w; ++x) any |= u8(special[x] == 1) | u8(sow[x] == sowShadows);
  }
  if (any) {
    for (u32 x = 0; x < w; ++x) {
      const bool shadowed = special[x] == 1 || (!in.spriteWindowOn && sow[x] == 1);
      if (!shadowed) continue;
      const u32 k = winner[x];
      const u8 on = k == 0 ? sow[x] : in.shadowSwitch[k];
      if (on) out[x] = (out[x] >> 1) & 0x7F7F7F7F;
    }
  }

  bool offsets = false;
  for (bool a : in.offsetActive) offsets = offsets || a;
  if (!offsets) return;
  for (u32 x = 0; x < w; ++x) {
    const u32 k = winner[x];
    if (!in.offsetActive[k]) continue;
    const u32 color = out[x];
    u32 mixed = 0;
    for (int c = 0; c < 3; ++c) {
      const s32 v = std::clamp(s32((color >> (8 * c)) & 0xFF) + in.offset[k][c], 0, 255);
      mixed |= u32(v) << (8 * c);
    }
    out[x] = mixed;
  }
}

bool Renderer::SpriteLine(u32 line) {
  const u32 w = displayWidth;
  if (vdp1.rot) {
    if (compare) return false;
    ++lineCounters[18];
  }
  if (spriteColors.size() != w) {
    spriteColors.assign(w, 0);
    spritePriorities.assign(w, 0);
    spriteSpecial.assign(w, 2);
    spriteSow.assign(w, 0);
  }
  u32 a = 0, b = 0, dup = 0;
  if (!vdp1.hdtv) {
    if (vdp1.eightBit) {
      a = (vdp2.horizontalRes & 6) == 0 ? 1 : 0;
    } else {
      dup = (vdp2.horizontalRes & 6) == 2 ? 1 : 0;
    }
    b = dup | ((vdp2.horizontalRes >> 2) & 1);
  }
  if (b && !dup) {
    std::fill(spriteColors.begin(), spriteColors.end(), 0);
    std::fill(spritePriorities.begin(), spritePriorities.end(), 0);
    std::fill(spriteSpecial.begin(), spriteSpecial.end(), 2);
    std::fill(spriteSow.begin(), spriteSow.end(), 0);
  }
  std::fill(spriteWindowDots.begin(), spriteWindowDots.begin() + std::min<size_t>(w, spriteWindowDots.size()), 0);
  const u8* fb = displayedFramebuffer ? memory.framebuffer1 : memory.framebuffer0;
  const SpriteType& type = kSpriteTypes[vdp2.spriteType & 15];
  const u32 codeMask = (1u << type.colorBits) - 1;
  const u32 priorityMask = (1u << type.priorityBits) - 1;
  const u32 t = vdp2.spriteType;
  const u8* mask = windowMasks[6].data();
  // What an empty framebuffer word gives, worked out once a line: most of a frame is empty.
  const bool emptyOutside =
      vdp2.spriteWindowOn == 1 && vdp2.spriteSwEnable == 1 && vdp2.spriteSwArea != 0;
  u32 emptyColor = 0;
  if (!emptyOutside && memory.colorRam) {
    const u8* cram = memory.colorRam;
    const u32 e = vdp2.spriteColorOffset;
    switch (vdp2.colorRamMode) {
      case 0: emptyColor = Convert555(Read16(cram, (2 * e) & 0x7FE)); break;
      case 1: emptyColor = Convert555(Read16(cram, (2 * e) & 0xFFE)); break;
      case 3: {
        const u32 at = (2 * e) & 0xFFE;
        emptyColor = Convert555(Read16(cram, ((at & 2) << 10) | ((at >> 2) * 2)));
        break;
      }
      default: {
        const u32 at = (2 * e) & 0x7FE;
        emptyColor = (u32(cram[at]) << 24) | (u32(cram[at + 1]) << 16) |
                     (u32(cram[0x800 + at]) << 8) | u32(cram[0x801 + at]);
        break;
      }
    }
  }
  // Four empty words in a row outside every window, one dot each, give four empty dots: taken
  // together, as most of a line is.
  const bool groups = b == 0 && a == 0 && fb && !vdp1.eightBit;
  const u8 emptySow = emptyOutside ? 1 : 0;
  // A group found not empty is not tried again until the dots past it: where sprites are
  // drawn, the tests would only cost.
  // The settings and buffers the dots use, in locals: a store into a line buffer could alias
  // any member, and each dot would read them all again.
  const u8 colorMode = vdp2.spriteColorMode, windowOn = vdp2.spriteWindowOn;
  const u8 swEnable = vdp2.spriteSwEnable, swArea = vdp2.spriteSwArea;
  const u32 colorOffset = vdp2.spriteColorOffset, cramMode = vdp2.colorRamMode;
  const u32 fbWidth = vdp1.width;
  const bool eightBit = vdp1.eightBit != 0;
  u8 priorities[8];
  std::memcpy(priorities, vdp2.spritePriority, sizeof(priorities));
  const u8 msb = type.msb, priorityShift = type.priorityShift;
  const u8* cram = memory.colorRam;
  u32* colorsOut = spriteColors.data();
  u8* prioritiesOut = spritePriorities.data();
  u8* specialOut = spriteSpecial.data();
  u8* sowOut = spriteSow.data();
  u8* windowDots = spriteWindowDots.data();
  const size_t windowDotsSize = spriteWindowDots.size();
  // Without a window on the sprite layer its mask is all 0 (see PairWindowWalk): runs of RGB
  // words then take a loop of their own, as a picture drawn in RGB is most of a line.
  const bool rgbRuns = groups && colorMode == 1 && !vdp2.spriteWindow.enable0 &&
                       !vdp2.spriteWindow.enable1 && windowMasks[6].size() >= w;
  const u8 rgbPriority = priorities[0];
  // The bits of which one must be set besides the top bit for RgbSpriteWord (the top bit
  // itself: none).
  const u16 rgbCheck = t >= 8 ? 0x00FF : (t >= 2 && windowOn == 1) ? 0x7FFF : 0x8000;
  u32 wideAt = 0, narrowAt = 0;
  const auto emptyRun = [&](u32 at, u32 count) {
    std::fill_n(colorsOut + at, count, emptyColor);
    std::fill_n(prioritiesOut + at, count, u8(0));
    std::fill_n(specialOut + at, count, u8(2));
    std::fill_n(sowOut + at, count, emptySow);
  };
  for (u32 i = 0; i < (w >> b); ++i) {
    // Sixteen at once first: a line without sprites is then a few wide compares and stores.
    if (groups && i >= wideAt && i + 16 <= w) {
      const u32 m0 = (i + line * fbWidth) & 0x1FFFF;
      if (m0 + 16 <= 0x20000 && AllZero<32>(fb + m0 * 2) && AllZero<16>(mask + i)) {
        emptyRun(i, 16);
        i += 15;
        continue;
      }
      wideAt = i + 16;
    }
    if (groups && i >= narrowAt && i + 4 <= w) {
      const u32 m0 = (i + line * fbWidth) & 0x1FFFF;
      u64 words = 1;
      u32 masks = 0;
      if (m0 <= 0x1FFFC) std::memcpy(&words, fb + m0 * 2, 8);
      std::memcpy(&masks, mask + i, 4);
      if ((words | masks) == 0) {
        emptyRun(i, 4);
        i += 3;
        continue;
      }
      narrowAt = i + 4;
    }
    if (rgbRuns) {
      const u32 lineStart = line * fbWidth;
      u32 j = i;
      for (; j < w; ++j) {
        // Eight at once while the words stay inside the framebuffer; a group with a word that
        // ends the run leaves it to the dots below, which stop there.
        const u32 at = (j + lineStart) & 0x1FFFF;
        if (j + 8 <= w && at + 8 <= 0x20000 &&
            RgbGroup(fb + at * 2, rgbCheck, rgbPriority, colorsOut + j, prioritiesOut + j,
                     specialOut + j, sowOut + j)) {
          j += 7;
          continue;
        }
        const u16 word = Read16(fb, ((j + lineStart) & 0x1FFFF) * 2);
        if (!(word & 0x8000) || !RgbSpriteWord(word, t, windowOn)) break;
        colorsOut[j] = Convert555(word);
        prioritiesOut[j] = rgbPriority;
        specialOut[j] = 0;
        sowOut[j] = 0;
      }
      if (j != i) {
        i = j - 1;
        continue;
      }
    }
    const u32 d = i << b;
    const u32 m = (i << a) + line * fbWidth;
    u32 color = 0;
    u8 priority = 0, special = 2, sow = 0;
    u16 u = 0;
    if (!mask[d] && fb && !eightBit && (u = Read16(fb, (m & 0x1FFFF) * 2)) == 0) {
      color = emptyColor;
      sow = emptyOutside ? 1 : 0;
    } else if (!mask[d] && fb) {
      u = Read16(fb, (m & 0x1FFFF) * 2);
      bool rgb = false, clear = false;
      if (colorMode == 1 && (u & 0x8000)) {
        rgb = RgbSpriteWord(u, t, windowOn);
        clear = !rgb;
      }
      if (rgb) {
        color = Convert555(u);
        priority = priorities[0];
        special = 0;
      } else if (!clear) {
        if (eightBit) u = u16(fb[m & 0x3FFFF] | (t <= 7 ? 0xFF00 : 0));
        const u32 code = u & codeMask;
        special = (u & 0x7FFF) == 0 ? 2 : (code == codeMask - 1 ? 1 : 0);
        sow = u8((u >> 15) & msb);
        if (windowOn && sow && d < windowDotsSize) windowDots[d] = 1;
        if (windowOn == 1 && swEnable == 1 && sow != swArea) {
          color = 0;
          priority = 0;
          special = 2;
          sow = 1;
        } else {
          const u32 e = code + colorOffset;
          if (cram) {
            switch (cramMode) {
              case 0: color = Convert555(Read16(cram, (2 * e) & 0x7FE)); break;
              case 1: color = Convert555(Read16(cram, (2 * e) & 0xFFE)); break;
              case 3: {
                const u32 at = (2 * e) & 0xFFE;
                color = Convert555(Read16(cram, ((at & 2) << 10) | ((at >> 2) * 2)));
                break;
              }
              default: {
                const u32 at = (2 * e) & 0x7FE;
                color = (u32(cram[at]) << 24) | (u32(cram[at + 1]) << 16) |
                        (u32(cram[0x800 + at]) << 8) | u32(cram[0x801 + at]);
                break;
              }
            }
          }
          priority = ((u & 0x7FFF) == 0 && sow == 0)
                         ? 0
                         : priorities[(u >> priorityShift) & priorityMask & 7];
        }
      }
    }
    colorsOut[d] = color;
    prioritiesOut[d] = priority;
    specialOut[d] = special;
    sowOut[d] = sow;
    if (dup && d + 1 < w) {
      colorsOut[d + 1] = color;
      prioritiesOut[d + 1] = priority;
      specialOut[d + 1] = special;
      sowOut[d + 1] = sow;
      if (d + 1 < windowDotsSize) windowDots[d + 1] = windowDots[d];
    }
  }

  if (compare && reference) {
    const u32 n = std::min<u32>(w, u32(compareColors.size()));
    reference->LayerLine(0, n, compareColors.data(), comparePriorities.data());
    reference->SpriteExtras(n, compareSpecial.data(), compareSow.data());
    for (u32 x = 0; x < n; ++x) {
      const bool differ = spritePriorities[x] != comparePriorities[x] ||
                          spriteSpecial[x] != compareSpecial[x] ||
                          ((spriteSow[x] == 0) != (compareSow[x] == 0)) ||
                          (spritePriorities[x] &&
                           ((spriteColors[x] ^ compareColors[x]) & 0xFFFFFF));
      if (!differ) continue;
      ++spritePixelsDiffer;
      if (messageBudget) {
        --messageBudget;
        const u16 word = fb ? Read16(fb, (((x >> b) << a) + line * vdp1.width) * 2 & 0x3FFFE) : 0;
        std::fprintf(stderr,
                     "sprite y=%u x=%u word=%04X type=%X mixed=%d win=%d mine: pri %u special %u "
                     "sow %u color %06X  ref: pri %u special %u sow %u color %06X\n",
                     line, x, word, vdp2.spriteType, vdp2.spriteColorMode, mask[x],
                     spritePriorities[x], spriteSpecial[x], spriteSow[x],
                     spriteColors[x] & 0xFFFFFF, comparePriorities[x], compareSpecial[x],
                     compareSow[x], compareColors[x] & 0xFFFFFF);
      }
    }
  }
  return true;
}

}  // namespace nemrecomp::video
