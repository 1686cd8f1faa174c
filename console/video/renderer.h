// Both video display processors and the software renderer: VDP1 draws sprites and polygons into
// its framebuffers, VDP2 composes the background layers and the sprites into the picture. In GPU
// mode the same object gathers per-line rows and VDP1 quads into a Frame instead of pixels.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/archive.h"
#include "console/types.h"
#include "console/video/picture_buffers.h"
#include "console/video/vdp2_regs.h"

namespace nemrecomp::video {

// The five video memories, owned by the machine; the renderer only points at them.
struct Memory {
  u8* vdp1Ram = nullptr;       // 512 KB
  u8* framebuffer0 = nullptr;  // 256 KB
  u8* framebuffer1 = nullptr;  // 256 KB
  u8* vdp2Ram = nullptr;       // 512 KB
  u8* colorRam = nullptr;      // 4 KB
  // Moves on with every change to colour RAM; null: colour RAM is compared whole on every line.
  const u64* colorRamChanges = nullptr;
  // One flag a 64-byte block of colour RAM, set by every writer of it (together with moving
  // colorRamChanges on) and cleared by the renderer as it takes them; null: the blocks of a
  // moved count are found by comparing.
  u8* colorRamWritten = nullptr;
  // One flag a 4 KB page of VDP2 RAM, set by every writer of it and cleared by the renderer as it
  // takes them; null: no layer line is kept from one frame to the next.
  u8* vdp2Written = nullptr;
};

// The VDP1 register state the renderer keeps (the machine keeps the raw copies).
struct Vdp1Regs {
  u8 vbe = 0, hdtv = 0, rot = 0, eightBit = 0;
  u8 changeTrigger = 0, swapMode = 0, dil = 0, die = 0, eos = 0;
  u32 width = 512, height = 256, lineShift = 9;
  u16 eraseData = 0, eraseX1 = 0, eraseY1 = 0, eraseX3 = 0, eraseY3 = 0;
  u16 swapEraseData = 0, swapEraseX1 = 0, swapEraseY1 = 0, swapEraseX3 = 0, swapEraseY3 = 0;

