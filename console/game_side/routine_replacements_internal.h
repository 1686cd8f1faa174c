// What the file routines and the controller routines share inside the replacements.
#pragma once

#include "console/archive.h"

namespace nemrecomp::shared {

// The controller's flags and request clock in the save state; reading drops a pending check.
void PeripheralState(Archive& ar);
// The exit-time summary of the controller check (prints only when requests were checked).
void PeripheralSummary();

}  // namespace nemrecomp::shared
