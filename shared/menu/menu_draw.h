// The small routines the in-game menu draws with, in software into a 32-bit picture: blended
// rectangles, rounded and framed; a tiny capital font; pictures scaled into a box or put as they
// are; and texts made to fit a width by shortening, wrapping or scrolling back and forth.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/text/bitmap_text.h"

namespace recomp {

// A text renderer a menu may bring in place of the bitmap font; the glyph height is 7 x scale.
struct MenuTextRenderer {
  std::function<float(const std::string& text, float glyphHeight)> measure;
  std::function<void(port::PixelView& view, uint32_t colour, const std::string& text, float x, float y,
                     float glyphHeight)>
      draw;
};

// Where texts go and how they are measured; without a renderer the bitmap font is used.
struct MenuTextContext {
  port::PixelView view;
  const MenuTextRenderer* renderer = nullptr;
};

// A picture with real alpha, as a save slot's thumbnail.
struct MenuPicture {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Rounds halves away from zero, as every position the menu draws at.
int RoundAway(float v);

// Characters of a UTF-8 text, a malformed byte counting as one.
int TextChars(const std::string& text);

// Blends the colour (its alpha byte the strength) into the pixels [x0, x1) x [y0, y1), clipped.
void BlendRect(port::PixelView& view, uint32_t colour, int x0, int y0, int x1, int y1);

void FillRoundRect(port::PixelView& view, uint32_t colour, float x, float y, float w, float h, float radius);
void FrameRect(port::PixelView& view, uint32_t colour, float x, float y, float w, float h, float thickness);

// A character of the 3 x 5 capital font: five rows, three bits each, the left column the highest.
const uint8_t* SmallGlyph(uint32_t c);
// The 3 x 5 capital font: each lit cell is scale x scale, characters 4 x scale apart.
void DrawSmallText(port::PixelView& view, uint32_t colour, const std::string& text, float x, float y, float scale);

// Scales the picture to fit the box (centred), each drawn pixel the alpha-weighted mean of its
// source block.
void DrawPictureFit(port::PixelView& view, const MenuPicture& picture, float x, float y, float boxWidth,
                    float boxHeight);

// Puts the pixels at (x, y): alpha 0 skipped, 255 copied, others blended.
void BlitPicture(MenuTextContext& context, const uint32_t* pixels, int width, int height, int x, int y);

float TextWidth(const MenuTextContext& context, const std::string& text, float scale);
void DrawText(MenuTextContext& context, uint32_t colour, const std::string& text, float x, float y, float scale);

// The text, or as much of it as fits followed by "..", never less than its first character.
std::string FitText(const MenuTextContext& context, const std::string& text, float scale, float maxWidth);
std::vector<std::string> WrapText(const MenuTextContext& context, const std::string& text, float scale,
                                  float maxWidth);
// The lines, each one wider than the width (a word too long for any line, as a folder's path)
// broken where the width ends, so that no line runs out of its box.
std::vector<std::string> BreakWideLines(const MenuTextContext& context, const std::vector<std::string>& lines,
                                        float scale, float maxWidth);
// The number of lines port::DrawTextLines draws for the text.
int CountTextLines(const std::string& text, float scale, float width);

// The scroll of a text too wide for its box at a running time: still 1 s at each end between moves.
float ScrollingLineShift(float overflow, float speed, double seconds);
// The scroll of lines too tall for their box: still 2 s at the top and 1.5 s at the bottom.
float ScrollingLinesShift(float overflow, float speed, double seconds);

// Draws one line into a box max width wide, scrolling sideways when it does not fit; a speed of 0 or
// less is the default one.
void DrawScrollingLine(MenuTextContext& context, uint32_t colour, const std::string& text, float x, float y,
                       float maxWidth, float scale, double seconds, float speed);
// Draws lines one spacing apart in a box, scrolling upwards when they do not fit; true when they
// scroll.
bool DrawScrollingLines(MenuTextContext& context, uint32_t colour, const std::vector<std::string>& lines, float x,
                        float y, float boxWidth, float boxHeight, float scale, float lineSpacing, double seconds,
                        float speed);

}  // namespace recomp
