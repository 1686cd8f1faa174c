// The window's first size: a scale N from --scale or the "window_size" feature, N x 240 lines high,
// as wide as the picture's aspect asks.
#pragma once

namespace port {

// --scale when it is 1 or more, else "window_size" (clamped to 0..4) picks from 3, 2, 4, 5, 6.
int WindowScale(int scaleOption, int windowSizeFeature);

// With the GPU path the width follows its picture aspect; the software picture is 320 wide a scale.
void WindowSize(int scale, bool gpuPath, float pictureAspect, int& width, int& height);

// Shrinks a window's first size, keeping its aspect, until it fits the display it opens on (the
// display's size in window units); a display of no size leaves it as it is.
void FitWindowToDisplay(int displayWidth, int displayHeight, int& width, int& height);

// The smallest window the player may make: the menu is laid out to fit a picture 480 lines high and
// at least 640 wide, and the picture keeps its aspect (wider with the GPU path's widescreen).
void MinimumWindowSize(bool gpuPath, float pictureAspect, int& width, int& height);

}  // namespace port