  void Write(u32 offset, u16 value);
};
static_assert(sizeof(Vdp1Regs) == 44);

struct CoordS32 {
  s32 x, y;
};
using Color555 = u16;  // bits 0-4 red, 5-9 green, 10-14 blue, 15 MSB

// One recorded VDP1 command: its table address and its sixteen words in host order.
struct Command {
  u32 address = 0;
  u16 control, link, drawMode, color, source, size;
  u16 xa, ya, xb, yb, xc, yc, xd, yd;
  u16 gouraud, unused;
};

// One VDP1 primitive as the GPU path draws it.
struct Quad {
  float corners[4][2];
  float clip[4];     // left, top, right, bottom (right and bottom exclusive)
  float clipOut[4];  // pixels inside are not drawn; all 0 unless user clipping draws outside
  u32 texAddress;
  u16 texWidth, texHeight;
  // flags: 1 untextured, 2 and 4 flipped across and down, 8 a fill, 16 the odd texels of a
  // shrink, 32 a line, 64 walked over double-interlaced lines, 128 the odd lines; bits 8-15 say
  // which corners moved to their pixel's right (2 x corner) and bottom (2 x corner + 1) edge.
  u16 color, mode, flags, steps;
  u16 gouraud[4];
};

// Floor settings of RBG0 for the GPU's per-pixel floor lines.
struct FloorFlags {
  u8 cells2x2, twoWordNames, characterMode, colors256, transparent, specialPriorityMode1;
  u8 specialPriority, overMode, planeWidth, planeHeight, priority, banks;
  u32 colorOffset, supplementCharacter;
  u32 supplementPalette;
};
static_assert(sizeof(FloorFlags) == 24);

// Everything the GPU path needs to draw one frame; lives inside the renderer and is valid only
// during the Frame callback.
struct Frame {
  std::vector<std::array<u32, 4>> events;  // kind (0 erase, 1 swap, 2 draw), first, count, copy
  std::vector<Quad> quads;
  std::vector<std::vector<u8>> vdp1Copies;
  u32 spriteWidth = 352;
  u32 spriteLines = 224;
  u8 loaded = 0;
  u32 rowWidth = 0;
  u32 lines = 0;
  u8 fieldShift = 0;
  u32 extraDots = 0;
  const u32* rbg0Rows = nullptr;
  const u32* nbg0Rows = nullptr;
  const u32* nbg1Rows = nullptr;
  const u32* nbg2Rows = nullptr;
  const u32* nbg3Rows = nullptr;
  const u8* windowRows = nullptr;
  const u32* backRows = nullptr;
  const u32* colors = nullptr;
  const float* floorLines = nullptr;
  u32 floorCount = 0;
  u32 floorWidth = 0;
  const u8* vdp2 = nullptr;
  u32 floorPlanes[16] = {};
  FloorFlags floorFlags = {};
  u32 spriteType = 0;
  u8 spriteMixed = 0;
  u8 spriteWindowOn = 0;
  u8 spriteWindowCtl[2] = {};
  u8 spriteShown = 0;
  u32 spriteColorBase = 0;
  u8 spritePriorities[8] = {};
  u8 shadowOn[7] = {};
  s16 colorOffsets[7][3] = {};
};

// A comparison renderer; only compare mode calls it. No implementation is part of the program.
class Reference {
 public:
  virtual ~Reference() = default;
  // layer: 0 sprites, 1 RBG0, 2-5 NBG0-NBG3.
  virtual bool LayerLine(u32 layer, u32 width, u32* colors, u8* priorities) = 0;
  virtual void SpriteExtras(u32 width, u8* special, u8* sow) = 0;
  virtual const u32* Picture() = 0;
};

// A region of a layer whose outer dots hug the widened picture's edges.
struct WideSplit {
  u32 layer, firstRow, endRow, leftCount, rightStart;
};

class Renderer {
 public:
  enum Mode : u32 { Off = 0, Software = 1, Compare = 2, Gpu = 3 };
  // The finished picture, width x height words; they stay as they are until the next call, so a
  // reader may keep the pointer rather than copy them (no mode change comes between).
  using PictureCallback = std::function<void(const u32* pixels, u32 width, u32 height)>;
  using FrameCallback = std::function<void(const Frame& frame)>;

  explicit Renderer(const Memory& memory);

  void Reset(bool refill);
  void SetMode(Mode mode, PictureCallback picture, Reference* reference);
  void Serialize(Archive& ar);

  void WriteVdp1Reg(u32 offset, u16 value);
  void WriteVdp2Reg(u32 offset, u16 value);
  void SetField(bool odd);
  void LatchDisplayMode();
  void SetResolution(u32 width, u32 height, bool exclusive);
  void BeginFrame();
  void RenderLine(u32 line);
  void EndFrame();

  void EraseFramebuffer(u64 budget);
  void SwapFramebuffer();
  void BeginDrawing();
  void DrawCommand(u32 tableAddress);
  void EndDrawing();

  void Report() const;
  void CompareSprites(const u16* pixels, u32 width, u32 height);

  // The colour-RAM mode (0-3) of the decoded VDP2 state; the bus folds colour-RAM addresses by it.
  u32 ColorRamMode() const { return vdp2.colorRamMode; }

  // Double-density interlace: a frame composes only its field's rows and keeps the others from the
  // frame before, so the frame just before a shown one must be composed even when nobody sees it.
  bool ComposesOneField() const { return vdp2.interlace >= 2 && !exclusive; }

  // Run-ahead's frames are taken back by loading the state kept before them; these keep and put
  // back what they change beyond it (the picture, stretch by stretch as it is written, and the
  // diagnostic tallies), so that the renderer needs no whole copy. Software mode only.
  void KeepForRunAhead();
  void PutBackAfterRunAhead();

