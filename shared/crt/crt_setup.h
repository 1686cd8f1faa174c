// The screen on which the player widens, narrows and moves the picture on a CRT over a test pattern,
// then keeps the result for every game on the computer or cancels it.
#pragma once

#include <cstdint>

#include "shared/text/bitmap_text.h"
#include "shared/sdl/arcade_screen.h"
#include "shared/sdl/compat.h"
#include "shared/sdl/crt_geometry.h"

namespace recomp {

struct CrtSetup {
  bool open = false;
  sdl::CrtGeometry starting;  // in force when the screen was opened
  sdl::CrtGeometry edited;    // shown and stepped by the keys
  sdl::CrtGeometry applied;   // last handed to the CRT output
  uint64_t changeTime = 0;    // tick nanoseconds of the last change still to apply; 0 = none
};

// Changes wait this long for the next before they reach the CRT output, so that holding a key
// does not remake the picture on every step.
inline constexpr uint64_t kCrtSetupSettleNs = 500000000;

enum class CrtSetupInput {
  kNotTaken,  // the window handles the event as usual
  kSwallowed,
  kChanged,
  kKeep,
  kCancel,
};

void OpenCrtSetup(CrtSetup& setup, const sdl::CrtGeometry& inForce);
// Steps the edited values for one event while the screen is open.
CrtSetupInput CrtSetupEvent(CrtSetup& setup, const sdl::Event& event);
// Closes the screen after a keep or a cancel: a kept geometry is saved and comes in force; the CRT
// output gets whatever it has not been given yet, then hears that frames stopped for a while.
void CloseCrtSetup(CrtSetup& setup, bool keep, sdl::CrtGeometry& inForce, sdl::ArcadeScreen& output);
// Hands a settled change to the CRT output; true when it did.
bool ApplySettledCrtSetup(CrtSetup& setup, uint64_t now, sdl::ArcadeScreen& output);

// The test pattern with the values and the keys, drawn into the picture.
void DrawCrtSetup(const CrtSetup& setup, uint32_t* pixels, int width, int height);

}  // namespace recomp
