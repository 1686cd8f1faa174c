/*
 * Holds the overlay records in one process-wide HudState, made on first use. The setters for
 * lines, circles and the diagram go through Replace, which compares, moves the new value in and
 * advances the shared serial. The getters hand out references into that state, so what they show
 * changes at the next set that differs.
 */
#include "console/game_side/hud.h"

#include <cstdio>
#include <cstdlib>

namespace nemrecomp {

namespace {

struct HudState {
  std::vector<HudLine> lines;
  std::vector<HudCircle> circles;
  HudDiagram diagram;
  u64 serial = 0;
  LookInput look;
  float aspect = 4.0f / 3.0f;
};

HudState& State() {
  static HudState s;
  return s;
}

template <typename T>
bool Replace(T& current, T& next) {
  if (current == next) return false;
  current = std::move(next);
  ++State().serial;
  return true;
}

bool HudLogOn() {
  static const bool on = std::getenv("NEMRECOMP_HUD_LOG") != nullptr;
  return on;
}

}  // namespace

void SetHud(std::vector<HudLine> lines) {
  // Replace answers true only on a change, so the same lines set again log nothing.
  if (!Replace(State().lines, lines) || !HudLogOn()) return;
  std::string text;
  const std::vector<HudLine>& now = State().lines;
  for (size_t i = 0; i < now.size(); ++i) {
    if (i) text += " | ";
    text += now[i].text;
  }
  std::fprintf(stderr, "hud: %s\n", text.c_str());
}

void SetHudCircles(std::vector<HudCircle> circles) { Replace(State().circles, circles); }
void SetHudDiagram(HudDiagram diagram) { Replace(State().diagram, diagram); }

const std::vector<HudLine>& Hud() { return State().lines; }
const std::vector<HudCircle>& HudCircles() { return State().circles; }
const HudDiagram& TheHudDiagram() { return State().diagram; }
u64 HudSerial() { return State().serial; }

// The caller can write through this reference; neither that nor a new aspect moves the serial.
LookInput& Look() { return State().look; }

float PictureAspect() { return State().aspect; }
void SetPictureAspect(float aspect) { State().aspect = aspect; }

}  // namespace nemrecomp
