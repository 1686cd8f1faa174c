// The video timing block: display line and phase counters, line tables, the VDP2 register mirror and
// the VDP1 register copies with its drawing state. Save states store it raw, so its layout (with the
// reserved bytes) is the stored format and must not change.
#pragma once

#include <cstddef>

#include "console/types.h"

namespace nemrecomp::machine {

struct VideoTiming {
  u16 vdp2Regs[256] = {};  // every VDP2 register word the CPU wrote (offset / 2)
  u8 reserved0[2] = {};
  u16 line = 0;
  u8 inHBlank = 0;
  u8 inVBlank = 0;
  u8 field = 1;
  u8 phase = 0;   // quarter of the line, 0-3
  u8 region = 0;  // index 0-5 into the current line set
  u8 reserved1[3] = {};
  u32 phaseCycles[4] = {};
  u32 lineTable[12] = {};  // two sets of six lines: VBlank-in, frame end, -, latch, VBlank-out, wrap
  u32 lineSet = 0;
  u32 width = 320;
  u32 height = 224;
  u8 resolutionDirty = 1;
  u8 reserved2[7] = {};
  u64 nextPhase = 0;
  u16 TVMR = 0, FBCR = 0, PTMR = 0, EWDR = 0, EWLR = 0, EWRR = 0;
  u8 reserved3[6] = {};
  u8 changeManual = 0;
  u8 changeTrigger = 0;
  u8 fbcrWritten = 0;
  u8 eraseInVBlank = 0;
  u8 eraseInVBlankLatched = 0;
  u8 erasePending = 0;
  u8 drawEnded = 0;
  u8 drawEndedBefore = 0;
  u8 reserved4[2] = {};
  u32 currentCommand = 0;
  u32 lastCommand = 0;
  u8 reserved5[4] = {};
  u64 vdp1EndTime = 0;

  // Whether a stored block could have come from this machine: every index into a table in range,
  // and the line and quarter tables ones the timing can produce (so that no event loop stalls).
  bool Valid() const;

  // The line number of a region boundary (0 VBlank-in ... 5 wrap) in the current set.
  u32 Boundary(u32 which) const { return lineTable[lineSet * 6 + which]; }
};
static_assert(sizeof(VideoTiming) == 664);
static_assert(offsetof(VideoTiming, line) == 514);
static_assert(offsetof(VideoTiming, phaseCycles) == 524);
static_assert(offsetof(VideoTiming, lineTable) == 540);
static_assert(offsetof(VideoTiming, resolutionDirty) == 600);
static_assert(offsetof(VideoTiming, nextPhase) == 608);
static_assert(offsetof(VideoTiming, TVMR) == 616);
static_assert(offsetof(VideoTiming, changeManual) == 634);
static_assert(offsetof(VideoTiming, currentCommand) == 644);
static_assert(offsetof(VideoTiming, vdp1EndTime) == 656);

// The region boundaries of the line table.
enum LineRegion : u32 {
  kVBlankIn = 0,
  kFrameEnd = 1,
  kNoAction = 2,
  kModeLatch = 3,
  kVBlankOut = 4,
  kWrap = 5,
};

// One row of the dot-mode timing table (TVMD bits 0-2).
struct DotTiming {
  u32 width;
  u32 quarters[4];  // before scaling
};
extern const DotTiming kDotTimings[8];

// Quarter-line lengths in master cycles for a TVMD value.
void PhaseCyclesFor(u16 tvmd, u32 out[4]);
// Display size for a TVMD value.
u32 DisplayWidth(u16 tvmd);
u32 DisplayHeight(u16 tvmd);
// The twelve line numbers (even-field set, then odd-field set) for a TVMD value.
void LineTableFor(u16 tvmd, u32 out[12]);

}  // namespace nemrecomp::machine
