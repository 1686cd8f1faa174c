/*
 * Draws the menu's shapes, pictures and texts by blending into a 32-bit pixel view, and measures,
 * cuts and wraps texts to fit. Rectangles, rounded boxes, frames and small glyphs end in
 * BlendRect, which clips to the view. Texts go through the context's renderer when it has one,
 * else through the built-in pixel font. A text too large for its box is drawn shifted into a
 * transparent strip of about the box's size, and the strip is then blended into the view; the
 * shift depends only on the seconds passed in.
 */
#include "shared/menu/menu_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace recomp {

namespace {

// A colour at a strength, ready to blend over many pixels: two channels a 32-bit word, each lane
// at most 255 * 255, so floor(v / 255) = (v + 1 + (v >> 8)) >> 8 holds in both lanes at once.
struct Paint {
  // The colour is multiplied by its strength once here, so a pixel costs only its own product with
  // keep, which is 255 minus the strength.
  uint32_t redBlue, greenAlpha, keep;
  Paint(uint32_t colour, uint32_t a)
      : redBlue((colour & 0x00FF00FFu) * a), greenAlpha((colour >> 8 & 0x00FF00FFu) * a), keep(255 - a) {}
  // The two weights add up to 255, so no lane spills into its neighbour. White at strength 128
  // over black gives 255 * 128 = 32640, and (32640 + 1 + 127) >> 8 = 128.
  uint32_t Over(uint32_t pixel) const {
    uint32_t rb = redBlue + (pixel & 0x00FF00FFu) * keep;
    uint32_t ga = greenAlpha + (pixel >> 8 & 0x00FF00FFu) * keep;
    rb = (rb + 0x00010001u + (rb >> 8 & 0x00FF00FFu)) >> 8 & 0x00FF00FFu;
    ga = (ga + 0x00010001u + (ga >> 8 & 0x00FF00FFu)) >> 8 & 0x000000FFu;
    // The result is opaque whatever alpha the pixel had.
    return 0xFF000000u | rb | ga << 8;
  }
};

inline uint32_t Blend(uint32_t pixel, uint32_t colour, uint32_t a) { return Paint(colour, a).Over(pixel); }

// The same blend four pixels at a time, each channel a 16-bit lane (255 * 255 fits one).
typedef uint16_t Lanes16 __attribute__((vector_size(16)));
typedef uint32_t Lanes32 __attribute__((vector_size(16)));

// Gives the same values as Paint::Over, so a row may mix both without a visible seam.
struct Paint4 {
  Lanes16 redBlue, greenAlpha, keep;
  explicit Paint4(const Paint& paint) {
    for (int k = 0; k < 8; ++k) {
      // Even lanes take the low half of a word and odd lanes the high half, matching how a
      // little-endian pixel splits into 16-bit lanes.
      redBlue[k] = uint16_t(k % 2 ? paint.redBlue >> 16 : paint.redBlue & 0xFFFF);
      greenAlpha[k] = uint16_t(k % 2 ? paint.greenAlpha >> 16 : paint.greenAlpha & 0xFFFF);
      keep[k] = uint16_t(paint.keep);
    }
  }
  // At most 65025 + 1 + 254 = 65280, which still fits 16 bits.
  static Lanes16 Divide(Lanes16 v) { return (v + 1 + (v >> 8)) >> 8; }
  void Over(uint32_t* pixels) const {
    Lanes32 p;
    // Copied in and out because a rectangle may start at any pixel, while a vector access would
    // need 16-byte alignment.
    std::memcpy(&p, pixels, sizeof p);
    const Lanes16 rb = Divide(Lanes16(p & 0x00FF00FFu) * keep + redBlue);
    const Lanes16 ga = Divide(Lanes16((p >> 8) & 0x00FF00FFu) * keep + greenAlpha);
    const Lanes32 out = (Lanes32(rb) & 0x00FF00FFu) | (Lanes32(ga) & 0x000000FFu) << 8 | 0xFF000000u;
    std::memcpy(pixels, &out, sizeof out);
  }
};

// Rows of the 3 x 5 font for the characters 32 to 96, then 123 to 126; bit 2 is the left column.
constexpr uint8_t kSmallFont[69][5] = {
    {0, 0, 0, 0, 0}, {2, 2, 2, 0, 2}, {5, 5, 0, 0, 0}, {5, 7, 5, 7, 5}, {3, 6, 2, 3, 6}, {5, 1, 2, 4, 5},
    {2, 5, 2, 5, 3}, {2, 2, 0, 0, 0}, {1, 2, 2, 2, 1}, {4, 2, 2, 2, 4}, {0, 5, 2, 5, 0}, {0, 2, 7, 2, 0},
    {0, 0, 0, 2, 4}, {0, 0, 7, 0, 0}, {0, 0, 0, 0, 2}, {1, 1, 2, 4, 4}, {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 2, 0, 2, 0}, {0, 2, 0, 2, 4}, {1, 2, 4, 2, 1}, {0, 7, 0, 7, 0},
    {4, 2, 1, 2, 4}, {7, 1, 2, 0, 2}, {7, 5, 7, 4, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3},
    {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7},
    {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2},
    {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7},
    {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}, {6, 4, 4, 4, 6},
    {4, 4, 2, 1, 1}, {3, 1, 1, 1, 3}, {2, 5, 0, 0, 0}, {0, 0, 0, 0, 7}, {4, 2, 0, 0, 0}, {3, 2, 6, 2, 3},
    {2, 2, 2, 2, 2}, {6, 2, 3, 2, 6}, {0, 3, 6, 0, 0},
};

}  // namespace

