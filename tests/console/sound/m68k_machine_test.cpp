// The 68000 inside the machine: its program in sound RAM, the sound chip's registers on its bus
// and the chip's interrupt level as its input, paced at 256 clocks per output sample.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/machine/machine.h"
#include "console/sound/chip.h"
#include "tests/support/console_programs.h"

namespace {

using namespace nemrecomp;

TEST(M68kMachine, TimerInterruptWakesTheDriverEvery256Samples) {
  machine::Machine m;
  m.Reset(true);
  const testprog::Program* p = testprog::Find("m68k/timer_driver");
  ASSERT_NE(p, nullptr);
  std::copy(p->bytes, p->bytes + p->size, m.soundRam.begin() + p->origin);
  m.soundCpuOn = 1;
  m.m68k.Reset(true);
  // Timer A, reloaded with 255, fires at the sample that loads it (the first) and every 256 after.
  for (int i = 0; i < 2560; ++i) m.SoundSample();
  EXPECT_EQ(m.m68k.d[2], 10u);
  EXPECT_EQ(m.m68k.d[3], 10u);  // each interrupt ended the STOP once
  EXPECT_TRUE(m.m68k.stopped);
  EXPECT_EQ(m.m68k.interruptLevel, 0);  // acknowledged
}

}  // namespace
