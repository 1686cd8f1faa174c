// The sound chip: 32 sample-playing slots, the effects DSP, three timers, the interrupt controllers
// of the 68000 and of the main processors, a DMA engine and the stereo output stage, over sound RAM.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "console/archive.h"
#include "console/sound/dsp.h"
#include "console/sound/dsp_program.h"
#include "console/sound/slot_lanes.h"
#include "console/sound/slot_mix.h"
#include "console/types.h"

namespace nemrecomp::sound {

// One slot: its twelve register words as written, the fields decoded from them and its playing
// state. Saved raw, so the layout is a format.
struct Slot {
  u32 number;
  u16 regs[12];
  u32 startAddress;  // 20-bit byte address
  u16 loopStart, loopEnd;
  u8 pcm8;
  u8 keyOn;
  u8 reserved0[2];
  u32 loopMode;
  u16 signMask;
  u8 reserved1[2];
  u32 source;  // 0 sound RAM, 1 noise, 2 and 3 silence
  u8 attackRate, firstDecayRate, secondDecayRate, releaseRate;
  u8 decayLevel;
  u8 keyRateScale;  // 15: none
  u8 envelopeHold, loopLink, envelopeBypass;
  u8 modLevel, modXSelect, modYSelect;
  u8 stackWriteInhibit;
  u8 totalLevel;
  u8 direct;
  s8 octave;  // -8 to 7
  u16 frequency;
  u8 addressMaskEnable;
  u8 reserved2;
  u32 addressMask;
  u8 lfoReset, lfoFrequency;
  u8 reserved3[2];
  u32 lfoPeriod;
  u8 amDepth, pmDepth, amWave, pmWave;
  u8 inputMixLevel, inputSelect;
  u8 directLevel, directPan, effectLevel, effectPan;
  u8 active;
  u8 phase;        // 0 attack, 1 first decay, 2 second decay, 3 release
  u16 envLevel;    // 0-1023, 0 loudest
  u8 currentRate;
  u8 reserved4;
  u16 envOutput;
  u8 instantAttack;
  u8 reserved5;
  u32 position;  // held negated while playing backwards
  u32 previousPhase;
  u32 phaseAcc;
  s16 modX, modY;
  s32 modOffset;
  u8 reverse, loopReached;
  u8 reserved6[2];
  u32 lfoCounter;
  u8 lfoPosition;
  u8 amOutput;
  s16 sample0, sample1;
  s16 output;
  u32 totalAttenuation;

  // Back to the power-on values, keeping the envelope output as it is.
  void Reset(u32 index);
  // Refreshes the fields of register word `word` after it was stored.
  void Written(u32 word, bool low, bool high);
  u16 Read(u32 word) const;
  void UpdateMask();
  void CheckAttackBug();
  bool Valid(u32 index) const;
  void Clamp(u32 index);
};
static_assert(sizeof(Slot) == 144);
static_assert(offsetof(Slot, startAddress) == 28 && offsetof(Slot, loopMode) == 40);
static_assert(offsetof(Slot, source) == 48 && offsetof(Slot, octave) == 67);
static_assert(offsetof(Slot, addressMask) == 72 && offsetof(Slot, lfoPeriod) == 80);
static_assert(offsetof(Slot, active) == 94 && offsetof(Slot, envOutput) == 100);
static_assert(offsetof(Slot, position) == 104 && offsetof(Slot, modOffset) == 120);
static_assert(offsetof(Slot, lfoCounter) == 128 && offsetof(Slot, totalAttenuation) == 140);

struct Timer {
  u8 prescale;
  u8 reload;
  u8 counter;
  u8 reserved0[5];
  u64 mask;  // 2^prescale - 1
  u8 reloadPending;
  u8 reserved1[7];
};
static_assert(sizeof(Timer) == 24 && offsetof(Timer, mask) == 8 && offsetof(Timer, reloadPending) == 16);

struct NoiseSteps;

class Chip {
 public:
  explicit Chip(u8* soundRam);
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;

