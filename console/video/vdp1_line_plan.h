// The dots of one textured VDP1 line walked once and kept: which texel each dot shows and where it
// and its extra dot land, relative to the line's first texel and dot. The lines of a distorted
// sprite mostly repeat a few shapes, so a sprite's lines draw from a kept walk instead of stepping
// both error terms dot by dot.
#pragma once

#include <vector>

#include "console/types.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

// Everything the walk of a line depends on; two lines with equal shapes walk the same dots.
struct LineShape {
  s32 count, major, minor, extraStep;
  s32 lineError, minorIncrement, majorIncrement, threshold;
  s32 step, add, sub, texelError;

  bool operator==(const LineShape& o) const = default;
};

struct PlannedDot {
  s32 texel;   // from the line's first texel
  s32 dot;     // linear dot offset from the line's start
  s32 second;  // where the dot is written again: its extra dot, or itself
};

struct LinePlan {
  LineShape shape{};
  std::vector<PlannedDot> dots;

  // The walk of the general textured line: one texel step per error overflow, one dot per major
  // step with a minor step (and extra dot) where the line's error term says.
  void Walk(const LineShape& s) {
    shape = s;
    dots.resize(size_t(s.count > 0 ? s.count : 0));
    s32 texel = 0, error = s.texelError, dot = 0, lineError = s.lineError;
    for (PlannedDot& d : dots) {
      while (error >= 0) {
        texel += s.step;
        error -= s.sub;
      }
      error += s.add;
      dot += s.major;
      lineError = Wrap13(lineError - s.minorIncrement);
      s32 extra = 0;
      if (lineError <= s.threshold) {
        lineError = Wrap13(lineError + s.majorIncrement);
        dot += s.minor;
        extra = s.extraStep;
      }
      d = {texel, dot, dot + extra};
    }
  }
};

}  // namespace nemrecomp::video
