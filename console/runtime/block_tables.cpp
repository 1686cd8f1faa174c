/*
 * Defines the index of translation sets, constant-initialised before any dynamic initialiser runs.
 */
#include "console/runtime/block_tables.h"

namespace nemrecomp {

const BlockTable* g_blockTables = nullptr;
u64 g_blockTableCount = 0;

}  // namespace nemrecomp
