// A translated block written by hand in the shape the generator produces, for testing and timing
// the runtime without the translator: at 0x06004000, "add #1,r0; bra 0x06004000; nop".
#pragma once

#include "console/runtime/block_tables.h"
#include "console/runtime/chain.h"
#include "console/sh2/sh2.h"

namespace handmade {

inline constexpr nemrecomp::u32 kAddress = 0x06004000;
inline const nemrecomp::u16 kCode[3] = {0x7001, 0xAFFD, 0x0009};  // as big-endian guest words
inline const nemrecomp::u8 kBytes[6] = {0x70, 0x01, 0xAF, 0xFD, 0x00, 0x09};

inline int g_runs = 0;

// Its passes are counted apart and added where the block hands the processor back, so that the
// count is no store the loop waits on.
inline void Block(nemrecomp::machine::SH2& cpu, nemrecomp::u64 limit, unsigned) {
  nemrecomp::u32 R[16];
  R[0] = cpu.R[0];
  const nemrecomp::u32 base = cpu.PC;
  nemrecomp::u64 cyc = cpu.cycles;
  nemrecomp::SelfLoop loop(cpu, &Block);
  int runs = 0;
  for (;;) {
    ++runs;
    R[0] += 1;
    cyc += 1 + 2 + 1;
    const nemrecomp::u8 pending = (((cpu.SR >> 4) & 15) < cpu.pendingLevel) ? 1 : 0;
    if (loop.Again(cyc, limit, pending, R[0])) continue;
    cpu.delayTarget = base;
    cpu.inDelaySlot = 0;
    cpu.interruptsAllowed = 1;
    cpu.interruptPending = pending;
    cpu.exitCode = 255;
    g_runs += runs;
    runs = 0;
    cpu.R[0] = R[0];
    cpu.PC = base;
    cpu.cycles = cyc;
    if (loop.Chain(cpu, limit)) {
      R[0] = cpu.R[0];
      cyc = cpu.cycles;
      continue;
    }
    return;
  }
}

// The table's code arrays hold guest byte order; the host is little-endian, so the words above are
// stored swapped in memory order.
inline const nemrecomp::u16* GuestOrderWords() {
  static nemrecomp::u16 words[3];
  for (int i = 0; i < 3; ++i) words[i] = nemrecomp::u16((kCode[i] >> 8) | (kCode[i] << 8));
  return words;
}

inline const nemrecomp::BlockTable* Tables() {
  static const nemrecomp::BlockRecord blocks[] = {{kAddress, 3, GuestOrderWords(), nullptr, &Block}};
  static const nemrecomp::BlockTable table{blocks, 1, nullptr, 0};
  return &table;
}

}  // namespace handmade
