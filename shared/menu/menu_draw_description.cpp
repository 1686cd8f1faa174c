// The tabbed menu's lower parts: what the description speaks of and the clock its scrolling runs
// on, the description box or side column with the slot's picture and the list of choices, the
// footer's legend and the question shown while a hotkey is captured.
#include <algorithm>
#include <cmath>

#include "shared/i18n/i18n.h"
#include "shared/menu/menu_draw_tabbed.h"

namespace recomp {

using i18n::Tr;
using i18n::TrFormat;

namespace {

// Note colours with alpha in the top byte; a message is drawn in th.c[4] instead.
constexpr uint32_t kNote = 0xFFD2C2B8;
constexpr uint32_t kNoteCrt = 0xFFF5DCD7;

}  // namespace

// A CRT panel at most 200 u high gets two lines, and the rest get three: at u = 2 a PH of 400
// gives 2 and 480 gives 3. extraLines_ comes on top, so code that wants the base count must clear
// it first, as GrowDescription does.
int TabbedPainter::DescriptionLines() const { return (theme.crt && PH / theme.u <= 200 ? 2 : 3) + extraLines_; }

// Lets the description box take height the rows leave unused. It has to run once shown_ is set and
// before anything is placed by DescriptionLines or DescriptionBoxHeight, as both results change
// with extraLines_.
void TabbedPainter::GrowDescription() {
  extraLines_ = 0;
  if (Wide() || shown_.empty()) return;
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t;
  const bool crt = th.crt;
  // Width, letter case and scale must stay the same as in Description, or the lines counted here
  // would not be the lines drawn there.
  const float width = PW - (crt ? 16 * u : 40 * u);
  const std::string text = crt ? UpperText(shown_) : shown_;
  const int needed = int(BreakWideLines(ctx_, WrapText(ctx_, text, t, width), t, width).size());
  const int base = DescriptionLines();
  if (needed <= base) return;
  // The rows' area as Rows() lays it out, and what all the rows of the page take of it.
  const float top = tabBottom_ + (crt ? 3 * u : 8 * u) + (m_.confirming || !m_.page.empty() ? (crt ? 10 * u : 28 * u) : 0);
  // extraLines_ is still 0 at this point, so this is the bottom edge above the smallest box.
  const float bottom = footerTop_ - DescriptionBoxHeight() - (crt ? 2 * u : 6 * u);
  float rows = 0;
  for (const Menu::Row& row : m_.rows)
    rows += th.rowHeight + (!row.heading.empty() ? th.headingHeight : row.gap ? (crt ? 5 * u : 13 * u) : 0);
  // A negative spare means the rows already need more than their area, and the box then stays as
  // it is. Only whole lines are added: with t = 2, needed 6, base 3 and spare 50, int(50 / 20)
  // allows 2 more, so the box gets 5 lines.
  const float spare = bottom - top - rows;
  if (spare < 10 * t) return;
  extraLines_ = std::min(needed - base, int(spare / (10 * t)));
}

float TabbedPainter::DescriptionBoxHeight() const {
  if (Wide()) return 0;
  // At t = 2 and u = 2, three lines outside the CRT look take 3 * 20 + 32 = 92 pixels.
  return float(DescriptionLines()) * 10 * theme.t + (theme.crt ? 6 : 16) * theme.u;
}

// Focus 0 takes the bar's item if there is a bar, focus 1 describes nothing, and otherwise the row
// under the cursor is taken. Description and SideColumn read the fields set here, so this must run
// before them.
void TabbedPainter::Described() {
  const Menu& m = m_;
  int state = 0;
  if (m.focus == 0 && !m.bar.empty()) {
    // The clamp keeps a cursor past the end on the last item; the bar is known not to be empty, so
    // the upper bound cannot be negative.
    const Menu::BarItem& item = m.bar[size_t(std::clamp(m.barCursor, 0, int(m.bar.size()) - 1))];
    describedRow_ = {item.kind, size_t(item.index), {}, false, {}};
    describing_ = true;
    m.Describe(describedRow_, label_, value_, state, note_);
    if (item.kind == Menu::kRowSlot) {
      note_ = m.choosingSlot ? std::string(Tr("Left/Right: the slot before or the next. Any other button: done."))
                             : TrFormat("The slot Save state and Load state use. {}, then Left/Right: another.",
                                        {i18n::tr_string(m.config.confirmLegend)});
      note_ = m.SlotLine(m.slot) + ". " + note_;
    }
    if (item.kind == Menu::kRowBack) {
      if (m.page.empty()) {
        note_ = Tr("Back to the game.");
      } else {
        const std::string parent = m.Parent(m.page);
        const std::string name = !parent.empty() && !m.InTab(parent) ? parent : TabName();
        note_ = TrFormat("To the {} page (Left does the same).", {i18n::tr_string(name)});
      }
    }
    if ((item.kind == Menu::kRowSaveState || item.kind == Menu::kRowLoadState || item.kind == Menu::kRowSlot) &&
        m.config.slotInfo) {
      const MenuSlotInfo& info = m.SlotInfo(m.slot);
      // Only the address is kept, so the object SlotInfo refers to must stay in place until the
      // picture has been drawn.
      if (ValidPicture(info.thumbnail, info.width, info.height)) slotPicture_ = &info;
    }
  } else if (m.focus != 1 && !m.rows.empty()) {
    describedRow_ = m.rows[size_t(std::clamp(m.cursor, 0, int(m.rows.size()) - 1))];
    describing_ = true;
    m.Describe(describedRow_, label_, value_, state, note_);
  }
  // A message replaces the note, and showsMessage_ tells the drawing methods to use the message
  // colour.
  showsMessage_ = !m.message.empty();
  shown_ = showsMessage_ ? i18n::tr_string(m.message) : note_;

  // The key joins what identifies the shown text: a new cursor place or value restarts the
  // scrolling, while a redraw of the same text lets it run on. The separators keep neighbouring
  // numbers apart, as focus 1 with tab 12 and focus 11 with tab 2 would otherwise both begin with
  // 112.
  const std::string key = std::to_string(m.focus) + "|" + std::to_string(m.tab) + "|" + m.page + "|" +
                          std::to_string(m.cursor) + "|" + label_ + "|" + value_ + "|" + shown_;
  const auto now = m.clock ? m.clock() : std::chrono::steady_clock::now();
  if (key != m.animationKey) {
    // Both are written through a const Menu, so they have to stay mutable members.
    m.animationKey = key;
    m.animationStart = now;
  }
  seconds_ = std::chrono::duration<double>(now - m.animationStart).count();
  GrowDescription();
}

void TabbedPainter::Description() {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t;
  const bool crt = th.crt;
  const int lines = DescriptionLines();
  // The box is measured upwards from the footer, so added lines raise its top edge and leave the
  // footer alone.
  const float boxTop = footerTop_ - DescriptionBoxHeight();
  Fill(th.c[1], X0 + 4 * u, boxTop, PW - 8 * u, crt ? 2 * u : std::max(1, RoundAway(u)));
  const float width = PW - (crt ? 16 * u : 40 * u);
  const std::string text = crt ? UpperText(shown_) : shown_;
  const std::vector<std::string> wrapped = BreakWideLines(ctx_, WrapText(ctx_, text, t, width), t, width);
  const uint32_t colour = showsMessage_ ? th.c[4] : crt ? kNoteCrt : kNote;
  const float x = X0 + (crt ? 8 * u : 20 * u), y = boxTop + (crt ? 4 * u : 10 * u);
  for (int k = 0; k < lines && size_t(k) < wrapped.size(); ++k) {
    std::string line = wrapped[size_t(k)];
    // When more lines follow, the last visible one is joined with the next, so that FitText gets
    // more than the width holds and the ".." shows that text is left out.
    if (k == lines - 1 && wrapped.size() > size_t(lines)) line = FitText(ctx_, line + " " + wrapped[size_t(k) + 1], t, width);
    Text(colour, line, x, y + float(k) * 10 * t, t);
  }
  if (!slotPicture_) return;
  const MenuSlotInfo& info = *slotPicture_;
  // The picture takes 40% of the height between tabs and box, then shrinks in proportion if it is
  // wider than 60% of the panel. With 300 pixels of height, a 256 x 224 picture is 120 high and
  // about 137 wide; in a panel 200 wide it is cut to 120 x 105.
  float ph = float(RoundAway(0.4f * (boxTop - tabBottom_)));
  float pw = ph * float(info.width) / float(info.height);
  const float widest = float(RoundAway(0.6f * PW));
  if (pw > widest) {
    pw = widest;
    ph = pw * float(info.height) / float(info.width);
  }
  if (pw < 1 || ph < 1) return;
  const float f = std::max(1, RoundAway(2 * u));
  const float px = X0 + PW - (crt ? 6 * u : 24 * u) - pw, py = boxTop - (crt ? 2 * u : 10 * u) - f - ph;
  Fill(th.c[1], px - f, py - f, pw + 2 * f, ph + 2 * f);
  DrawPictureFit(ctx_.view, {info.thumbnail.data(), info.width, info.height}, px, py, pw, ph);
}

// Works downwards with y: label, picture, note and choices follow one another, so a long label or
// a tall picture leaves less height for the note and the list.
void TabbedPainter::SideColumn() {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t;
  const float SW = float(RoundAway(0.32f * PW));
  const float left = X0 + PW - SW, top = tabBottom_, height = footerTop_ - top;
  Fill(th.c[11], left, top, SW, height);
  Fill(th.c[1], left, top, std::max(1, RoundAway(u)), height);
  const float x = left + 24 * u, CW = SW - 48 * u;
  float y = top + 22 * u;

  const float labelScale = t < 2 ? t : t + 1;
  for (const std::string& line : WrapText(ctx_, label_, labelScale, CW)) {
    Text(0xFFFFFFFF, line, x, y, labelScale);
    y += 10 * labelScale;
  }
  y += 8 * u;
  if (slotPicture_) {
    const MenuSlotInfo& info = *slotPicture_;
    // A 256 x 224 picture in a width of 200 wants a height of 175, but a column 400 high limits it
    // to 160; DrawPictureFit then centres it in that box.
    const float ph = std::min(0.4f * height, CW * float(info.height) / float(info.width));
    DrawPictureFit(ctx_.view, {info.thumbnail.data(), info.width, info.height}, x, y, CW, ph);
    y += ph + 12 * u;
  }

  // The choices of a Speed row or of a feature with a list, the current one kept when refused.
  struct Choice {
    // The number the choice has in the configuration. Refused choices are left out of the list, so
    // it can differ from the position in choices.
    int index;
    std::string name;
  };
  std::vector<Choice> choices;
  int current = -1, fallback = -1;
  const Menu& m = m_;
  if (describing_ && describedRow_.kind == Menu::kRowSpeed) {
    for (size_t j = 0; j < m.config.speeds.size(); ++j) choices.push_back({int(j), m.config.speeds[j]});
    current = m.config.speeds.empty() ? -1 : std::clamp(m.speed, 0, int(m.config.speeds.size()) - 1);
    fallback = m.config.defaultSpeed;
  } else if (describing_ && describedRow_.kind == Menu::kRowFeature &&
             describedRow_.index < m.config.features.size() &&
             !m.config.features[describedRow_.index].choices.empty()) {
    const size_t f = describedRow_.index;
    // Without a value callback the first choice counts as the current one.
    current = m.config.value ? m.config.value(f) : 0;
    fallback = m.FeatureDefault(f);
    const std::vector<std::string>& names = m.config.features[f].choices;
    for (size_t j = 0; j < names.size(); ++j)
      if (int(j) == current || !m.config.offered || m.config.offered(f, int(j))) choices.push_back({int(j), names[j]});
  }

  // A long note that would have to scroll is tried at each smaller whole text scale, as the bar
  // steps its labels down, and takes the first it fits at whole; only at scale 1 does it scroll.
  float s = t;
  std::vector<std::string> lines;
  float pitch = 0, textHeight = 0, box = 0;
  const float A = std::max(0.0f, footerTop_ - 12 * u - y);
  for (;;) {
    lines = BreakWideLines(ctx_, WrapText(ctx_, shown_, s, CW), s, CW);
    pitch = 10 * s + 2 * u;
    textHeight = lines.empty() ? 0 : float(lines.size() - 1) * pitch + 10 * s;
    box = A;
    if (!choices.empty()) {
      // Reserves room for up to four choices of 32 u, but no more than 45% of the height left. At
      // u = 1, A = 300 and six choices, R is min(128, 135) = 128, so the note may take 300 - 128 -
      // 14 = 158. A shorter note takes only its own height, and the list moves up.
      const float R = std::min(float(std::min<size_t>(choices.size(), 4)) * 32 * u, 0.45f * A);
      box = std::min(textHeight, std::max(0.0f, A - R - 14 * u));
    }
    if (textHeight <= box || s <= 1) break;
    s -= 1;
  }
  const uint32_t colour = showsMessage_ ? th.c[4] : kNote;
  // A line takes 10 * s but its glyphs only 7 * s, so the 3 * s of blank under the last line is
  // not counted as text.
  if (!lines.empty() && CW > 0 && box > 0) Placed(shown_, x, y, CW, std::min(box, textHeight - 3 * s));
  if (DrawScrollingLines(ctx_, colour, lines, x, y, CW, box, s, pitch, seconds_, 0)) {
    const float barX = X0 + PW - 10 * u;
    Fill(0x14FFFFFF, barX, y, 3 * u, box);
    const float overflow = textHeight - box;
    // The share runs from 0 at the top to 1 at the bottom. The speed given here must equal the
    // default that DrawScrollingLines uses for 0, or the thumb and the text would move apart. The
    // overflow is not zero, as the lines scroll only when they do not fit.
    const float share = ScrollingLinesShift(overflow, std::max(10 * s, 14.0f), seconds_) / overflow;
    // The thumb is to the bar as the box is to the text: a box of 100 and a text of 250 give 40,
    // which leaves 60 to travel. The lower limit of 12 u keeps it visible for very long texts.
    const float thumb = std::max(12 * u, box * box / textHeight);
    Fill(th.c[3], barX, y + (box - thumb) * share, 3 * u, thumb);
  }
  if (choices.empty()) return;

  const float listTop = y + box + 14 * u;
  const int n = int(choices.size());
  // At least one choice is listed, even when the height left is less than a row.
  const int k = std::max(1, int((footerTop_ - 12 * u - listTop) / (32 * u)));
  // If no listed choice is current, the position stays at n and the list shows its end.
  int position = n;
  for (int j = 0; j < n; ++j)
    if (choices[size_t(j)].index == current) position = j;
  // Keeps the current choice near the middle without running past either end. With n = 10 and k =
  // 4, position 6 shows 4 to 7, and position 9 gives 7, clamped to 6, which shows 6 to 9. The
  // inner max keeps the upper bound from falling below 0.
  const int first = std::clamp(position - k / 2, 0, std::max(0, n - k));
  const std::string tag = Tr("default");
  const float tagWidth = Width(tag, t);
  for (int j = first; j < std::min(n, first + k); ++j) {
    const Choice& choice = choices[size_t(j)];
    const float ry = listTop + float(j - first) * 32 * u;
    const bool isCurrent = choice.index == current;
    if (isCurrent) FillRoundRect(ctx_.view, 0xFF47331D, x - 10 * u, ry, CW + 20 * u, 28 * u, 7 * u);
    const float textY = float(RoundAway(ry + (28 * u - 7 * t) / 2));
    float room = CW;
    // The tag ends 8 u beyond the text width, still inside the highlight, and the name gives up
    // room so that 16 u stay between them.
    if (choice.index == fallback) {
      Text(th.c[3], tag, x + CW + 8 * u - tagWidth, textY, t);
      room -= 8 * u + tagWidth;
    }
    const std::string name = i18n::tr_string(choice.name);
    const uint32_t nameColour = isCurrent ? 0xFFFFFFFF : kNote;
    if (isCurrent) {
      Scrolling(nameColour, name, x, textY, room, t);
    } else {
      Text(nameColour, FitText(ctx_, name, t, room), x, textY, t);
    }
    // Passes the configuration's number and not j, which would name another choice once a refused
    // one has been left out.
    Box(7, choice.index, x - 10 * u, ry, CW + 20 * u, 28 * u);
  }
  // Like the tab strip's arrows: the list goes on past what its room shows.
  const float middle = x + CW / 2;
  if (first > 0) Triangle(th.c[4], middle, listTop - 11 * u, 5 * u, true);
  if (first + k < n) Triangle(th.c[4], middle, listTop + float(k) * 32 * u, 5 * u, false);
}

// Draws rows one pixel high whose half width grows by one each. Ten rows pointing up are 2, 4 and
// so on to 20 wide; pointing down reverses the order.
void TabbedPainter::Triangle(uint32_t colour, float middle, float top, float height, bool up) {
  const int rows = std::max(2, RoundAway(height));
  for (int r = 0; r < rows; ++r) {
    const float half = float(up ? r + 1 : rows - r);
    Fill(colour, middle - half, top + float(r), 2 * half, 1);
  }
}

void TabbedPainter::Footer() {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t, FH = th.footerHeight, top = footerTop_;
  const bool crt = th.crt;
  const Menu& m = m_;
  if (crt) {
    Fill(th.c[0], X0, top, PW, FH);
  } else {
    Fill(th.c[1], X0, top, PW, std::max(1, RoundAway(u)));
  }
  const std::string tabs = i18n::tr_string(m.config.tabLegend), back = i18n::tr_string(m.config.backLegend);
  const std::string close = i18n::tr_string(m.config.closeLegend), hotkey = i18n::tr_string(m.config.hotkeyLegend);
  std::string legend;
  if (crt) {
    legend = TrFormat("{}: back   {}: tab", {back, tabs});
  } else {
    legend = TrFormat("Up/Down: choose   Left/Right: change   {}: tab   {}: back   {}: close", {tabs, back, close});
    // The hints for the directions are the first to go when the legend is too wide.
    if (PW < 44 * u + Width(legend, t)) legend = TrFormat("{}: tab   {}: back   {}: close", {tabs, back, close});
  }
  const bool onFeature = !m.rows.empty() &&
                         m.rows[size_t(std::clamp(m.cursor, 0, int(m.rows.size()) - 1))].kind == Menu::kRowFeature;
  if (m.config.hotkeyText && m.focus == 2 && onFeature) {
    const std::string longer = crt ? legend + "   " + TrFormat("{}: hotkey", {hotkey})
                                   : TrFormat("{}: tab   {}: back   {}: hotkey", {tabs, back, hotkey});
    // 82 and 184 are the margins plus the room for the "changed" mark used below (12 + 70 and 44 +
    // 140), so the hotkey hint is added only where that mark still fits beside it.
    if (PW >= (crt ? 82 : 184) * u + Width(longer, t)) legend = longer;
  }
  if (crt) legend = UpperText(legend);
  const float margins = crt ? 12 * u : 44 * u, changedRoom = crt ? 70 * u : 140 * u;
  // The mark gives way before the legend does: without it the legend gets the whole width inside
  // the margins, and only then is it shortened.
  const bool withChanged = Width(legend, t) + margins + changedRoom <= PW;
  const float room = PW - margins - (withChanged ? changedRoom : 0);
  const float textY = float(RoundAway(top + (FH - 7 * t) / 2));
  Text(th.c[3], FitText(ctx_, legend, t, room), X0 + (crt ? 6 * u : 22 * u), textY, t);
  if (!withChanged) return;
  if (crt) {
    const std::string text = "* " + UpperText(Tr("changed"));
    Text(th.c[3], text, X0 + PW - 6 * u - Width(text, t), textY, t);
  } else {
    const std::string text = Tr("changed");
    const float x = X0 + PW - 22 * u - Width(text, t);
    Text(th.c[3], text, x, textY, t);
    // A radius of half the side makes the square a round dot, 7 u to the left of the word.
    FillRoundRect(ctx_.view, th.c[7], x - 15 * u, top + (FH - 8 * u) / 2, 8 * u, 8 * u, 4 * u);
  }
}

void TabbedPainter::HotkeyQuestion() {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t;
  const bool crt = th.crt;
  const Menu& m = m_;
  // Black at alpha 150 in the CRT look: v <- v * 105 / 255.
  Fill(crt ? 0x96000000 : 0xBE0C0907, X0, Y0, PW, PH);
  // hotkeyFeature has to be a valid index into the features whenever this is drawn.
  const std::string title = TrFormat("Press a key or button for {}",
                                     {i18n::tr_string(m.config.features[size_t(m.hotkeyFeature)].label)});
  const std::string hint = Tr("Esc: cancel   Backspace: no hotkey");
  const std::string message = i18n::tr_string(m.hotkeyMessage);
  // The box is as wide as the longer of title and hint, up to the panel's width less a margin; a
  // title too long for that wraps and makes the box taller.
  const float BW = std::min((crt ? 16 * u : 64 * u) + std::max(Width(title, t), Width(hint, t)),
                            PW - (crt ? 8 * u : 40 * u));
  const float inner = BW - (crt ? 8 * u : 40 * u);
  const std::vector<std::string> lines = WrapText(ctx_, crt ? UpperText(title) : title, t, inner);
  const float BH = float(lines.size()) * 10 * t + (crt ? 22 * u : 64 * u) +
                   (message.empty() ? 0 : crt ? 10 * u : 26 * u);
  const float bx = float(RoundAway(X0 + (PW - BW) / 2)), by = float(RoundAway(Y0 + (PH - BH) / 2));
  if (crt) {
    Fill(th.c[0], bx, by, BW, BH);
    FrameRect(ctx_.view, th.c[4], bx, by, BW, BH, u);
  } else {
    FillRoundRect(ctx_.view, th.panel, bx, by, BW, BH, 14 * u);
    FrameRect(ctx_.view, th.c[4], bx, by, BW, BH, std::max(1, RoundAway(2 * u)));
  }
  auto centred = [&](uint32_t colour, const std::string& text, float y) {
    Text(colour, text, float(RoundAway(bx + (BW - Width(text, t)) / 2)), y, t);
  };
  float y = by + (crt ? 6 * u : 22 * u);
  for (const std::string& line : lines) {
    centred(th.c[2], line, y);
    y += 10 * t;
  }
  if (!message.empty()) {
    y += crt ? 2 * u : 6 * u;
    centred(th.c[8], FitText(ctx_, crt ? UpperText(message) : message, t, inner), y);
    y += 10 * t;
  }
  // With a message, y has already moved down by its line of 10 * t. Taking that off again measures
  // the hint's distance from the top of the message, and without one from the end of the title.
  centred(th.c[3], crt ? UpperText(hint) : hint, y + (crt ? 10 * u : 26 * u) - (message.empty() ? 0 : 10 * t));
}

}  // namespace recomp
