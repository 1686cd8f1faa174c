// The tabbed menu's frame: its two looks, the panel, the order of the parts, the bar of buttons and
// the strip of tabs.
#include "shared/menu/menu_draw_tabbed.h"

#include <algorithm>
#include <cmath>

#include "shared/i18n/i18n.h"

namespace recomp {

using i18n::Tr;
using i18n::TrFormat;

MenuTheme MakeMenuTheme(bool crt, int width, int height) {
  MenuTheme th;
  th.crt = crt;
  const float w = float(width), h = float(height);
  if (crt) {
    th.u = std::max(1.0f, std::floor(std::min(w / 288, h / 224)));
    th.t = th.u;
    th.rowHeight = 11 * th.u;
    th.headingHeight = 9 * th.u;
    th.barHeight = 14 * th.u;
    th.tabHeight = 16 * th.u;
    th.footerHeight = 13 * th.u;
    th.darken = 0x6E000000;
    th.panel = 0xFF4A1810;
    const uint32_t c[12] = {0xFF68261B, 0xFF963A2C, 0xFFF4F4F4, 0xFFD69B8F, 0xFF3FD2FF, 0xFF4A1810,
                            0xFFFFE37F, 0xFF3FD2FF, 0xFF8A9AFF, 0xFF202896, 0xFF3FD2FF, 0xFF4A1810};
    std::copy(c, c + 12, th.c);
  } else {
    th.u = std::max(0.5f, std::min(w / 800, h / 720));
    th.t = std::max(1.0f, float(RoundAway(2 * th.u)));
    th.rowHeight = 38 * th.u;
    th.headingHeight = 30 * th.u;
    th.barHeight = 60 * th.u;
    th.tabHeight = 48 * th.u;
    th.footerHeight = 40 * th.u;
    th.darken = 0xAA0C0907;
    th.panel = 0xF616100D;
    const uint32_t c[12] = {0xFF1A130F, 0xFF382C25, 0xFFF2ECE8, 0xFFA8978D, 0xFFFFC47C, 0xFF1C1108,
                            0xFFFFD39F, 0xFFFFC47C, 0xFFA8B0F0, 0xFF24265C, 0xFF31241A, 0xFF1A130F};
    std::copy(c, c + 12, th.c);
  }
  return th;
}

std::string UpperText(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (b >= 'a' && b <= 'z') {
      out[i] = char(b - 0x20);
    } else if (b == 0xC3 && i + 1 < out.size()) {
      const unsigned char next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = char(next - 0x20);
      ++i;
    }
  }
  return out;
}

std::string Menu::BarItemLabel(const BarItem& item, bool shortForm, int density) const {
  switch (item.kind) {
    case kRowSaveState: return Tr(shortForm ? "Save" : "Save state");
    case kRowLoadState: return Tr(shortForm ? "Load" : "Load state");
    case kRowSlot: {
      const std::string arrows = "< " + std::to_string(slot) + " >";
      return shortForm || choosingSlot ? arrows : std::string(Tr("Slot")) + "  " + arrows;
    }
    case kRowSpeed: {
      std::string label = Tr("Speed");
      if (!config.speeds.empty())
        label += " " + i18n::tr_string(config.speeds[size_t(std::clamp(speed, 0, int(config.speeds.size()) - 1))]);
      return label;
    }
    case kRowItem: return item.index < items.size() ? i18n::tr_string(items[item.index].text) : std::string();
    case kRowQuit: return Tr(shortForm ? "Quit" : "Quit game");
    case kRowResume: return Tr("Resume");
    case kRowBack: return density >= 3 ? std::string("<") : std::string(Tr("Back"));
    case kRowMute: return std::string(Tr("Mute")) + " " + Tr(config.muted && config.muted() ? "On" : "Off");
    case kRowResetGame: return Tr(shortForm ? "Reset" : "Reset game");
    default: return {};
  }
}

void Menu::DrawTabbed(uint32_t* pixels, int width, int height) const {
  TabbedPainter painter(*this, pixels, width, height);
  painter.Paint();
}

TabbedPainter::TabbedPainter(const Menu& menu, uint32_t* pixels, int width, int height)
    : m_(menu), w_(std::max(0, width)), h_(std::max(0, height)) {
  if (pixels && w_ > 0 && h_ > 0) ctx_.view = {pixels, w_, h_};
  theme = MakeMenuTheme(menu.crt, w_, h_);
  const float u = theme.u, w = float(w_), h = float(h_);
  if (theme.crt) {
    const float mx = float(RoundAway(0.03f * w)), my = float(RoundAway(0.035f * h));
    X0 = mx, Y0 = my, PW = w - 2 * mx, PH = h - 2 * my;
  } else {
    PW = std::min(1200 * u, w - 32 * u);
    PH = h - 48 * u;
    X0 = float(RoundAway((w - PW) / 2));
    Y0 = float(RoundAway((h - PH) / 2));
  }
  tabBottom_ = Y0 + theme.barHeight + (m_.shownTabs.empty() ? 0 : theme.tabHeight);
  footerTop_ = Y0 + PH - theme.footerHeight;
}