  // ---- Set by the port directly ----
  FrameCallback frameCallback;
  u32 extraWidth = 0;  // dots added on each side of a low-resolution line; 0 = no widescreen
  std::vector<WideSplit> wideSplits;
  u8 wideSplitsOn = 1;
  u8 rotationWidened = 0;  // the scene switch: widen RBG0 too
  // A frame nobody sees: what the saved state holds still runs (scroll and rotation, VDP1
  // drawing), but no dots are composed and no picture or GPU frame is handed over.
  bool hiddenFrame = false;
  bool floorOn = true;       // the GPU may draw RBG0 lines as floor
  bool bothFields = true;    // fill the other field's rows in double-density interlace

  // ---- State (public so the machine, the port and tests can read it) ----
  Memory memory;
  u16 vdp2Registers[256] = {};
  Vdp1Regs vdp1;
  Vdp2Regs vdp2 = {};
  u16 systemClipRight = 512, systemClipBottom = 256;
  u16 userClipLeft = 0, userClipTop = 0, userClipRight = 512, userClipBottom = 256;
  s32 localX = 0, localY = 0;
  // 0 or 1: the framebuffer on show; CPU accesses reach the other one, which VDP1 draws into.
  u32 displayedFramebuffer = 1;
  Reference* reference = nullptr;

  std::vector<Command> commands, previousCommands;
  bool drawing = false;
  u64 passes = 0;
  u64 vramWritesWhileDrawing = 0;
  std::vector<u8> ownFramebuffers[2];
  u64 fbFramesCompared = 0, fbFramesDiffer = 0, fbBytesDiffer = 0;

  bool gpu = false;
  u64 spriteEither = 0, spriteSame = 0, spriteOnlyHere = 0, spriteOnlyReference = 0,
      spriteClose = 0, spriteDifferent = 0;
  Frame frame;
  u32 firstQuad = 0;
  u64 gpuUnsupportedCommands = 0;

  // GPU rows: RBG0, NBG0-NBG3, the window bytes, back colours, converted colours, floor lines.
  std::vector<u32> rowPlanes[5];
  std::vector<u8> windowPlane;
  std::vector<u32> backRows;
  std::vector<u32> colorTable;
  std::vector<float> floorLines;

  // One layer's line: colour and flag byte (0 transparent, else its priority) per dot.
  struct LayerOutput {
    std::vector<u32> colors;
    std::vector<u8> flags;
  };
  struct ScrollState {
    u32 x, y, xStep, table;
  };
  static_assert(sizeof(ScrollState) == 16);
  struct PatternName {
    u16 character;
    u8 palette, specialPriority, hflip, vflip;
  };
  struct CellCache {
    PatternName inUse, last;
    u32 index;
    u8 half;
  };
  struct RotationState {
    s32 x, y;
    u32 ka;
    u8 reloadX, reloadY, reloadK;
    std::vector<s32> mapX, mapY;
    std::vector<u8> flags;
    double startX, startY, endX, endY;
    u8 noCoefficients;
    // A line without coefficients leaves its maps to be walked where they are read: the map
    // of dot i is (xp + (ku + i kdx) >> 16) >> 10, and likewise in y.
    u8 mapsPending;
    s64 xp, yp, ku, kv, kdx, kdy;
  };
  LayerOutput layers[6];  // 1 RBG0, 2-5 NBG0-NBG3
  // Where each layer's current line stands for its composition: its LayerOutput, or (scroll
  // layers in software mode) a kept line.
  struct LayerLineView {
    const u32* colors;
    const u8* flags;
  };
  LayerLineView layerViews[6] = {};
  ScrollState scroll[4] = {};
  CellCache cellCaches[6] = {};
  RotationState rotationStates[2] = {};
  // 0 RBG0, 1-4 NBG0-NBG3, 5 rotation-parameter window, 6 sprite layer; 1 = hidden (or set B).
  std::vector<u8> windowMasks[7];
  std::vector<u8> spriteWindowDots;  // dots of the current sprite line that form the sprite window
  u32 lineBufferSize = 0;

  u32 displayWidth = 320, displayHeight = 224;
  u32 backColor = 0;

