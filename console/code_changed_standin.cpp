// Stand-in until the code runtime lands: advancing the epoch is what makes stored code be checked
// again. Delete this file with the runtime's own CodeChanged.
#include "console/code_changed.h"

#include "console/code_tracking.h"

namespace nemrecomp {
void CodeChanged() { machine::BumpCodeEpoch(); }
}  // namespace nemrecomp