// Small letters share the capitals' glyphs, and a character the font lacks becomes "?", so the
// result is never null.
const uint8_t* SmallGlyph(uint32_t c) {
  if (c >= 'a' && c <= 'z') c -= 0x20;
  if (c >= 32 && c <= 96) return kSmallFont[c - 32];
  // The characters 32 to 96 fill the first 65 rows, so "{" (123) is row 65.
  if (c >= 123 && c <= 126) return kSmallFont[65 + (c - 123)];
  return kSmallFont['?' - 32];
}

namespace {

// The byte length of the last whole character of a text.
size_t LastCharLength(const std::string& text) {
  // Lengths are known only by decoding forwards, so the text is walked from its start. An empty
  // text gives 0.
  size_t at = 0, last = 0;
  while (at < text.size()) {
    last = port::DecodeUtf8(text.data(), at, text.size()).length;
    at += last;
  }
  return last;
}

// A picture with alpha that scrolled texts are drawn into before they are put through their box.
struct Strip {
  std::vector<uint32_t> pixels;
  MenuTextContext context;
  // The pixels start with alpha 0, which BlitPicture skips, so only the drawn text reaches the
  // screen. The view points into this strip's own vector, which must therefore not be resized, nor
  // the strip copied, while the view is in use.
  Strip(const MenuTextContext& outer, int w, int h) : pixels(size_t(w) * size_t(h), 0) {
    context.view = {pixels.data(), w, h};
    context.renderer = outer.renderer;
  }
};

// A speed above 0 is used as it is; otherwise it grows with the scale but not below the least.
// With 22 and 24, scale 1 gives 24 and scale 2 gives 44.
float DefaultSpeed(float speed, float perScale, float least, float scale) {
  return speed > 0 ? speed : std::max(perScale * scale, least);
}

// Spare rows above the text in a strip, so that marks reaching above its top are not cut off: 3 at
// scale 1, 6 at scale 2, and never fewer than 2.
int StripLead(float scale) {
  const int g = int(std::ceil(3 * scale));
  return g < 3 ? 2 : g;
}

}  // namespace

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundAway(float v) { return int(std::round(v)); }

int TextChars(const std::string& text) {
  int n = 0;
  for (size_t at = 0; at < text.size(); at += port::DecodeUtf8(text.data(), at, text.size()).length) ++n;
  return n;
}

// The right and bottom edges are not included. The strength is the colour's top byte.
void BlendRect(port::PixelView& view, uint32_t colour, int x0, int y0, int x1, int y1) {
  if (!view.pixels) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, view.width);
  y1 = std::min(y1, view.height);
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  const Paint paint(colour, a);
  const Paint4 paint4(paint);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = view.pixels + size_t(y) * size_t(view.width);
    // An opaque colour already has 255 in its alpha byte, so it can be stored without blending.
    if (a == 255) {
      std::fill(row + x0, row + x1, colour);
      continue;
    }
    int x = x0;
    // A row 10 pixels wide takes two groups of four, then two single pixels.
    for (; x + 4 <= x1; x += 4) paint4.Over(row + x);
    for (; x < x1; ++x) row[x] = paint.Over(row[x]);
  }
}

