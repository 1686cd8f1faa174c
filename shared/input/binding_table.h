// The game's input list: the console pad's buttons, the program's save-state and quit actions and
// the button combinations, with their default keys and gamepad buttons. Both programs list the same
// inputs: the game program plays them, the launcher lets the player bind them.
#pragma once

#include <vector>

#include "shared/input/bindings.h"
#include "shared/menu/button_legend.h"

namespace port {

// The combination inputs, parsed once from their legend.
const std::vector<LegendPair>& Combos();

// The 22 inputs for two players, built once and kept for the process.
const recomp::Bindings& BindingTable();

// The index of the input with this name; -1 when none has it.
int BindingIndex(const recomp::Bindings& list, const char* name);

// The key the game's window always acts on for this input, bound or not (F5 saves a state, F9
// loads it, F6 and F7 step the slot); 0 for an input the window gives no key of its own.
int WindowKeyFor(const char* name);

}  // namespace port
