// The tabbed menu's middle: the page heading or the question, the rows with their values in the
// form their kind asks for, the cursor's highlight and the rows' scrolling.
#include <algorithm>
#include <cmath>

#include "shared/i18n/i18n.h"
#include "shared/menu/menu_draw_tabbed.h"

namespace recomp {

using i18n::Tr;
using i18n::TrFormat;

namespace {

// A page tree deeper than this is taken for a loop in the configuration.
constexpr int kPageDepth = 8;

bool SwitchRow(const Menu& m, const Menu::Row& row) {
  if (row.kind == Menu::kRowMute) return true;
  return row.kind == Menu::kRowFeature && row.index < m.config.features.size() &&
         m.config.features[row.index].choices.empty();
}

bool ChoiceRow(const Menu& m, const Menu::Row& row) {
  switch (row.kind) {
    case Menu::kRowSlot:
    case Menu::kRowSpeed:
    case Menu::kRowFavourites: return true;
    case Menu::kRowFeature:
      return row.index < m.config.features.size() && !m.config.features[row.index].choices.empty();
    default: return false;
  }
}

// Whether Left/Right can move the row to another value.
bool CanChange(const Menu& m, const Menu::Row& row) {
  switch (row.kind) {
    case Menu::kRowSlot: return m.config.slots != 1;
    case Menu::kRowSpeed: return m.config.speeds.size() > 1;
    case Menu::kRowFavourites: return m.config.isFavourite != nullptr;
    case Menu::kRowFeature: {
      const MenuFeature& f = m.config.features[row.index];
      const int current = m.config.value ? m.config.value(row.index) : 0;
      for (int j = 0; j < int(f.choices.size()); ++j)
        if (j != current && (!m.config.offered || m.config.offered(row.index, j))) return true;
      return false;
    }
    default: return false;
  }
}

bool FeatureRow(const Menu& m, const Menu::Row& row) {
  return row.kind == Menu::kRowFeature && row.index < m.config.features.size();
}

}  // namespace

void TabbedPainter::Rows() {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t, RH = th.rowHeight;
  const bool crt = th.crt;
  const float side = !crt && PW >= 820 * u ? float(RoundAway(0.32f * PW)) : 0;
  const float RL = X0 + (crt ? 4 * u : 14 * u), RW = crt ? PW - 8 * u : PW - side - 28 * u;
  const float RT = tabBottom_ + (crt ? 3 * u : 8 * u);
  const float RB = footerTop_ - DescriptionBoxHeight() - (crt ? 2 * u : 6 * u);
  const float VR = RL + RW - (crt ? 4 * u : 8 * u), VW = std::max(40 * u, 0.55f * RW);
  const float groupHeight = th.headingHeight, gapHeight = crt ? 5 * u : 13 * u;

  float top = RT;
  const float headX = crt ? RL + 4 * u : RL + 10 * u;
  if (m_.confirming) {
    Text(th.c[8], Tr("Reset all options: are you sure?"), headX, RT + (crt ? 0 : 4 * u), t);
    top += crt ? 10 * u : 28 * u;
  } else if (!m_.page.empty()) {
    std::string heading = i18n::tr_string(m_.page);
    std::string parent = m_.Parent(m_.page);
    for (int depth = 0; depth < kPageDepth && !parent.empty() && !m_.InTab(parent); ++depth) {
      heading = i18n::tr_string(parent) + " > " + heading;
      parent = m_.Parent(parent);
    }
    const std::string tabName = TabName();
    if (!tabName.empty()) heading = i18n::tr_string(tabName) + " > " + heading;
    Text(th.c[3], FitText(ctx_, crt ? UpperText(heading) : heading, t, RW), headX, RT + (crt ? 0 : 4 * u), t);
    top += crt ? 10 * u : 28 * u;
  }

  const int n = int(m_.rows.size());
  Box(8, 0, RL, RT, RW, RB - RT);
  if (n == 0) return;
  auto heightOf = [&](const Menu::Row& row) {
    return RH + (!row.heading.empty() ? groupHeight : row.gap ? gapHeight : 0);
  };
  const int cursor = std::clamp(m_.cursor, 0, n - 1);
  int first = std::clamp(m_.rowScroll, 0, n - 1);
  if (cursor < first) first = cursor;
  while (first < cursor) {
    float need = 0;
    for (int i = first; i <= cursor; ++i) need += heightOf(m_.rows[size_t(i)]);
    if (need <= RB - top + 0.5f) break;
    ++first;
  }
  m_.rowScroll = first;

  float y = top;
  int last = first - 1;
  const float aw = Width(">", t);
  for (int i = first; i < n; ++i) {
    const Menu::Row& row = m_.rows[size_t(i)];
    if (y + heightOf(row) > RB + 0.5f && i > first) break;
    last = i;
    if (!row.heading.empty()) {
      const std::string heading = UpperText(i18n::tr_string(row.heading));
      // The small font: 4 cells a character, 5 high.
      const float hs = crt ? u : t;
      const float hx = crt ? RL + 4 * u : RL + 10 * u;
      const float hy = crt ? y + 2 * u : float(RoundAway(y + 30 * u - 13 * u));
      Placed(heading, hx, hy, 4 * hs * float(TextChars(heading)) - hs, 5 * hs);
      DrawSmallText(ctx_.view, th.c[3], heading, hx, hy, hs);
      y += groupHeight;
    } else if (row.gap) {
      Fill(th.c[1], RL + 4 * u, float(RoundAway(y + gapHeight / 2)), RW - 8 * u, crt ? 2 * u : std::max(1, RoundAway(u)));
      y += gapHeight;
    }
    const bool underCursor = i == cursor, selected = underCursor && m_.focus == 2;
    if (selected) {
      if (crt) {
        Fill(th.c[10], RL, y, RW, RH);
      } else {
        FillRoundRect(ctx_.view, th.c[10], RL, y + u, RW, RH - 2 * u, 8 * u);
        FrameRect(ctx_.view, th.c[4], RL, y + u, RW, RH - 2 * u, std::max(1, RoundAway(2 * u)));
      }
    } else if (underCursor && !crt) {
      FillRoundRect(ctx_.view, 0xFF231A14, RL, y + u, RW, RH - 2 * u, 8 * u);
    }
    const bool crtSelected = crt && selected;
    std::string label, value, note;
    int state = 0;
    m_.Describe(row, label, value, state, note);
    const float textY = float(RoundAway(y + (RH - 7 * t) / 2));
    const bool changed = FeatureRow(m_, row) && m_.Changed(row.index);
    if (changed) {
      if (crt) {
        Text(crtSelected ? th.c[5] : th.c[7], "*", float(RoundAway(RL + u)), textY, t);
      } else {
        FillRoundRect(ctx_.view, th.c[7], RL + 9 * u, y + (RH - 7 * u) / 2, 7 * u, 7 * u, 3.5f * u);
      }
    }
    Box(4, i, RL, y, RW, RH);

    float valueLeft = RL + RW;
    bool locked = false;
    if (SwitchRow(m_, row)) {
      const bool on = row.kind == Menu::kRowMute ? m_.config.muted && m_.config.muted()
                                                 : m_.config.value && m_.config.value(row.index) != 0;
      // A switch the port will not turn (its feature cannot be had here) is drawn greyed, with no control.
      locked = row.kind == Menu::kRowFeature && m_.config.offered && !m_.config.offered(row.index, on ? 0 : 1);
      if (crt) {
        const std::string text = Tr(on ? "On" : "Off");
        valueLeft = VR - Width(text, t);
        Text(crtSelected ? th.c[5] : on && !locked ? th.c[6] : th.c[3], text, valueLeft, textY, t);
      } else {
        const float trackRight = VR - 4 * u, trackTop = y + (RH - 24 * u) / 2;
        valueLeft = trackRight - 44 * u;
        const uint32_t track = locked ? th.c[1] : on ? th.c[4] : 0xFF40312A;
        const uint32_t knob = locked ? th.c[0] : on ? th.c[5] : th.c[3];
        FillRoundRect(ctx_.view, track, valueLeft, trackTop, 44 * u, 24 * u, 12 * u);
        FillRoundRect(ctx_.view, knob, on ? trackRight - 21 * u : valueLeft + 3 * u, trackTop + 3 * u, 18 * u, 18 * u,
                      9 * u);
      }
      if (!locked) Box(6, i, valueLeft - 6 * u, y, VR + 6 * u - (valueLeft - 6 * u), RH);
    } else if (row.kind == Menu::kRowPage) {
      const int count = m_.PageChanges(row.text);
      const uint32_t colour = crtSelected ? th.c[5] : th.c[3];
      const float arrowX = VR - aw;
      Text(colour, ">", arrowX, textY, t);
      const std::string text = count > 0 ? TrFormat("{} changed", {std::to_string(count)}) : std::string();
      const float countWidth = Width(text, t);
      if (!text.empty()) Text(colour, text, arrowX - (crt ? 6 * u : 12 * u) - countWidth, textY, t);
      valueLeft = arrowX - 12 * u - countWidth;
    } else if (row.kind == Menu::kRowResetPage) {
      if (!value.empty()) {
        const float x = VR - Width(value, t);
        Text(crtSelected ? th.c[5] : th.c[6], value, x, textY, t);
        valueLeft = x;
      }
    } else if (ChoiceRow(m_, row)) {
      const bool canChange = CanChange(m_, row);
      const float room = VW - 2 * aw - (crt ? 8 * u : 24 * u);
      const std::string shortened = FitText(ctx_, value, t, room);
      const float whole = Width(value, t);
      float B = whole > room ? room : Width(shortened, t);
      if (!crt) B = std::max(B, 150 * u);
      const bool arrows = canChange && (!crt || selected);
      const float gap = crt ? 4 * u : 10 * u;
      const float rightX = VR - aw, boxRight = arrows ? VR - aw - gap : VR;
      const float boxLeft = boxRight - B, leftX = boxLeft - gap - aw;
      const uint32_t colour = crtSelected ? th.c[5] : changed || state == 2 ? th.c[6] : th.c[2];
      if (selected && whole > room) {
        Scrolling(colour, value, boxLeft, textY, B, t);
      } else {
        Text(colour, shortened, float(RoundAway(boxLeft + (B - Width(shortened, t)) / 2)), textY, t);
      }
      if (arrows) {
        const uint32_t arrowColour = selected ? (crt ? th.c[5] : th.c[4]) : th.c[3];
        Text(arrowColour, "<", leftX, textY, t);
        Text(arrowColour, ">", rightX, textY, t);
      }
      valueLeft = arrows ? leftX : boxLeft;
      if (canChange) {
        Box(5, i, leftX - 6 * u, y, aw + 10 * u, RH);
        Box(6, i, rightX - 4 * u, y, aw + 10 * u, RH);
      }
    }

    if (FeatureRow(m_, row) && m_.config.hotkeyText) {
      const std::string key = m_.config.hotkeyText(row.index);
      if (!key.empty()) {
        if (crt) {
          const std::string text = "[" + key + "]";
          const float x = valueLeft - 6 * u - Width(text, t);
          Text(crtSelected ? th.c[5] : th.c[3], text, x, textY, t);
          valueLeft = x;
        } else {
          const float capWidth = Width(key, t) + 12 * u, capX = valueLeft - 12 * u - capWidth;
          FillRoundRect(ctx_.view, 0xFF31251E, capX, y + (RH - 20 * u) / 2, capWidth, 20 * u, 5 * u);
          Text(th.c[3], key, capX + 6 * u, textY, t);
          valueLeft = capX;
        }
      }
    }

    // The CRT look's changed mark is a character at the row's start: labels begin past it.
    const float labelX = crt ? float(RoundAway(RL + u)) + Width("*", t) + u : RL + 22 * u;
    const float labelRoom = valueLeft - 8 * u - labelX;
    const bool warning = row.kind == Menu::kRowQuit || row.kind == Menu::kRowResetAll || row.kind == Menu::kRowYes ||
                         row.kind == Menu::kRowRestart || row.kind == Menu::kRowShutDown;
    const uint32_t labelColour = crtSelected ? th.c[5] : locked ? th.c[3] : warning ? th.c[8] : th.c[2];
    if (selected && Width(label, t) > labelRoom) {
      Scrolling(labelColour, label, labelX, textY, labelRoom, t);
    } else {
      Text(labelColour, FitText(ctx_, label, t, labelRoom), labelX, textY, t);
    }
    y += RH;
  }

  if (first > 0 || last < n - 1) {
    const float H = RB - RT, barWidth = crt ? 2 * u : 4 * u, x = RL + RW + (crt ? u : 4 * u);
    Fill(0x18FFFFFF, x, RT, barWidth, H);
    const float thumb = std::max(4 * u, H * float(last + 1 - first) / float(n));
    Fill(th.c[3], x, RT + H * float(first) / float(n), barWidth, thumb);
  }
}

}  // namespace recomp