void FillRoundRect(port::PixelView& view, uint32_t colour, float x, float y, float w, float h, float radius) {
  // The corner may not pass half of the shorter side; below one pixel the box is drawn square.
  const float r = std::min({radius, w / 2, h / 2});
  if (r < 1) {
    BlendRect(view, colour, int(x), int(y), int(x + w), int(y + h));
    return;
  }
  const int n = int(std::ceil(r));
  for (int i = 0; i < n; ++i) {
    // f is the height of this row's centre above the corner circle's centre, and the inset is how
    // far the curve lies inside the edge there. With r = 4 the first row has f = 3.5 and an inset
    // of 4 - sqrt(3.75), about 2.06.
    const float f = r - (float(i) + 0.5f);
    const float inset = r - std::sqrt(std::max(0.0f, r * r - f * f));
    const int x0 = RoundAway(x + inset), x1 = x0 + RoundAway(w - 2 * inset);
    const int top = int(y + float(i)), bottom = int(y + h - float(i) - 1);
    BlendRect(view, colour, x0, top, x1, top + 1);
    BlendRect(view, colour, x0, bottom, x1, bottom + 1);
  }
  // The straight part between the corner rows; BlendRect draws nothing when no row is left.
  BlendRect(view, colour, int(x), int(y + float(n)), int(x + w), int(y + h - float(n)));
}

// The top and bottom bars take the corners and the sides run between them, so a translucent frame
// at least 2t high is not darker at its corners.
void FrameRect(port::PixelView& view, uint32_t colour, float x, float y, float w, float h, float t) {
  BlendRect(view, colour, int(x), int(y), int(x + w), int(y + t));
  BlendRect(view, colour, int(x), int(y + h - t), int(x + w), int(y + h));
  BlendRect(view, colour, int(x), int(y + t), int(x + t), int(y + h - t));
  BlendRect(view, colour, int(x + w - t), int(y + t), int(x + w), int(y + h - t));
}

void DrawSmallText(port::PixelView& view, uint32_t colour, const std::string& text, float x, float y, float s) {
  float pen = x;
  for (size_t at = 0; at < text.size();) {
    const port::Utf8Char ch = port::DecodeUtf8(text.data(), at, text.size());
    at += ch.length;
    const uint8_t* glyph = SmallGlyph(ch.codePoint);
    // Both edges of a cell are truncated from the same sums its neighbours use, so cells meet
    // without a gap or an overlap at a fractional s.
    for (int i = 0; i < 5; ++i)
      for (int c = 0; c < 3; ++c)
        if (glyph[i] >> (2 - c) & 1)
          BlendRect(view, colour, int(pen + float(c) * s), int(y + float(i) * s), int(pen + float(c + 1) * s),
                    int(y + float(i + 1) * s));
    // Three columns and one blank.
    pen += 4 * s;
  }
}

// The picture keeps its proportions, is enlarged or reduced to fit and is centred in the box.
void DrawPictureFit(port::PixelView& view, const MenuPicture& picture, float x, float y, float boxWidth,
                    float boxHeight) {
  const int pw = picture.width, ph = picture.height;
  if (!picture.pixels || pw <= 0 || ph <= 0 || !view.pixels) return;
  const float s = std::min(boxWidth / float(pw), boxHeight / float(ph));
  const int dw = std::max(1, RoundAway(s * float(pw))), dh = std::max(1, RoundAway(s * float(ph)));
  const int left = int(x + float(RoundAway((boxWidth - float(dw)) / 2)));
  const int top = int(y + float(RoundAway((boxHeight - float(dh)) / 2)));
  for (int j = 0; j < dh; ++j) {
    const int py = top + j;
    if (py < 0 || py >= view.height) continue;
    // The source rows this target row covers: 100 rows shown in 40 give rows 2 to 4 for j = 1.
    // When enlarging the range can be empty, so it is widened to one row. The 64-bit product keeps
    // large pictures from overflowing.
    const int r0 = int(int64_t(ph) * j / dh), r1 = std::max(int(int64_t(ph) * (j + 1) / dh), r0 + 1);
    uint32_t* row = view.pixels + size_t(py) * size_t(view.width);
    for (int i = 0; i < dw; ++i) {
      const int px = left + i;
      if (px < 0 || px >= view.width) continue;
      const int c0 = int(int64_t(pw) * i / dw), c1 = std::max(int(int64_t(pw) * (i + 1) / dw), c0 + 1);
      uint64_t sa = 0, sr = 0, sg = 0, sb = 0, count = 0;
      for (int sy = r0; sy < r1 && sy < ph; ++sy)
        for (int sx = c0; sx < c1 && sx < pw; ++sx) {
          const uint32_t p = picture.pixels[size_t(sy) * size_t(pw) + size_t(sx)];
          const uint32_t a = p >> 24;
          sa += a;
          // Colours are weighted by alpha, so the hidden colour of a transparent pixel does not
          // tint the edges.
          sr += (p & 0xFF) * a;
          sg += (p >> 8 & 0xFF) * a;
          sb += (p >> 16 & 0xFF) * a;
          ++count;
        }
      // Wholly transparent; this also keeps the divisions by sa from dividing by zero.
      if (sa == 0) continue;
      const uint32_t colour = uint32_t(sr / sa) | uint32_t(sg / sa) << 8 | uint32_t(sb / sa) << 16;
      // The alpha is averaged over all the source pixels, so a half-covered target pixel is
      // blended at half strength.
      row[px] = Blend(row[px], colour, uint32_t(sa / count));
    }
  }
}

