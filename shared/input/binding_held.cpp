/*
 * Goes through the players in turn and stops at the first whose bound key, pad button or pad axis
 * is down, using only the state the caller passes in.
 */
#include "shared/input/binding_held.h"

namespace recomp {

bool BindingHeld(const BindTable& table, const Bindings& list, int input, const uint8_t* keys, int key_count,
                 const PadState* const* pads) {
  if (input < 0 || input >= kMaxInputs || list.players <= 0) return false;
  const int players = list.players < kMaxPlayers ? list.players : kMaxPlayers;
  for (int p = 0; p < players; ++p) {
    // Key 0 means unbound, so place 0 of the keyboard state is not consulted.
    const int32_t key = table.keys[p][input];
    if (keys && key > 0 && key < key_count && keys[key]) return true;
    const PadState* pad = pads ? pads[p] : nullptr;
    if (!pad) continue;
    const PadInput bound = table.pads[p][input];
    if (bound.button >= 0 && pad->Held(bound.button)) return true;
    if (bound.axis >= 0 && pad->Axis(bound.axis) > kAxisPressed) return true;
  }
  return false;
}

}  // namespace recomp
