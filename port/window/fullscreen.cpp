/*
 * Switches a window between windowed, SDL fullscreen and a borderless window covering a display.
 * SetFullscreen first undoes whichever full mode is in force, then enters the wanted one, so the
 * windowed geometry is noted from a real window. That geometry and the borderless flag live in one
 * record for the process, which InFullscreen also reads.
 */
#include "port/window/fullscreen.h"

#include <cstdio>

#include "console/game_side/features.h"

namespace port {

namespace sdl = recomp::sdl;

Borderless& ProcessBorderless() {
  static Borderless state;
  return state;
}

recomp::sdl::ArcadeChoices CrtChoices() {
  const int output = nemrecomp::FeatureValue("crt_output");
  const int display = nemrecomp::FeatureValue("crt_display");
  sdl::ArcadeChoices c;
  c.output = output < 1 ? 0 : 2;
  // With output on, 0 or less gives -1; settings 1 to 3 become 0 to 2, and anything higher gives
  // 3.
  c.display = display <= 0 ? (output > 0 ? -1 : 0) : display <= 3 ? display - 1 : 3;
  c.switchres = sdl::SwitchresBuilt() && output > 0;
  c.tvRanges = output < 2 ? 1 : 0;
  c.unpaced = false;
  return c;
}

bool BorderlessWanted() {
  return nemrecomp::FeatureValue("display_borderless") == 1 && nemrecomp::FeatureValue("crt_output") < 1;
}

void MakeBorderless(sdl::Window* window, sdl::DisplayId display) {
  sdl::Rect bounds;
  if (!sdl::DisplayBounds(display, bounds)) {
    std::fprintf(stderr, "borderless window: %s\n", sdl::LastError().c_str());
    return;
  }
  sdl::SetWindowBordered(window, false);
  sdl::SetWindowPosition(window, bounds.x, bounds.y);
  sdl::SetWindowSize(window, bounds.w, bounds.h);
  sdl::SyncWindow(window);
}

void EnterBorderless(sdl::Window* window, sdl::DisplayId display) {
  Borderless& b = ProcessBorderless();
  // Only the first entry records the geometry: a repeat would save the borderless bounds over it.
  // A maximized window is restored first, so that its normal size is read.
  if (!b.active) {
    b.maximized = (sdl::WindowFlags(window) & sdl::kWindowMaximized) != 0;
    if (b.maximized) {
      sdl::RestoreWindow(window);
      sdl::SyncWindow(window);
    }
    sdl::WindowPosition(window, b.x, b.y);
    sdl::WindowUnitSize(window, b.w, b.h);
    b.active = true;
  }
  MakeBorderless(window, display);
}

bool InFullscreen(sdl::Window* window) {
  return window && ((sdl::WindowFlags(window) & sdl::kWindowFullscreen) != 0 || ProcessBorderless().active);
}

void SetFullscreen(sdl::Window* window, bool want, sdl::ArcadeScreen& arcade) {
  if (!window) return;
  Borderless& b = ProcessBorderless();
  const bool p = BorderlessWanted();
  const bool sdlFull = (sdl::WindowFlags(window) & sdl::kWindowFullscreen) != 0;
  // Asking for fullscreen while already full still acts when the kind differs: borderless active
  // with p false goes on to SDL fullscreen.
  const bool act = sdlFull ? (!want || p != b.active) : (want != b.active || (want && p != b.active));
  if (!act) return;
  // Looked up before any mode is undone, since restoring the old position may move the window to
  // another display.
  sdl::DisplayId display = sdl::DisplayForWindow(window);
  if (display == 0) display = sdl::PrimaryDisplay();
  if (sdlFull) {
    sdl::SetFullscreen(window, false);
    sdl::SyncWindow(window);
    if (b.windowedKept) {
      b.windowedKept = false;
      sdl::SetWindowSize(window, b.windowedW, b.windowedH);
      sdl::SetWindowPosition(window, b.windowedX, b.windowedY);
      sdl::SyncWindow(window);
    }
  }
  if (b.active) {
    b.active = false;
    sdl::SetWindowBordered(window, true);
    sdl::SetWindowSize(window, b.w, b.h);
    sdl::SetWindowPosition(window, b.x, b.y);
    // Maximizing comes after the normal geometry is back, so a later restore has it to return to.
    if (b.maximized) sdl::MaximizeWindow(window);
    sdl::SyncWindow(window);
  }
  if (!want) return;
  if (p) {
    EnterBorderless(window, display);
    return;
  }
  if (!(sdl::WindowFlags(window) & sdl::kWindowMaximized)) {
    sdl::WindowPosition(window, b.windowedX, b.windowedY);
    sdl::WindowUnitSize(window, b.windowedW, b.windowedH);
    b.windowedKept = b.windowedW > 0 && b.windowedH > 0;
  }
  arcade.SetFullscreen(window, CrtChoices(), false);
  sdl::SetFullscreen(window, true);
}

}  // namespace port
