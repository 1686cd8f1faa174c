// Static discovery for the block database: from a block that ran, walks the game's code along its
// branches, calls, literal-loaded jumps and bounded jump tables, so the translator learns of
// blocks that never ran.
#pragma once

#include "console/runtime/runtime.h"

namespace nemrecomp {

// Adds every block reachable from `offset` of `region` (high work RAM only) to rt.discovered.
void StaticDiscovery(Runtime& rt, const CodeRegion& region, u32 offset);

}  // namespace nemrecomp