  // Installed by the owner after construction; any may be empty.
  std::function<void(s16, s16)> onSample;     // each finished output pair (left, right)
  std::function<void(u8)> onM68kLevel;        // the interrupt level presented to the 68000 (0-7)
  std::function<void(bool)> onMainInterrupt;  // whether any enabled main-side interrupt is pending
  bool (*cdSource)(s16& left, s16& right) = nullptr;  // the external input pair of the next sample

  u16 Read(u32 offset, bool word);
  void Write(u32 offset, u16 value, bool word);
  void Step(u32 step);  // one of the 32 slot steps of a sample, everything worked out afresh
  void Sample();        // all 32 steps of a sample, skipping what quiet slots and empty steps leave alone
  // Takes the effects program apart again; for code that writes dsp.program, the coefficients or
  // the address memory directly.
  void ProgramChanged();
  // Brings the LFOs of quiet slots and the timers' counters up to date, which samples leave until
  // something looks at them; for code that reads or changes the slots or timers directly. Register
  // access and the save state need no call.
  void Settle();
  void Reset();
  void Serialize(Archive& ar);

  void UpdateM68KInterrupts();
  void UpdateSCUInterrupts();
  void SetInterrupt(u32 bit, bool on);

  // ---- State --------------------------------------------------------------------------------------
  u8* ram;
  Slot slots[32];
  Dsp dsp;
  s16 stack[64];  // the last 64 slot outputs, for frequency modulation
  u32 stackPointer;
  u8 keyOnRequest, keyOnLatch;

  u32 masterVolume;
  u8 output18;
  u8 memorySize;
  u8 monitorSlot;
  Timer timers[3];
  u16 mainEnable, mainPending, soundEnable, soundPending;
  u8 levelBits[3];
  u8 currentLevel;
  u8 dmaStart, dmaDirection, dmaZeroFill;
  u32 dmaMemAddress;
  u16 dmaRegAddress;
  u16 dmaLength;

  u64 sampleCounter;
  u32 noise;
  s32 mixLeft, mixRight;
  s32 lastLeft, lastRight;

 private:
  void Trigger(Slot& s);
  void Pitch(Slot& s);
  void Advance(Slot& s);
  void Fetch(Slot& s);
  void Envelope(Slot& s);
  void EnvelopeLevel(Slot& s);
  void Level(Slot& s);
  void Attenuate(Slot& s);
  void Mix(s32 value, u8 level, u8 pan);
  void Finish();
  void SampleEnd();
  void Effects();
  void FirstFetch(Slot& s);
  u8 AmplitudeLfo(const Slot& s) const;
  static bool Quiet(const Slot& s);
  void QuietPitch(Slot& s);
  void QuietEnvelope(Slot& s, bool kept);
  template <bool kSkipQuiet, bool kAllQuiet, bool kFold>
  void StepAt(u32 i);
  void QuietSample();
  // A sample slot-time by slot-time, leaving out what quiet slots and empty steps leave alone.
  void SlotTimeSample();
  void QuietSlots(u32 mask, const NoiseSteps& steps);
  template <bool kModulated>
  void SlotBySlotSample();
  void PitchAndAdvance(u32 n, const NoiseSteps& steps);
  void PlayingPitchAndAdvance(u32 n, const NoiseSteps& steps, bool keyEvent);
  u32 PitchStep(u32 n, u32 q, const NoiseSteps& steps);
  void PlayingStages(u32 n, const NoiseSteps& steps, s16* out);
  void PlayingStagesAt(u32 n, u32 t, const NoiseSteps& steps, s16* out);
  void LevelStages(u32 n, s16 output, u32 amOutput, s16* out);
  void BusyStages(u32 n, const NoiseSteps& steps, s16* out);
  void PlainSlot(u32 n, const NoiseSteps& steps, s16* out);
  bool BecomesSteady(u32 n);
  bool StagesBecomeSteady(u32 n);
  bool KeptSteady(u32 n, u32& kept, u32& unsteady, bool (Chip::*becomes)(u32));
  bool KeptSteady(u32 n);
  bool KeptSteadyAtFetch(u32 n);
  void SteadyStages(u32 n, s16* out, bool modulated);
  void LateStages(u32 n, const NoiseSteps& steps, s16* out);
  bool SteadySlot(u32 n, const u8* memory, s16* out);
  u32 SteadySlots(s16* out);
  bool SteadyEnvelope(u32 n);
  bool SlotBySlotFits();
  bool SlotBySlotFitsMeasured();
  void StackRun(u32 sp0, const s16* out);
  // A sample's stack writes of the slots' outputs `out`, for a plan where not every slot writes it.
  void StackWrites(u32 sp0, const s16* out);
  // A frequency-modulated slot's X and Y reads in a sample whose outputs are `out`, as the plan finds
  // them.
  void ReadModulation(u32 n, u32 sp0, const s16* out);
  u32 WindowsMeeting(u32 busy, u32 base, u32 span, u32 pending) const;
  bool ForetoldFetchesClear(u32 busy, u32 base, u32 span, u32 pending) const;
  void CatchUp(u32 n);
  // The slots of `mask` count their LFOs in every sample again, brought up to date first.
  void LeaveLazy(u32 mask = 0xFFFFFFFF);
  void EnterLazy(u32 fresh, u32 noise0);
  void SendsAndOutput(const s16* out);
  void PlanIdle();

