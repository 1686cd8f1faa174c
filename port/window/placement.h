// Where the console picture goes in the window, how the picture behind the menu is fitted to the
// screen, and how the pointer's place in the window maps into the menu picture.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/sdl/compat.h"

namespace port {

// The player's display features applied to a picture in an output of W x H pixels; the CRT look
// shows the picture as is (shape 3) whatever the player chose.
recomp::sdl::FRect FitRule(int outputWidth, int outputHeight, float pictureWidth, float pictureHeight, bool crtLook);

// The menu's pointer kind for a mouse event, or -1 when the menu does not take it: events SDL made
// from touches, buttons other than left and right, a wheel turn without a vertical amount.
int MenuPointerKind(const recomp::sdl::Event& event);

// The event's place (window points times the pixel density) in the menu picture laid at rect.
void MenuPointerPoint(const recomp::sdl::Event& event, float density, const recomp::sdl::FRect& rect, int menuWidth,
                      int menuHeight, float& x, float& y);

// The menu's background on a CRT: pictures of more than 300 lines become one field, and pictures
// wider than the console's screen come down to its width, each pixel the mean of its box.
void ShrinkForCrt(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, uint32_t screenWidth);

// A picture smaller than its place on the screen, enlarged to it by nearest neighbour, so the menu's
// text is drawn at the screen's resolution.
void EnlargeToScreen(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, uint32_t screenWidth,
                     uint32_t screenHeight);

}  // namespace port
