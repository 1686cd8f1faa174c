// Emission: the C++ of translations and their tables. Only this stage knows C++ syntax; the rules
// of translation (cycles, returns, interrupt tests, loops) can be read here in one place.
#pragma once

#include <string>
#include <vector>

#include "tools/translator/analysis.h"

namespace translator {

struct EmitOptions {
  // Empty: the translations are the program's own (nemrecomp::BlockSet, and the set index fills
  // nemrecomp::g_blockTables). Otherwise everything goes into nemrecomp::<name> with its own index
  // `kBlockTables`/`kBlockTableCount`, so several programs' translations can live in one binary.
  std::string nameSpace;
  u32 blocksPerSet = 400;
  u32 shards = 1;  // source files; set N goes to shard N % shards
};

// One source text per shard; the set index is in shard 0.
std::vector<std::string> EmitProgram(const std::vector<Block>& blocks,
                                     const std::vector<Function>& functions,
                                     const EmitOptions& options);

// The C++ body statements of one block's translation (exposed for tests of single blocks).
std::string EmitBlockBody(const Block& block);

}  // namespace translator