float TabbedPainter::Width(const std::string& text, float scale) const { return TextWidth(ctx_, text, scale); }

void TabbedPainter::Text(uint32_t colour, const std::string& text, float x, float y, float scale) {
  const std::string shown = theme.crt ? UpperText(text) : text;
  Placed(shown, x, y, Width(shown, scale), 7 * scale);
  DrawText(ctx_, colour, shown, x, y, scale);
}

void TabbedPainter::Scrolling(uint32_t colour, const std::string& text, float x, float y, float width, float scale) {
  const std::string shown = theme.crt ? UpperText(text) : text;
  if (width > 0) Placed(shown, x, y, std::min(width, Width(shown, scale)), 7 * scale);
  DrawScrollingLine(ctx_, colour, shown, x, y, width, scale, seconds_, 0);
}

void TabbedPainter::Placed(const std::string& text, float x, float y, float width, float height) {
  if (!text.empty()) m_.textBoxes.push_back({x, y, width, height, text});
}

void TabbedPainter::Box(int kind, int value, float x, float y, float w, float h) {
  m_.tabbedBoxes.push_back({kind, value, x, y, w, h});
}

void TabbedPainter::Fill(uint32_t colour, float x, float y, float w, float h) {
  BlendRect(ctx_.view, colour, int(x), int(y), int(x + w), int(y + h));
}

bool TabbedPainter::Wide() const { return !theme.crt && PW >= 820 * theme.u; }

bool TabbedPainter::ValidPicture(const std::vector<uint32_t>& pixels, int w, int h) const {
  return w > 0 && h > 0 && pixels.size() / size_t(w) >= size_t(h);
}

std::string TabbedPainter::TabName() const {
  if (m_.shownTabs.empty()) return {};
  const int position = std::clamp(m_.tab, 0, int(m_.shownTabs.size()) - 1);
  const size_t index = size_t(m_.shownTabs[size_t(position)]);
  return index < m_.config.tabs.size() ? m_.config.tabs[index].name : std::string();
}

void TabbedPainter::Paint() {
  m_.tabbedBoxes.clear();
  m_.textBoxes.clear();
  const float u = theme.u;
  port::PixelView& view = ctx_.view;
  BlendRect(view, theme.darken, 0, 0, w_, h_);
  if (theme.crt) {
    Fill(theme.panel, X0, Y0, PW, PH);
    Fill(theme.c[0], X0, Y0, PW, theme.barHeight);
  } else {
    FillRoundRect(view, theme.panel, X0, Y0, PW, PH, 14 * u);
  }
  Bar();
  if (!theme.crt) Fill(theme.c[1], X0, Y0 + theme.barHeight - 1, PW, std::max(1, RoundAway(u)));
  if (!m_.shownTabs.empty()) TabStrip();
  Described();
  Rows();
  if (Wide()) {
    SideColumn();
  } else {
    Description();
  }
  Footer();
  if (m_.hotkeyFeature >= 0 && size_t(m_.hotkeyFeature) < m_.config.features.size()) HotkeyQuestion();
}

