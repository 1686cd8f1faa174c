/*
 * Runs a lift's function directly on the given processor; a null function gives false.
 */
#include "console/lift_check.h"

#include "console/guest.h"
#include "console/sh2.h"

namespace nemrecomp {

bool CheckLift(Runtime&, machine::SH2& cpu, const Lift& lift, LiftCheckRecord&) {
  Guest guest(cpu);
  return lift.function && lift.function(guest);
}

}  // namespace nemrecomp
