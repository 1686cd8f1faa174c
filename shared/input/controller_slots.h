// Which gamepad plays which player. The settings file's section "controllers" maps a gamepad's
// identity to a slot; the gamepads open at a time are given to players from it, the rest to the
// players still without one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shared/settings/ini.h"

namespace recomp {

inline constexpr const char* kControllersSection = "controllers";

// Slot values: 0 to 3 for players 1 to 4, or one of these.
inline constexpr int kSlotAnyPlayer = -1;
inline constexpr int kSlotNoPlayer = -2;

using ControllerSlots = std::map<std::string, int>;

// Section "controllers": "none" keeps the pad out, "1" to "4" name a player, anything else means any
// free player; a player number out of range or an over-long line is skipped with a warning (to
// `warnings` when given, else stderr). An empty
// path or a missing file gives no entries.
ControllerSlots ReadControllerSlots(const std::string& settings_path);
ControllerSlots ReadControllerSlots(const Ini& settings, std::vector<std::string>* warnings = nullptr);

// Stores every entry ("none", "auto" or the player number); the caller saves the file.
void WriteControllerSlots(Ini& settings, const ControllerSlots& slots);

// A gamepad's identity: its GUID text, and for the n-th further pad of the same GUID in the
// platform's list, "-" and n + 1 after it ("...", "...-2"), so that two pads of one model differ.
// guids: the platform's list of gamepads in its order; index: the pad's place in it.
std::string PadIdentity(const std::vector<std::string>& guids, size_t index);

// Gives the open gamepads (identities in the order they were opened) to the first `players` players
// (at most 4): pads with a slot of a player first, then the free ones in order to the players still
// without one. player_pads[p] becomes the index of player p's pad among the open ones, or -1.
void ChoosePlayerPads(const ControllerSlots& slots, const std::vector<std::string>& open_pads, int players,
                      int player_pads[4]);

}  // namespace recomp