  // Colour RAM converted to the video colour format, refreshed before every line from the blocks
  // of colour RAM that changed since (the CPUs write colour RAM directly, not through here).
  std::vector<u32> paletteCache = std::vector<u32>(2048, 0);
  std::vector<u8> colorRamCopy = std::vector<u8>(4096, 0);
  u8 paletteCacheMode = 0xFF;  // the colour-RAM mode the cache was built for; 0xFF = none
  u64 colorRamSeen = ~u64(0);  // *memory.colorRamChanges when colorRamCopy was last brought up to date
  u64 paletteVersion = 0;      // moves on whenever paletteCache changes
  u64 layerLinesKept = 0;      // scroll-layer lines taken as kept rather than decoded
  void RefreshPalette();

  // A scroll layer's decoded line with everything it was decoded from, so that a later frame
  // reading the same settings, palette and VDP2 RAM pages takes it whole (see NormalLine for
  // the colours of see-through dots).
  struct KeptLayerLine {
    bool valid = false;
    LayerRegs regs = {};
    u32 px = 0, dotY = 0, n = 0;
    u64 paletteVersion = 0, vramClock = 0;
    u8 colorRamMode = 0;
    u8 specialCodes[16] = {};
    u64 pages[2] = {};  // the VDP2 RAM pages it read, a bit each
    std::vector<u8> mask, flags;
    std::vector<u32> colors;
  };
  static constexpr u32 kKeptSlots = 512;  // by the layer's dot row
  std::vector<KeptLayerLine> keptLayerLines[4];
  u64 vramClock = 0;                 // moves on whenever written pages are taken
  std::array<u64, 128> vramPageWrittenAt = {};  // vramClock when each page was last seen written
  void TakeVramWrites();

  u64 lineCounters[25] = {};
  std::vector<u32> spriteColors;
  std::vector<u8> spritePriorities, spriteSpecial, spriteSow;
  u64 spritePixelsDiffer = 0, spriteLinesToReference = 0;
  u32 messageBudget = 12;
  std::vector<u32> compareColors;
  std::vector<u8> comparePriorities, compareSpecial, compareSow;

  u8 drawingOn = 0, compare = 0, exclusive = 0;
  PictureCallback pictureCallback;
  // The software picture as the next frame goes on from it, to read, or to write as one likes.
  const std::vector<u32>& Picture() { return picture_.Current(); }
  std::vector<u32>& PictureToWrite() { return picture_.Whole(); }
  // The last picture handed over (the buffer the picture callback was given).
  const u32* HandedOverPicture() const { return picture_.HandedOver(); }
  u64 framesEnded = 0, framesDiffer = 0, pixelsDiffer = 0, linesComposed = 0,
      linesToReference = 0;

  // ---- Steps (each named after its job in the pipeline) ----
  // VDP1 in GPU mode.
  void Vdp1Command(const Command& c);
  void Vdp1AddQuad(const Command& c, const CoordS32 corners[4], u16 flags, const u16* gouraud);
  void Vdp1AddLine(const Command& c, CoordS32 p0, CoordS32 p1, u16 color0, u16 color1);
  void Vdp1FinishQuad(Quad& q, const Command& c, u16 flags, const u16* gouraud);
  void DoubleInterlaceQuad(Quad& q) const;
  void WidenQuad(Quad& q) const;
  void Vdp1Erase();
  void Vdp1Swap();
  void Vdp1BeginDraw();
  void Vdp1EndDraw();
  bool ClipCommand(const Command& c);

  // VDP1 in software.
  struct Texture {
    u32 address, width;
    u16 drawMode, color;
    u8 hflip;
    u16 lut[16];  // a lookup table's colours, read once a sprite
  };
  void RasterCommand(const Command& c);
  u32 RasterQuad(const Command& c, CoordS32 a, CoordS32 b, CoordS32 cc, CoordS32 d, bool textured);
  bool RasterLine(CoordS32 p0, CoordS32 p1, u16 drawMode, u16 color, Color555 g0, Color555 g1,
                  bool extra);
  bool RasterTexturedLine(CoordS32 p0, CoordS32 p1, const Texture& t, u32 row, Color555 g0,
                          Color555 g1);
  bool RasterLineOutside(s32 x0, s32 y0, s32 x1, s32 y1) const;
  u8* RasterTarget(u32 index);
  void RasterErase(u64 budget);