void BlitPicture(MenuTextContext& context, const uint32_t* pixels, int width, int height, int x, int y) {
  port::PixelView& view = context.view;
  if (!view.pixels || !pixels || width <= 0 || height <= 0) return;
  // A negative position skips that many source rows or columns: y = -3 starts at source row 3,
  // which lands on the view's row 0.
  const int r0 = std::max(0, -y), r1 = std::min(height, view.height - y);
  const int c0 = std::max(0, -x), c1 = std::min(width, view.width - x);
  for (int r = r0; r < r1; ++r) {
    const uint32_t* source = pixels + size_t(r) * size_t(width);
    uint32_t* row = view.pixels + size_t(y + r) * size_t(view.width) + x;
    for (int c = c0; c < c1; ++c) {
      const uint32_t p = source[c], a = p >> 24;
      if (a == 0) continue;
      row[c] = a == 255 ? p : Blend(row[c], p, a);
    }
  }
}

// Measures with the size DrawText draws with, 7 * scale for a renderer; the built-in font advances
// 6 * scale a character.
float TextWidth(const MenuTextContext& context, const std::string& text, float scale) {
  if (context.renderer && context.renderer->measure) return context.renderer->measure(text, 7 * scale);
  return 6 * scale * float(TextChars(text));
}

void DrawText(MenuTextContext& context, uint32_t colour, const std::string& text, float x, float y, float scale) {
  if (context.renderer && context.renderer->draw) {
    context.renderer->draw(context.view, colour, text, x, y, 7 * scale);
    return;
  }
  // The built-in font is placed on whole pixels; a renderer gets the exact position.
  port::DrawTextRun(context.view, text.data(), text.size(), colour, float(RoundAway(x)), float(RoundAway(y)), scale);
}

std::string FitText(const MenuTextContext& context, const std::string& text, float scale, float maxWidth) {
  if (TextWidth(context, text, scale) <= maxWidth) return text;
  // Whole characters are taken off the end, so a UTF-8 sequence is not split. One character is
  // kept even if it and the dots are still too wide.
  std::string cut = text;
  while (TextChars(cut) > 1 && TextWidth(context, cut + "..", scale) > maxWidth) cut.resize(cut.size() - LastCharLength(cut));
  return cut + "..";
}

// Breaks at blanks only, filling each line as far as it goes. A single word wider than the limit
// stays whole; BreakWideLines can split it afterwards. An empty text gives no lines.
std::vector<std::string> WrapText(const MenuTextContext& context, const std::string& text, float scale,
                                  float maxWidth) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (true) {
    const size_t blank = text.find(' ', start);
    const std::string word = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(context, candidate, scale) > maxWidth) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> BreakWideLines(const MenuTextContext& context, const std::vector<std::string>& lines,
                                        float scale, float maxWidth) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    while (TextChars(line) > 1 && TextWidth(context, line, scale) > maxWidth) {
      size_t cut = 0;
      for (size_t at = 0; at < line.size();) {
        const size_t next = at + port::DecodeUtf8(line.data(), at, line.size()).length;
        // The first character is accepted even if it is too wide alone, so every round takes
        // something off the line and the loop ends.
        if (cut > 0 && TextWidth(context, line.substr(0, next), scale) > maxWidth) break;
        cut = at = next;
      }
      if (cut == 0 || cut >= line.size()) break;
      out.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
    out.push_back(std::move(line));
  }
  return out;
}

