// The scheduler: the machine moves from one hardware event to the next, running the master up to
// it, letting the slave catch up, then servicing every event that has come due.
#include <algorithm>

#include "console/machine/machine.h"
#include "console/sound/chip.h"

namespace nemrecomp::machine {

namespace {

// Short enough that two processors polling each other see each other's writes promptly.
constexpr u64 kSlice = 32;

inline void Earliest(u64& target, u64 time) {
  if (time != 0 && time < target) target = time;
}

}  // namespace

void Machine::RunFrame() {
  frameDone = 0;
  do {
    Run();
  } while (!frameDone);
}

void Machine::Run() {
  u64 target = std::min(nextSample, vdp.nextPhase);
  Earliest(target, smpc.commandTime);
  Earliest(target, scu.timer1Time);
  Earliest(target, vdp.vdp1EndTime);
  Earliest(target, cd.cdTickTime);

  u64 g = masterCarry;
  masterCarry = 0;
  if (target > now) {
    const u64 span = target - now;
    if (!slaveOn) {
      do {
        g = master.Advance(span, g);
      } while (g < span);
    } else {
      u64 s = slaveCarry;
      u64 m = g;
      const u32 syncWidth = syncHigh - syncLow;
      do {
        const bool near = syncHigh != 0 && (((master.PC & 0x07FFFFFF) - syncLow) < syncWidth ||
                                            ((slave.PC & 0x07FFFFFF) - syncLow) < syncWidth);
        u64 slice = span;
        if (master.idle != slave.idle || lockstep != 0 || near) slice = kSlice;
        m = master.Advance(std::min(span, g + slice), g);
        s = slave.Advance(m, s);
        lockstep -= std::min(lockstep, m - g);
        g = m;
      } while (g < span);
      while (s < m) s = slave.Advance(m, s);
      slaveCarry = s - m;
    }
  }
  now += g;

  while (now >= vdp.nextPhase) VdpPhase();
  while (now >= nextSample) SoundSample();

  const u64 commandTime = smpc.commandTime;
  if (commandTime != 0 && commandTime <= now) {
    smpc.commandTime = 0;
    SmpcCommand();
  }

  const u64 timer1Time = scu.timer1Time;
  if (timer1Time != 0 && timer1Time <= now) {
    scu.timer1Time = 0;
    if (scu.timer1Mode == 0 ||
        scu.timer0Counter ==
            scu.timer0Compare) {
      ScuRaise(4);
      ScuTriggerDma(4);
    }
  }

  if (vdp.vdp1EndTime != 0 && vdp.vdp1EndTime <= now) {
    vdp.vdp1EndTime = 0;
    vdp.drawEnded = 1;
    ScuRaise(13);
    ScuTriggerDma(6);
  }

  const u64 tick = cd.cdTickTime;
  if (tick != 0 && tick <= now) CdPeriodic();
}

void Machine::SoundSample() {
  if (soundCpuOn) soundCpuCarry = RunSoundCpu(soundCpuCarry) - 256;
  chip->Sample();
  // The period is clockHz / 44,100 cycles; carrying the remainder keeps the rate exact forever.
  sampleFraction += clockHz;
  nextSample += sampleFraction / kSampleRate;
  sampleFraction %= kSampleRate;
}

u64 Machine::SoundCatchUp(u64 cycles) {
  while (now + cycles >= nextSample) SoundSample();
  return now + cycles;
}

double Machine::LineRate() const {
  const u64 perLine = u64(vdp.phaseCycles[0]) + vdp.phaseCycles[1] + vdp.phaseCycles[2] + vdp.phaseCycles[3];
  return perLine == 0 ? 0.0 : double(clockHz) / double(perLine);
}

double Machine::FrameLines() const {
  if (vdp.vdp2Regs[0] & 0x80) return (double(vdp.lineTable[5]) + double(vdp.lineTable[11])) * 0.5;
  return double(vdp.lineTable[5]);
}

}  // namespace nemrecomp::machine
