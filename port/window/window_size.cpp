#include "port/window/window_size.h"

#include <algorithm>

namespace port {

int WindowScale(int scaleOption, int windowSizeFeature) {
  if (scaleOption >= 1) return scaleOption;
  static constexpr int kScales[5] = {3, 2, 4, 5, 6};
  return kScales[std::clamp(windowSizeFeature, 0, 4)];
}

void WindowSize(int scale, bool gpuPath, float pictureAspect, int& width, int& height) {
  height = scale * 240;
  width = gpuPath ? int(float(scale * 240) * pictureAspect + 0.5f) : scale * 320;
}

}  // namespace port
