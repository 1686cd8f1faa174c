// The test disc uses the whole machine: its program starts the 68000 on a sound program that plays
// an arpeggio (the first note's pitch checked by counting its waves), saves a file to backup
// memory through the start-up program's library, and keeps the pads' words it reads in work RAM.
#include <gtest/gtest.h>

#include <vector>

#include "console/machine/machine.h"
#include "tests/support/disc_test_util.h"
#include "tests/port/test_disc_port.h"

namespace {

class TestDiscMachine : public TestDiscPort {
 protected:
  static void Collect(int left, int, void* user) { static_cast<std::vector<int>*>(user)->push_back(left); }

  uint16_t Word(uint32_t address) const {
    const uint8_t* p = &port->machine->highRam[address & 0xFFFFF];
    return uint16_t(p[0] << 8 | p[1]);
  }
};

TEST_F(TestDiscMachine, SoundBackupAndPads) {
  StartPort();
  std::vector<int> left;
  port->audioOut = &Collect;
  port->audioUser = &left;
  port->pads[0] = 0x8000;  // right
  port->pads[1] = 0x2400;  // down and A
  for (int i = 0; i < 40; ++i) port->RunFrame();
  port->audioOut = nullptr;

  EXPECT_EQ(port->machine->soundCpuOn, 1) << "the 68000 runs";
  // The first note alone, from its start: 220 Hz crosses zero 44 times in a tenth of a second.
  size_t onset = 0;
  while (onset < left.size() && left[onset] == 0) ++onset;
  ASSERT_LT(onset + 4410, left.size()) << "the sound program never played";
  int crossings = 0;
  for (size_t i = onset + 1; i < onset + 4410; ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
  EXPECT_NEAR(crossings, 44, 3);

  EXPECT_EQ(Word(0x06080004), 0x8000) << "pad 1's word as the program read it";
  EXPECT_EQ(Word(0x06080006), 0x2400);
  EXPECT_GT(Word(0x0608000A), 0) << "pad 2's down moved the position";
  EXPECT_EQ(Word(0x06080008), 0);
  EXPECT_GT(port->machine->BusRead16(0x05C0006C), 150) << "pad 1's right moved the sprite from x 150";
  EXPECT_EQ(port->machine->BusRead32(0x0608000C), 0u) << "the backup library's write answered: saved";
  const std::vector<uint8_t> backup = disctest::Load(dir + "/saves/backup.bin");
  const std::string text(backup.begin(), backup.end());
  EXPECT_NE(text.find("KESTRUNE_TD"), std::string::npos);
  EXPECT_NE(text.find("THE TEST DISC!!"), std::string::npos);
}

}  // namespace
