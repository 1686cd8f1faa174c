/*
 * Turns the raw 16-bit register words into the settings of the scroll layers, rotation sets,
 * windows, sprites and screens held in one Vdp2Regs record. Decode rebuilds the whole record,
 * while DecodeWrite looks at the index of a changed word and reruns just the group that depends on
 * it. Plain fields are extracted first; DecodeLayersOn then derives visibility, and AccessCycle
 * derives which memory bank each layer may read. Those last two read fields already in the record,
 * such as colour counts, bank splits and resolution, so they have to run after the others.
 */
#include "console/video/vdp2_regs.h"

#include <bit>
#include <cstring>

namespace nemrecomp::video {

namespace {

u8 Bit(u16 word, int bit) { return u8((word >> bit) & 1); }

// The initialisers are positional, so their order must match the members of LayerWindow: bits 1,
// 3, 5, then 0, 2, 4, then 7. Bit 6 is ignored.
LayerWindow WindowFromByte(u8 b) {
  return {Bit(b, 1), Bit(b, 3), Bit(b, 5), Bit(b, 0), Bit(b, 2), Bit(b, 4), Bit(b, 7)};
}

PairWindow PairFromByte(u8 b) { return {Bit(b, 1), Bit(b, 3), Bit(b, 0), Bit(b, 2), Bit(b, 7)}; }

// Bit 0 of the low word is dropped, so the result is a multiple of 4. For example high 1 and low 3
// give 0x20000 | 4 = 0x20004. Masking the high word to three bits also lets callers pass words
// that carry a flag in bit 15.
u32 TableAddress(u16 high, u16 low) { return (u32(high & 7) << 17) | (u32(low & 0xFFFE) << 1); }

constexpr u32 kBitmapWidth[4] = {512, 512, 1024, 1024};
constexpr u32 kBitmapHeight[4] = {256, 512, 256, 512};
// Character reads a layer needs per cycle, indexed by colorCount. ColorCount caps that index at 4,
// the last entry here.
constexpr u8 kCharactersNeeded[5] = {1, 2, 4, 4, 8};

void SetBitmapSize(LayerRegs& l, u16 size) {
  l.bitmapSize = size;
  l.bitmapWidth = kBitmapWidth[size & 3];
  l.bitmapHeight = kBitmapHeight[size & 3];
}

// The palette bits 5 to 7 land in bits 4 to 6, so 0xE0 becomes 0x70, ready to be combined with a
// lower four-bit part. Bit 15 is inverted: a zero register means two-word names.
void SetPatternControl(LayerRegs& l, u16 w) {
  l.supplementCharacter = w & 0x1F;
  l.supplementPalette = (w >> 1) & 0x70;
  l.specialPriority = Bit(w, 9);
  l.characterMode = Bit(w, 14);
  l.twoWordNames = !Bit(w, 15);
}

u8 ColorCount(u32 value) { return u8(value > 3 ? 4 : value); }

}  // namespace

// Returns log2 of the page size in bytes. Two-word names double a page, and the larger cells
// quarter it because fewer names cover the same area: 8 KiB for small cells with one-word names, 2
// KiB for large ones.
u32 PageShift(u32 cellSize, bool twoWordNames) {
  return cellSize ? (twoWordNames ? 12 : 11) : (twoWordNames ? 14 : 13);
}

// Each row pairs with one PageShift result, so that the masked map number, once shifted, stays
// below 0x100000: 0x7F << 13 and 0xFF << 12 both do. Larger planes clear one or two low bits,
// which aligns the plane to its own number of pages.
u32 PlaneMask(u32 cellSize, bool twoWordNames, u32 planeSize) {
  static constexpr u32 kMasks[4][4] = {{0x7F, 0x7E, 0x7E, 0x7C},
                                       {0x3F, 0x3E, 0x3E, 0x3C},
                                       {0x1FF, 0x1FE, 0x1FE, 0x1FC},
                                       {0xFF, 0xFE, 0xFE, 0xFC}};
  return kMasks[(cellSize ? 2 : 0) + (twoWordNames ? 1 : 0)][planeSize & 3];
}

// Needs words 0 to 143 of the register array. The order inside matters: cell size and name length
// must be known before the map addresses, and both rbg0 and nbg[0] before the rotation maps.
void Vdp2Regs::Decode(const u16* w) {
  // Keep what the renderer writes itself; everything else is rebuilt from scratch.
  const u8 keepField = field, keepDisplay = displayLatched, keepBorder = borderLatched;
  u8 keepRead[2][3];
  for (int s = 0; s < 2; ++s) {
    keepRead[s][0] = rotation[s].readX;
    keepRead[s][1] = rotation[s].readY;
    keepRead[s][2] = rotation[s].readK;
  }
  // Clears padding as well as members, so equal registers give equal bytes in the stored record.
  std::memset(this, 0, sizeof(*this));
  field = keepField;
  displayLatched = keepDisplay;
  borderLatched = keepBorder;
  for (int s = 0; s < 2; ++s) {
    rotation[s].readX = keepRead[s][0];
    rotation[s].readY = keepRead[s][1];
    rotation[s].readK = keepRead[s][2];
  }

  const u16 tvmd = w[0];
  display = Bit(tvmd, 15);
  borderColorMode = Bit(tvmd, 8);
  interlace = (tvmd >> 6) & 3;
  verticalRes = (tvmd >> 4) & 3;
  horizontalRes = tvmd & 7;

  const u16 ramctl = w[7];
  colorRamMode = (ramctl >> 12) & 3;
  colorRamCoefficients = Bit(ramctl, 15);
  bankASplit = Bit(ramctl, 8);
  bankBSplit = Bit(ramctl, 9);
  for (int j = 0; j < 4; ++j) rotationBank[j] = (ramctl >> (2 * j)) & 3;
  // Banks 1 and 3 have a role of their own only while their pair is split. With rotationBank {0,
  // 1, 0, 0} the result is 1 if bank A is split and 0 if it is not, unless colour RAM holds the
  // coefficients.
  if (rotationBank[0] == 1 || colorRamCoefficients || rotationBank[2] == 1) {
    coefficientsUsed = 1;
  } else if (bankASplit) {
    coefficientsUsed = rotationBank[1] == 1;
    if (!coefficientsUsed && bankBSplit) coefficientsUsed = rotationBank[3] == 1;
  } else {
    coefficientsUsed = bankBSplit && rotationBank[3] == 1;
  }


  nbg[0].bitmap = Bit(w[20], 1);
  nbg[1].bitmap = Bit(w[20], 9);
  rbg0.bitmap = Bit(w[21], 9);
  nbg[0].cellSize = Bit(w[20], 0);
  nbg[1].cellSize = Bit(w[20], 8);
  nbg[2].cellSize = Bit(w[21], 0);
  nbg[3].cellSize = Bit(w[21], 4);
  rbg0.cellSize = Bit(w[21], 8);
  nbg[0].colorCount = ColorCount((w[20] >> 4) & 7);
  nbg[1].colorCount = ColorCount((w[20] >> 12) & 3);
  nbg[2].colorCount = Bit(w[21], 1);
  nbg[3].colorCount = Bit(w[21], 5);
  rbg0.colorCount = ColorCount((w[21] >> 12) & 7);
  SetBitmapSize(nbg[0], (w[20] >> 2) & 3);
  SetBitmapSize(nbg[1], (w[20] >> 10) & 3);
  // NBG2 and NBG3 have no size field; setting size 0 still gives them a valid width and height.
  SetBitmapSize(nbg[2], 0);
  SetBitmapSize(nbg[3], 0);
  // A single bit, so RBG0 reaches only the first two sizes, both 512 wide.
  SetBitmapSize(rbg0, Bit(w[21], 10));
  nbg[0].bitmapPalette = u32(w[22] & 7) << 8;
  nbg[0].bitmapSpecialPriority = Bit(w[22], 5);
  nbg[1].bitmapPalette = u32((w[22] >> 8) & 7) << 8;
  nbg[1].bitmapSpecialPriority = Bit(w[22], 13);
  rbg0.bitmapPalette = u32(w[23] & 7) << 8;
  rbg0.bitmapSpecialPriority = Bit(w[23], 5);
  for (int k = 0; k < 4; ++k) SetPatternControl(nbg[k], w[24 + k]);
  SetPatternControl(rbg0, w[28]);

  for (int k = 0; k < 4; ++k) {
    LayerRegs& l = nbg[k];
    l.planeSize = (w[29] >> (2 * k)) & 3;
    l.planeWidth = l.planeSize & 1;
    l.planeHeight = (l.planeSize >> 1) & 1;
    // These three bits extend each six-bit map number to nine bits.
    const u32 offsetBits = (w[30] >> (4 * k)) & 7;
    l.mapOffset = offsetBits << 17;
    const u16 m0 = w[32 + 2 * k], m1 = w[33 + 2 * k];
    const u16 numbers[4] = {u16(m0 & 0x3F), u16((m0 >> 8) & 0x3F), u16(m1 & 0x3F),
                            u16((m1 >> 8) & 0x3F)};
    const u32 shift = PageShift(l.cellSize, l.twoWordNames);
    const u32 mask = PlaneMask(l.cellSize, l.twoWordNames, l.planeSize);
    for (int p = 0; p < 4; ++p) {
      l.maps[p] = u16((offsetBits << 6) | numbers[p]);
      // Offset 1 and number 5 make map 0x45. With small cells and plane size 0, one-word names
      // give 0x45 << 13 = 0x8A000, while two-word names mask it to 5 and give 5 << 14 = 0x14000.
      l.planes[p] = (l.maps[p] & mask) << shift;
    }
  }

  DecodeScroll(w);
  for (int k = 0; k < 2; ++k) {
    const u16 control = w[77] >> (8 * k);
    nbg[k].cellScroll = Bit(control, 0);
    nbg[k].lineScrollX = Bit(control, 1);
    nbg[k].lineScrollY = Bit(control, 2);
    nbg[k].lineZoomX = Bit(control, 3);
    nbg[k].lineScrollStep = (control >> 4) & 3;
    nbg[k].lineScrollTable = TableAddress(w[80 + 2 * k], w[81 + 2 * k]);
  }


  for (int s = 0; s < 2; ++s) {
    RotationParams& r = rotation[s];
    // Set 0 uses the low byte and set 1 the high byte.
    const u16 control = w[90] >> (8 * s);
    r.coefficients = Bit(control, 0);
    r.oneWordCoefficients = Bit(control, 1);
    r.coefficientMode = (control >> 2) & 3;
    r.coefficientLineColor = Bit(control, 4);
    r.coefficientOffset = u32((w[91] >> (8 * s)) & 7) << 26;
    // The low byte of this word holds the plane sizes of the four NBG layers; each rotation set
    // takes four bits above it, plane size first and over mode next.
    r.overMode = (w[29] >> (10 + 4 * s)) & 3;
    r.overName = w[92 + s];
    r.planeSize = (w[29] >> (8 + 4 * s)) & 3;
    r.planeWidth = r.planeSize & 1;
    r.planeHeight = (r.planeSize >> 1) & 1;
    const u32 offsetBits = (w[31] >> (4 * s)) & 7;
    r.mapOffset = offsetBits << 17;
    for (int p = 0; p < 16; ++p) {
      // Eight words per set with two maps in each, the even map in the low byte. Map 5 of set 1 is
      // the high byte of w[50].
      const u16 word = w[40 + 8 * s + p / 2];
      const u16 number = (p & 1) ? ((word >> 8) & 0x3F) : (word & 0x3F);
      r.maps[p] = u16((offsetBits << 6) | number);
    }
    // The same maps seen with RBG0's pattern settings and with RBG1's (those of NBG0).
    const LayerRegs* users[2] = {&rbg0, &nbg[0]};
    // The plane size comes from the rotation set, but cell size and name length come from the
    // layer, so one map number can lead to two addresses. Both are stored, indexed by set, layer
    // and map.
    for (int layer = 0; layer < 2; ++layer) {
      const u32 shift = PageShift(users[layer]->cellSize, users[layer]->twoWordNames);
      const u32 mask = PlaneMask(users[layer]->cellSize, users[layer]->twoWordNames, r.planeSize);
      for (int p = 0; p < 16; ++p) rotationMaps[s][layer][p] = (r.maps[p] & mask) << shift;
    }
  }
  parameterTable = TableAddress(w[94], w[95]);
  parameterMode = w[88] & 3;

  DecodeWindowPositions(w);
  DecodeSpritePriorities(w);
  DecodeColorOffsets(w);
  DecodeLayerSettings(w);
  // Member by member: a whole-record assignment would copy a temporary's padding byte into a
  // record that save states store raw.
  lineColor.shadow = 0;
  back.colorCalc = 0;
  cellScrollTable = TableAddress(w[78], w[79]);

  // Has to stay last, since it reads the colour counts, bitmap flags, bank roles and resolution
  // set above.
  DecodeLayersOn(w);
}


// The register groups below feed only their own fields, so a write to one of them decodes just
// that group; Decode uses the same code, which keeps the two the same.
void Vdp2Regs::DecodeScroll(const u16* w) {
  // Fixed point with eight fraction bits; the low byte of the fraction word is dropped. A whole
  // part of 5 with fraction 0x8000 gives 0x580, that is 5.5.
  auto scroll = [](u16 whole, u16 fraction) { return (u32(whole & 0x7FF) << 8) | (fraction >> 8); };
  auto zoom = [](u16 whole, u16 fraction) { return (u32(whole & 7) << 8) | (fraction >> 8); };
  for (int k = 0; k < 2; ++k) {
    const u16* r = w + 56 + 8 * k;
    nbg[k].scrollX = scroll(r[0], r[1]);
    nbg[k].scrollY = scroll(r[2], r[3]);
    nbg[k].zoomX = zoom(r[4], r[5]);
    nbg[k].zoomY = zoom(r[6], r[7]);
  }
  // These two layers have whole-pixel scroll and no zoom registers, so their zoom is fixed at
  // 0x100, which is 1.0 in the same format.
  for (int k = 2; k < 4; ++k) {
    nbg[k].scrollX = u32(w[72 + 2 * (k - 2)] & 0x7FF) << 8;
    nbg[k].scrollY = u32(w[73 + 2 * (k - 2)] & 0x7FF) << 8;
    nbg[k].zoomX = 0x100;
    nbg[k].zoomY = 0x100;
  }
}

void Vdp2Regs::DecodeWindowPositions(const u16* w) {
  for (int i = 0; i < 4; ++i) {
    window0[i] = s16(w[96 + i]);
    window1[i] = s16(w[100 + i]);
  }
}

void Vdp2Regs::DecodeSpritePriorities(const u16* w) {
  // Two priorities per word, even index in the low byte: entry 5 is bits 8 to 10 of w[122].
  for (int i = 0; i < 8; ++i) spritePriority[i] = (w[120 + i / 2] >> ((i & 1) * 8)) & 7;
}

void Vdp2Regs::DecodeColorOffsets(const u16* w) {
  // The loop only ORs into these flags, so without the reset a register group written back to zero
  // would leave them set.
  offsetANonZero = 0;
  offsetBNonZero = 0;
  for (int c = 0; c < 3; ++c) {
    offsetA[c] = w[138 + c] & 0x1FF;
    offsetB[c] = w[141 + c] & 0x1FF;
    offsetANonZero |= offsetA[c] != 0;
    offsetBNonZero |= offsetB[c] != 0;
  }
}

// Registers that feed nothing but their own fields: no other setting, no layer's visibility and
// no access slot depends on them.
bool Vdp2Regs::LayerSettingsRegister(u32 index) {
  return index == 17 || index == 18 || index == 19 || (index >= 84 && index <= 87) ||
         (index >= 104 && index <= 118) || (index >= 124 && index <= 126) || index == 136 ||
         index == 137;
}

void Vdp2Regs::DecodeLayerSettings(const u16* w) {
  // Settings shared by all five layers, bit k of a register (k = 4 for RBG0).
  auto common = [&](LayerRegs& l, int k) {
    // Bits 0 to 3 belong to NBG0 to NBG3.
    l.lineColor = Bit(w[116], k);
    l.mosaic = Bit(w[17], k);
    l.colorCalc = Bit(w[118], k);
    l.shadow = Bit(w[113], k);
    l.specialPriorityMode = (w[117] >> (2 * k)) & 3;
    l.specialCodeSelect = Bit(w[18], k);
  };
  for (int k = 0; k < 4; ++k) common(nbg[k], k);
  common(rbg0, 4);

  nbg[0].priority = w[124] & 7;
  nbg[1].priority = (w[124] >> 8) & 7;
  nbg[2].priority = w[125] & 7;
  nbg[3].priority = (w[125] >> 8) & 7;
  rbg0.priority = w[126] & 7;
  for (int k = 0; k < 4; ++k) nbg[k].colorOffset = u32((w[114] >> (4 * k)) & 7) << 8;
  rbg0.colorOffset = u32(w[115] & 7) << 8;

  nbg[0].window = WindowFromByte(u8(w[104]));
  nbg[1].window = WindowFromByte(u8(w[104] >> 8));
  nbg[2].window = WindowFromByte(u8(w[105]));
  nbg[3].window = WindowFromByte(u8(w[105] >> 8));
  rbg0.window = WindowFromByte(u8(w[106]));
  parameterWindow = PairFromByte(u8(w[107]));
  // The flag shares its word with the upper address bits; TableAddress masks it out.
  window0Lines = Bit(w[108], 15);
  window0Table = TableAddress(w[108], w[109]);
  window1Lines = Bit(w[110], 15);
  window1Table = TableAddress(w[110], w[111]);

  spriteType = w[112] & 0xF;
  spriteWindowOn = Bit(w[112], 4);
  spriteColorMode = Bit(w[112], 5);
  spriteColorCalc = Bit(w[118], 6);
  spriteColorOffset = u32((w[115] >> 4) & 7) << 8;
  // Bits 12 and 13 are bits 4 and 5 of the upper byte, which PairFromByte skips, so the same byte
  // can serve both uses.
  spriteSwEnable = Bit(w[106], 13);
  spriteSwArea = Bit(w[106], 12);
  spriteWindow = PairFromByte(u8(w[106] >> 8));

  // Not TableAddress: here bit 0 of the low word counts, so the address is a multiple of 2. A low
  // word of 3 gives 6, where TableAddress would give 4.
  lineColor.address = (u32(w[84] & 7) << 17) | (u32(w[85]) << 1);
  lineColor.perLine = Bit(w[84], 15);
  lineColor.colorCalc = Bit(w[118], 5);
  back.address = (u32(w[86] & 7) << 17) | (u32(w[87]) << 1);
  back.perLine = Bit(w[86], 15);
  back.shadow = Bit(w[113], 5);

  // Maps the output order to register bits. Entries 1 to 5 follow the order of shown, RBG0 first
  // and then NBG0 to NBG3, hence bit 4 before bits 0 to 3.
  static constexpr int kOffsetBits[7] = {6, 4, 0, 1, 2, 3, 5};
  for (int t = 0; t < 7; ++t) {
    offsetOn[t] = Bit(w[136], kOffsetBits[t]);
    offsetSelect[t] = Bit(w[137], kOffsetBits[t]);
  }
  for (int n = 0; n < 8; ++n) {
    specialCodeA[n] = Bit(w[19], n);
    specialCodeB[n] = Bit(w[19], 8 + n);
  }
  // Stored as 1 to 16, so a zero field means a block of one pixel and the size can never be zero.
  mosaicWidth = ((w[17] >> 8) & 0xF) + 1u;
  mosaicHeight = ((w[17] >> 12) & 0xF) + 1u;
}

// The layers switched on and their transparency, and with them what is shown and which banks
// each layer may read.
void Vdp2Regs::DecodeLayersOn(const u16* w) {
  for (int i = 0; i < 4; ++i) nbgOn[i] = Bit(w[16], i);
  rbg0On = Bit(w[16], 4);
  rbg1On = Bit(w[16], 5);
  // Inverted: a set bit turns transparency off.
  for (int k = 0; k < 4; ++k) nbg[k].transparent = !Bit(w[16], 8 + k);
  rbg0.transparent = !Bit(w[16], 12);

  std::memset(shown, 0, sizeof(shown));
  shown[0] = 1;
  // With both rotation layers on, no other scroll layer is shown.
  if (rbg0On && rbg1On) {
    shown[1] = 1;
    shown[2] = 1;
  } else {
    // Deep colour in NBG0 displaces other layers. A count of 2 or 3 removes NBG2, and 4 removes
    // NBG1 to NBG3. NBG3 also depends on the colour count of NBG1.
    const u8 n = nbg[0].colorCount;
    shown[1] = rbg0On;
    shown[2] = nbgOn[0] || rbg1On;
    shown[3] = nbgOn[1] && n != 4;
    shown[4] = nbgOn[2] && n <= 1;
    shown[5] = nbgOn[3] && n != 4 && nbg[1].colorCount <= 1;
  }


  // The access slots' quirks and permissions start from nothing, as in a whole decode: the slot
  // walk leaves some of them alone (NBG0's while RBG1 is on).
  LayerRegs* all[5] = {&rbg0, &nbg[0], &nbg[1], &nbg[2], &nbg[3]};
  for (LayerRegs* l : all) {
    std::memset(l->nameBanks, 0, sizeof(l->nameBanks));
    std::memset(l->characterBanks, 0, sizeof(l->characterBanks));
    std::memset(l->lateNames, 0, sizeof(l->lateNames));
    std::memset(l->bankDelay, 0, sizeof(l->bankDelay));
  }
  std::memset(coefficientBank, 0, sizeof(coefficientBank));
  AccessCycle(w);
}

// The array must already contain the new value, and a full Decode must have run before, because
// the partial decoders leave all other fields as they were. An index outside the listed groups
// falls back to Decode.
void Vdp2Regs::DecodeWrite(const u16* w, u32 index) {
  if (index >= 56 && index <= 75) {
    DecodeScroll(w);
  } else if (index >= 96 && index <= 103) {
    DecodeWindowPositions(w);
  } else if (index >= 120 && index <= 123) {
    DecodeSpritePriorities(w);
  } else if (index >= 138 && index <= 143) {
    DecodeColorOffsets(w);
  } else if (LayerSettingsRegister(index)) {
    DecodeLayerSettings(w);
  } else if (index == 16) {
    DecodeLayersOn(w);
  } else {
    Decode(w);
  }
}

void Vdp2Regs::AccessCycle(const u16* w) {
  // Resolutions 2 to 7 have four access slots per cycle, 0 and 1 have eight.
  const bool hires = (horizontalRes & 6) != 0;
  const int slots = hires ? 4 : 8;
  u8 nameSlots[4] = {}, charSlots[4] = {};
  u8 nameSlotsIn[4][4] = {}, charSlotsIn[4][4] = {};
  // Bitmap read order in high resolution: a read from the other bank group after the first one
  // arrives a cell late.
  int firstSlot[4] = {-1, -1, -1, -1}, firstGroup[4] = {};
  bool seen[4][4] = {};

  for (int k = 0; k < 4; ++k) std::memset(nbg[k].bankDelay, 0, sizeof(nbg[k].bankDelay));
  auto slotCode = [&](int bank, int slot) {
    // Two words per bank, four codes per word, earliest slot in the top four bits. Bank 1, slot 5
    // is bits 8 to 11 of w[11].
    const u16 reg = w[8 + bank * 2 + (slot >> 2)];
    return (reg >> (12 - 4 * (slot & 3))) & 0xF;
  };
  auto bankScanned = [&](int bank) {
    return !((bank == 1 && !bankASplit) || (bank == 3 && !bankBSplit));
  };
  // Slots must be the outer loop: firstSlot relies on meeting the earliest read of a layer first,
  // whichever bank it is in.
  for (int slot = 0; slot < slots; ++slot) {
    for (int bank = 0; bank < 4; ++bank) {
      if (!bankScanned(bank)) continue;
      const int code = slotCode(bank, slot);
      // Codes 0 to 3 are name reads and 4 to 7 character reads, each for the layer numbered by the
      // low two bits.
      if (code < 4) {
        nameSlots[code] |= u8(1 << slot);
        nameSlotsIn[code][bank] |= u8(1 << slot);
      } else if (code < 8) {
        const int n = code - 4;
        charSlots[n] |= u8(1 << slot);
        charSlotsIn[n][bank] |= u8(1 << slot);
        if (hires && nbg[n].bitmap) {
          const int group = bank >> 1;
          if (firstSlot[n] < 0) {
            firstSlot[n] = slot;
            firstGroup[n] = group;
          } else if (slot > firstSlot[n] && group != firstGroup[n] && !seen[n][bank]) {
            nbg[n].bankDelay[bank] = 8;
          }
          seen[n][bank] = true;
        }
      }
    }
  }

  // A zero mask would give 32, far outside the tables below, so callers test for zero first.
  auto firstBit = [](u8 mask) { return std::countr_zero(unsigned(mask)); };
  // Indexed by the first name slot; each set bit is a slot whose character read arrives in time
  // for that name. Entry 0, 0xF7, excludes only slot 3.
  static constexpr u8 kAllowed[8] = {0xF7, 0xEF, 0xCF, 0x8F, 0x0F, 0x0E, 0x0C, 0x08};
  static constexpr u8 kAllowedHigh[2][4] = {{0x7, 0xE, 0xD, 0xB}, {0x7, 0xE, 0xC, 0x8}};
  const int firstLayer = rbg1On ? 1 : 0;
  for (int L = firstLayer; L < 4; ++L) {
    LayerRegs& l = nbg[L];
    std::memset(l.lateNames, 0, sizeof(l.lateNames));
    if (l.bitmap || !nameSlots[L] || !charSlots[L]) continue;
    if (L <= 1 && (nameSlots[L] & 1)) continue;
    const int p = firstBit(nameSlots[L]);
    const int q = firstBit(charSlots[L]);
    if (hires) {
      if (p > 3) continue;
      // Comparing the masks as numbers asks which kind has the latest slot not shared by both:
      // names 0b0100 and characters 0b0010 make the names late.
      if (charSlots[L] < nameSlots[L] || !(charSlots[L] & kAllowedHigh[l.cellSize ? 1 : 0][p]))
        std::memset(l.lateNames, 1, sizeof(l.lateNames));
      continue;
    }
    const u8 allowed = kAllowed[p];
    const int count = std::popcount(unsigned(charSlots[L] & allowed));
    for (int b = 0; b < 4; ++b) {
      const u8 m = charSlotsIn[L][b];
      // Only banks whose reads all miss the allowed slots matter, and then only if the layer is
      // short of good reads or the bank also holds its names.
      if (!m || (m & allowed)) continue;
      if (!(count < kCharactersNeeded[l.colorCount] || nameSlotsIn[L][b])) continue;
      const bool low = u8(m & ~allowed) <= 0x0F;
      // Example for NBG2: a name read in slot 0 and one character read in slot 3 of the same bank
      // give m = 0x08, outside 0xF7. That is low and not excused, so all four banks get a delay of
      // 8.
      if (p < q) {
        if (low) {
          const bool excused =
              nameSlotsIn[L][b] && (kAllowed[firstBit(nameSlotsIn[L][b])] & m);
          if (!excused)
            for (u32& d : l.bankDelay) d = 8;
        } else if (l.cellSize == 0) {
          std::memset(l.lateNames, 1, sizeof(l.lateNames));
        }
      } else if (low || l.cellSize == 0) {
        std::memset(l.lateNames, 1, sizeof(l.lateNames));
      }
    }
  }

  auto effective = [&](int j) {
    // The second half of an unsplit bank takes the role of the first half.
    if (j == 1 && !bankASplit) return rotationBank[0];
    if (j == 3 && !bankBSplit) return rotationBank[2];
    return rotationBank[j];
  };
  for (int j = 0; j < 4; ++j) {
    const u8 s = effective(j);
    // While RBG1 is on too, RBG0 is limited to banks 0 and 1. Role 2 is names, 3 is characters and
    // 1 is coefficients.
    const bool rbg0Reads = rbg0On && (j < 2 || !rbg1On);
    rbg0.nameBanks[j] = rbg0Reads && s == 2;
    rbg0.characterBanks[j] = rbg0Reads && s == 3;
    if (rbg1On) {
      nbg[0].nameBanks[j] = j == 3;
      nbg[0].characterBanks[j] = j == 2;
    }
    const bool rotationBankTaken = (rbg0On && s != 0) || (rbg1On && j >= 2);
    for (int L = firstLayer; L < 4; ++L) {
      LayerRegs& l = nbg[L];
      l.nameBanks[j] = 0;
      l.characterBanks[j] = 0;
      if (rotationBankTaken || !nbgOn[L]) continue;
      const int needed = kCharactersNeeded[l.colorCount];
      // Too few character reads costs the layer its name access as well. A colour count of 4 needs
      // eight reads, so it can never be met with four slots.
      if (needed > slots || needed > std::popcount(unsigned(charSlots[L]))) continue;
      for (int slot = 0; slot < slots; ++slot) {
        const int code = slotCode(j, slot);
        if (code == L) l.nameBanks[j] = 1;
        if (code == 4 + L || (code == 0xE && l.bitmap)) l.characterBanks[j] = 1;
      }
    }
  }
  LayerRegs* all[5] = {&rbg0, &nbg[0], &nbg[1], &nbg[2], &nbg[3]};
  for (LayerRegs* l : all) {
    // Runs after the permission loop because the slot codes of an unsplit second half do not
    // count; whatever was derived from them is replaced by the first half's result.
    if (!bankASplit) {
      l->nameBanks[1] = l->nameBanks[0];
      l->characterBanks[1] = l->characterBanks[0];
      l->bankDelay[1] = l->bankDelay[0];
    }
    if (!bankBSplit) {
      l->nameBanks[3] = l->nameBanks[2];
      l->characterBanks[3] = l->characterBanks[2];
      l->bankDelay[3] = l->bankDelay[2];
    }
  }
  for (int j = 0; j < 4; ++j) coefficientBank[j] = effective(j) == 1;
}

}  // namespace nemrecomp::video
