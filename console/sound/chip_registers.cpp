// The sound chip's register space, timers, the two interrupt controllers, DMA, reset and its
// section of the save state.
#include <algorithm>
#include <cstring>

#include "console/sound/chip.h"

namespace nemrecomp::sound {

namespace {

// Handles what the sound chip does when its registers are touched: reads and writes are decoded by
// address and routed to the slots, the effects block, the timers, DMA or the interrupt words.
// Events set bits in two separate pending words, one reduced to a priority level for the 68K and
// one to a single line for the main side. Timers are not stepped per sample; they are brought up
// to date when the next one is due or before their registers change. DMA runs to completion inside
// the register write that starts it, using the same read and write paths. Saving and loading share
// one ordered list of fields, and loaded values are range-checked afterwards.
constexpr u32 kDmaEnd = 4, kTimerA = 6, kSample = 10;

// Mix accumulators never hold more than a few million; anything far beyond is not a saved chip.
constexpr s32 kMixLimit = 1 << 24;

}  // namespace

void Chip::Reset() {
  lazy_ = 0;  // the slots start again: nothing owed
  for (u32 n = 0; n < 32; ++n) slots[n].Reset(n);
  dsp.Reset();
  ProgramChanged();
  std::memset(stack, 0, sizeof(stack));
  stackPointer = 0;
  keyOnRequest = keyOnLatch = 0;
  masterVolume = 0;
  output18 = memorySize = monitorSlot = 0;
  for (Timer& t : timers) t = Timer{};
  timersAt_ = 0;
  mainEnable = mainPending = soundEnable = soundPending = 0;
  levelBits[0] = levelBits[1] = levelBits[2] = 0;
  currentLevel = 0;
  dmaStart = dmaDirection = dmaZeroFill = 0;
  dmaMemAddress = 0;
  dmaRegAddress = dmaLength = 0;
  sampleCounter = 0;
  // Must follow the clearing of the timers, timersAt_ and sampleCounter, since the due time is
  // worked out from them.
  PlanTimers();
  noise = 1;
  mixLeft = mixRight = 0;
  lastLeft = lastRight = 0;
}

// ---- Interrupts -------------------------------------------------------------------------------------

void Chip::UpdateM68KInterrupts() {
  // The three levelBits words hold one bit of each source's level, so the highest level is found
  // bit by bit: if a source still in the running has the current level bit set, those without it
  // drop out. With source 3 at level 5 and source 6 at level 3, b is 0x48; the top plane keeps
  // only 0x08, the middle plane matches nothing, and the low plane adds 1, giving 5.
  const u32 p = soundPending & soundEnable;
  // The level words have eight bits for eleven sources, so sources 7 to 10 share bit 7: the sample
  // interrupt, 0x400, becomes 0x80.
  u32 b = (p & 0x780) ? ((p & 0x7F) | 0x80) : (p & 0x7F);
  u8 level = 0;
  u32 c = b & levelBits[2];
  if (c) {
    level |= 4;
    b = c;
  }
  c = b & levelBits[1];
  if (c) {
    level |= 2;
    b = c;
  }
  if (b & levelBits[0]) level |= 1;
  currentLevel = level;
  // Called on every update, including when the level has not changed.
  if (onM68kLevel) onM68kLevel(level);
}

void Chip::CallMainLine() {
  if (onMainInterrupt) onMainInterrupt((mainEnable & mainPending) != 0);
}

void Chip::UpdateSCUInterrupts() { CallMainLine(); }

// Sets or clears a source in both controllers. The main line is reported only when an enabled bit
// really changes; the 68K level is not recomputed here, which is left to UpdateM68KInterrupts.
void Chip::SetInterrupt(u32 bit, bool on) {
  const u16 mask = u16(1u << (bit & 15));
  const u16 before = mainPending;
  if (on) {
    soundPending |= mask;
    mainPending |= mask;
  } else {
    soundPending &= u16(~mask);
    mainPending &= u16(~mask);
  }
  if (((before ^ mainPending) & mask) && (mainEnable & mask)) CallMainLine();
}

[[gnu::always_inline]] inline void Chip::Raise(u32 bit) {
  const u16 mask = u16(1u << bit);
  soundPending |= mask;
  const bool was = mainPending & mask;
  mainPending |= mask;
  // An enabled bit that has just become pending means the line is high, so true is passed without
  // recomputing it. The 68K level is again left to the caller, which lets several raises share one
  // update.
  if (!was && (mainEnable & mask) && onMainInterrupt) onMainInterrupt(true);
}

void Chip::SampleEnd() {
  // An equality test is enough because the counter advances by one here and PlanTimers always
  // picks a due time at least one sample ahead. Timers settle first so that the single level
  // update below covers them and the sample interrupt together.
  if (++sampleCounter == timersDue_) SettleTimers();
  Raise(kSample);
  UpdateM68KInterrupts();
}

// ---- Timers -----------------------------------------------------------------------------------------

// A timer ticks at each sample count that is a multiple of 2^prescale: it takes its reload value
// if one was written, else counts up, and raises its interrupt when the count reaches 255. The
// sample counter wraps at a multiple of every such power of two, so counts are taken modulo 2^64.
void Chip::SettleTimers() {
  const u64 now = sampleCounter;
  const u64 passed = now - timersAt_;
  for (u32 k = 0; k < 3; ++k) {
    Timer& t = timers[k];
    // Counts the multiples of 2^prescale after timersAt_ up to and including now. With prescale 3,
    // timersAt_ 13 and now 25, (5 + 12) >> 3 gives 2, for samples 16 and 24.
    const u64 ticks = ((timersAt_ & t.mask) + passed) >> t.prescale;
    if (ticks == 0) continue;
    // Every tick but the last only counted: a reload or a count reaching 255 would have been due
    // sooner.
    t.counter = u8(t.counter + (ticks - 1));
    // The last tick is handled on its own: a pending reload replaces the count for that tick
    // rather than adding to it, so a reload value of 255 raises the interrupt at once.
    if (t.reloadPending) {
      t.counter = t.reload;
      t.reloadPending = 0;
    } else {
      ++t.counter;
    }
    if (t.counter == 255) Raise(kTimerA + k);
  }
  timersAt_ = now;
  PlanTimers();
}

void Chip::PlanTimers() {
  u64 soonest = ~u64(0);
  for (const Timer& t : timers) {
    // Ticks until the counter reloads or reaches 255, and the samples until that tick.
    const u64 ticks = t.reloadPending ? 1 : t.counter == 255 ? 256 : 255u - t.counter;
    // The part of the current period already gone is taken off. A counter at 250 with prescale 2
    // and timersAt_ 6 needs 5 ticks: 20 - 2 = 18 samples, so it is due at 24, the fifth multiple
    // of 4 after 6.
    soonest = std::min(soonest, (ticks << t.prescale) - (timersAt_ & t.mask));
  }
  timersDue_ = timersAt_ + soonest;
}

// ---- DMA --------------------------------------------------------------------------------------------

void Chip::ExecuteDMA() {
  // The transfer runs on its own copies: a word it moves onto the DMA registers, its start bit
  // included, neither starts a second transfer nor changes the one running (which would otherwise
  // recurse, or with a zero length rewritten on every pass never end).
  if (dmaRunning_ || !dmaStart) return;
  dmaRunning_ = true;
  u32 memAddress = dmaMemAddress;
  u32 regAddress = dmaRegAddress;
  u16 length = dmaLength;
  const bool toMemory = dmaDirection;
  // Zero fill replaces only the source, which is then not read at all; the destination is still
  // written word by word.
  const bool zero = dmaZeroFill;
  do {
    const u32 m = memAddress & 0x7FFFE;
    if (toMemory) {
      const u16 v = zero ? 0 : Read(regAddress, true);
      ram[m] = u8(v >> 8);
      ram[m + 1] = u8(v);
      dsp.ramPages[m >> 12] = 1;
    } else {
      const u16 v = zero ? 0 : u16((ram[m] << 8) | ram[m + 1]);
      Write(regAddress, v, true);
    }
    memAddress = (memAddress + 2) & 0x7FFFE;
    regAddress = (regAddress + 2) & 0xFFE;
    // The length is tested after the subtraction, so 4 moves two words, while 0 wraps to 0xFFFE
    // and moves 32768 words.
    length = u16(length - 2);
  } while (length != 0);
  // Written back only now, so these values replace whatever the transfer itself stored in the DMA
  // registers. The addresses are left just past the last word moved.
  dmaMemAddress = memAddress;
  dmaRegAddress = u16(regAddress);
  dmaLength = 0;
  dmaStart = 0;
  dmaRunning_ = false;
  Raise(kDmaEnd);
  UpdateM68KInterrupts();
  CallMainLine();
}

// ---- Register access --------------------------------------------------------------------------------

u16 Chip::Read(u32 offset, bool word) {
  // The whole word is always formed first and a byte access picks its half at the end. Addresses
  // with no case here read as 0.
  const u32 a = offset & 0xFFE;
  u16 v = 0;
  if (a < 0x400) {
    v = slots[a >> 5].Read((a >> 1) & 15);
  } else if (a < 0x600) {
    switch (a) {
      case 0x404: v = 0x0900; break;
      case 0x408: {
        const Slot& s = slots[monitorSlot & 31];
        // Packs position bits 12 to 15, the phase and the top of the envelope into one word:
        // position 0x5000, phase 2 and envelope output 0x3E0 give 0x280 | 0x40 | 0x1F = 0x2DF.
        v = u16((((s.position >> 12) & 15) << 7) | ((s.phase & 3) << 5) | ((s.envOutput >> 5) & 31));
        break;
      }
      case 0x416: v = u16((dmaStart << 12) | (dmaDirection << 13) | (dmaZeroFill << 14)); break;
      case 0x41E: v = soundEnable; break;
      case 0x420: v = soundPending; break;
      case 0x424: v = levelBits[0]; break;
      case 0x426: v = levelBits[1]; break;
      case 0x428: v = levelBits[2]; break;
      case 0x42A: v = mainEnable; break;
      case 0x42C: v = mainPending; break;
      default: break;
    }
  } else if (a < 0x680) {
    v = u16(stack[(a & 0x7E) >> 1]);
  } else if (a < 0x700) {
  } else if (a < 0x780) {
    v = u16(dsp.coefficients[(a >> 1) & 63] << 3);
  } else if (a < 0x7C0) {
    v = dsp.addresses[(a >> 1) & 31];
  } else if (a < 0x800) {
  } else if (a < 0xC00) {
    // Each 64-bit step appears as four words, most significant first, so word 0 is shifted by 48
    // and word 3 by 0.
    v = u16(dsp.program[(a >> 3) & 127] >> (48 - 16 * ((a >> 1) & 3)));
  } else if (a < 0xE00) {
    // A 24-bit value spans two words: the first holds its low 8 bits, the second its upper 16.
    const u32 t = u32(dsp.temp[(a >> 2) & 127]);
    v = (a & 2) ? u16(t >> 8) : u16(t & 0xFF);
  } else if (a < 0xE80) {
    const u32 t = u32(dsp.memory[(a >> 2) & 31]);
    v = (a & 2) ? u16(t >> 8) : u16(t & 0xFF);
  } else if (a < 0xEC0) {
    // Flipping bit 4 selects the bank the slots are not writing, which is the one the program
    // reads. These values split into 4 low bits and 16 high ones.
    const u32 t = u32(dsp.inputMix[(((a >> 2) & 15) | dsp.bank) ^ 16]);
    v = (a & 2) ? u16(t >> 4) : u16(t & 0xF);
  } else if (a < 0xEE0) {
    v = u16(dsp.effectOut[(a >> 1) & 15]);
  } else if (a < 0xEE4) {
    v = u16(dsp.externalIn[(a >> 1) & 1]);
  }
  if (word) return v;
  // Words are big-endian on the bus, so the even address is the high byte.
  return (offset & 1) ? (v & 0xFF) : (v >> 8);
}

void Chip::Write(u32 offset, u16 value, bool word) {
  const u32 a = offset & 0xFFE;
  if (word) WriteRegister(a, value, true, true);
  else if (offset & 1) WriteRegister(a, value & 0xFF, true, false);
  else WriteRegister(a, u16((value & 0xFF) << 8), false, true);
}

// `data` holds the written byte(s) in their places within the word.
void Chip::WriteRegister(u32 a, u16 data, bool low, bool high) {
  // Marks the bits of the old word that survive. A byte write of 0x56 to the odd half of 0x1234
  // has keep 0xFF00 and merges to 0x1256.
  const u16 keep = u16((low ? 0 : 0x00FF) | (high ? 0 : 0xFF00));
  auto merge = [&](u16 old) { return u16((old & keep) | (data & ~keep)); };

  if (a < 0x400) {
    const u32 k = (a >> 1) & 15;
    // Only the first 12 of a slot's 16 words can be written; the others are ignored.
    if (k >= 12) return;
    Slot& s = slots[a >> 5];
    // Comes before the register changes, so that what the slot owes is not worked out from the new
    // value.
    LeaveLazy(1u << (a >> 5));
    quiet_ &= ~(1u << (a >> 5));
    idle_.valid = false;
    s.regs[k] = merge(s.regs[k]);
    s.Written(k, low, high);
    // Bit 12 of register 0 counts only when the high byte is written. It can raise the request but
    // never withdraw it here.
    if (k == 0 && high && (data & 0x1000)) keyOnRequest = 1;
    return;
  }
  if (a < 0x600) {
    switch (a) {
      case 0x400:
        if (low) masterVolume = data & 15;
        if (high) {
          output18 = (data >> 8) & 1;
          memorySize = (data >> 9) & 1;
        }
        break;
      case 0x402:
        zeroRan_ = false;
        // The two-bit length code straddles the bytes, so each half replaces only its own bit.
        // Writing 0x0185 gives base 5 and length 3, hence ringBase 0x5000 and ringMask 0xFFFF,
        // both in words. The two derived values must always match the register fields, as a state
        // load checks them.
        if (low) dsp.ringBaseReg = data & 0x7F, dsp.ringLengthReg = u8((dsp.ringLengthReg & 2) | ((data >> 7) & 1));
        if (high) dsp.ringLengthReg = u8((dsp.ringLengthReg & 1) | ((data >> 7) & 2));
        dsp.ringBase = u32(dsp.ringBaseReg) * 4096;
        dsp.ringMask = (0x2000u << dsp.ringLengthReg) - 1;
        break;
      case 0x408:
        if (high) monitorSlot = u8(data >> 11);
        break;
      case 0x412:
        if (low) dmaMemAddress = (dmaMemAddress & ~0xFEu) | (data & 0xFE);
        if (high) dmaMemAddress = (dmaMemAddress & ~0xFF00u) | (data & 0xFF00);
        break;
      case 0x414:
        if (low) dmaRegAddress = u16((dmaRegAddress & ~0xFEu) | (data & 0xFE));
        if (high) {
          dmaRegAddress = u16((dmaRegAddress & ~0xF00u) | (data & 0xF00));
          // The top four bits of the memory address come from this register, the rest from 0x412.
          // Writing 0x2346 there and 0x5100 here gives memory address 0x52346 and register address
          // 0x100.
          dmaMemAddress = (dmaMemAddress & 0xFFFF) | (u32(data >> 12) << 16);
        }
        break;
      case 0x416:
        if (low) dmaLength = u16((dmaLength & ~0xFEu) | (data & 0xFE));
        if (high) {
          dmaLength = u16((dmaLength & ~0xF00u) | (data & 0xF00));
          // Writing 0 does not cancel a start bit. The transfer runs inside this write, so the low
          // byte of the length has to be in place by now, either from the same word write or an
          // earlier byte write.
          dmaStart |= (data >> 12) & 1;
          dmaDirection = (data >> 13) & 1;
          dmaZeroFill = (data >> 14) & 1;
          ExecuteDMA();
        }
        break;
      case 0x418:
      case 0x41A:
      case 0x41C: {
        // Ticks already passed must be counted with the old prescale and reload before either
        // changes; the new settings then need a new due time.
        SettleTimers();
        Timer& t = timers[(a - 0x418) >> 1];
        if (low) {
          t.reload = u8(data);
          t.reloadPending = 1;
        }
        if (high) {
          t.prescale = (data >> 8) & 7;
          t.mask = (u64(1) << t.prescale) - 1;
        }
        PlanTimers();
        break;
      }
      case 0x41E:
        soundEnable = merge(soundEnable) & 0x7FF;
        UpdateM68KInterrupts();
        break;
      case 0x420:
        if (!low) break;
        // Only bit 5 can be set or cleared by software here; the other sources change through
        // events and the clear register below.
        soundPending = u16((soundPending & ~0x20u) | (data & 0x20));
        UpdateM68KInterrupts();
        break;
      case 0x422:
        // Writing ones clears those sources. The half not written holds zeros in `data`, so a byte
        // write leaves its sources alone.
        soundPending &= u16(~data);
        UpdateM68KInterrupts();
        break;
      case 0x424:
      case 0x426:
      case 0x428:
        if (!low) break;
        levelBits[(a - 0x424) >> 1] = u8(data);
        UpdateM68KInterrupts();
        break;
      case 0x42A:
        mainEnable = merge(mainEnable) & 0x7FF;
        CallMainLine();
        break;
      case 0x42C:
        // The same bit 5 rule, but on the main side's own pending word: it does not reach
        // soundPending.
        if (low) mainPending = u16((mainPending & ~0x20u) | (data & 0x20));
        CallMainLine();
        break;
      case 0x42E:
        mainPending &= u16(~data);
        CallMainLine();
        break;
      default: break;
    }
    return;
  }
  if (a >= 0x700) zeroRan_ = false;
  if (a < 0x680) {
    s16& w = stack[(a & 0x7E) >> 1];
    w = s16(merge(u16(w)));
  } else if (a < 0x700) {
  } else if (a < 0x780) {
    u16& c = dsp.coefficients[(a >> 1) & 63];
    // Merged in the shifted form that Read shows, then moved back down, so the low three bits
    // written are lost: 0x8008 is stored as 0x1001.
    c = u16((merge(u16(c << 3)) >> 3) & 0x1FFF);
    effects_.BlockWritten();
  } else if (a < 0x7C0) {
    u16& w = dsp.addresses[(a >> 1) & 31];
    w = merge(w);
    effects_.BlockWritten();
  } else if (a < 0x800) {
  } else if (a < 0xC00) {
    const u32 s = (a >> 3) & 127;
    const u32 shift = 48 - 16 * ((a >> 1) & 3);
    u64& op = dsp.program[s];
    const u16 part = merge(u16(op >> shift));
    // Stored before the two calls below, since the program length is worked out from the step's
    // new word.
    op = (op & ~(u64(0xFFFF) << shift)) | (u64(part) << shift);
    dsp.UpdateProgramLength(u8(s));
    effects_.Recompile(dsp, s);
  } else if (a < 0xE80) {
    s32& r = a < 0xE00 ? dsp.temp[(a >> 2) & 127] : dsp.memory[(a >> 2) & 31];
    u32 v = u32(r);
    if (a & 2) v = (v & 0xFF) | (u32(merge(u16(v >> 8))) << 8);
    else v = (v & ~0xFFu) | (merge(u16(v & 0xFF)) & 0xFF);
    // Sign-extends from bit 23, keeping the form the block holds these values in: 0x800000 becomes
    // -0x800000.
    r = s32(v << 8) >> 8;
  } else if (a < 0xEC0) {
    s32& r = dsp.inputMix[(((a >> 2) & 15) | dsp.bank) ^ 16];
    u32 v = u32(r);
    if (a & 2) v = (v & 0xF) | (u32(merge(u16(v >> 4))) << 4);
    else v = (v & ~0xFu) | (merge(u16(v & 0xF)) & 0xF);
    r = s32(v);
  } else if (a < 0xEE0) {
    s16& w = dsp.effectOut[(a >> 1) & 15];
    w = s16(merge(u16(w)));
  } else if (a < 0xEE4) {
    s16& w = dsp.externalIn[(a >> 1) & 1];
    w = s16(merge(u16(w)));
  }
}

// ---- Save state -------------------------------------------------------------------------------------

bool Chip::ValidCommon() const {
  bool ok = stackPointer < 64 && masterVolume < 16 && monitorSlot < 32 && currentLevel < 8;
  // The prescale is tested first, so the shift is not evaluated for one that is out of range.
  for (const Timer& t : timers) ok = ok && t.prescale < 8 && t.mask == (u64(1) << t.prescale) - 1;
  ok = ok && mixLeft > -kMixLimit && mixLeft < kMixLimit && mixRight > -kMixLimit &&
       mixRight < kMixLimit && dmaMemAddress < 0x100000 && dmaRegAddress < 0x1000;
  return ok;
}

// The order and sizes of the fields are the format, and the same calls both save and load, so
// moving a field changes both sides.
void Chip::Serialize(Archive& ar) {
  if (ar.Reading()) lazy_ = 0;  // the loaded slots owe nothing
  else Settle();
  ar.Tag(MakeTag("SNDC"));
  for (Slot& s : slots) ar.Value(s);
  // Stops just before the block's two pointers, so a load keeps the host's own sound RAM and page
  // flags.
  ar.Raw(static_cast<void*>(&dsp), kDspSavedBytes);
  if (ar.Writing()) {
    u64 none = 0;
    ar.Value(none);
  } else if (ar.Remaining() >= 8) {
    // The eight bytes saved as zero are skipped without being looked at; an archive too short for
    // them fails.
    ar.pos += 8;
  } else {
    ar.Fail();
  }
  ar.Value(stack);
  ar.Value(stackPointer);
  ar.Value(keyOnRequest);
  ar.Value(keyOnLatch);
  ar.Value(masterVolume);
  ar.Value(output18);
  ar.Value(memorySize);
  ar.Value(monitorSlot);
  for (Timer& t : timers) ar.Value(t);
  ar.Value(mainEnable);
  ar.Value(mainPending);
  ar.Value(soundEnable);
  ar.Value(soundPending);
  ar.Value(levelBits);
  ar.Value(currentLevel);
  ar.Value(dmaStart);
  ar.Value(dmaDirection);
  ar.Value(dmaZeroFill);
  ar.Value(dmaMemAddress);
  ar.Value(dmaRegAddress);
  ar.Value(dmaLength);
  ar.Value(sampleCounter);
  ar.Value(noise);
  ar.Value(mixLeft);
  ar.Value(mixRight);
  ar.Value(lastLeft);
  ar.Value(lastRight);

  // The reserved CD buffer, its two positions and flag: always zero, kept for the layout.
  constexpr size_t kReserved = 35280 + 4 + 4 + 1;
  if (ar.Writing()) {
    ar.Zeros(kReserved);
  } else if (ar.Remaining() >= kReserved) {
    ar.pos += kReserved;
  } else {
    ar.Fail();
  }

  if (ar.Reading()) {
    // The loaded bytes are untrusted: anything used as an index or a shift count is brought back
    // into range, and a state that needed it is refused.
    bool valid = dsp.Valid() && ValidCommon();
    for (u32 n = 0; n < 32; ++n) {
      // No early exit: every slot is checked and then clamped, even after one has been found
      // invalid.
      if (!slots[n].Valid(n)) valid = false;
      slots[n].Clamp(n);
    }
    if (!valid) {
      // The fields have already been overwritten by this point, so a refused load does not bring
      // back the earlier state; it leaves the loaded one with its values forced into range.
      ar.Fail();
      dsp.Clamp();
      stackPointer &= 63;
      masterVolume &= 15;
      monitorSlot &= 31;
      currentLevel &= 7;
      for (Timer& t : timers) {
        t.prescale &= 7;
        t.mask = (u64(1) << t.prescale) - 1;
      }
      // The limits are exclusive in ValidCommon, hence the one taken off at each end.
      mixLeft = std::clamp(mixLeft, -kMixLimit + 1, kMixLimit - 1);
      mixRight = std::clamp(mixRight, -kMixLimit + 1, kMixLimit - 1);
      dmaMemAddress &= 0xFFFFF;
      dmaRegAddress &= 0xFFF;
    }
    // The program was loaded as raw bytes, bypassing the per-step recompile that a register write
    // performs.
    ProgramChanged();
    timersAt_ = sampleCounter;  // the loaded timers owe nothing
    // The due time is not saved, so it is planned afresh, after any bad prescale or mask has been
    // corrected.
    PlanTimers();
  }
}

}  // namespace nemrecomp::sound
