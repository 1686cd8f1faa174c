/*
 * Turns the controllers section into a map from gamepad identity to slot, and back, then hands the
 * open gamepads to players by it. PadIdentity makes the text that serves as the key, so the
 * identities given to ChoosePlayerPads have to be formed the same way as the stored ones. Slots
 * count players from 0 in memory and from 1 in the file, with negative values for the two special
 * cases.
 */
#include "shared/input/controller_slots.h"

#include <set>

#include "shared/input/bindings.h"

namespace recomp {

namespace {

enum class SlotRead { kSlot, kOutOfRange };

// The value's leading decimal number as the C library reads one (sign, then digits), when there is
// one; digits past any plausible player number only keep it out of range.
bool LeadingNumber(const std::string& value, long& number) {
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i >= value.size() || value[i] < '0' || value[i] > '9') return false;
  number = 0;
  // Growth stops once the number reaches 1000, so a long run of digits cannot overflow: "99999"
  // goes 9, 99, 999, 9999 and stays there.
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    if (number < 1000) number = number * 10 + (value[i] - '0');
  if (negative) number = -number;
  return true;
}

SlotRead ReadSlot(const std::string& value, int& slot) {
  if (value == "none") {
    slot = kSlotNoPlayer;
    return SlotRead::kSlot;
  }
  long number = 0;
  // Text without a leading number, "auto" and an empty value included, means any player; "2nd"
  // still reads as 2 and gives slot 1.
  if (!LeadingNumber(value, number)) {
    slot = kSlotAnyPlayer;
    return SlotRead::kSlot;
  }
  if (number < 1 || number > 4) return SlotRead::kOutOfRange;
  slot = int(number - 1);
  return SlotRead::kSlot;
}

void Warn(const Ini& settings, std::vector<std::string>* warnings, const std::string& key, const std::string& why) {
  BindingWarning(warnings, "bindings: " + settings.path().string() + ": [" + kControllersSection + "] " + key +
                               ": " + why + ", line skipped");
}

}  // namespace

ControllerSlots ReadControllerSlots(const Ini& settings, std::vector<std::string>* warnings) {
  // Lines are read by the rules the writer stores by (headers in brackets, the first setting of a
  // key counts), so an entry the launcher rewrote is the one read.
  ControllerSlots slots;
  std::set<std::string> seen;
  bool inside = false;
  for (const std::string& raw : settings.lines()) {
    const std::string line = TrimIni(raw);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      inside = TrimIni(line.substr(1, line.size() - 2)) == kControllersSection;
      continue;
    }
    if (!inside || line.empty() || line[0] == '#' || line[0] == ';') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = TrimIni(line.substr(0, eq));
    // A key counts as seen even if its line is then skipped, so a later repeat does not take its
    // place.
    if (key.empty() || !seen.insert(key).second) continue;
    if (line.size() > kMaxBindingLine) {
      Warn(settings, warnings, key.substr(0, 40), "over-long line");
      continue;
    }
    const std::string value = TrimIni(line.substr(eq + 1));
    int slot = kSlotAnyPlayer;
    if (ReadSlot(value, slot) == SlotRead::kOutOfRange) {
      Warn(settings, warnings, key, "no player " + value);
      continue;
    }
    slots[key] = slot;
  }
  return slots;
}

ControllerSlots ReadControllerSlots(const std::string& settings_path) {
  if (settings_path.empty()) return {};
  Ini settings(settings_path);
  settings.load();
  return ReadControllerSlots(settings);
}

void WriteControllerSlots(Ini& settings, const ControllerSlots& slots) {
  for (const auto& [key, slot] : slots) {
    // Slot 2 is written as "3", which ReadSlot turns back into 2.
    const std::string value = slot == kSlotNoPlayer ? "none" : slot < 0 ? "auto" : std::to_string(slot + 1);
    settings.set(kControllersSection, key, value);
  }
}

// For the list X, Y, X, index 2 finds one earlier twin and gives "X-2", while index 0 stays plain
// "X".
std::string PadIdentity(const std::vector<std::string>& guids, size_t index) {
  if (index >= guids.size()) return {};
  size_t earlier = 0;
  for (size_t i = 0; i < index; ++i)
    if (guids[i] == guids[index]) ++earlier;
  return earlier == 0 ? guids[index] : guids[index] + "-" + std::to_string(earlier + 1);
}

void ChoosePlayerPads(const ControllerSlots& slots, const std::vector<std::string>& open_pads, int players,
                      int player_pads[4]) {
  const int count = players < 0 ? 0 : players > 4 ? 4 : players;
  for (int p = 0; p < 4; ++p) player_pads[p] = -1;
  std::vector<int> free_pads;
  for (size_t i = 0; i < open_pads.size(); ++i) {
    const auto found = open_pads[i].empty() ? slots.end() : slots.find(open_pads[i]);
    const int slot = found == slots.end() ? kSlotAnyPlayer : found->second;
    if (slot == kSlotNoPlayer) continue;
    // A pad whose player already has one, or lies beyond count, is not dropped but joins the free
    // ones.
    if (slot >= 0 && slot < count && player_pads[slot] < 0) {
      player_pads[slot] = int(i);
    } else {
      free_pads.push_back(int(i));
    }
  }
  size_t next = 0;
  // With two players and pads A (any), B and C (both slot 0), B goes to player 0, A fills player 1
  // and C is left over.
  for (int p = 0; p < count && next < free_pads.size(); ++p)
    if (player_pads[p] < 0) player_pads[p] = free_pads[next++];
}

}  // namespace recomp