  // VDP2.
  void LayersBeginFrame();
  void LayersBeforeLine();
  void LayersPrepareLine(u32 line);
  void LayersFinishLine();
  bool NormalLine(u32 layer, s32 yOffset);
  void Colors(u32* out) const;
  void RotationParameters(u32 line, bool dots);
  bool Coefficient(const RotationParams& set, u32 ka, bool noTable, s32& coefficient,
                   bool& msb) const;
  bool RotationLine();
  void FillRotationMaps(RotationState& r);
  template <bool kSixteen>
  bool PlainRotationLine(u32 n);
  bool FloorLine(float* row);
  void FloorSettings(Frame& f) const;
  void WindowLines(u32 row);
  void SpriteWindowLine(u32 row);
  void WidenWindow(std::vector<u8>& mask) const;

  // Composition and GPU rows.
  void ComposeLine(u32 line);
  bool SpriteLine(u32 line);
  void GpuLine(u32 line);
  void GpuRow(u32 row, u32 line, bool other);
  void SplitLine(u32 layer, u32 row, u32* planeRow) const;
  void GpuEndFrame();

  // Helpers shared by the layers.
  static PatternName DecodeOneWord(const LayerRegs& l, u16 word);
  // The pattern name at a VDP2 memory address; a bank the layer may not read gives zero words.
  PatternName ReadName(const LayerRegs& l, u32 address) const;
  u32 PaletteColor(u32 number) const;
  u32 PictureRow(u32 line) const;
  u32 ExtraDots() const;  // extra width in dots of the current resolution
  u32 RowWidth() const;
  void EnsureLineBuffers();

 private:
  PictureBuffers picture_;
  std::vector<u64> keptTallies_;
  std::vector<Command> keptCommands_, keptPreviousCommands_;
  std::vector<u8> composePriority_, composeWinner_;  // a composed line's scratch, a byte a dot
  // The rows this frame composed and made opaque while they were at hand, for rows of
  // opaqueWidth_ dots (0: none known); the frame's end makes only the others opaque.
  std::vector<u8> opaqueRows_;
  u32 opaqueWidth_ = 0;
  // A normal sprite wholly inside the system clip drawn without stepping its edges: the same
  // dots as RasterQuad gives it. False when it is not such a sprite and nothing was drawn.
  bool RasterRectangle(const Command& c, CoordS32 a, s32 width, s32 height);
  u8 keptLoaded_ = 0;
  std::vector<u64*> Tallies();

  // One dot of a cell or bitmap layer; false when it is transparent.
  bool CellDot(const LayerRegs& l, CellCache& cache, u32 plane, u32 pw, u32 ph, u32 x, u32 y,
               u32& color, u8& flag) const;
  // `pages` gains a bit for every 4 KB page of VDP2 RAM the line reads.
  template <bool kSixteen>
  void CellColumns(const LayerRegs& l, u32 px, u32 dotY, u32 n, const u8* mask, u32* colors,
                   u8* flags, u64 pages[2]) const;
  bool KeptLayerLineMatches(const KeptLayerLine& k, const LayerRegs& l, u32 px, u32 dotY, u32 n,
                       const u8* mask) const;
  u32 ColorOf(u32 number) const;  // PaletteColor, inline for the line loops
  bool CharacterDot(const LayerRegs& l, const PatternName& name, u32 x, u32 y, u32& color,
                    u8& flag) const;
  bool BitmapDot(const LayerRegs& l, u32 base, u32 x, u32 y, u32& color, u8& flag) const;
  bool FinishDot(const LayerRegs& l, u32 code, bool palette, u32 number, u32 direct, u8 spr,
                 u32& color, u8& flag) const;
  void WindowWalk(u32 row, const LayerWindow& w, std::vector<u8>& mask) const;
  void PairWindowWalk(u32 row, const PairWindow& w, std::vector<u8>& mask) const;
  bool RectWindow(u32 row, int which, s32& start, s32& end) const;
  void CountReference(u32 layer, u32 line);
};

}  // namespace nemrecomp::video
