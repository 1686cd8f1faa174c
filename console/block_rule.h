// Where a block of SH-2 code ends: the one rule shared by the runtime's attachment, its run-time
// blocks, static discovery and the offline translator, so translations and runtime never disagree.
#pragma once

#include <vector>

#include "console/types.h"

namespace nemrecomp {

// The number of instructions of the block that starts at `code` (guest byte order, `bytes` long)
// for guest address `address`; delay slots of leaving branches get their bit (1 << index) in
// `slotMask`. A sync point after the first instruction always begins a new block.
u32 CutBlock(const u8* code, u32 bytes, u64& slotMask, u32 address,
             const std::vector<u32>* syncPoints = nullptr);

constexpr u32 kMaxBlockInstructions = 48;

}  // namespace nemrecomp
