// The dots of one textured VDP1 line walked once and kept: which texel each dot shows and where it
// and its extra dot land, relative to the line's first texel and dot. The lines of a distorted
// sprite mostly repeat a few shapes, so a sprite's lines draw from a kept walk instead of stepping
// both error terms dot by dot.
#pragma once

#include <algorithm>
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

// Dots [first, first + count) of a line, each one major step past the one before; only the first
// may be written twice (its extra dot after a minor step, or itself again).
struct LineRun {
  s32 first, count;
  s32 dot;     // the first dot's linear offset from the line's start
  s32 second;  // where the first dot is written again
};

struct LinePlan {
  LineShape shape{};
  std::vector<s32> texels;  // each dot's texel, from the line's first texel
  std::vector<LineRun> runs;
  s32 lowTexel = 0, highTexel = 0;  // the texels the line reads, from its first

  // The walk of the general textured line: one texel step per error overflow, one dot per major
  // step with a minor step (and extra dot) where the line's error term says. A run breaks where
  // a dot is not one major step past the one before or has an extra dot, so drawing the runs in
  // order writes the dots in the walk's order.
  void Walk(const LineShape& s) {
    shape = s;
    texels.resize(size_t(s.count > 0 ? s.count : 0));
    runs.clear();
    s32 texel = 0, error = s.texelError, dot = 0, lineError = s.lineError;
    lowTexel = highTexel = 0;
    for (s32 k = 0; k < s32(texels.size()); ++k) {
      while (error >= 0) {
        texel += s.step;
        error -= s.sub;
      }
      error += s.add;
      const s32 before = dot;
      dot += s.major;
      lineError = Wrap13(lineError - s.minorIncrement);
      s32 extra = 0;
      if (lineError <= s.threshold) {
        lineError = Wrap13(lineError + s.majorIncrement);
        dot += s.minor;
        extra = s.extraStep;
      }
      texels[size_t(k)] = texel;
      lowTexel = std::min(lowTexel, texel);
      highTexel = std::max(highTexel, texel);
      if (k == 0 || extra != 0 || dot - before != s.major)
        runs.push_back({k, 1, dot, dot + extra});
      else
        ++runs.back().count;
    }
  }
};

}  // namespace nemrecomp::video
