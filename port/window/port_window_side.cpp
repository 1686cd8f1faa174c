/*
 * Answers the window's calls that need more than a one-line pass to the Port: it gathers the
 * options, copies out the shown picture with the HUD drawn over it, and empties the one-shot
 * request flags. No state is kept here; the caller of ShownPicture holds the serials that tell
 * whether its copy is stale.
 */
#include "port/window/port_window_side.h"

#include "console/machine/machine.h"
#include "console/video/renderer.h"
#include "port/netplay/online.h"
#include "port/pictures/hud.h"

namespace port {

WindowOptions PortWindowSide::Options() const {
  WindowOptions o;
  o.scale = port_.options.scale;
  o.fullscreen = port_.options.fullscreen;
  o.mute = port_.options.mute;
  o.unthrottled = port_.options.unthrottled;
  o.moviePlays = !port_.options.moviePath.empty();
  o.frames = port_.options.frames;
  o.settings = port_.options.settings;
  return o;
}

void PortWindowSide::PublishPads(uint16_t pad1, uint16_t pad2) {
  port_.pads[0].exchange(pad1);
  port_.pads[1].exchange(pad2);
}

void PortWindowSide::SetSoundHook(SoundHook hook, void* user) {
  port_.audioOut = hook;
  port_.audioUser = user;
}

void PortWindowSide::ConsolePictureSize(uint32_t& width, uint32_t& height) const {
  width = height = 0;
  if (!port_.machine || !port_.machine->renderer) return;
  width = port_.machine->renderer->displayWidth;
  height = port_.machine->renderer->displayHeight;
}

bool PortWindowSide::ShownPicture(uint64_t& frameSerial, uint64_t& hudSerial, std::vector<uint32_t>& pixels,
                                  uint32_t& width, uint32_t& height) {
  // Held to the end, so that the serial, the size and the pixels are read under one lock.
  std::lock_guard<std::mutex> lock(port_.pictureMutex);
  const uint64_t hud = HudShownSerial();
  if (port_.pictureWidth == 0 || port_.pictureHeight == 0) return false;
  // Either serial changing is enough: a HUD change over a still picture makes a new copy too.
  if (port_.pictureSerial == frameSerial && hud == hudSerial) return false;
  frameSerial = port_.pictureSerial;
  hudSerial = hud;
  port_.CopyPicture(pixels);
  width = port_.pictureWidth;
  height = port_.pictureHeight;
  // Drawn into the caller's copy, not into the port's picture.
  DrawHud(pixels.data(), int(width), int(height));
  return true;
}

uint16_t PortWindowSide::MovieWord(bool secondPlayer) const {
  return MovieInput(port_.movie, port_.frame, secondPlayer);
}

bool PortWindowSide::TakeTouchEditRequest() {
  // Reading clears the flag, so one request is answered once.
  const bool asked = port_.touchEditRequested;
  port_.touchEditRequested = false;
  return asked;
}

bool PortWindowSide::TakeCrtSetupRequest() {
  const bool asked = port_.crtSetupRequested;
  port_.crtSetupRequested = false;
  return asked;
}

}  // namespace port
