// Overlay records the game side hands the port (text lines, circles, a small diagram with dots),
// with a serial that moves whenever any of them changes so the port redraws only then; and two
// small shared values: the presented picture's aspect and the look input of the window loop.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/types.h"

namespace nemrecomp {

struct HudLine {
  float x = 0;     // anchor, fraction of the picture width
  float y = 0;     // fraction of the picture height
  s32 align = 0;   // < 0 starts at x, 0 centres on x, > 0 ends at x
  std::string text;
  bool operator==(const HudLine&) const = default;
};

struct HudCircle {
  float x = 0, y = 0;
  float radius = 0;            // fraction of the picture height
  std::array<u8, 3> colour{};  // the HUD pixel's bytes 0, 1 and 2
  u8 filled = 0;               // non-zero: translucent disc; 0: opaque ring
  bool operator==(const HudCircle&) const = default;
};

struct HudDot {
  float x = 0;  // from the box's left, in xRange units
  float y = 0;  // up from the box's bottom, in yRange units
  float radius = 0;
  std::array<u8, 3> colour{};
  u8 filled = 0;
  bool operator==(const HudDot&) const = default;
};

struct HudDiagram {
  float x = 0, y = 0;
  s32 anchor = 0;
  float width = 0, height = 0;  // fractions of the picture height; width <= 0 hides it
  float xRange = 1, yRange = 1;
  std::vector<HudDot> dots;
  bool operator==(const HudDiagram&) const = default;
};

struct LookInput {
  float x = 0, y = 0, z = 0;
};

// Each setter replaces its record only when it differs (a NaN never equals), advancing the serial.
void SetHud(std::vector<HudLine> lines);
void SetHudCircles(std::vector<HudCircle> circles);
void SetHudDiagram(HudDiagram diagram);
const std::vector<HudLine>& Hud();
const std::vector<HudCircle>& HudCircles();
const HudDiagram& TheHudDiagram();
u64 HudSerial();

LookInput& Look();

float PictureAspect();
void SetPictureAspect(float aspect);

}  // namespace nemrecomp