  void Raise(u32 bit);
  void SettleTimers();
  void PlanTimers();
  void ExecuteDMA();
  void WriteRegister(u32 address, u16 data, bool low, bool high);
  void CallMainLine();
  bool ValidCommon() const;

  bool dmaRunning_ = false;  // a DMA that writes its own start register starts no second one
  // Where the written sound RAM pages are marked until the machine gives the flags it reads.
  u8 unfollowedPages_[0x80000 >> 12] = {};
  DspProgram effects_;       // dsp.program compiled; a step is redone when its word changes
  u32 quiet_ = 0;            // bit n: slot n is quiet; cleared by writes to it and state loads
  bool zeroRan_ = false;     // the last effects step run was empty, and nothing it reads changed since

  // Quiet slots whose LFOs count on only when looked at: a quiet slot's LFO changes nothing any
  // stage reads while it stays quiet, so its ticks are owed and paid at once, by a write to the
  // slot, a slot-time-by-slot-time sample, a save or Settle. A sample that leaves slots out runs
  // a newly quiet slot once more in full, so its output is in place for as long as it stays quiet.
  u32 lazy_ = 0;
  u64 lfoSince_[32] = {};  // a lazy slot's LFO is up to date as of this sample count

  // The timers' counters count only when something falls due (a tick that reloads a counter or
  // takes it to 255), and when a timer register is written, a state saved or Settle called: until
  // then they stand as of sample count `timersAt_`, and the next such tick comes at `timersDue_`.
  u64 timersAt_ = 0;
  u64 timersDue_ = 0;
  u32 lastNoise_ = 0;      // the noise generator at the start of the last sample

