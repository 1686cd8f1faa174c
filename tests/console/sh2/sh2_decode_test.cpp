// The opcode tables built before main, held to the decode rule itself: an opcode's kind is the first
// entry of the decode table it matches (ILLEGAL when none does), its cycles those of the kind.
#include <gtest/gtest.h>

#include "console/sh2/sh2.h"

namespace {

using nemrecomp::machine::g_decodeTable;
using nemrecomp::machine::g_opCycles;
using nemrecomp::machine::g_opKinds;
using nemrecomp::machine::Op;
using nemrecomp::machine::OpCycles;

TEST(Sh2Decode, EveryOpcodeTakesTheFirstEntryItMatches) {
  int wrongKinds = 0, wrongCycles = 0;
  for (uint32_t op = 0; op < 65536; ++op) {
    uint8_t kind = uint8_t(Op::ILLEGAL);
    for (const auto& e : g_decodeTable) {
      if ((op & e.mask) == e.match) {
        kind = e.kind;
        break;
      }
    }
    if (g_opKinds[op] != kind && wrongKinds++ < 8) ADD_FAILURE() << std::hex << "kind of " << op;
    if (g_opCycles[op] != OpCycles(kind) && wrongCycles++ < 8) ADD_FAILURE() << std::hex << "cycles of " << op;
  }
  EXPECT_EQ(wrongKinds, 0);
  EXPECT_EQ(wrongCycles, 0);
}

}  // namespace
