// Processor diagnostics switched on from the environment: the interpreter's call graph.
#pragma once

#include "console/sh2/sh2.h"

namespace nemrecomp::machine {

// Set when NEMRECOMP_CALL_GRAPH names a file; every interpreted BSR, BSRF and JSR is then counted.
extern bool g_callGraphOn;
void RecordCall(const SH2& cpu, u32 site, u32 target);

}  // namespace nemrecomp::machine
