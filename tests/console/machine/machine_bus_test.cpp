#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/machine/machine.h"
#include "console/sound/chip.h"
#include "console/video/renderer.h"

using namespace nemrecomp;
using nemrecomp::machine::Machine;

namespace {

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = std::make_unique<Machine>();
    m->Reset(true);
  }
  std::unique_ptr<Machine> m;
};

TEST_F(BusTest, AddressesWithoutADeviceReadAllOnes) {
  for (u32 address : {0x00180000u, 0x001FFFFCu, 0x00300000u, 0x00ABCDE0u, 0x00FFFFFCu, 0x01000000u,
                      0x01800000u, 0x02000000u, 0x04000000u, 0x057FFFFCu, 0x05900000u}) {
    SCOPED_TRACE(testing::Message() << std::hex << address);
    EXPECT_EQ(m->BusRead8(address), 0xFF);
    EXPECT_EQ(m->BusRead8(address + 1), 0xFF);
    EXPECT_EQ(m->BusRead16(address), 0xFFFF);
    EXPECT_EQ(m->BusRead32(address), 0xFFFFFFFFu);
  }
}

TEST_F(BusTest, WritesWithoutADeviceAreIgnored) {
  m->BusWrite32(0x00300000, 0x12345678);
  m->BusWrite8(0x02000001, 0x12);
  m->BusWrite16(0x05900000, 0x1234);
  EXPECT_EQ(m->BusRead32(0x00300000), 0xFFFFFFFFu);
  EXPECT_EQ(m->BusRead16(0x05900000), 0xFFFF);
}

// Each memory region, its mirror stride and the vector behind it.
struct MirrorCase {
  u32 base;
  u32 mirror;  // an address that must alias base
  std::vector<u8> Machine::*memory;
  u32 offset;  // of base within the memory
};

TEST_F(BusTest, MemoriesAreBigEndianAndMirrored) {
  const MirrorCase cases[] = {
      {0x00200100, 0x00200100, &Machine::lowRam, 0x100},
      {0x06000100, 0x06100100, &Machine::highRam, 0x100},
      {0x06000100, 0x07F00100, &Machine::highRam, 0x100},
      {0x05A00100, 0x05A80100, &Machine::soundRam, 0x100},
      {0x05C00100, 0x05C00100, &Machine::vdp1Ram, 0x100},
      {0x05E00100, 0x05E80100, &Machine::vdp2Ram, 0x100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mirror);
    m->BusWrite32(c.base, 0x11223344);
    const std::vector<u8>& mem = (*m).*c.memory;
    EXPECT_EQ(mem[c.offset], 0x11);
    EXPECT_EQ(mem[c.offset + 3], 0x44);
    EXPECT_EQ(m->BusRead32(c.mirror), 0x11223344u);
    EXPECT_EQ(m->BusRead16(c.mirror + 2), 0x3344);
    EXPECT_EQ(m->BusRead8(c.mirror + 1), 0x22);
    m->BusWrite8(c.mirror + 3, 0xAB);
    m->BusWrite16(c.mirror, 0xCDEF);
    EXPECT_EQ(m->BusRead32(c.base), 0xCDEF33ABu);
  }
}

TEST_F(BusTest, RomIsReadOnlyAndMirroredTwice) {
  std::vector<u8> image = {0x06, 0x00, 0x40, 0x00, 0x06, 0x0F, 0xFF, 0xF0};
  m->LoadRom(image.data(), image.size());
  EXPECT_EQ(m->BusRead32(0), 0x06004000u);
  EXPECT_EQ(m->BusRead32(0x80004), 0x060FFFF0u);
  EXPECT_EQ(m->BusRead8(8), 0xFF);  // the rest keeps its fill
  m->BusWrite8(0, 0x12);
  m->BusWrite16(2, 0x1234);
  m->BusWrite32(4, 0);
  EXPECT_EQ(m->BusRead32(0), 0x06004000u);
  EXPECT_EQ(m->BusRead32(4), 0x060FFFF0u);
}

TEST_F(BusTest, LoadRomStopsAtTheRomSize) {
  std::vector<u8> image(0x90000, 0x5A);
  m->LoadRom(image.data(), image.size());
  EXPECT_EQ(m->rom.size(), 0x80000u);
  EXPECT_EQ(m->BusRead8(0x7FFFF), 0x5A);
}

TEST_F(BusTest, Vdp2RegisterBytesAreHalvesOfTheirWord) {
  m->BusWrite16(0x05F8000E, 0x1234);  // RAMCTL reads back as written
  EXPECT_EQ(m->BusRead8(0x05F8000E), 0x12);
  EXPECT_EQ(m->BusRead8(0x05F8000F), 0x34);
  m->BusWrite8(0x05F8000F, 0xAB);
  EXPECT_EQ(m->BusRead16(0x05F8000E), 0x12AB);
  m->BusWrite16(0x05F80000, 0x8001);
  m->BusWrite8(0x05F80001, 0x03);
  EXPECT_EQ(m->BusRead8(0x05F80001), 0x03);
  EXPECT_EQ(m->BusRead16(0x05F80000), 0x8003);
}

