// The video timing: quarter-line events become display lines, blanking, frame boundaries, framebuffer
// swaps and their interrupts; also the VDP1 command-list walk that times the drawing, and the VDP1
// and VDP2 registers as the CPU sees them.
#include "console/machine/video_timing.h"

#include <algorithm>

#include "console/machine/machine.h"
#include "console/video/renderer.h"

namespace nemrecomp::machine {

// Quarters are in units that PhaseCyclesFor scales, so rows 0 and 2 both make a line of 1,708
// cycles: 427 * 4 and 854 * 2.
const DotTiming kDotTimings[8] = {
    {320, {320, 54, 26, 27}}, {352, {352, 51, 29, 23}}, {640, {640, 108, 52, 54}},
    {704, {704, 102, 58, 46}}, {320, {160, 27, 13, 13}}, {352, {176, 11, 13, 12}},
    {640, {320, 54, 26, 26}}, {704, {352, 22, 26, 24}},
};

namespace {

// Two sets of six, chosen by lineSet; here the first wraps after 263 lines and the second after
// 262. In all three tables the sets differ in their last two entries alone, so a change of set
// early in VBlank neither skips nor repeats a boundary.
constexpr u32 kLines224[12] = {224, 232, 237, 255, 262, 263, 224, 232, 237, 255, 261, 262};
constexpr u32 kLines240[12] = {240, 240, 245, 255, 262, 263, 240, 240, 245, 255, 261, 262};
constexpr u32 kLines480[12] = {480, 496, 506, 509, 524, 525, 480, 496, 506, 509, 526, 527};

// The drawing time of a command list: a fixed start plus a step per command, and a bound on steps.
constexpr u64 kDrawStart = 2000;
constexpr u64 kDrawStep = 64;
constexpr u64 kDrawLimit = kDrawStart + kDrawStep * 16384;

// Cycles of a line spent outside the drawable part, taken off the erase budget.
constexpr u64 kEraseLineOverhead = 113;

bool Interlaced(u16 tvmd) { return (tvmd & 0xC0) != 0; }

}  // namespace

void PhaseCyclesFor(u16 tvmd, u32 out[4]) {
  const DotTiming& row = kDotTimings[tvmd & 7];
  const u32 scale = (tvmd & 2) ? 2 : 4;
  for (int i = 0; i < 4; ++i) out[i] = row.quarters[i] * scale;
}

u32 DisplayWidth(u16 tvmd) { return kDotTimings[tvmd & 3].width; }

// Bit 7 without bit 2 doubles the lines, so 0x80 gives 448 and 0x90 gives 480.
u32 DisplayHeight(u16 tvmd) {
  const bool tall = tvmd & 0x10;
  if ((tvmd & 0x80) && !(tvmd & 4)) return tall ? 480 : 448;
  if (tvmd & 4) return 480;
  return tall ? 240 : 224;
}

void LineTableFor(u16 tvmd, u32 out[12]) {
  const u32* table = (tvmd & 4) ? kLines480 : (tvmd & 0x10) ? kLines240 : kLines224;
  for (int i = 0; i < 12; ++i) out[i] = table[i];
}

bool VideoTiming::Valid() const {
  // These must hold before Boundary is used below: lineSet 1 with region 5 gives index 11, the
  // last of the table.
  if (lineSet > 1 || region > 5 || phase > 3) return false;
  bool knownQuarters = false;
  // PhaseCyclesFor looks at the low three bits alone, so eight rows cover every set of lengths. An
  // all-zero set matches none; it would hold nextPhase still and keep Run's loop over VdpPhase
  // from ending.
  for (u16 row = 0; row < 8; ++row) {
    u32 quarters[4];
    PhaseCyclesFor(row, quarters);
    knownQuarters = knownQuarters || std::equal(quarters, quarters + 4, phaseCycles);
  }
  const bool knownLines = std::equal(lineTable, lineTable + 12, kLines224) ||
                          std::equal(lineTable, lineTable + 12, kLines240) ||
                          std::equal(lineTable, lineTable + 12, kLines480);
  const bool knownSize = (width == 320 || width == 352 || width == 640 || width == 704) &&
                         (height == 224 || height == 240 || height == 448 || height == 480);
  return knownQuarters && knownLines && knownSize && line < Boundary(kWrap);
}

void Machine::VdpReset() {
  vdp = VideoTiming{};
  vdp.field = 1;
  PhaseCyclesFor(0, vdp.phaseCycles);
  LineTableFor(0, vdp.lineTable);
  vdp.resolutionDirty = 1;

  renderer->Reset(true);
  for (u32 offset = 0; offset < 512; offset += 2) renderer->WriteVdp2Reg(offset, 0);
  renderer->SetField(vdp.field);

  VdpUpdateResolution();
  // The reset state is already inside quarter 0, so the first VdpPhase comes at its end, 320 * 4 =
  // 1,280 cycles from now, and starts quarter 1.
  vdp.nextPhase = now + vdp.phaseCycles[0];
}

// In a running frame this is called at the kModeLatch boundary, so a TVMD write in mid-picture
// leaves the sizes and line tables alone until then.
void Machine::VdpUpdateResolution() {
  if (!vdp.resolutionDirty) return;
  vdp.resolutionDirty = 0;
  const u16 tvmd = vdp.vdp2Regs[0];
  vdp.width = DisplayWidth(tvmd);
  vdp.height = DisplayHeight(tvmd);
  PhaseCyclesFor(tvmd, vdp.phaseCycles);
  LineTableFor(tvmd, vdp.lineTable);
  vdp.lineSet = (tvmd & 0x80) ? vdp.field : 0;
  renderer->SetResolution(vdp.width, vdp.height, (tvmd & 4) != 0);
}

// Ends the current quarter and does what falls at the start of the next. The line number advances
// as quarter 3 begins, so during that quarter it is already the next line's.
void Machine::VdpPhase() {
  vdp.phase = (vdp.phase + 1) & 3;
  switch (vdp.phase) {
    case 0:
      if (vdp.region == 0) {
        // The deferred peripheral reply comes 16 lines before VBlank-in.
        if (vdp.line + 16u == vdp.Boundary(kVBlankIn) && smpc.waitForLine) {
          smpc.waitForLine = 0;
          if (smpc.SF == 1 && smpc.moreData &&
              smpc.PEN) {
            // A commandTime of 0 means nothing is pending, hence the 1. Run services commands
            // after the phases, so with now above 0 this one is carried out in the same pass.
            smpc.commandTime = now != 0 ? now : 1;
          }
        }
        renderer->RenderLine(vdp.line);
      }
      break;
    case 1: {
      vdp.inHBlank = 1;
      ScuRaise(2);
      if (scu.timerEnable) {
        const u16 counter = (scu.timer0Counter + 1) & 0x1FF;
        scu.timer0Counter = counter;
        if (counter == scu.timer0Compare) {
          ScuRaise(3);
          ScuTriggerDma(3);
        }
        // A countdown still under way is left to finish. A setting of 10 fires 44 cycles from now.
        if (scu.timer1Time == 0) {
          const u64 set = scu.timer1Set;
          scu.timer1Time = now + 4 * set + 4;
        }
      }
      ScuTriggerDma(2);
      if (!vdp.inVBlank) slave.SetExternalInterrupt(2, 0x41);
      if (vdp.line == vdp.Boundary(kVBlankIn)) {
        vdp.eraseInVBlankLatched = vdp.eraseInVBlank;
        // Without interlace a field of 0 is brought back to 1 and the first line set; with it the
        // field flips and chooses the set.
        if (!Interlaced(vdp.vdp2Regs[0])) {
          if (vdp.field == 0) {
            vdp.field = 1;
            vdp.lineSet = 0;
            renderer->SetField(true);
          }
        } else {
          vdp.field ^= 1;
          vdp.lineSet = vdp.field;
          renderer->SetField(vdp.field);
        }
      }
      break;
    }
    case 2:
      break;
    case 3:
      // Region kWrap is one line long in each table, so this is decided at the end of a frame.
      // With changeManual set, nothing happens unless FBCR was written since the last decision;
      // changeTrigger then picks a swap or an erase.
      if (vdp.region == kWrap) {
        bool swap = false, erase = false;
        if (vdp.changeManual == 0) {
          swap = erase = true;
        } else if (vdp.fbcrWritten) {
          swap = vdp.changeTrigger != 0;
          erase = !swap;
        }
        vdp.fbcrWritten = 0;
        if (vdp.eraseInVBlankLatched) {
          const u64 perLine = u64(vdp.phaseCycles[0]) + vdp.phaseCycles[1] + vdp.phaseCycles[2] + vdp.phaseCycles[3];
          const u64 blankLines = u64(vdp.Boundary(kWrap)) - vdp.Boundary(kVBlankIn);
          // For 320 by 224 and the first line set the budget is (1,708 - 113) * (263 - 224) =
          // 62,205 cycles.
          renderer->EraseFramebuffer((perLine - kEraseLineOverhead) * blankLines);
        }
        if (erase) vdp.erasePending = 1;
        if (swap) Vdp1Swap();
      }
      vdp.inHBlank = 0;
      if (vdp.region == 0 && !vdp.inVBlank) slave.SetExternalInterrupt(0, 0);
      VdpLineEnd();
      break;
  }
  // Adding to the planned time and not to now keeps late servicing from shifting later phases. It
  // follows the switch so that a mode latched by VdpLineEnd already sets the length of this
  // quarter.
  vdp.nextPhase += vdp.phaseCycles[vdp.phase];
}

void Machine::VdpLineEnd() {
  vdp.line += 1;
  // One line can cross several boundaries: in the 240-line table VBlank-in and frame end are both
  // 240. The limit is read anew on each pass, since a mode latch may replace the table under the
  // loop.
  while (vdp.line >= vdp.lineTable[vdp.lineSet * 6 + vdp.region]) {
    if (vdp.region == kWrap) {
      vdp.line = 0;
      vdp.region = 0;
      continue;
    }
    const u32 passed = vdp.region;
    vdp.region += 1;
    switch (passed) {
      case kVBlankIn:
        vdp.inVBlank = 1;
        ScuRaise(0);
        ScuTriggerDma(0);
        slave.SetExternalInterrupt(6, 0x43);
        smpc.moreData = 0;
        break;
      case kFrameEnd:
        renderer->EndFrame();
        frameDone = 1;
        if (vdp.erasePending) {
          vdp.erasePending = 0;
          renderer->EraseFramebuffer(0);
        }
        break;
      case kNoAction:
        break;
      case kModeLatch:
        VdpUpdateResolution();
        renderer->LatchDisplayMode();
        break;
      case kVBlankOut:
        renderer->BeginFrame();
        vdp.inVBlank = 0;
        ScuRaise(1);
        scu.timer0Counter = 0;
        // The HBlank step raises the counter before comparing, so a compare value of 0 is matched
        // here, where the counter is cleared; there it would take 512 lines to come round.
        if (scu.timerEnable && scu.timer0Compare == 0)
          ScuRaise(3);
        ScuTriggerDma(1);
        slave.SetExternalInterrupt(4, 0x42);
        break;
    }
  }
}

void Machine::Vdp1Swap() {
  vdp.lastCommand = vdp.currentCommand;
  vdp.drawEndedBefore = vdp.drawEnded;
  vdp.drawEnded = 0;
  renderer->SwapFramebuffer();
  if (vdp.PTMR & 2) Vdp1Draw();
}

// Walks the whole list with no machine time passing and books the end for later: three commands
// and an end mark give 2,000 + 3 * 64 = 2,192 cycles. Run sets drawEnded when that time comes.
void Machine::Vdp1Draw() {
  vdp.drawEnded = 0;
  renderer->BeginDrawing();
  u32 a = 0;
  bool haveReturn = false;
  u32 ret = 0;
  u64 t = kDrawStart;
  for (;;) {
    vdp.currentCommand = a;
    const u16 control = u16(vdp1Ram[a] << 8 | vdp1Ram[a + 1]);
    if (control & 0x8000) {
      renderer->EndDrawing();
      vdp.vdp1EndTime = now + t;
      return;
    }
    // Kinds 0xC-0xF are local coordinates and the like: nothing to draw.
    if (!(control & 0x4000) && (control & 0xC) != 0xC) renderer->DrawCommand(a);
    // The link counts 8-byte units and is cut to whole 32-byte commands: 0x0005 becomes 4, which
    // is address 32.
    const u32 link = u32(u16(vdp1Ram[a + 2] << 8 | vdp1Ram[a + 3]) & 0xFFFC) * 8;
    const u32 jump = (control >> 12) & 3;
    u32 next = a + 32;
    switch (jump) {
      case 0:
        break;
      case 1:
        next = link;
        break;
      case 2:
        next = link;
        // There is one return slot: a call inside a call keeps the first return address, and a
        // return with none saved goes on to the next command.
        if (!haveReturn) {
          ret = a + 32;
          haveReturn = true;
        }
        break;
      case 3:
        next = haveReturn ? ret : a + 32;
        haveReturn = false;
        break;
    }
    if (jump != 0 && next == a) break;  // a command that jumps to itself never ends
    a = next & 0x7FFE0;
    t += kDrawStep;
    // Reached after 16,384 commands, which stops a list that loops through several of them.
    if (t >= kDrawLimit) break;
  }
  // A stopped walk ends the drawing but never reports its end.
  renderer->EndDrawing();
}

u16 Machine::Vdp1ReadRegister(u32 offset) {
  switch (offset & 0x1E) {
    case 0x10:
      return u16(vdp.drawEnded * 2 + vdp.drawEndedBefore);
    case 0x12:
      return u16(vdp.lastCommand >> 3);
    case 0x14:
      return u16(vdp.currentCommand >> 3);
    case 0x16:
      return u16(0x1000 | (((vdp.FBCR >> 1) << 4) & 0xFF) | (vdp.TVMR & 0xF));
    default:
      return 0;
  }
}

void Machine::Vdp1WriteRegister(u32 offset, u16 value) {
  offset &= 0x1E;
  renderer->WriteVdp1Reg(offset, value);
  switch (offset) {
    case 0x00:
      vdp.TVMR = value;
      vdp.eraseInVBlank = (value >> 3) & 1;
      break;
    case 0x02:
      vdp.FBCR = value;
      vdp.changeTrigger = value & 1;
      vdp.changeManual = (value >> 1) & 1;
      vdp.fbcrWritten = 1;
      break;
    case 0x04:
      vdp.PTMR = value & 3;
      // A value of 1 draws at once; bit 1 leaves the drawing to Vdp1Swap.
      if (vdp.PTMR == 1) Vdp1Draw();
      break;
    case 0x06:
      vdp.EWDR = value;
      break;
    case 0x08:
      vdp.EWLR = value;
      break;
    case 0x0A:
      vdp.EWRR = value;
      break;
    default:
      break;
  }
}

u16 Machine::Vdp2ReadRegister(u32 offset) {
  switch (offset & 0x1FE) {
    case 0x00:
    case 0x02:
    case 0x06:
    case 0x0E:
      return vdp.vdp2Regs[(offset & 0x1FE) / 2];
    case 0x04:
      return u16(0x200 | vdp.inVBlank << 3 | vdp.inHBlank << 2 | vdp.field << 1);
    case 0x0A:
      if ((vdp.vdp2Regs[0] & 0xC0) == 0xC0) return u16(vdp.line * 2 + (vdp.field ^ 1));
      return vdp.line;
    default:
      return 0;
  }
}

void Machine::Vdp2WriteRegister(u32 offset, u16 value) {
  offset &= 0x1FE;
  u16& stored = vdp.vdp2Regs[offset / 2];
  // The mirror takes the new value at once, so VdpPhase sees the interlace bits before the latch
  // changes the sizes.
  if (offset == 0 && stored != value) vdp.resolutionDirty = 1;
  stored = value;
  renderer->WriteVdp2Reg(offset, value);
}

}  // namespace nemrecomp::machine