// Counts by characters of the fixed 6 * scale width and does not ask a renderer. A width of 0 or
// less means no limit, so the text is one line.
int CountTextLines(const std::string& text, float scale, float width) {
  const size_t size = text.size();
  if (size == 0) return 0;
  size_t perLine = 0;
  if (width > 0) {
    const float n = width / (6 * scale);
    perLine = n >= 1 ? size_t(n) : 1;
  } else {
    perLine = size_t(TextChars(text));
  }
  if (perLine < 1) perLine = 1;
  int lines = 0;
  size_t start = 0;
  while (start < size) {
    const char* rest = text.data() + start;
    const size_t left = size - start;
    size_t stop = 0;
    for (size_t n = 0; n < perLine && stop < left; ++n) stop += port::DecodeUtf8(rest, stop, left).length;
    size_t cut = stop;
    // The search starts at the character just after the line, so a word that fills it exactly
    // stays whole: with 5 a line, "hello world" is cut at byte 5 and makes 2 lines. Without a
    // blank the word is cut at the limit. Stopping at 1 keeps the cut from being empty.
    if (stop < left)
      for (size_t p = stop; p >= 1; --p)
        if (rest[p] == ' ') {
          cut = p;
          break;
        }
    ++lines;
    start += cut;
    while (start < size && text[start] == ' ') ++start;
  }
  return lines;
}

// Rests 1 second at the start, moves, rests 1 second at the end and jumps back. An overflow of 48
// at speed 24 makes a cycle of 4 seconds: the shift is 24 at 2 seconds and 48 from 3 to 4. The
// speed must be above 0, which DefaultSpeed provides.
float ScrollingLineShift(float overflow, float speed, double seconds) {
  if (overflow <= 0 || seconds <= 0) return 0;
  const double travel = double(overflow) / speed + 1;
  const double p = std::fmod(seconds, travel + 1);
  if (p <= 1) return 0;
  if (p < travel) return float(speed * (p - 1));
  return overflow;
}

// The same cycle for a block of lines, with 2 seconds of rest at the start and 1.5 at the end: an
// overflow of 28 at speed 14 takes 5.5 seconds, and at 3 seconds the shift is 14.
float ScrollingLinesShift(float overflow, float speed, double seconds) {
  if (overflow <= 0 || seconds <= 0) return 0;
  const double travel = double(overflow) / speed + 2;
  const double p = std::fmod(seconds, travel + 1.5);
  if (p <= 2) return 0;
  if (p < travel) return float(speed * (p - 2));
  return overflow;
}

void DrawScrollingLine(MenuTextContext& context, uint32_t colour, const std::string& text, float x, float y,
                       float maxWidth, float scale, double seconds, float speed) {
  if (maxWidth <= 0) return;
  const float width = TextWidth(context, text, scale);
  if (width <= maxWidth) {
    DrawText(context, colour, text, x, y, scale);
    return;
  }
  const float shift = ScrollingLineShift(width - maxWidth, DefaultSpeed(speed, 22, 24, scale), seconds);
  const int g = StripLead(scale);
  // The strip is as wide as the box, so its edges cut off the text that has scrolled out on either
  // side.
  Strip strip(context, std::max(1, int(std::ceil(maxWidth))), g + int(std::ceil(10 * scale)) + 2);
  DrawText(strip.context, colour, text, float(-RoundAway(shift)), float(g), scale);
  // Moving up by the lead puts the text at the same y as an unscrolled one.
  BlitPicture(context, strip.pixels.data(), strip.context.view.width, strip.context.view.height, RoundAway(x),
              RoundAway(y) - g);
}

// Returns true only when the lines do not fit and are scrolled.
bool DrawScrollingLines(MenuTextContext& context, uint32_t colour, const std::vector<std::string>& lines, float x,
                        float y, float boxWidth, float boxHeight, float scale, float spacing, double seconds,
                        float speed) {
  if (lines.empty() || boxWidth <= 0 || boxHeight <= 0) return false;
  const float needed = float(lines.size() - 1) * spacing + 10 * scale;
  if (boxHeight >= needed) {
    for (size_t k = 0; k < lines.size(); ++k) DrawText(context, colour, lines[k], x, y + float(k) * spacing, scale);
    return false;
  }
  const float shift = ScrollingLinesShift(needed - boxHeight, DefaultSpeed(speed, 10, 14, scale), seconds);
  const int g = StripLead(scale);
  Strip strip(context, std::max(1, int(std::ceil(boxWidth))), g + std::max(1, int(std::ceil(boxHeight))));
  const float stripHeight = float(strip.context.view.height);
  for (size_t k = 0; k < lines.size(); ++k) {
    const float top = float(g) - shift + float(k) * spacing;
    // Lines wholly outside the strip are not drawn; the margin below is generous, and the strip's
    // edges cut those partly inside.
    if (top > stripHeight + 4 * scale || top + 10 * scale < 0) continue;
    DrawText(strip.context, colour, lines[k], 0, top, scale);
  }
  BlitPicture(context, strip.pixels.data(), strip.context.view.width, strip.context.view.height, RoundAway(x),
              RoundAway(y) - g);
  return true;
}

}  // namespace recomp
