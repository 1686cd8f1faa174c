// The whole emulated console: memories, the main bus, both SH-2 processors, the devices, the video
// renderer and the sound chip with its 68000, driven one frame at a time by the scheduler.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "console/archive.h"
#include "console/cd_block_state.h"
#include "console/scu_block.h"
#include "console/smpc_block.h"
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

class SH2;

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

  std::function<u16(int port)> readPad;
  std::function<s64()> clock;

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
  u8* highRamData = nullptr;
  u8* lowRamData = nullptr;
  u8* romData = nullptr;

  std::array<u64, 256> smpcCommandCounts{};
  std::array<u64, 256> cdCommandCounts{};

  std::unique_ptr<video::Renderer> renderer;
  std::unique_ptr<sound::Chip> chip;
  sound::M68K m68k;
  u8 soundCpuOn = 0;
  u8 slaveOn = 0;

 private:
  u8 Read8(u32 address) override;
  u16 Read16(u32 address) override;
  void Write8(u32 address, u8 value) override;
  void Write16(u32 address, u16 value) override;
};

}  // namespace nemrecomp::machine
