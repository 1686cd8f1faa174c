// The runtime's end of run: its reports, the lift check's results and coverage, the block
// database, the statistics; then the runtime context is released and no processor may run again.
#pragma once

namespace nemrecomp {

// Does nothing when no runtime is attached.
void Finish();

}  // namespace nemrecomp
