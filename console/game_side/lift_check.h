// The lift check: holds a rewrite lift to its claim of doing exactly what the game's routine does,
// by running both on the same machine state and comparing, and reports the results at the end.
#pragma once

#include "console/runtime/runtime.h"

namespace nemrecomp {

// A checked call of a rewrite: runs the rewrite, puts the machine back, runs the game's own code
// and compares. The machine keeps the game's outcome. False when the rewrite declined.
bool CheckLift(Runtime& rt, machine::SH2& cpu, const Lift& lift, LiftCheckRecord& record);

// The end-of-run part: merges the coverage file named by NEMRECOMP_LIFT_COVERAGE, then one report
// per checked rewrite with the halfwords of the game's routine that no checked call reached.
void ReportLiftChecks(Runtime& rt);

}  // namespace nemrecomp
