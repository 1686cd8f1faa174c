// The machine's construction, reset and the 68000's view of the bus.
#include "console/machine/machine.h"

#include <algorithm>
#include <cstring>

#include "console/sound/chip.h"
#include "console/video/renderer.h"

namespace nemrecomp::machine {

namespace {

constexpr size_t kRamSize = 0x100000;
constexpr size_t kRomSize = 0x80000;
constexpr size_t kSoundRamSize = 0x80000;
constexpr size_t kVdp1RamSize = 0x80000;
constexpr size_t kFramebufferSize = 0x40000;
constexpr size_t kVdp2RamSize = 0x80000;
constexpr size_t kColorRamSize = 0x1000;

// Every 32-byte command slot starts with an end command; the rest is the chips' power-on noise.
void FillVdp1PowerOn(std::vector<u8>& ram) {
  // The pattern repeats every 32 bytes: one period made once, then copied.
  u8 period[32];
  // After the two command bytes the noise alternates in pairs: bytes 2-3 are 0x55, 4-5 are 0xAA,
  // 6-7 are 0x55 again.
  for (size_t k = 0; k < sizeof period; ++k) period[k] = k == 0 ? 0x80 : k == 1 ? 0x00 : (k & 2) ? 0x55 : 0xAA;
  size_t i = 0;
  for (; i + sizeof period <= ram.size(); i += sizeof period) std::memcpy(ram.data() + i, period, sizeof period);
  if (i < ram.size()) std::memcpy(ram.data() + i, period, ram.size() - i);
}

void Zero(std::vector<u8>& v) { std::fill(v.begin(), v.end(), u8(0)); }

}  // namespace

Machine::Machine()
    : master(*this, true),
      slave(*this, false),
      highRam(kRamSize, 0),
      lowRam(kRamSize, 0),
      rom(kRomSize, 0xFF),
      soundRam(kSoundRamSize, 0),
      vdp1Ram(kVdp1RamSize, 0),
      framebuffers{std::vector<u8>(kFramebufferSize, 0), std::vector<u8>(kFramebufferSize, 0)},
      vdp2Ram(kVdp2RamSize, 0),
      colorRam(kColorRamSize, 0) {
  // These pointers, and the ones handed to the renderer and the chip below, point into the
  // vectors' storage, so the vectors must not be resized or replaced while the machine lives.
  highRamData = highRam.data();
  lowRamData = lowRam.data();
  romData = rom.data();

  video::Memory memory;
  memory.vdp1Ram = vdp1Ram.data();
  memory.framebuffer0 = framebuffers[0].data();
  memory.framebuffer1 = framebuffers[1].data();
  memory.vdp2Ram = vdp2Ram.data();
  memory.colorRam = colorRam.data();
  memory.colorRamChanges = &colorRamChanges;
  memory.vdp2Written = written.vdp2Video.data();
  memory.colorRamWritten = written.colorRamVideo.data();
  renderer = std::make_unique<video::Renderer>(memory);

  chip = std::make_unique<sound::Chip>(soundRam.data());
  // The sound DSP writes sound RAM without the bus, so it is given the page flags to mark by
  // itself.
  chip->dsp.ramPages = written.sound.data();
  chip->onM68kLevel = [this](u8 level) { m68k.interruptLevel = level; };
  chip->onMainInterrupt = [this](bool request) { SoundRequest(request); };
  m68k.bus = this;
  directRead = soundRam.data();  // sound RAM reads have no side effects, so the 68000 reads it itself
  directReadSize = u32(kSoundRamSize);

  // Devices start at their reset values, but no event is armed before the first Reset.
  ScuReset();
  SmpcReset();
  VdpReset();
  // Must follow VdpReset, as the same step for the CD block must follow CdReset, to override the
  // event time the reset leaves behind.
  vdp.nextPhase = 0;
  CdReset();
  cd.cdTickTime = 0;
}

// The chip's callbacks reach into the 68000, which is declared later and would be destroyed
// earlier, so the chip is released first, while everything it refers to still exists.
Machine::~Machine() {
  chip.reset();
  renderer.reset();
}

// Acts on changes alone: a repeated level returns early. The bits are known to differ at the flip,
// so the exclusive-or sets or clears bit 6 as asked. DMA factor 5 is triggered on the rising edge,
// after the interrupt state is updated.
void Machine::SoundRequest(bool request) {
  const u32 status = scu.scuStatus;
  if (bool((status >> 6) & 1) == request) return;
  scu.scuStatus = status ^ (1u << 6);
  ScuUpdateInterrupt();
  if (request) ScuTriggerDma(5);
}

// A shorter image leaves the rest of the ROM as it was, 0xFF after construction; a longer one is
// cut at 512 KB.
void Machine::LoadRom(const u8* data, size_t size) {
  std::memcpy(rom.data(), data, std::min(size, rom.size()));
}

void Machine::SetClock(bool fast) {
  clockSelect = fast ? 1 : 0;
  clockHz = fast ? kClockFast : kClockSlow;
}

void Machine::Reset(bool hard) {
  // A soft reset keeps the memories. ROM is left alone in both cases.
  if (hard) {
    Zero(highRam);
    Zero(lowRam);
    Zero(soundRam);
    Zero(vdp2Ram);
    Zero(colorRam);
    Zero(framebuffers[0]);
    Zero(framebuffers[1]);
    FillVdp1PowerOn(vdp1Ram);
    // The fills above bypass the bus and so mark no pages; without this and the raised counter,
    // snapshots and the palette would keep the old contents.
    written.MarkAll();
    ++colorRamChanges;
  }
  // The sample interval at the end is computed from clockHz, so the clock must be chosen before
  // it.
  SetClock(false);

  ScuReset();
  master.SetExternalInterrupt(0, 0);
  slave.SetExternalInterrupt(0, 0);

  SmpcReset();

  VdpReset();
  chip->Reset();
  m68k.Reset(true);
  soundCpuOn = 0;
  soundCpuCarry = 0;

  CdReset();

  master.Reset(true);
  slave.Reset(true);

  slaveOn = 0;
  sampleFraction = 0;
  masterCarry = 0;
  slaveCarry = 0;
  // The current time is not reset, so the first sample is placed relative to it: 26846591 / 44100
  // gives 608 cycles, with the fraction starting at 0.
  nextSample = now + clockHz / kSampleRate;
}

// ---- The 68000's bus: sound RAM and the sound chip's registers -----------------------------------

u8 Machine::Read8(u32 address) {
  // The 68000 has 24 address bits, so the upper byte is ignored.
  address &= 0xFFFFFF;
  if (address < 0x80000) return soundRam[address];
  if (address >= 0x100000 && address < 0x200000) return u8(chip->Read(address & 0xFFF, false));
  return 0;
}

u16 Machine::Read16(u32 address) {
  // Clearing bit 0 as well keeps the second byte inside sound RAM.
  address &= 0xFFFFFE;
  if (address < 0x80000) return u16(soundRam[address] << 8 | soundRam[address + 1]);
  if (address >= 0x100000 && address < 0x200000) return chip->Read(address & 0xFFF, true);
  return 0;
}

void Machine::Write8(u32 address, u8 value) {
  address &= 0xFFFFFF;
  if (address < 0x80000) {
    soundRam[address] = value;
    written.sound[address >> 12] = 1;
  } else if (address >= 0x100000 && address < 0x200000) {
    chip->Write(address & 0xFFF, value, false);
  }
}

void Machine::Write16(u32 address, u16 value) {
  address &= 0xFFFFFE;
  if (address < 0x80000) {
    soundRam[address] = u8(value >> 8);
    soundRam[address + 1] = u8(value);
    // One flag is enough, since an even-aligned word cannot cross a 4 KB page.
    written.sound[address >> 12] = 1;
  } else if (address >= 0x100000 && address < 0x200000) {
    chip->Write(address & 0xFFF, value, true);
  }
}

}  // namespace nemrecomp::machine
