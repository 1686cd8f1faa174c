/*
 * Keeps the one note on show and carries out the state, slot and reset-point actions that produce
 * notes. Show sets a text and starts its hold; Standing, called repeatedly, leaves a held note
 * alone and afterwards replaces it with the pause or speed text. Each text goes through SetText,
 * which keeps the copy here and the HUD's note in step.
 */
#include "port/window/window_notes.h"

#include <cctype>
#include <cstdio>

#include "port/pictures/hud.h"

namespace port {

int StepSlot(int slot, int count, bool after) {
  const int n = count < 1 ? 9 : count;
  // The slot is made zero-based, stepped and wrapped. Adding n before the second remainder handles
  // the negative case: slot 1 of 9 going back gives -1, then 8, then slot 9.
  return ((slot - 2 + (after ? 2 : 0)) % n + n) % n + 1;
}

void WindowNotes::SetText(const std::string& text) {
  text_ = text;
  SetHudNote(text);
}

void WindowNotes::Show(const std::string& text) {
  SetText(text);
  holdUntil_ = clock_.NowNs() + kHoldNs;
}

void WindowNotes::ScratchSave(const std::string& what) {
  // The flag is set only once the warning is really shown, so calls in a run that keeps its saves
  // do not use it up.
  if (scratchNoted_ || !port_.ScratchRun()) return;
  scratchNoted_ = true;
  Show(what + " FOR THIS RUN ONLY: START FROM THE LAUNCHER, OR PASS --backup FILE, TO KEEP IT");
}

bool WindowNotes::Held() {
  // Zero means no hold. A note shown at 2.0 s lapses at 3.5 s exactly, but its text stays until
  // Standing replaces it.
  if (holdUntil_ != 0 && clock_.NowNs() >= holdUntil_) holdUntil_ = 0;
  return holdUntil_ != 0;
}

void WindowNotes::StateAction(unsigned flags) {
  Menu& menu = port_.GameMenu();
  const int slot = menu.menu.slot;
  std::string error;
  if (flags & kStateSave) {
    if (port_.SaveState(port_.StatePath(slot), error)) {
      Show("STATE SAVED  SLOT " + std::to_string(slot));
      // Comes after Show because the warning, when due, replaces the plain note and repeats its
      // text.
      ScratchSave("STATE SAVED  SLOT " + std::to_string(slot));
    } else {
      std::fprintf(stderr, "state %d: %s\n", slot, error.c_str());
      Show("STATE NOT SAVED");
    }
    return;
  }
  if (flags & kStateLoad) {
    if (port_.LoadState(port_.StatePath(slot), error)) {
      Show("STATE LOADED  SLOT " + std::to_string(slot));
    } else {
      std::fprintf(stderr, "state %d: %s\n", slot, error.c_str());
      Show("NO STATE IN SLOT " + std::to_string(slot));
    }
    return;
  }
  if (flags & (kSlotBefore | kSlotAfter)) {
    menu.menu.slot = StepSlot(slot, menu.menu.config.slots, (flags & kSlotAfter) != 0);
    std::string line = menu.SlotLine(menu.menu.slot);
    // The cast is needed because toupper is undefined for negative char values.
    for (char& c : line) c = char(std::toupper(static_cast<unsigned char>(c)));
    Show(line);
  }
}

void WindowNotes::ResetPointAction(bool set) {
  std::string error;
  const bool ok = set ? port_.SetResetPoint(error) : port_.GoToResetPoint(error);
  Show(ok ? (set ? "RESET POINT SET" : "RESET") : error);
}

std::string WindowNotes::SpeedNote() { return std::string("SPEED ") + port_.GameMenu().Rate().label; }

void WindowNotes::Standing(bool paused, bool stepKeyO, bool pauseKeyP) {
  if (Held()) return;
  const Menu::Speed rate = port_.GameMenu().Rate();
  if (paused)
    SetText(std::string("PAUSED  ") + (stepKeyO ? "O" : "F8") + ": A FRAME ON  " + (pauseKeyP ? "P" : "F4") +
            ": GO ON");
  else if (rate.numerator != rate.denominator)
    SetText(SpeedNote());
  else
    SetText("");
}

}  // namespace port
