/*
 * Keeps the port's note, text lines and panel in one shared record and paints them, with the
 * game's circles, diagram and lines, straight into a 32-bit picture. The setters raise a change
 * count, and HudShownSerial adds it to the game's count, so a caller can tell from one number that
 * the display may look different. DrawHud works from back to front, later items lying over earlier
 * ones. Text passes through DrawLine, which breaks it into rows, to DrawOneLine, which boxes and
 * paints a single row.
 */
#include "port/pictures/hud.h"

#include <algorithm>
#include <cmath>

#include "shared/text/bitmap_font.h"

namespace port {

namespace {

struct PortHud {
  std::string note;
  std::vector<nemrecomp::HudLine> lines;
  HudPanel panel;
  uint64_t changes = 0;
};
PortHud& H() {
  static PortHud hud;
  return hud;
}

struct Colour {
  uint8_t r, g, b, a;
};
constexpr Colour kBox{20, 22, 30, 215};

// Blends a colour over a pixel so that the layer's alpha is kept: over an opaque picture the result
// stays opaque, over a transparent layer it is the colour itself.
void Blend(uint32_t& px, Colour c) {
  // Worked case: the box colour over opaque white gives t = 255 * 40 = 10200 and ao = 215 + 40 =
  // 255, and red becomes (20 * 215 + 255 * 40) / 255 = 56.
  const uint32_t dr = px & 0xFF, dg = (px >> 8) & 0xFF, db = (px >> 16) & 0xFF, da = px >> 24;
  const uint32_t t = da * (255 - c.a);
  const uint32_t ao = c.a + t / 255;
  // Both layers are wholly transparent here; without the return, ch would divide by zero.
  if (ao == 0) return;
  auto ch = [&](uint32_t cs, uint32_t cd) { return (cs * c.a + cd * t / 255) / ao; };
  px = ch(c.r, dr) | (ch(c.g, dg) << 8) | (ch(c.b, db) << 16) | (ao << 24);
}

struct Clip {
  int left, top, right, bottom;
};

int Floor0(float v) { return v <= 0 ? 0 : int(v); }

void DarkenBox(uint32_t* pixels, int width, int height, float x0, float y0, float x1, float y1) {
  // Both sides are held to 0..width, so a box partly outside is cut and one wholly outside gives
  // an empty loop.
  const int l = std::min(Floor0(x0), width), r = std::min(Floor0(x1), width);
  const int t = std::min(Floor0(y0), height), b = std::min(Floor0(y1), height);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) Blend(pixels[size_t(y) * width + x], kBox);
}

// Tests pixel centres against the radius; an unfilled disc keeps the band from r - ring to r. The
// clip is what bounds the writes, so it must lie inside the picture.
void Disc(uint32_t* pixels, int width, float cx, float cy, float r, bool filled, Colour c, float ring, Clip clip) {
  const int x0 = std::max(clip.left, int(cx - r - 1)), x1 = std::min(clip.right, int(cx + r + 2));
  const int y0 = std::max(clip.top, int(cy - r - 1)), y1 = std::min(clip.bottom, int(cy + r + 2));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d <= r && (filled || d >= r - ring)) Blend(pixels[size_t(y) * width + x], c);
    }
}

// UTF-8 characters of a text; a broken sequence counts as one one-byte character.
std::vector<std::pair<size_t, size_t>> Characters(const std::string& s) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (n > 1) {
      bool ok = i + n <= s.size();
      for (size_t k = 1; ok && k < n; ++k) ok = (uint8_t(s[i + k]) & 0xC0) == 0x80;
      if (!ok) n = 1;
    }
    // Offset and byte length: "é" (C3 A9) gives one entry of length 2, so rows are measured in
    // characters and not in bytes.
    out.emplace_back(i, n);
    i += n;
  }
  return out;
}

void DrawOneLine(uint32_t* pixels, int width, int height, float s, const nemrecomp::HudLine& line) {
  if (line.text.empty()) return;
  const auto chars = Characters(line.text);
  const float p = 3 * s;
  // A cell is 6 by 8 font dots, five columns and a gap: ten characters at s = 2 make a box of 120
  // + 12 by 16 + 12 pixels.
  const float bw = 6 * s * float(chars.size()) + 2 * p, bh = 8 * s + 2 * p;
  float left = line.x * float(width);
  // x is the box's middle for align 0, its right edge above 0 and its left edge below 0.
  if (line.align == 0) left -= bw / 2;
  if (line.align > 0) left -= bw;
  float top = line.y * float(height);
  auto bring = [](float v, float box, int size) {
    if (v < 0) v = 0;
    if (v > float(size) - box) v = box > float(size) ? 0 : float(size) - box;
    return v;
  };
  left = bring(left, bw, width);
  top = bring(top, bh, height);
  DarkenBox(pixels, width, height, left, top, left + bw, top + bh);
  float penX = left + p;
  const float penY = top + p;
  for (const auto& [at, n] : chars) {
    const uint8_t* glyph = AsciiGlyph(n == 1 ? uint8_t(line.text[at]) : uint32_t('?'));
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < 8; ++k) {
        // Each glyph byte is a column, its lowest bit the top dot.
        if (!(glyph[i] >> k & 1)) continue;
        // Both edges are floored from the running position, so at s = 1.5 neighbouring dots cover
        // 0..1 and 1..3 with no gap between them.
        const int x0 = std::min(Floor0(penX + float(i) * s), width), x1 = std::min(Floor0(penX + float(i) * s + s), width);
        const int y0 = std::min(Floor0(penY + float(k) * s), height), y1 = std::min(Floor0(penY + float(k) * s + s), height);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) pixels[size_t(y) * width + x] = 0xFFFFFFFF;
      }
    penX += 6 * s;
  }
}

