// The touch overlay's drawing: anti-aliased discs and rings, rectangles and bitmap text composited
// into a premultiplied RGBA layer (red in the low byte), touching only each shape's bounding box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace port {

struct Rgb {
  int r, g, b;
};

// Rounds halves away from zero, as every size and alpha of the overlay does.
int RoundHalfAway(float v);

// UTF-8 characters in a text (continuation bytes are not counted).
size_t CharacterCount(const std::string& text);

// Drawing coordinates are in the layer's pixels; alpha is the coverage, 0 to 1.
struct TouchCanvas {
  uint32_t* pixels;
  int w, h;

  void Blend(int x, int y, Rgb c, float a);
  // A disc (ring 0) or a ring of that thickness inside the radius.
  void Circle(Rgb c, float cx, float cy, float radius, float ring, float alpha);
  // Columns x0 to x1 and rows y0 to y1, the ends excluded, bounds truncated to whole pixels.
  void Rect(Rgb c, float x0, float y0, float x1, float y1, float alpha);
  // White text centred on (cx, cy), `scale` layer pixels to a font pixel.
  void Text(const std::string& text, float cx, float cy, int scale, float alpha);
  // The same in the 3 x 5 capitals, one layer pixel to a font pixel, for labels too wide for the font.
  void SmallText(const std::string& text, float cx, float cy, float alpha);
};

}  // namespace port
