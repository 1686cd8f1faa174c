/*
 * Rasterises the overlay's shapes into a pixel buffer the caller owns, one blend per covered
 * pixel. The shape and text methods clip to the layer before they call Blend, which has no bounds
 * check of its own. Later shapes are composited over earlier ones, so the order of calls decides
 * what lies on top. Both text methods give one cell to each UTF-8 character and centre the line by
 * the number of cells.
 */
#include "port/window/touch_canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "shared/menu/menu_draw.h"
#include "shared/text/bitmap_font.h"

namespace port {

namespace {
constexpr Rgb kWhite = {255, 255, 255};
}  // namespace

int RoundHalfAway(float v) { return int(std::lround(v)); }

// The pixel must lie inside the layer. White at alpha 0.5 gives 128 in each channel; over opaque
// black the colours become 128 and the alpha 128 + 255 * 127 / 255 = 255.
void TouchCanvas::Blend(int x, int y, Rgb c, float a) {
  const int sr = RoundHalfAway(float(c.r) * a), sg = RoundHalfAway(float(c.g) * a), sb = RoundHalfAway(float(c.b) * a),
            sa = RoundHalfAway(255.0f * a);
  uint32_t& d = pixels[size_t(y) * size_t(w) + size_t(x)];
  auto mix = [&](int source, int shift) {
    const int dest = int((d >> shift) & 0xFF);
    return uint32_t(std::min(255, source + dest * (255 - sa) / 255)) << shift;
  };
  d = mix(sr, 0) | mix(sg, 8) | mix(sb, 16) | mix(sa, 24);
}

void TouchCanvas::Circle(Rgb c, float cx, float cy, float radius, float ring, float alpha) {
  const int y0 = std::max(0, int(cy - radius - 1)), y1 = std::min(h, int(cy + radius + 2));
  const int x0 = std::max(0, int(cx - radius - 1)), x1 = std::min(w, int(cx + radius + 2));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
      // The edge fades over one pixel: with radius 10 the coverage is 1 at distance 9.5, 0.5 at 10
      // and 0 at 10.5.
      float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      // The inner edge fades the same way: radius 10 and ring 2 give 0 at distance 7.5 and 1 at
      // 8.5.
      if (ring > 0) coverage *= std::clamp(d - (radius - ring) + 0.5f, 0.0f, 1.0f);
      if (coverage > 0) Blend(x, y, c, coverage * alpha);
    }
  }
}

void TouchCanvas::Rect(Rgb c, float fx0, float fy0, float fx1, float fy1, float alpha) {
  const int x0 = std::max(0, int(fx0)), y0 = std::max(0, int(fy0));
  const int x1 = std::min(w, int(fx1)), y1 = std::min(h, int(fy1));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Blend(x, y, c, alpha);
}

void TouchCanvas::Text(const std::string& text, float cx, float cy, int scale, float alpha) {
  const float s = float(scale);
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // the rest of a character already counted
    points.push_back(byte);
  }
  if (points.empty()) return;
  // Glyphs are 5 columns wide on a step of 6, with no gap after the last: three characters at
  // scale 2 take 36 - 2 = 34 pixels.
  const float width = 6 * s * float(points.size()) - s;
  float left = cx - width / 2;
  const float top = cy - 3.5f * s;
  for (uint32_t point : points) {
    const uint8_t* glyph = AsciiGlyph(point);
    for (int i = 0; i < 5; ++i) {
      // Neighbouring font pixels compute their shared edge alike, so truncation leaves neither a
      // gap nor an overlap, which would blend twice.
      const int gx0 = int(left + float(i) * s), gx1 = int(left + float(i + 1) * s);
      for (int j = 0; j < 7; ++j) {
        // A byte here is a column with its top row in bit 0, unlike SmallText's glyphs, whose
        // bytes are rows with the left column in bit 2.
        if (!(glyph[i] >> j & 1)) continue;
        const int gy0 = int(top + float(j) * s), gy1 = int(top + float(j + 1) * s);
        for (int y = std::max(0, gy0); y < std::min(h, gy1); ++y)
          for (int x = std::max(0, gx0); x < std::min(w, gx1); ++x) Blend(x, y, kWhite, alpha);
      }
    }
    left += 6 * s;
  }
}

void TouchCanvas::SmallText(const std::string& text, float cx, float cy, float alpha) {
  const size_t n = CharacterCount(text);
  if (n == 0) return;
  int left = int(cx - (4.0f * float(n) - 1) / 2);
  const int top = int(cy - 2.5f);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;
    const uint8_t* glyph = recomp::SmallGlyph(byte);
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 3; ++column) {
        const int x = left + column, y = top + row;
        if ((glyph[row] >> (2 - column) & 1) && x >= 0 && x < w && y >= 0 && y < h) Blend(x, y, kWhite, alpha);
      }
    left += 4;
  }
}

size_t CharacterCount(const std::string& text) {
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace port