// A text wider than the picture goes on in rows below, broken at spaces, so a long note is read
// whole instead of running off the picture's side.
void DrawLine(uint32_t* pixels, int width, int height, float s, const nemrecomp::HudLine& line) {
  const float p = 3 * s;
  // At 320 pixels and s = 1 this is 314 / 6, so 52 characters. The least value of 1 keeps the row
  // loop moving on a very narrow picture.
  const size_t fit = size_t(std::max(1.0f, (float(width) - 2 * p) / (6 * s)));
  const auto chars = Characters(line.text);
  if (chars.size() <= fit) return DrawOneLine(pixels, width, height, s, line);
  const auto spaceAt = [&](size_t i) { return line.text[chars[i].first] == ' '; };
  nemrecomp::HudLine row = line;
  size_t begin = 0;
  for (int n = 0; begin < chars.size(); ++n) {
    size_t end = std::min(chars.size(), begin + fit);
    if (end < chars.size()) {
      // The search starts at end itself, so a space just after a full row still lets that row be
      // full.
      size_t space = end;
      while (space > begin && !spaceAt(space)) --space;
      // With no space after begin, the word is cut at fit characters, so end stays beyond begin.
      if (space > begin) end = space;
    }
    const size_t from = chars[begin].first, to = end < chars.size() ? chars[end].first : line.text.size();
    row.text = line.text.substr(from, to - from);
    row.y = line.y + float(n) * (8 * s + 2 * p) / float(height);
    DrawOneLine(pixels, width, height, s, row);
    begin = end;
    while (begin < chars.size() && spaceAt(begin)) ++begin;
  }
}

}  // namespace

void SetHudNote(const std::string& text) {
  if (text == H().note) return;
  H().note = text;
  ++H().changes;
}

const std::string& HudNote() { return H().note; }

void SetHudPortLines(std::vector<nemrecomp::HudLine> lines) {
  if (lines == H().lines) return;  // float == : a NaN never equals, so it always counts
  H().lines = std::move(lines);
  ++H().changes;
}

// Functions cannot be compared, so each call counts as a change; an empty panel takes the present
// one away.
void SetHudPanel(HudPanel panel) {
  H().panel = std::move(panel);
  ++H().changes;
}

// What a panel draws is unknown here, so its owner has to report new content through this call.
void HudPanelChanged() { ++H().changes; }

uint64_t HudShownSerial() { return nemrecomp::HudSerial() + H().changes; }

bool HudShows() {
  return H().panel || !H().note.empty() || !H().lines.empty() || !nemrecomp::Hud().empty() ||
         !nemrecomp::HudCircles().empty() || nemrecomp::TheHudDiagram().width > 0;
}

void DrawHud(uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  const float s = std::max(1.0f, float(height) / 240.0f);
  const float ring = std::max(1.0f, 0.6f * s);
  const Clip whole{0, 0, width, height};
  for (const nemrecomp::HudCircle& c : nemrecomp::HudCircles()) {
    const Colour col{c.colour[0], c.colour[1], c.colour[2], uint8_t(c.filled ? 120 : 255)};
    // The radius is a part of the height alone, so a circle stays round at any picture shape.
    Disc(pixels, width, c.x * float(width), c.y * float(height), std::max(1.5f, c.radius * float(height)), c.filled,
         col, ring, whole);
  }
  const nemrecomp::HudDiagram& d = nemrecomp::TheHudDiagram();
  const int wd = int(d.width * float(height)), hd = int(d.height * float(height));
  // A diagram that does not fit is left out; the clamps below need an upper limit that is not
  // under 0.
  if (wd > 0 && wd <= width && hd > 0 && hd <= height) {
    int px = int(float(width) * d.x);
    if (d.anchor == 0) px -= wd / 2;
    if (d.anchor > 0) px -= wd;
    px = std::clamp(px, 0, width - wd);
    const int py = std::clamp(int(d.y * float(height)), 0, height - hd);
    DarkenBox(pixels, width, height, float(px), float(py), float(px + wd), float(py + hd));
    const float xs = float(wd) / d.xRange, ys = float(hd) / d.yRange;
    const Clip box{px, py, px + wd, py + hd};
    for (const nemrecomp::HudDot& dot : d.dots) {
      const Colour col{dot.colour[0], dot.colour[1], dot.colour[2], 255};
      // Dots count y upwards from the bottom edge: with hd = 100 and yRange = 50, a dot at 10 sits
      // 20 pixels above it.
      Disc(pixels, width, float(px) + dot.x * xs, float(py + hd) - dot.y * ys, std::max(1.0f, dot.radius * xs),
           dot.filled, col, ring, box);
    }
  }
  for (const nemrecomp::HudLine& line : nemrecomp::Hud()) DrawLine(pixels, width, height, s, line);
  if (!H().note.empty()) DrawLine(pixels, width, height, s, {0.5f, 0.02f, 0, H().note});
  for (const nemrecomp::HudLine& line : H().lines) DrawLine(pixels, width, height, s, line);
  if (H().panel) H().panel(pixels, width, height);
}

}  // namespace port
