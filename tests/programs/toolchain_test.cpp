// The console test programs are assembled at build time and embedded byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/console_programs.h"

namespace {
std::vector<uint8_t> Bytes(const testprog::Program* p) { return {p->bytes, p->bytes + p->size}; }
}  // namespace

TEST(Toolchain, Sh2ProgramIsBigEndianSh2Code) {
  const testprog::Program* p = testprog::Find("sh2/toolchain_sum");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->origin, 0x06004000u);
  // mov #0,r0 = E000; mov #10,r1 = E10A; add r1,r0 = 301C; dt r1 = 4110; bf loop = 8BFC;
  // bra done = AFFE; nop = 0009; the assembler pads to the literal with a nop.
  const std::vector<uint8_t> expected = {0xE0, 0x00, 0xE1, 0x0A, 0x30, 0x1C, 0x41, 0x10, 0x8B, 0xFC,
                                         0xAF, 0xFE, 0x00, 0x09, 0x00, 0x09, 0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(Bytes(p), expected);
}

TEST(Toolchain, M68kProgramIs68000Code) {
  const testprog::Program* p = testprog::Find("m68k/toolchain_sum");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->origin, 0x1000u);
  // moveq #0,d0 = 7000; moveq #10,d1 = 720A; add.l d1,d0 = D081; subq.l #1,d1 = 5381;
  // bne.s loop = 66FA; stop #$2700 = 4E72 2700; then the long.
  const std::vector<uint8_t> expected = {0x70, 0x00, 0x72, 0x0A, 0xD0, 0x81, 0x53, 0x81, 0x66, 0xFA,
                                         0x4E, 0x72, 0x27, 0x00, 0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(Bytes(p), expected);
}

TEST(Toolchain, UnknownProgramIsNotFound) { EXPECT_EQ(testprog::Find("sh2/no_such_program"), nullptr); }