  // What an all-quiet sample reads of the slots, gathered once: while every slot stays quiet none
  // of it changes. Dropped whenever a slot leaves the quiet ones.
  struct IdlePlan {
    bool valid = false;
    u32 modulated = 0;  // bit n: slot n reads the stack for frequency modulation
    u32 stacked = 0;    // bit n: slot n writes its output to the stack
    u32 mixesEffects = 0;  // bit n: slot n mixes an effect output or the external input
    // bit n: slot n plays 16-bit sound RAM without either LFO's depth, frequency modulation or a
    // loop that turns it round
    u32 plain = 0;
    s16 out[32] = {};   // what the attenuation stage leaves in each slot's output
    alignas(16) s32 sendWeights[32] = {};
    MixWeights directMix{}, effectMix{};
    MixTotals quietDirect{};  // the direct mix of `out`
    u8 select[32] = {};
    u8 sends[32] = {};  // nonzero: the slot has an input mix level
    bool anySend = false;
    // Where a frequency-modulated slot's X and Y reads find their sample in a sample that goes slot
    // by slot: kThisSample | slot, what that slot's output wrote in this sample before the read;
    // else the stack word that many words past the sample's first stack pointer, as it was.
    static constexpr u8 kThisSample = 0x80;
    u8 modFrom[32][2] = {};
    // The input mix registers the slot-times before i, and from i on, choose (bit per register).
    u16 selectsBefore[33] = {};
    u16 selectsFrom[33] = {};
    // The same of the slot-times whose slot has no input mix level.
    u16 clearsBefore[33] = {};
    u16 clearsFrom[33] = {};
    u32 sending = 0;  // bit n: slot n has an input mix level
    u32 sendersTo[16] = {};  // bit n: slot n sends to input mix register k, with a level
    u32 cuts = 0;     // bit i: slot-time i mixes an effect output or the external input, or finishes the output
    // What follows from the pass's end and the effects program's slot-times that write an effect
    // output (the stamp of the answer they were read from), for those it was worked out for.
    bool movedKnown = false;
    bool outputCut = false;  // a stretch ends where the output takes the external input
    u32 movedStamp = 0;
    u32 movedPassEnd = 0;
    // The input mix registers the sends before the pass's end and from it on write or clear, and
    // the senders to each (in sendGroups).
    u16 sendsTouch[2] = {};
    // The stretches the effects program runs in between the cuts that stay, as those mixes leave
    // them: a stretch's last slot-time and its steps, the slot at its first slot-time, the
    // slot-times in it whose mixes read an effect output where it stands (and those slots), and the
    // slots whose mixes are done at its end.
    struct Stretch {
      u8 last, steps, firstSlot;
      u32 watchedTimes, watched, mixes;
    };
    Stretch stretches[3];
    u32 stretchCount = 0;
    bool mixesAtEnd = false;  // every mix of an effect output is done at the sample's end
    // The busy slots whose fetch windows the effects program's writes can reach, for the ring and
    // span they were measured against. A window holds from when it was measured until a write to
    // its slot, which drops the plan.
    bool windowsKnown = false;
    u32 windowsMeeting = 0;
    u32 windowsBase = 0, windowsSpan = 0;
    // A playing slot's pitch step (phase accumulator step with its vibrato, in `held`) and
    // amplitude LFO output, for the LFO position they were worked out at, or kNotKept; and what
    // the pitch and advance stages read of a slot steady at its fetch (bit n of steadyStages).
    HeldLoops held;
    u16 amAt[32];
    u8 am[32];
    // A plain slot playing round a forward loop it has reached, its envelope past its attack,
    // takes no turn from one sample to the next but where its loop, its LFO and its envelope's
    // level move on, however the samples go, until a key event (and a key event follows a write,
    // which drops the plan), its first decay's end or its envelope stopping it. What its stages
    // read of it holds as long, kept here (bit n of `steady`).
    struct Steady {
      u32 step;             // the phase accumulator's
      u32 start;            // the sample's byte address
      u32 mask;             // the fetch offsets'
      u32 loopEnd, wrap;    // the loop's end and the step from there back to its start
      u32 lfoPeriod;
      u32 lfoCounts;        // nonzero: the LFO moves on where it wraps (no reset)
      u32 signMask;
      u32 direct;
      u32 gain, shift;      // the total attenuation's (1 and 0 for a direct slot)
      u32 held;             // nonzero: the envelope is still; else it moves at `rate`
      u32 bypass, firstDecay, decayLevel, moves, rate, levelTotal;  // a moving envelope's
      u32 addressMask;
      u32 envelopeTotal;    // the envelope output and the total level's part of the attenuation
      // Steady at the fetch: the amplitude LFO's output, the total attenuation and the gain and
      // shift it makes of the output (or none for a direct slot), for LFO position amAt.
      u32 amAt, amOutput, attenuation, attenuationGain, attenuationShift;
      // The gain and shift of total attenuation `ta`.
      void Attenuates(u32 ta);
    };
    u32 steady = 0;
    // Bit n: what slot n's fetch, envelope, level and attenuation stages read of it but its phase,
    // modulation and LFO position holds as kept in `steadySlots`, for the same reason.
    u32 steadyStages = 0;
    // Bit n: slot n was found not steady, or not steady at its fetch, and is looked at again when
    // the sample count next passes a multiple of 32.
    u32 unsteady = 0, unsteadyStages = 0;
    Steady steadySlots[32];
    SendGroups sendGroups[2];
  };
  static constexpr u16 kNotKept = 0xFFFF;
  IdlePlan idle_;
};

}  // namespace nemrecomp::sound
