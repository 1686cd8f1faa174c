// The plain in-game menu: a centred panel over the darkened picture with the title, the rows, the
// note of the row under the cursor and the buttons' hint; its size follows the picture and the texts.
#include <algorithm>
#include <cmath>

#include "shared/i18n/i18n.h"
#include "shared/menu/menu.h"
#include "shared/menu/menu_draw.h"

namespace recomp {

using i18n::Tr;
using i18n::TrFormat;

namespace {

// All are opaque, with alpha in the top byte. kOn is for values whose state is 2, and kPower for
// the labels of the restart and shut-down rows.
constexpr uint32_t kPanel = 0xFF1E1614;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFFB0A4A0;
constexpr uint32_t kOn = 0xFF78DC6E;
constexpr uint32_t kPower = 0xFF808CFF;

void FillArea(port::PixelView& view, uint32_t colour, float x, float y, float w, float h) {
  // Both edges are cut to whole pixels, not the size, so areas that share an edge meet without a
  // gap: 10.5 with height 5.2 covers rows 10 to 14, and the next area, from 15.7, starts at 15.
  BlendRect(view, colour, int(x), int(y), int(x + w), int(y + h));
}

// The text shortened with ".." until it needs no more than the lines given.
std::string FitLines(const std::string& text, float scale, float width, int lines) {
  if (CountTextLines(text, scale, width) <= lines) return text;
  std::string cut = text;
  // Stops below two bytes, so in a very narrow width the result may still need more lines than
  // asked for.
  while (cut.size() >= 2 && CountTextLines(cut + "..", scale, width) > lines) {
    // Walks from the start to learn the length of the last character, so that a whole UTF-8
    // character is removed and never a part of one.
    size_t at = 0, last = 0;
    while (at < cut.size()) at += last = port::DecodeUtf8(cut.data(), at, cut.size()).length;
    cut.resize(cut.size() - last);
  }
  return cut + "..";
}

}  // namespace

void Menu::Draw(uint32_t* pixels, int w, int h) const {
  if (!config.tabs.empty()) {
    DrawTabbed(pixels, w, h);
    return;
  }
  // The row boxes are rebuilt at each plain draw, so they match the layout of the latest one and
  // are empty when there are no rows.
  plainBoxes.clear();
  if (rows.empty()) return;
  MenuTextContext context;
  context.view = {pixels, std::max(0, w), std::max(0, h)};
  port::PixelView& view = context.view;
  const float F = crt ? 1.0f : 2.0f;
  const int n = int(rows.size());

  std::string label, value, note;
  int state = 0;
  float widest = 0;
  int gaps = 0;
  std::vector<std::string> notes;
  // The first of two passes: every row is described here just to be measured, since scale, panel
  // and note height must be known before any row is drawn.
  for (const Row& row : rows) {
    label.clear();
    value.clear();
    note.clear();
    Describe(row, label, value, state, note);
    float width = 6 * F * float(TextChars(label));
    if (!value.empty()) width += std::min(6.0f * float(TextChars(value)), 36.0f) + 6;
    widest = std::max(widest, width);
    if (row.gap) ++gaps;
    notes.push_back(note);
  }
  // The scale is whole, limited by the widest row and by the height. At 1280 x 720 with widest =
  // 300, the width allows floor(1152 / 316) = 3 and the height 720 / 300 = 2, so S is 2.
  const float S = std::max(1.0f, std::min(std::floor(0.9f * float(w) / (widest + 16)), float(std::max(1, h / 300))));
  const float PW = std::min(0.9f * float(w), 450 * S), p = 8 * S, IW = PW - 16 * S;
  const std::string hint = TrFormat("Up/Down: choose   Left/Right or {}: change   {}: close",
                                    {i18n::tr_string(config.confirmLegend), i18n::tr_string(config.closeLegend)});
  const int hintLines = CountTextLines(hint, S, IW);
  const std::string shownMessage = i18n::tr_string(message);
  int noteMax = std::max(3, CountTextLines(shownMessage, S, IW));
  // Takes the longest note of all rows, so the panel keeps its size while the cursor moves.
  for (const std::string& text : notes) noteMax = std::max(noteMax, CountTextLines(text, S, IW));

  float R = 15, Rmax = 22, g = 9;
  int noteLines = noteMax;
  const float hs = float(h) / S;
  if (crt) {
    R = 10, Rmax = 12, g = 5;
    // Here the note gives up lines, down to two, to leave room for up to eight rows.
    const float room = (hs - float(10 * hintLines + 50) - (10.0f * float(std::min(n, 8)) + 5.0f * float(gaps))) / 10;
    noteLines = std::min(noteMax, std::max(2, int(room)));
  }
  // The height left for rows, in units of S. With hs = 360, one hint line, three note lines and
  // one gap outside the CRT look, A is 360 - 90 - 9 = 261. Of 20 rows int(261 / 15) = 17 are
  // shown, at a pitch of 15.35; 8 rows would stop at the largest pitch, 22.
  const float A = hs - float(50 + 10 * hintLines + 10 * noteLines) - float(gaps) * g;
  const int v = std::min(n, int(std::max(1.0f, A / R)));
  const float pitch = std::clamp(A / float(v), R, Rmax);
  const float P = pitch * S;
  // Centres the cursor until the list's end: with n = 20 and v = 17, cursor 10 starts at row 2 and
  // cursor 19 at row 3.
  const int first = std::min(n - v, std::max(0, cursor - v / 2));
  const float PH = S * (50 + 10.0f * float(hintLines + noteLines) + float(gaps) * g) + float(v) * P;
  const float X0 = (float(w) - PW) / 2, Y0 = (float(h) - PH) / 2;

  if (view.width == 0 || view.height == 0 || !pixels) {
    // Nothing to paint, but the pointer still learns where the rows would be.
    view = {};
  } else {
    // Black at alpha 150: v <- v * 105 / 255.
    BlendRect(view, 0x96000000, 0, 0, view.width, view.height);
  }
  FillArea(view, kPanel, X0, Y0, PW, PH);
  rowsLeft = X0;
  rowsRight = X0 + PW;

  const std::string title = confirming ? std::string(Tr("Reset all options: are you sure?"))
                            : page.empty() ? std::string(Tr("Menu"))
                                           : i18n::tr_string(page);
  if (TextWidth(context, title, 2 * S) <= IW) {
    DrawText(context, kWhite, title, X0 + p, Y0 + p, 2 * S);
  } else {
    DrawText(context, kWhite, title, X0 + p, Y0 + p + 4 * S, S);
  }
  if (v < n) {
    const std::string counter = TrFormat("{} of {}", {std::to_string(cursor + 1), std::to_string(n)});
    DrawText(context, kGrey, counter, X0 + p + IW - TextWidth(context, counter, S), Y0 + p + 4 * S, S);
  }

  float y = Y0 + p + 22 * S;
  std::string cursorNote;
  for (int i = first; i < first + v; ++i) {
    const Row& row = rows[size_t(i)];
    // A gap above the first visible row is left out, as it would separate nothing.
    if (row.gap && i > first) {
      FillArea(view, 0x46FFFFFF, X0 + p, y + (g * S - S) / 2, IW, S);
      y += g * S;
    }
    if (i == cursor) FillArea(view, 0x28FFFFFF, X0 + p / 2, y, PW - p, P);
    // Stores the index in rows, not the place on the panel, so it holds for a scrolled list too.
    plainBoxes.push_back({y, y + P, i});
    label.clear();
    value.clear();
    note.clear();
    state = 0;
    Describe(row, label, value, state, note);
    const float ty = crt ? y + (P - 8 * S) / 2 : y + (P - 14 * S) / 2;
    // A label too wide at the full scale falls back to S; the 4 * S added below then roughly
    // centres the smaller letters in the row.
    const float L = 6 * F * S * float(TextChars(label)) <= IW ? F * S : S;
    const uint32_t labelColour = row.kind == kRowRestart || row.kind == kRowShutDown ? kPower : kWhite;
    DrawText(context, labelColour, label, X0 + p, L < F * S ? ty + 4 * S : ty, L);
    if (!value.empty()) {
      const float room = IW - 6 * L * float(TextChars(label)) - 6 * S;
      const uint32_t colour = state == 2 ? kOn : state == 1 ? kGrey : kWhite;
      const float right = X0 + p + IW;
      if (6 * F * S * float(TextChars(value)) <= room) {
        DrawText(context, colour, value, right - TextWidth(context, value, F * S), ty, F * S);
      } else {
        std::string cut = value;
        while (cut.size() >= 2 && TextWidth(context, cut + "..", S) > room) {
          size_t at = 0, last = 0;
          while (at < cut.size()) at += last = port::DecodeUtf8(cut.data(), at, cut.size()).length;
          cut.resize(cut.size() - last);
        }
        cut += "..";
        DrawText(context, colour, cut, right - TextWidth(context, cut, S), S < F * S ? ty + 4 * S : ty, S);
      }
    }
    if (i == cursor) cursorNote = note;
    y += P;
  }

  const bool showMessage = !shownMessage.empty();
  const std::string shown = FitLines(showMessage ? shownMessage : cursorNote, S, IW, noteLines);
  if (view.pixels) {
    port::DrawTextLines(view, showMessage ? kWhite : kGrey, shown.c_str(), X0 + p, y + p, S, IW);
    // Placed below the full note area, however few lines the note fills, so the hint stays still
    // as the note changes.
    port::DrawTextLines(view, kGrey, hint.c_str(), X0 + p, y + p + 10 * float(noteLines) * S + 4 * S, S, IW);
  }
}

}  // namespace recomp
