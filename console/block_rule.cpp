/*
 * Counts how many big-endian 16-bit instructions from a start address form one block, classifying
 * each through the opcode table.
 */
#include "console/block_rule.h"

#include <algorithm>

#include "console/sh2.h"

namespace nemrecomp {

using machine::Op;

namespace {

bool IsDelayedBranch(Op k) {
  switch (k) {
    case Op::BTS: case Op::BFS: case Op::BRA: case Op::BRAF: case Op::BSR: case Op::BSRF:
    case Op::JMP: case Op::JSR: case Op::RTE: case Op::RTS:
      return true;
    default:
      return false;
  }
}

}  // namespace

u32 CutBlock(const u8* code, u32 bytes, u64& slotMask, u32 address,
             const std::vector<u32>* syncPoints) {
  slotMask = 0;
  u32 i = 0;
  auto kindAt = [&](u32 index) {
    return Op(machine::g_opKinds[(u32(code[2 * index]) << 8) | code[2 * index + 1]]);
  };
  while (i < kMaxBlockInstructions && 2 * i + 2 <= bytes) {
    if (syncPoints != nullptr && i > 0 &&
        std::find(syncPoints->begin(), syncPoints->end(), address + 2 * i) != syncPoints->end()) {
      break;
    }
    const Op k = kindAt(i);
    if (k == Op::SLEEP || k == Op::TRAPA || k == Op::ILLEGAL) break;
    if (!IsDelayedBranch(k)) {
      ++i;
      continue;
    }
    // A branch and its slot must stay together, so a branch at index 47 is left to begin the next
    // block.
    if (i == kMaxBlockInstructions - 1 || 2 * i + 4 > bytes) break;
    const Op slot = kindAt(i + 1);
    if (machine::IllegalInSlot(slot) || slot == Op::SLEEP) break;
    // These branches can fall through, so the block runs on past the slot, which gets no bit in
    // slotMask.
    if (k == Op::BTS || k == Op::BFS) {
      i += 2;
      continue;
    }
    slotMask |= u64(1) << (i + 1);
    return i + 2;
  }
  // The result is 0 when the very first instruction cannot be part of a block.
  return i;
}

}  // namespace nemrecomp