TEST_F(BusTest, ControlUnitHalvesMergeIntoTheWholeRegister) {
  m->BusWrite16(0x05FE00A2, 0x0005);  // low half of the interrupt mask
  EXPECT_EQ(m->BusRead32(0x05FE00A0), 0x00000005u);
  EXPECT_EQ(m->BusRead16(0x05FE00A0), 0x0000);
  EXPECT_EQ(m->BusRead16(0x05FE00A2), 0x0005);
  m->BusWrite8(0x05FE00A3, 0x81);
  EXPECT_EQ(m->BusRead32(0x05FE00A0), 0x00000081u);
  EXPECT_EQ(m->BusRead8(0x05FE00CB), 4);  // version register
  EXPECT_EQ(m->BusRead32(0x05FE00C8), 4u);
}

TEST_F(BusTest, PeripheralControllerRegistersSitAtOddOffsets) {
  EXPECT_EQ(m->BusRead8(0x00100061), 0x80);  // SR after reset
  EXPECT_EQ(m->BusRead16(0x00100060), 0xFF80);
  EXPECT_EQ(m->BusRead8(0x00100060), 0xFF);
  EXPECT_EQ(m->BusRead8(0x00100080), 0xFF);
  EXPECT_EQ(m->BusRead16(0x00100010), 0xFFFF);
}

TEST_F(BusTest, CdBlockAnswersThroughItsWords) {
  EXPECT_EQ(m->BusRead16(0x05890008), 0x0BE1);  // HIRQ after reset
  EXPECT_EQ(m->BusRead8(0x05890008), 0x0B);
  EXPECT_EQ(m->BusRead8(0x05890009), 0xE1);
}

TEST_F(BusTest, ColourRamFoldsByTheRenderersMode) {
  m->BusWrite32(0x05F00008, 0xAABBCCDD);  // mode 0: a plain 4 KB mirror
  EXPECT_EQ(m->colorRam[8], 0xAA);
  EXPECT_EQ(m->BusRead32(0x05F01008), 0xAABBCCDDu);

  m->BusWrite16(0x05F8000E, 0x2000);  // colour-RAM mode 2
  ASSERT_EQ(m->renderer->ColorRamMode(), 2u);
  m->BusWrite32(0x05F00010, 0x11223344);  // colour 4: upper half at 2*4, lower at 0x800 + 2*4
  EXPECT_EQ(m->colorRam[8], 0x11);
  EXPECT_EQ(m->colorRam[9], 0x22);
  EXPECT_EQ(m->colorRam[0x808], 0x33);
  EXPECT_EQ(m->colorRam[0x809], 0x44);
  EXPECT_EQ(m->BusRead32(0x05F00010), 0x11223344u);
  EXPECT_EQ(m->BusRead8(0x05F00013), 0x44);
}

TEST_F(BusTest, CpuReachesTheFramebufferNotOnShow) {
  const u32 drawn = m->renderer->displayedFramebuffer ^ 1;
  m->BusWrite16(0x05C80010, 0x1234);
  EXPECT_EQ(m->framebuffers[drawn][0x10], 0x12);
  EXPECT_EQ(m->framebuffers[drawn ^ 1][0x10], 0x00);
  EXPECT_EQ(m->BusRead16(0x05CC0010), 0x1234);  // mirrored twice
  m->framebuffers[drawn ^ 1][0x20] = 0x77;
  EXPECT_EQ(m->BusRead8(0x05C80020), 0x00);
}

TEST_F(BusTest, HardResetFillsVdp1MemoryWithEndCommands) {
  EXPECT_EQ(m->BusRead16(0x05C00000), 0x8000);
  EXPECT_EQ(m->BusRead16(0x05C00002), 0x5555);
  EXPECT_EQ(m->BusRead16(0x05C00004), 0xAAAA);
  EXPECT_EQ(m->BusRead16(0x05C00020), 0x8000);
  EXPECT_EQ(m->BusRead16(0x05C7FFE0), 0x8000);
  EXPECT_EQ(m->BusRead16(0x05C7FFFE), 0x5555);
}

TEST_F(BusTest, SoftResetKeepsMemories) {
  m->BusWrite32(0x06000000, 0xDEADBEEF);
  m->Reset(false);
  EXPECT_EQ(m->BusRead32(0x06000000), 0xDEADBEEFu);
  m->Reset(true);
  EXPECT_EQ(m->BusRead32(0x06000000), 0u);
}

TEST_F(BusTest, InputCaptureWritesWakeTheOtherProcessor) {
  m->BusWrite32(0x01000000, 0);  // the slave captures; the master is told to look again
  EXPECT_EQ(m->slave.FTCSR & 0x80, 0x80);
  EXPECT_EQ(m->master.FTCSR & 0x80, 0);
  EXPECT_EQ(m->lockstep, Machine::kLockstepCycles);
  EXPECT_EQ(m->master.recalcRequest, 1);
  EXPECT_EQ(m->master.interruptPending, 1);
  EXPECT_EQ(m->slave.recalcRequest, 0);

  m->lockstep = 0;
  m->BusWrite8(0x01800001, 0);
  EXPECT_EQ(m->master.FTCSR & 0x80, 0x80);
  EXPECT_EQ(m->lockstep, Machine::kLockstepCycles);
  EXPECT_EQ(m->slave.recalcRequest, 1);
  EXPECT_EQ(m->slave.interruptPending, 1);
}

