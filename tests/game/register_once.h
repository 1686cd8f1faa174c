// The game's registration appends to process-wide lists, so the tests of one program run it once.
#pragma once

#include "console/runtime/runtime.h"

inline void RegisterGameOnce() {
  static const bool done = [] {
    nemrecomp::RegisterGame();
    return true;
  }();
  (void)done;
}
