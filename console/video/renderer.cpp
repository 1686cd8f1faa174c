// The renderer object: modes, register writes, the line and frame pipeline, the save-state section
// and the end-of-run statistics.
#include "console/video/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/video/video_memory.h"

namespace nemrecomp::video {

namespace {

constexpr u32 kVideTag = 0x56494445;
constexpr u32 kOpaqueBlack = 0xFF000000;

// In the table below, lineShift is the base-2 logarithm of the width, less one when bit 0 of the
// index is set: 512 gives 9 at index 0, 1024 gives 9 at index 1, and 512 gives 8 at index 3.
struct Geometry {
  u32 width, height, lineShift;
};
constexpr Geometry kGeometry[8] = {{512, 256, 9}, {1024, 256, 9}, {512, 256, 9}, {512, 512, 8},
                                   {512, 512, 9}, {512, 512, 8}, {512, 512, 9}, {512, 512, 8}};

}  // namespace

void Vdp1Regs::Write(u32 offset, u16 value) {
  // Drops bit 0 and repeats the registers at 32-byte steps, so offsets 0x22 and 0x03 both reach
  // register 0x02.
  const u32 reg = offset & 0x1E;
  if (reg > 0x0A || reg == 0x04) return;  // the plot trigger is the machine's
  switch (reg) {
    case 0x00: {
      vbe = (value >> 3) & 1;
      hdtv = (value >> 2) & 1;
      rot = (value >> 1) & 1;
      eightBit = value & 1;
      // Bits 2, 1 and 0 (hdtv, rot, eightBit) form the table index, so 5 picks 512 x 512 with a
      // shift of 8. Serialize rebuilds this index from the three flags and refuses a state whose
      // size disagrees with it.
      const Geometry& g = kGeometry[value & 7];
      width = g.width;
      height = g.height;
      lineShift = g.lineShift;
      break;
    }
    case 0x02:
      changeTrigger = value & 1;
      swapMode = (value >> 1) & 1;
      dil = (value >> 2) & 1;
      die = (value >> 3) & 1;
      eos = (value >> 4) & 1;
      break;
    case 0x06:
      eraseData = value;
      break;
    case 0x08:
      eraseY1 = value & 0x1FF;
      // Bits 9-14 of the value in units of 8 dots: shifting by 6 rather than 9 leaves them
      // multiplied by 8. For 0x2810, y is 16 and x is 20 * 8 = 160.
      eraseX1 = (value >> 6) & 0x1F8;
      break;
    case 0x0A:
      eraseY3 = value & 0x1FF;
      // Same packing with one more bit of x (9-15), so the right edge can reach past 504: 0x50DF
      // gives y 223 and x 320.
      eraseX3 = (value >> 6) & 0x3F8;
      break;
  }
}

Renderer::Renderer(const Memory& m) : memory(m) {
  compareColors.assign(704, 0);
  comparePriorities.assign(704, 0);
  compareSpecial.assign(704, 0);
  compareSow.assign(704, 0);
  frame.spriteWidth = 352;
  frame.spriteLines = 224;
  // The picture is still empty here, as SetMode is what allocates it, so there is nothing to
  // refill.
  Reset(false);
  EnsureLineBuffers();
}

// Puts registers, clipping and the local origin back to their starting values. The mode, display
// size, back colour and scroll state stay as they were.
void Renderer::Reset(bool refill) {
  opaqueWidth_ = 0;
  // fill_n writes the whole range without reading it, which is what lets Span be told `whole` and
  // skip bringing old blocks up to date.
  if (refill) std::fill_n(picture_.Span(0, picture_.Size(), true), picture_.Size(), kOpaqueBlack);
  commands.clear();
  previousCommands.clear();
  std::memset(vdp2Registers, 0, sizeof(vdp2Registers));
  // The field comes from SetField rather than from the register file, so decoding zeroed registers
  // could not bring it back.
  const u8 keepField = vdp2.field;
  vdp2 = {};
  vdp2.field = keepField;
  vdp2.Decode(vdp2Registers);
  std::memset(static_cast<void*>(&vdp1), 0, sizeof(vdp1));  // padding too: the record is saved raw
  // The memset also cleared the size, so it is set again to the entry for mode 0. With zeros left
  // here, a state saved before the next mode write would be refused on loading.
  vdp1.width = 512;
  vdp1.height = 256;
  vdp1.lineShift = 9;
  systemClipRight = 512;
  systemClipBottom = 256;
  userClipLeft = userClipTop = 0;
  userClipRight = 512;
  userClipBottom = 256;
  localX = localY = 0;
  displayedFramebuffer = 1;
}

// Modes exclude one another, so at most one of `compare` and `gpu` is set. Any mode but Off also
// starts a new black picture, which drops the contents of both buffers.
void Renderer::SetMode(Mode mode, PictureCallback pictureOut, Reference* ref) {
  drawingOn = mode != Off;
  compare = mode == Compare;
  gpu = mode == Gpu;
  pictureCallback = std::move(pictureOut);
  reference = ref;
  // Only comparison draws into framebuffers of the renderer's own: other modes never touch them.
  if (compare && ownFramebuffers[0].empty())
    for (std::vector<u8>& own : ownFramebuffers) own.assign(0x40000, 0);
  // 704 x 512 is also the largest display Serialize accepts, so a loaded resolution fits in these
  // 360,448 words.
  if (drawingOn) picture_.Assign(704 * 512, kOpaqueBlack);
}

void Renderer::WriteVdp1Reg(u32 offset, u16 value) { vdp1.Write(offset, value); }

void Renderer::WriteVdp2Reg(u32 offset, u16 value) {
  // Byte offset to word index, repeating after 512 bytes: offset 0xB2 is index 89.
  const u32 index = (offset >> 1) & 0xFF;
  // The record is always the decode of the register file, so rewriting a value changes nothing.
  if (vdp2Registers[index] != value) {
    vdp2Registers[index] = value;
    vdp2.DecodeWrite(vdp2Registers, index);
  }
  // Switching the display off shows at once; switching it on waits for the next latch.
  if ((offset & 0x1FE) == 0) vdp2.displayLatched = vdp2.displayLatched && vdp2.display;
  // Stands outside the changed-value test, so writing the same value again still sets the flags.
  // Set 0 takes bits 0-2 and set 1 bits 8-10: 0x0102 gives readY for set 0 and readX for set 1,
  // and clears the other four.
  if (index == 89) {
    for (int s = 0; s < 2; ++s) {
      vdp2.rotation[s].readX = (value >> (8 * s)) & 1;
      vdp2.rotation[s].readY = (value >> (8 * s + 1)) & 1;
      vdp2.rotation[s].readK = (value >> (8 * s + 2)) & 1;
    }
  }
}

void Renderer::SetField(bool odd) { vdp2.field = odd ? 1 : 0; }

void Renderer::LatchDisplayMode() {
  // This is where a display switched on by a register write takes effect; WriteVdp2Reg can lower
  // the latched flag but not raise it. A border mode change waits for this call in both
  // directions.
  vdp2.displayLatched = vdp2.display;
  vdp2.borderLatched = vdp2.borderColorMode;
}

void Renderer::SetResolution(u32 width, u32 height, bool exclusiveMode) {
  // The rows noted as opaque were counted for the old width, so EndFrame must not rely on them.
  opaqueWidth_ = 0;
  displayWidth = width;
  displayHeight = height;
  exclusive = exclusiveMode;
  EnsureLineBuffers();
  if (!drawingOn) return;
  const size_t n = size_t(width) * height;
  // Grow never shrinks the picture, so words past n may remain from a larger display; EndFrame
  // limits itself to width x height. The zero fill does not last, as the first n words are
  // overwritten just below.
  picture_.Grow(n, 0);
  const u32 fill = vdp2.borderColorMode ? (kOpaqueBlack | backColor) : kOpaqueBlack;
  std::fill_n(picture_.Span(0, n, true), n, fill);
}

// Lines wider than 352 have dots half as wide, so the margin doubles to cover the same share of
// the screen: an extraWidth of 40 is 40 dots at 320 and 80 at 640.
u32 Renderer::ExtraDots() const { return displayWidth > 352 ? extraWidth << 1 : extraWidth; }

// The margins exist in GPU rows alone: 320 dots with 40 extra a side make rows of 400, while the
// software picture keeps the display width.
u32 Renderer::RowWidth() const { return gpu ? displayWidth + 2 * ExtraDots() : displayWidth; }

u32 Renderer::PictureRow(u32 line) const {
  if (vdp2.interlace >= 2 && !exclusive) return vdp2.field + 2 * line;
  return line;
}

void Renderer::EnsureLineBuffers() {
  // A widened high-resolution line can pass the usual 1,216 dots; grow to whatever it needs.
  const u32 need = std::max<u32>(1216, displayWidth + 2 * ExtraDots());
  // Buffers grow but never shrink. A resize may move them, so pointers into these vectors must not
  // be held across a call that grows them.
  if (need <= lineBufferSize) return;
  for (int k = 1; k <= 5; ++k) {
    layers[k].colors.resize(need, 0);
    layers[k].flags.resize(need, 0);
  }
  for (auto& mask : windowMasks) mask.resize(need, 0);
  spriteWindowDots.resize(need, 0);
  lineBufferSize = need;
}

// Call this after the resolution is set, because the row marks are sized from the display height.
// A SetResolution in mid-frame clears opaqueWidth_, and EndFrame then treats the whole picture as
// unmarked.
void Renderer::BeginFrame() {
  LayersBeginFrame();
  opaqueRows_.assign(displayHeight, 0);
  opaqueWidth_ = displayWidth;
}

void Renderer::RenderLine(u32 line) {
  if (!drawingOn) return;
  // extraWidth is a public field that can change without SetResolution being called, so the size
  // is checked again here; when nothing grew this costs one comparison.
  EnsureLineBuffers();
  // Compare mode holds every frame to its reference, seen or not.
  const bool seen = !hiddenFrame || compare;
  // The palette follows colour RAM by difference, so a line that skips it loses nothing.
  if (seen) RefreshPalette();
  // The layer steps run for hidden frames too, because scroll and rotation must move on as if the
  // frame were shown. Only the composing between them is skipped.
  LayersBeforeLine();
  LayersPrepareLine(line);
  if (!gpu) {
    if (seen) ComposeLine(line);
  } else if (!hiddenFrame) {
    GpuLine(line);
  }
  LayersFinishLine();
}

void Renderer::EndFrame() {
  if (!drawingOn) return;
  // Counted before the hidden test, so hidden frames take numbers as well; CompareSprites picks
  // its frame to dump by this count.
  ++framesEnded;
  if (gpu) {
    if (!hiddenFrame) {
      GpuEndFrame();
    } else {
      // A hidden frame hands nothing over, so what it gathered is dropped. The three lists go
      // together because events refer to quads and copies by position.
      frame.events.clear();
      frame.quads.clear();
      frame.vdp1Copies.clear();
    }
    return;
  }
  if (hiddenFrame && !compare) return;
  const size_t n = std::min(size_t(displayWidth) * displayHeight, picture_.Size());
  if (compare && reference) {
    const u32* ref = reference->Picture();
    // Read rather than the raw buffer, because rows this frame left alone may still be stale in
    // the buffer being drawn.
    const u32* picture = picture_.Read(0, n);
    u64 differ = 0;
    size_t first = 0;
    for (size_t i = 0; i < n; ++i) {
      // The top byte is left out: the pass that makes the picture opaque comes after this
      // comparison.
      if (((picture[i] ^ ref[i]) & 0xFFFFFF) != 0) {
        if (differ == 0) first = i;
        ++differ;
      }
    }
    pixelsDiffer += differ;
    if (differ) {
      ++framesDiffer;
      // framesDiffer has already been raised, so the first eight differing frames are printed and
      // later ones are just counted. The position comes from the word index: 1000 at width 320 is
      // x=40, y=3.
      if (framesDiffer < 9) {
        const size_t w = displayWidth ? displayWidth : 1;
        std::fprintf(stderr,
                     "video: frame %llu differs in %llu pixels (%ux%u), first at x=%zu y=%zu: "
                     "%06X, reference %06X; display %d\n",
                     (unsigned long long)framesEnded, (unsigned long long)differ, displayWidth,
                     displayHeight, first % w, first / w, picture[first] & 0xFFFFFF,
                     ref[first] & 0xFFFFFF, vdp2.display);
      }
    }
  }
  const size_t w = displayWidth;
  // The row marks hold only for rows of this width. Otherwise, as after a reset, a load or a
  // change of resolution, the whole picture is made opaque.
  if (w && opaqueWidth_ == w) {
    for (size_t row = 0; row * w < n; ++row) {
      if (row < opaqueRows_.size() && opaqueRows_[row]) continue;
      const size_t count = std::min(w, n - row * w);
      // Not `whole`, since the OR reads each word before writing it. Claiming otherwise would skip
      // bringing stale blocks up to date and show dots from an older picture.
      u32* opaque = picture_.Span(row * w, count, false);
      for (size_t i = 0; i < count; ++i) opaque[i] |= 0xFF000000;
    }
  } else {
    u32* opaque = picture_.Span(0, n, false);
    for (size_t i = 0; i < n; ++i) opaque[i] |= 0xFF000000;
  }
  const u32* finished = picture_.HandOver();
  // The buffers swap even without a callback, so HandedOverPicture still moves on to the newest
  // frame.
  if (pictureCallback) pictureCallback(finished, displayWidth, displayHeight);
  picture_.MatchSizes();
}

// The writing and reading halves must name the same values in the same order and sizes; a field
// added to one has to go into the other at the same place.
void Renderer::Serialize(Archive& ar) {
  ar.Tag(kVideTag);
  if (ar.Writing()) {
    // Both records go out raw; rebuild them into zeroed copies so their padding bytes are 0
    // whatever copies of the renderer left there (the state hash covers these bytes).
    Vdp1Regs v1;
    std::memset(static_cast<void*>(&v1), 0, sizeof(v1));
    v1.vbe = vdp1.vbe, v1.hdtv = vdp1.hdtv, v1.rot = vdp1.rot, v1.eightBit = vdp1.eightBit;
    v1.changeTrigger = vdp1.changeTrigger, v1.swapMode = vdp1.swapMode, v1.dil = vdp1.dil;
    v1.die = vdp1.die, v1.eos = vdp1.eos;
    v1.width = vdp1.width, v1.height = vdp1.height, v1.lineShift = vdp1.lineShift;
    v1.eraseData = vdp1.eraseData, v1.eraseX1 = vdp1.eraseX1, v1.eraseY1 = vdp1.eraseY1;
    v1.eraseX3 = vdp1.eraseX3, v1.eraseY3 = vdp1.eraseY3;
    v1.swapEraseData = vdp1.swapEraseData, v1.swapEraseX1 = vdp1.swapEraseX1;
    v1.swapEraseY1 = vdp1.swapEraseY1, v1.swapEraseX3 = vdp1.swapEraseX3;
    v1.swapEraseY3 = vdp1.swapEraseY3;
    Vdp2Regs v2;
    std::memset(&v2, 0, sizeof(v2));
    // Field, latches and read flags cannot be worked out from the registers, so they are copied by
    // hand. Decode fills in the rest and is relied on to leave these alone.
    v2.field = vdp2.field;
    v2.displayLatched = vdp2.displayLatched;
    v2.borderLatched = vdp2.borderLatched;
    for (int s = 0; s < 2; ++s) {
      v2.rotation[s].readX = vdp2.rotation[s].readX;
      v2.rotation[s].readY = vdp2.rotation[s].readY;
      v2.rotation[s].readK = vdp2.rotation[s].readK;
    }
    v2.Decode(vdp2Registers);
    ar.Raw(vdp2Registers, sizeof(vdp2Registers));
    ar.Raw(&v1, sizeof(v1));
    ar.Raw(&v2, sizeof(v2));
    ar.Value(systemClipRight);
    ar.Value(systemClipBottom);
    ar.Value(userClipLeft);
    ar.Value(userClipTop);
    ar.Value(userClipRight);
    ar.Value(userClipBottom);
    ar.Value(localX);
    ar.Value(localY);
    ar.Value(displayedFramebuffer);
    ar.Value(displayWidth);
    ar.Value(displayHeight);
    ar.Value(exclusive);
    ar.Value(backColor);
    ar.Raw(scroll, sizeof(scroll));
    for (auto& r : rotationStates) {
      ar.Value(r.x);
      ar.Value(r.y);
      ar.Value(r.ka);
    }
    return;
  }

  // Reading: every value lands in a copy first and is taken only when it makes sense.
  u16 registers[256];
  // The copies start out as the live values, so the state itself is untouched until the checks
  // below have passed.
  std::memcpy(registers, vdp2Registers, sizeof(registers));
  Vdp1Regs v1 = vdp1;
  Vdp2Regs v2 = vdp2;
  u16 clips[6] = {systemClipRight, systemClipBottom, userClipLeft,
                  userClipTop,     userClipRight,    userClipBottom};
  s32 lx = localX, ly = localY;
  u32 shownIndex = displayedFramebuffer, width = displayWidth, height = displayHeight;
  u8 excl = exclusive;
  u32 back = backColor;
  ScrollState scrolls[4];
  std::memcpy(scrolls, scroll, sizeof(scrolls));
  u32 rot[2][3];
  for (int s = 0; s < 2; ++s) {
    rot[s][0] = u32(rotationStates[s].x);
    rot[s][1] = u32(rotationStates[s].y);
    rot[s][2] = rotationStates[s].ka;
  }
  ar.Raw(registers, sizeof(registers));
  ar.Raw(&v1, sizeof(v1));
  ar.Raw(&v2, sizeof(v2));
  for (u16& c : clips) ar.Value(c);
  ar.Value(lx);
  ar.Value(ly);
  ar.Value(shownIndex);
  ar.Value(width);
  ar.Value(height);
  ar.Value(excl);
  ar.Value(back);
  ar.Raw(scrolls, sizeof(scrolls));
  for (auto& r : rot)
    for (u32& word : r) ar.Value(word);

  // These limits match the 704 x 512 picture SetMode allocates, and the index must name one of the
  // two framebuffers.
  bool valid = width >= 1 && width <= 704 && height >= 1 && height <= 512 && shownIndex <= 1;
  // The flags are not checked until the next statement, so the mask keeps the lookup inside the
  // table: an hdtv of 9 shifts to 36 and indexes entry 4, then fails its own test.
  const Geometry& g = kGeometry[(v1.hdtv << 2 | v1.rot << 1 | v1.eightBit) & 7];
  valid = valid && v1.vbe <= 1 && v1.hdtv <= 1 && v1.rot <= 1 && v1.eightBit <= 1 &&
          v1.changeTrigger <= 1 && v1.swapMode <= 1 && v1.dil <= 1 && v1.die <= 1 &&
          v1.eos <= 1 && v1.width == g.width && v1.height == g.height &&
          v1.lineShift == g.lineShift;
  valid = valid && lx >= -4096 && lx <= 4095 && ly >= -4096 && ly <= 4095;
  // 0x80000 is the 512 KB of VDP2 RAM, so a table address must lie inside it.
  for (const ScrollState& s : scrolls) valid = valid && s.table < 0x80000;
  valid = valid && v2.field <= 1 && v2.displayLatched <= 1 && v2.borderLatched <= 1;
  for (const RotationParams& r : v2.rotation)
    valid = valid && r.readX <= 1 && r.readY <= 1 && r.readK <= 1;
  if (!valid) {
    // Nothing has been taken yet, so a refused state leaves registers, clipping and scroll as they
    // were.
    ar.Fail();
  } else {
    std::memcpy(vdp2Registers, registers, sizeof(registers));
    std::memcpy(&vdp1, &v1, sizeof(vdp1));
    // The decoded record is derived data: rebuild it rather than trust it, keeping only the
    // values the renderer writes itself.
    vdp2.field = v2.field;
    vdp2.displayLatched = v2.displayLatched;
    vdp2.borderLatched = v2.borderLatched;
    for (int s = 0; s < 2; ++s) {
      vdp2.rotation[s].readX = v2.rotation[s].readX;
      vdp2.rotation[s].readY = v2.rotation[s].readY;
      vdp2.rotation[s].readK = v2.rotation[s].readK;
    }
    vdp2.Decode(vdp2Registers);
    systemClipRight = clips[0];
    systemClipBottom = clips[1];
    userClipLeft = clips[2];
    userClipTop = clips[3];
    userClipRight = clips[4];
    userClipBottom = clips[5];
    localX = lx;
    localY = ly;
    displayedFramebuffer = shownIndex;
    displayWidth = width;
    displayHeight = height;
    opaqueWidth_ = 0;
    // Any nonzero byte counts as on, which is why this flag has no range test above.
    exclusive = excl ? 1 : 0;
    backColor = back;
    std::memcpy(scroll, scrolls, sizeof(scroll));
    for (int s = 0; s < 2; ++s) {
      rotationStates[s].x = s32(rot[s][0]);
      rotationStates[s].y = s32(rot[s][1]);
      rotationStates[s].ka = rot[s][2];
    }
  }
  // Runs after a refused load too, and also covers the GPU lists: none of this is in the archive,
  // and it belongs to drawing from before the load.
  commands.clear();
  previousCommands.clear();
  frame.events.clear();
  frame.quads.clear();
  frame.vdp1Copies.clear();
  frame.loaded = 1;
  // The quad list is empty now, so an older index would point past its end.
  firstQuad = 0;
  drawing = false;
  windowPlane.clear();
  EnsureLineBuffers();
  // Words already there are kept, so the old picture stays until new frames draw over it.
  if (drawingOn) picture_.Grow(size_t(displayWidth) * displayHeight, kOpaqueBlack);
}

void Renderer::Report() const {
  if (!drawingOn) return;
  // A whole of zero gives 0.0 instead of dividing by it.
  auto percent = [](u64 part, u64 whole) { return whole ? double(part) * 100.0 / double(whole) : 0.0; };
  if (!compare)
    std::fprintf(stderr, "video: %llu frames, the VDP1 drew %llu times\n",
                 (unsigned long long)framesEnded, (unsigned long long)passes);
  if (gpu) {
    if (spriteEither)
      std::fprintf(stderr,
                   "video: GPU's VDP1 framebuffer against the reference's, of the pixels either "
                   "drew: %.2f%% the same, %.2f%% close, %.2f%% different, %.2f%% drawn only "
                   "here, %.2f%% only by the reference\n",
                   percent(spriteSame, spriteEither), percent(spriteClose, spriteEither),
                   percent(spriteDifferent, spriteEither), percent(spriteOnlyHere, spriteEither),
                   percent(spriteOnlyReference, spriteEither));
    if (gpuUnsupportedCommands)
      std::fprintf(stderr,
                   "video: %llu VDP1 commands in a drawing mode not done on the GPU (shadow, half "
                   "transparency, MSB on)\n",
                   (unsigned long long)gpuUnsupportedCommands);
    return;
  }
  auto missing = [&] {
    static const char* const kNames[7] = {"sprites (framebuffer rotation)", "RBG0", "NBG0", "NBG1",
                                          "NBG2", "NBG3", "composition (colour calculation)"};
    // Seven counters, 18 to 24, the last of lineCounters' 25; a name is printed only when its
    // count is not zero.
    for (int i = 0; i < 7; ++i)
      if (lineCounters[18 + i])
        std::fprintf(stderr, "video: %s: %llu lines drawn without something they ask for\n",
                     kNames[i], (unsigned long long)lineCounters[18 + i]);
  };
  if (!compare) {
    missing();
    return;
  }
  std::fprintf(stderr, "video: composition: %llu frames, %llu lines, %llu left to the reference (%.2f%%)\n",
               (unsigned long long)framesEnded, (unsigned long long)linesComposed,
               (unsigned long long)linesToReference, percent(linesToReference, linesComposed));
  std::fprintf(stderr, "video: sprite layer: %llu lines left to the reference\n",
               (unsigned long long)spriteLinesToReference);
  static const char* const kLayers[5] = {"RBG0", "NBG0", "NBG1", "NBG2", "NBG3"};
  // Each layer has three counters six apart: differing pixels at k, lines left to the reference at
  // 6 + k, lines drawn at 12 + k. For NBG0, k is 2 and they are 2, 8 and 14.
  for (int k = 1; k <= 5; ++k)
    if (lineCounters[12 + k])
      std::fprintf(stderr, "video: %s: %llu lines, %llu left to the reference, %llu pixels differ from its\n",
                   kLayers[k - 1], (unsigned long long)lineCounters[12 + k],
                   (unsigned long long)lineCounters[6 + k], (unsigned long long)lineCounters[k]);
  missing();
  std::fprintf(stderr, "video: VDP1 framebuffer against the reference's: %llu of %llu frames differ, %llu bytes in all\n",
               (unsigned long long)fbFramesDiffer, (unsigned long long)fbFramesCompared,
               (unsigned long long)fbBytesDiffer);
  std::fprintf(stderr, "video: sprite layer against the reference's: %llu pixels differ\n",
               (unsigned long long)spritePixelsDiffer);
  std::fprintf(stderr, "video: against the reference: %llu frames differ, %llu pixels in all\n",
               (unsigned long long)framesDiffer, (unsigned long long)pixelsDiffer);
}

// Sorts each pixel that either side drew into one of five tallies, which therefore add up to
// spriteEither. The framebuffer in memory acts as the reference, and `pixels` is the GPU's result.
void Renderer::CompareSprites(const u16* pixels, u32 width, u32 height) {
  // Static, so the environment is read on the first call and later changes to it have no effect.
  static const char* dumpSpec = std::getenv("NEMRECOMP_GPU_DUMP");
  const u8* own = displayedFramebuffer ? memory.framebuffer1 : memory.framebuffer0;
  if (!own || !pixels) return;
  bool dump = false;
  std::string prefix;
  if (dumpSpec) {
    char* end = nullptr;
    // The form is a decimal frame number, a colon and a path prefix: "120:out/" writes out/gpu.raw
    // and out/reference.raw when framesEnded is 120. Comparing `end` with the start rejects text
    // without digits.
    const unsigned long long at = std::strtoull(dumpSpec, &end, 10);
    if (end != dumpSpec && *end == ':' && at == framesEnded) {
      dump = true;
      prefix = end + 1;
    }
  }
  std::vector<u16> ownWords;
  if (dump) ownWords.reserve(size_t(width) * height);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Two bytes a pixel, with the mask wrapping inside 256 KB: x=10, y=2 at width 512 is byte 20
      // + 2048 = 2068.
      const u16 m = Read16(own, (2 * x + 2 * y * vdp1.width) & 0x3FFFE);
      const u16 g = pixels[size_t(y) * width + x];
      // Pushed before empty pixels are skipped, so the dump stays a full width x height grid.
      if (dump) ownWords.push_back(m);
      if (!m && !g) continue;
      ++spriteEither;
      if (m == g) {
        ++spriteSame;
      } else if (m == 0) {
        ++spriteOnlyHere;
      } else if (g == 0) {
        ++spriteOnlyReference;
      } else {
        // Closeness is judged only when both have the MSB set, and lets each 5-bit channel differ
        // by at most 2: 0x8421 and 0x8423 are close, 0x8421 and 0x8424 are not.
        bool close = (m & 0x8000) && (g & 0x8000);
        for (int c = 0; c < 3 && close; ++c) {
          const int a = (m >> (5 * c)) & 0x1F, b = (g >> (5 * c)) & 0x1F;
          close = std::abs(a - b) < 3;
        }
        if (close)
          ++spriteClose;
        else
          ++spriteDifferent;
      }
    }
  }
  if (dump) {
    if (FILE* f = std::fopen((prefix + "gpu.raw").c_str(), "wb")) {
      std::fwrite(pixels, 2, size_t(width) * height, f);
      std::fclose(f);
    }
    if (FILE* f = std::fopen((prefix + "reference.raw").c_str(), "wb")) {
      std::fwrite(ownWords.data(), 2, ownWords.size(), f);
      std::fclose(f);
    }
    std::fprintf(stderr, "video: frame %llu's VDP1 framebuffers written, %ux%u\n",
                 (unsigned long long)framesEnded, width, height);
  }
}

}  // namespace nemrecomp::video