TEST_F(BusTest, ClockSelectsTheMasterRate) {
  m->SetClock(true);
  EXPECT_EQ(m->clockHz, 28636364u);
  EXPECT_EQ(m->clockSelect, 1);
  m->Reset(false);
  EXPECT_EQ(m->clockHz, 26846591u);
  EXPECT_EQ(m->clockSelect, 0);
}

// The code map covers both work RAM blocks; a store into a marked 64-byte line must advance the
// epoch so stored translated code is checked again.
class CodeMapTest : public BusTest {
 protected:
  void SetUp() override {
    BusTest::SetUp();
    map.assign(2 * kLines, 0);
    machine::g_codeHigh = m->highRamData;
    machine::g_codeLow = m->lowRamData;
    machine::g_codeMap = map.data();
    machine::g_codeRamSize = 0x100000;
  }
  void TearDown() override {
    machine::g_codeHigh = machine::g_codeLow = nullptr;
    machine::g_codeMap = nullptr;
    machine::g_codeRamSize = 0;
  }
  // High RAM's lines come first in the map, then low RAM's.
  static constexpr u64 kLines = 0x100000 / 64;
  void MarkHigh(u32 offset) { map[offset >> 6] = 1; }
  void MarkLow(u32 offset) { map[kLines + (offset >> 6)] = 1; }
  std::vector<u8> map;
};

// Lines are 64 bytes counted from each RAM's start, so the stores below stay a whole line away from
// the marked byte when they must miss it. High RAM's line 0x100 and low RAM's line 0x20 are marked:
// a store at low RAM's 0x4000 (high RAM's marked offset) or high RAM's 0x800 must miss.
TEST_F(CodeMapTest, StoresIntoTranslatedLinesAdvanceTheEpoch) {
  MarkHigh(0x4000);
  MarkLow(0x800);
  struct Store {
    u32 address;
    int width;
    u64 bumps;
  };
  const Store stores[] = {
      {0x06004000, 8, 1}, {0x06004000, 16, 1}, {0x06004040, 16, 0}, {0x06003FC0, 8, 0},
      {0x06104000, 16, 1},  // a mirror of the same line
      {0x00200800, 8, 1},  {0x00200800, 16, 1}, {0x00200840, 16, 0},
      {0x06004000, 32, 2},  // two word stores
      {0x00204000, 16, 0}, {0x06000800, 16, 0},  // the other RAM's marked offsets
  };
  for (const auto& s : stores) {
    SCOPED_TRACE(testing::Message() << std::hex << s.address << " width " << std::dec << s.width);
    const u64 before = machine::g_codeEpoch;
    if (s.width == 8) m->BusWrite8(s.address, 1);
    if (s.width == 16) m->BusWrite16(s.address, 1);
    if (s.width == 32) m->BusWrite32(s.address, 1);
    EXPECT_EQ(machine::g_codeEpoch - before, s.bumps);
  }
}

TEST_F(BusTest, SoundCpuSeesSoundRamAndNothingBeyond) {
  sound::M68KBus& bus = *m->m68k.bus;
  bus.Write16(0x001000, 0xBEEF);
  EXPECT_EQ(m->BusRead16(0x05A01000), 0xBEEF);
  EXPECT_EQ(bus.Read8(0x001001), 0xEF);
  bus.Write8(0x07FFFF, 0x42);
  EXPECT_EQ(m->soundRam[0x7FFFF], 0x42);
  EXPECT_EQ(bus.Read8(0x080000), 0);
  EXPECT_EQ(bus.Read16(0x080000), 0);
  EXPECT_EQ(bus.Read16(0x200000), 0);
  bus.Write16(0x080000, 0x1234);
  bus.Write16(0x300000, 0x1234);
  EXPECT_EQ(bus.Read16(0x080000), 0);
}

// Both processors' buses reach the same sound chip registers, mirrored every 4 KB for the 68000.
TEST_F(BusTest, SoundChipRegistersAnswerBothBuses) {
  const u16 version = m->chip->Read(0x404, true);
  sound::M68KBus& bus = *m->m68k.bus;
  EXPECT_EQ(bus.Read16(0x100404), version);
  EXPECT_EQ(bus.Read16(0x1FF404), version);
  EXPECT_EQ(bus.Read8(0x100405), u8(version));
  EXPECT_EQ(m->BusRead16(0x05B00404), version);
  EXPECT_EQ(m->BusRead8(0x05B00404), u8(version >> 8));
  EXPECT_EQ(m->BusRead32(0x05B00404), u32(version) << 16 | m->chip->Read(0x406, true));
}

}  // namespace
