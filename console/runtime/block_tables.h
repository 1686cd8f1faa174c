// The tables that tie translated SH-2 code to the runtime: for each translation, the guest address,
// the exact guest instruction words it was made from, and the host function. The runtime enters a
// translation only while those words still equal guest memory.
#pragma once

#include "console/types.h"

namespace nemrecomp::machine {
class SH2;
}

namespace nemrecomp {

// The signature of every translation: a block ignores `entry`; a function starts at that entry.
using Translation = void (*)(machine::SH2& cpu, u64 limit, unsigned entry);

struct BlockRecord {
  u32 address;
  u16 codeWords;
  const u16* code;  // guest byte order (big-endian words), as the instructions stand in memory
  Translation handler;  // the run-mode-0 handler; no table of this program sets one
  Translation function;
};

struct FunctionEntry {
  s32 offset;  // from the function's address; may be negative
  u16 codeBytes;
  const u8* code;  // guest byte order
};

struct FunctionRecord {
  u32 address;
  Translation function;
  const FunctionEntry* entries;
  u16 entryCount;
};

struct BlockTable {
  const BlockRecord* blocks;
  u64 blockCount;
  const FunctionRecord* functions;
  u64 functionCount;
};

// The set index, filled by the translated program's static initialisation (the sets are linked
// whole) and only read by the runtime. Without translations it stays empty.
extern const BlockTable* g_blockTables;
extern u64 g_blockTableCount;

// One set of translations; the generator makes each set one instance, with its blocks `n<ADDR>_<i>`
// and functions `f<ADDR>_<i>` as static members.
template <int N>
struct BlockSet;

}  // namespace nemrecomp
