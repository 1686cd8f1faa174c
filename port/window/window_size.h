// The window's first size: a scale N from --scale or the "window_size" feature, N x 240 lines high,
// as wide as the picture's aspect asks.
#pragma once

namespace port {

// --scale when it is 1 or more, else "window_size" (clamped to 0..4) picks from 3, 2, 4, 5, 6.
int WindowScale(int scaleOption, int windowSizeFeature);

// With the GPU path the width follows its picture aspect; the software picture is 320 wide a scale.
void WindowSize(int scale, bool gpuPath, float pictureAspect, int& width, int& height);

}  // namespace port