void TabbedPainter::Bar() {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t, HH = th.barHeight;
  const std::vector<Menu::BarItem>& items = m_.bar;
  if (items.empty()) return;
  const MenuConfig& config = m_.config;
  const bool picture = ValidPicture(config.picture, config.pictureWidth, config.pictureHeight);
  const float side = picture ? float(RoundAway(th.crt ? HH - 3 * u : 36 * u)) : 0;
  const float reserve = picture ? (th.crt ? 3 * u : 10 * u) + side : 0;

  struct Density {
    float inset, margin, gap;
  };
  const Density normal[6] = {{14, 10, 4}, {14, 10, 4}, {7, 4, 4}, {7, 4, 4}, {7, 4, 4}, {2, 2, 2}};
  const Density crt[6] = {{3, 2, 4}, {3, 2, 4}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}, {1, 1, 1}};
  int a = 0;
  float inset = 0, margin = 0, gap = 0, ts = t;
  std::vector<std::string> labels;
  std::vector<float> widths;
  for (a = 0; a < 6; ++a) {
    const Density& d = th.crt ? crt[a] : normal[a];
    inset = d.inset * u, margin = d.margin * u, gap = d.gap * u;
    ts = a >= 4 ? (th.crt ? u : std::max(1.0f, float(RoundAway(2 * t / 3)))) : t;
    labels.clear();
    widths.clear();
    float total = 2 * margin + reserve + (a == 0 && !th.crt ? 40 * u : 0);
    for (const Menu::BarItem& item : items) {
      labels.push_back(m_.BarItemLabel(item, a >= 1, a));
      widths.push_back(2 * inset + 6 * ts * float(TextChars(labels.back())));
      total += widths.back() + gap;
    }
    if (PW >= total || a == 5) break;
  }

  const float IH = th.crt ? HH - 2 * u : 42 * u;
  const float y = float(RoundAway(Y0 + (HH - IH) / 2));
  const float textY = float(RoundAway(y + (IH - 7 * ts) / 2));
  const size_t n = items.size();
  std::vector<float> xs(n);
  xs[0] = X0 + margin + reserve;
  if (n > 1) {
    xs[n - 1] = X0 + PW - margin - widths[n - 1];
    const float firstEnd = xs[0] + widths[0];
    float middle = 0;
    for (size_t i = 1; i + 1 < n; ++i) middle += widths[i];
    const float between = n > 3 ? float(n - 3) * gap : 0;
    const float free = xs[n - 1] - firstEnd - middle - between;
    float x = firstEnd + std::max(gap, free / 2);
    for (size_t i = 1; i + 1 < n; ++i) {
      xs[i] = x;
      x += widths[i] + gap;
    }
  }
  if (picture) {
    const MenuPicture pic{config.picture.data(), config.pictureWidth, config.pictureHeight};
    DrawPictureFit(ctx_.view, pic, float(RoundAway(X0 + (th.crt ? 2 * u : 10 * u))),
                   float(RoundAway(Y0 + (HH - side) / 2)), side, side);
  }

  const int cursor = std::clamp(m_.barCursor, 0, int(n) - 1);
  for (size_t i = 0; i < n; ++i) {
    const Menu::BarItem& item = items[i];
    const float x = xs[i], width = widths[i];
    uint32_t fill = 0, text = th.c[2], frame = 0;
    if (item.kind == Menu::kRowQuit) text = th.c[8];
    if (item.kind == Menu::kRowBack && m_.page.empty()) text = th.c[3];
    if (!th.crt && item.kind == Menu::kRowResume) fill = th.c[4], text = th.c[5];
    if (int(i) == m_.armedBar) {
      fill = th.c[9], text = 0xFFFFFFFF;
    } else if (int(i) == cursor && m_.focus == 0) {
      if (th.crt || (item.kind == Menu::kRowSlot && m_.choosingSlot)) {
        fill = th.c[4], text = th.c[5];
      } else if (item.kind == Menu::kRowResume) {
        // Resume keeps its accent under the cursor; the white frame tells it has the cursor.
        frame = 0xFFFFFFFF;
      } else {
        fill = 0xFF372A22;
        frame = th.c[4];
      }
    }
    if (fill) {
      if (th.crt) {
        Fill(fill, x, y, width, IH);
      } else {
        FillRoundRect(ctx_.view, fill, x, y, width, IH, 10 * u);
      }
    }
    if (frame) FrameRect(ctx_.view, frame, x, y, width, IH, std::max(1, RoundAway(2 * u)));
    Box(0, int(i), x, y, width, IH);
    const std::string& label = labels[i];
    if (item.kind == Menu::kRowSlot) {
      const float k = th.crt ? u : 5 * u, cw = 6 * ts, edge = th.crt ? u : 6 * u;
      const size_t lt = label.find('<'), gt = label.rfind('>');
      for (const auto& [at, kind] : {std::pair{lt, 9}, std::pair{gt, 10}}) {
        if (at == std::string::npos) continue;
        const float cx = x + inset + cw * float(TextChars(label.substr(0, at)));
        const uint32_t ground = fill ? 0x28FFFFFF : 0xFF4A3A30;
        if (th.crt) {
          Fill(ground, cx - k, y + edge, cw + 2 * k, IH - 2 * edge);
        } else {
          FillRoundRect(ctx_.view, ground, cx - k, y + edge, cw + 2 * k, IH - 2 * edge, 6 * u);
        }
        Box(kind, int(i), cx - k - 3 * u, y, cw + 2 * k + 6 * u, IH);
      }
    }
    Text(text, label, x + inset, textY, ts);
  }
}

void TabbedPainter::TabStrip() {
  const float top = Y0 + theme.barHeight;
  if (theme.crt) {
    TabStripCrt(top);
  } else {
    TabStripNormal(top);
  }
}

