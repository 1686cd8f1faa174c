// console/machine: the console as a whole: memory map and bus, the scheduler, video timing and the
// machine's save state.
//
// The whole emulated console: memories, the main bus, both SH-2 processors, the devices, the video
// renderer and the sound chip with its 68000, driven one frame at a time by the scheduler.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "console/archive.h"
#include "console/devices/cd_block_state.h"
#include "console/devices/scu_block.h"
#include "console/devices/smpc_block.h"
#include "console/machine/dirty_pages.h"
#include "console/machine/video_timing.h"
#include "console/sh2/sh2.h"
#include "console/sound/m68k.h"
#include "console/sound/m68k_bus.h"
#include "console/types.h"

namespace nemrecomp::sound {
class Chip;
}
namespace nemrecomp::video {
class Renderer;
}

namespace nemrecomp::machine {

// One record of the CD track list the port fills from the disc image.
struct CdTrack {
  u8 number;
  u8 control;  // 4 for a data track, 0 for audio
  u16 reserved;
  u32 startFad;
};
static_assert(sizeof(CdTrack) == 8);

class Machine : private sound::M68KBus {
 public:
  Machine();
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  static constexpr u32 kClockSlow = 26846591;
  static constexpr u32 kClockFast = 28636364;
  static constexpr u32 kSampleRate = 44100;
  static constexpr u64 kLockstepCycles = 20000;

  std::function<u16(int port)> readPad;
  std::function<s64()> clock;

  SH2 master, slave;
  u8 slaveOn = 0;

  // ---- Memories and bus (machine.cpp, bus.cpp) -------------------------------------------------
  void LoadRom(const u8* data, size_t size);
  void Reset(bool hard);
  void SetClock(bool fast);

  u8 BusRead8(u32 address);
  u16 BusRead16(u32 address);
  u32 BusRead32(u32 address);
  void BusWrite8(u32 address, u8 value);
  void BusWrite16(u32 address, u16 value);
  void BusWrite32(u32 address, u32 value);

  // ---- Scheduler (scheduler.cpp) ---------------------------------------------------------------
  void RunFrame();
  void Run();
  void SoundSample();
  u64 SoundCatchUp(u64 cycles);
  // The sound processor from `run` of a sample's 256 clocks to its end; returns where it stopped,
  // at 256 or a little past (sound_cpu_run.cpp).
  u64 RunSoundCpu(u64 run);
  double LineRate() const;
  double FrameLines() const;

  u64 now = 0;
  u64 masterCarry = 0;
  u64 slaveCarry = 0;
  u8 frameDone = 0;
  u64 lockstep = 0;
  u32 syncLow = 0, syncHigh = 0;
  u32 clockHz = kClockSlow;
  u8 clockSelect = 0;

  // ---- Video timing (video_timing.cpp) -----------------------------------------------------------
  void VdpReset();
  void VdpUpdateResolution();
  void VdpPhase();
  void VdpLineEnd();
  void Vdp1Draw();
  void Vdp1Swap();
  u16 Vdp1ReadRegister(u32 offset);
  void Vdp1WriteRegister(u32 offset, u16 value);
  u16 Vdp2ReadRegister(u32 offset);
  void Vdp2WriteRegister(u32 offset, u16 value);

  VideoTiming vdp;

  // ---- Save state (machine_state.cpp) -------------------------------------------------------------
  void Serialize(Archive& ar);
  // The bytes of the memories a state holds: all but a small part of every state stream.
  size_t StateMemoryBytes() const;

  // ---- System control unit (scu.cpp) -----------------------------------------------------------
  void ScuReset();
  void ScuRaise(u32 bit);
  void ScuUpdateInterrupt();
  void AcknowledgeExternalInterrupt(SH2& cpu);
  u32 ScuRead(u32 offset);
  void ScuWrite(u32 offset, u32 value);
  void ScuTriggerDma(u8 factor);
  void ScuRunDma(u32 level);

  // ---- Peripheral controller (smpc.cpp) --------------------------------------------------------
  u8 SmpcRead(u32 offset);
  void SmpcWrite(u32 offset, u8 value);
  void SmpcCommand();
  void SmpcPeripheralReport();
  void SmpcStatusReport();
  void SmpcReset();

  // ---- CD block (cd_block.cpp) -----------------------------------------------------------------
  void CdReset();
  u16 CdRead(u32 offset);
  void CdWrite(u32 address, u16 value);
  void CdCommand();
  void CdReport(u8 status);
  void CdResumeIfRoom();
  void CdSectorRange(u32& first, u32& count);
  void CdPeriodic();

  // ---- Device state blocks, stored raw in save states --------------------------------------------
  ScuBlock scu;
  SmpcBlock smpc;
  CdBlock cd;
  std::vector<CdTrack> discTracks;  // filled by the port from the disc image
  u32 leadOut = 0;

  // ---- Memories ------------------------------------------------------------------------------------
  std::vector<u8> highRam, lowRam, rom, soundRam;
  std::vector<u8> vdp1Ram;
  std::array<std::vector<u8>, 2> framebuffers;
  std::vector<u8> vdp2Ram, colorRam;
  // Moves on with every change to colour RAM (the renderer's palette follows it).
  u64 colorRamChanges = 0;
  // The pages of the memories above written since rollback's snapshot store last took them; the
  // framebuffers and colour RAM are not followed (the store takes them whole).
  DirtyPages written;
  u8* highRamData = nullptr;
  u8* lowRamData = nullptr;
  u8* romData = nullptr;

  std::array<u64, 256> smpcCommandCounts{};
  std::array<u64, 256> cdCommandCounts{};

  std::unique_ptr<video::Renderer> renderer;
  std::unique_ptr<sound::Chip> chip;
  sound::M68K m68k;
  u8 soundCpuOn = 0;
  u64 soundCpuCarry = 0;
  // The last counting loop whose plain pass took no interrupt: where it stands, its first word,
  // the interrupt inputs after that pass and the pass's clocks. The same loop met with the same
  // inputs takes none either, so it is counted without a plain pass. Derived, never stored.
  struct CountedLoop {
    u32 pc = 0xFFFFFFFF;
    u16 word = 0;
    u8 level = 0, level7Seen = 0, mask = 0;
    u64 clocks = 0;
  } countedLoop;
  u64 nextSample = 0;
  u64 sampleFraction = 0;

 private:
  void SerializeComponents(Archive& ar);
  // The input-capture addresses: one processor latches its timer, the other is told to look again.
  void InputCapture(u32 address);
  // The sound chip's main-side request: status bit 6 of the control unit.
  void SoundRequest(bool request);
  u16 ColorRamOffset(u32 address) const;
  u8* DrawFramebuffer();

  u8 Read8(u32 address) override;
  u16 Read16(u32 address) override;
  void Write8(u32 address, u8 value) override;
  void Write16(u32 address, u16 value) override;
};

}  // namespace nemrecomp::machine
