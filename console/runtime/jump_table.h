// Indexed jumps whose table the code bounds itself: a compare of the index with a constant and a
// conditional branch away from the jump, then a load from a table at an address the code states
// (MOVA or a PC-relative literal) and JMP through the loaded address or BRAF by the loaded offset.
// This is how a dense `switch` and a byte-code interpreter's dispatch look. Only a hint for
// discovery and translation: translated code still tests each target it loads at run time.
#pragma once

#include <vector>

#include "console/types.h"

namespace nemrecomp {

// The targets (offsets into `memory`, ascending, each once) of the JMP or BRAF at instruction
// `jumpIndex` of the block at offset `blockStart`, read from the table as `memory` holds it now;
// empty when the jump has no such shape. `memory` is `size` bytes of guest memory from guest
// address `base`. Only even targets inside `memory` are answered.
std::vector<u32> JumpTableTargets(const u8* memory, u32 size, u32 base, u32 blockStart, u32 jumpIndex);

}  // namespace nemrecomp
