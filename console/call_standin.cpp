// STAND-IN until the code runtime lands: with no runtime attached no call is made as a host call,
// so every guest call is refused and the caller returns to whoever runs it.
#include "console/translated.h"

namespace nemrecomp {

bool Call(machine::SH2&, u64, int, u32) { return false; }

}  // namespace nemrecomp