void TabbedPainter::TabStripCrt(float top) {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t, TH = th.tabHeight;
  const std::string name = UpperText(i18n::tr_string(TabName()));
  const float nameWidth = Width(name, t);
  const float x = float(RoundAway(X0 + (PW - nameWidth) / 2)), y = float(RoundAway(top + (TH - 7 * t) / 2));
  const bool focused = m_.focus == 1;
  if (focused) Fill(th.c[4], x - 3 * u, top + 2 * u, nameWidth + 6 * u, TH - 4 * u);
  Text(focused ? th.c[5] : th.c[2], name, x, y, t);
  const float aw = Width("<", t);
  Text(th.c[4], "<", x - 12 * u - aw, y, t);
  Text(th.c[4], ">", x + nameWidth + 12 * u, y, t);
  const std::string count =
      std::to_string(std::clamp(m_.tab, 0, int(m_.shownTabs.size()) - 1) + 1) + "/" + std::to_string(m_.shownTabs.size());
  Text(th.c[3], count, X0 + PW - 4 * u - Width(count, t), y, t);
  Box(2, 0, x - 16 * u - aw, top, 12 * u + aw, TH);
  Box(1, m_.tab, x - 3 * u, top, nameWidth + 6 * u, TH);
  Box(3, 0, x + nameWidth + 4 * u, top, 12 * u + aw, TH);
  Fill(th.c[1], X0 + 4 * u, top + TH - 2 * u, PW - 8 * u, 2 * u);
}

void TabbedPainter::TabStripNormal(float top) {
  const MenuTheme& th = theme;
  const float u = th.u, t = th.t, TH = th.tabHeight;
  Fill(th.c[0], X0, top, PW, TH);
  const size_t n = m_.shownTabs.size();
  const int current = std::clamp(m_.tab, 0, int(n) - 1);
  std::vector<std::string> names(n), counts(n);
  std::vector<float> widths(n), offsets(n);
  float total = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t index = size_t(m_.shownTabs[k]);
    if (index >= m_.config.tabs.size()) continue;
    const MenuTab& record = m_.config.tabs[index];
    names[k] = i18n::tr_string(record.name);
    int changed = 0;
    for (size_t f = 0; f < m_.config.features.size(); ++f) {
      const bool onTab = std::any_of(record.pages.begin(), record.pages.end(),
                                     [&](const std::string& p) { return m_.FeatureUnderPage(f, p); });
      if (onTab && m_.Changed(f)) ++changed;
    }
    if (changed > 0) counts[k] = std::to_string(changed);
    widths[k] = 28 * u + Width(names[k], t) + (changed > 0 ? 16 * u + Width(counts[k], t) : 0);
    offsets[k] = total;
    total += widths[k];
  }
  float left = X0 + 12 * u, room = PW - 24 * u, scroll = 0;
  if (total > room) {
    left += 22 * u;
    room -= 44 * u;
    scroll = std::clamp(offsets[size_t(current)] + widths[size_t(current)] / 2 - room / 2, 0.0f,
                        std::max(0.0f, total - room));
  }
  bool cutLeft = false, cutRight = false;
  const float textY = float(RoundAway(top + (TH - 7 * t) / 2));
  for (size_t k = 0; k < n; ++k) {
    const float x = left + offsets[k] - scroll, cw = widths[k];
    if (x < left - 0.5f) {
      cutLeft = true;
      continue;
    }
    if (x + cw > left + room + 0.5f) {
      cutRight = true;
      continue;
    }
    const bool isCurrent = int(k) == current;
    if (isCurrent && m_.focus == 1) {
      FillRoundRect(ctx_.view, th.c[10], x + 2 * u, top + 6 * u, cw - 4 * u, TH - 12 * u, 8 * u);
      FrameRect(ctx_.view, th.c[4], x + 2 * u, top + 6 * u, cw - 4 * u, TH - 12 * u, std::max(1, RoundAway(2 * u)));
    }
    Text(isCurrent ? 0xFFFFFFFF : th.c[3], names[k], x + 14 * u, textY, t);
    if (!counts[k].empty()) {
      const float bx = x + 14 * u + Width(names[k], t) + 8 * u, bh = 9 * t;
      FillRoundRect(ctx_.view, 0xFF47331D, bx, top + (TH - bh) / 2, Width(counts[k], t) + 10 * u, bh, bh / 2);
      Text(th.c[6], counts[k], bx + 5 * u, textY, t);
    }
    if (isCurrent) Fill(th.c[4], x + 7 * u, top + TH - 3 * u, cw - 14 * u, 3 * u);
    Box(1, int(k), x, top, cw, TH);
  }
  if (cutLeft) {
    Text(th.c[4], "<", float(RoundAway(X0 + 14 * u)), textY, t);
    Box(2, 0, X0 + 6 * u, top, 28 * u, TH);
  }
  if (cutRight) {
    Text(th.c[4], ">", X0 + PW - 14 * u - Width(">", t), textY, t);
    Box(3, 0, X0 + PW - 34 * u, top, 28 * u, TH);
  }
  Fill(th.c[1], X0, top + TH - 1, PW, std::max(1, RoundAway(u)));
}

}  // namespace recomp
