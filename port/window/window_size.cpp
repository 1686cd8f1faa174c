/*
 * Works out the window's first size, its limit on the display and its minimum size, as plain
 * arithmetic without touching a window.
 */
#include "port/window/window_size.h"

#include <algorithm>

namespace port {

int WindowScale(int scaleOption, int windowSizeFeature) {
  if (scaleOption >= 1) return scaleOption;
  static constexpr int kScales[5] = {3, 2, 4, 5, 6};
  // The order is not ascending, so that feature value 0 means scale 3.
  return kScales[std::clamp(windowSizeFeature, 0, 4)];
}

void WindowSize(int scale, bool gpuPath, float pictureAspect, int& width, int& height) {
  height = scale * 240;
  width = gpuPath ? int(float(scale * 240) * pictureAspect + 0.5f) : scale * 320;
}

void FitWindowToDisplay(int displayWidth, int displayHeight, int& width, int& height) {
  if (displayWidth <= 0 || displayHeight <= 0 || width <= 0 || height <= 0) return;
  if (width <= displayWidth && height <= displayHeight) return;
  // The tighter side sets one factor for both: 1600 x 1200 on a 1200 x 1000 display shrinks by
  // 0.75 to 1200 x 900. The bounds below keep rounding within the display and a very thin window
  // at least 1 wide and high.
  const double shrink = std::min(double(displayWidth) / width, double(displayHeight) / height);
  width = std::max(1, std::min(displayWidth, int(width * shrink)));
  height = std::max(1, std::min(displayHeight, int(height * shrink)));
}

void MinimumWindowSize(bool gpuPath, float pictureAspect, int& width, int& height) {
  constexpr int kLeastWidth = 640, kLeastHeight = 480;
  height = kLeastHeight;
  width = kLeastWidth;
  // At 16:9 this gives 853; a picture narrower than 4:3 stays at 640.
  if (gpuPath && pictureAspect > 0) width = std::max(kLeastWidth, int(float(kLeastHeight) * pictureAspect + 0.5f));
}

}  // namespace port
