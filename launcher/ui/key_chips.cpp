/*
 * Draws a pressable chip with a listening state and a passive keycap, and shortens texts from
 * either end to fit a width. The shortening functions translate the text themselves and measure it
 * in the font they push, so callers pass untranslated text and the font and size they will draw
 * with. Their width is in screen pixels, while the chip's is in design pixels.
 */
#include "launcher/ui/key_chips.h"

#include <algorithm>
#include <cmath>

#include "launcher/ui/animation.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace ui {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// UTF-8 continuation bytes have the form 10xxxxxx: in "é" (C3 A9), A9 is one and C3 is not.
bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

float width_of(const std::string& s) { return ImGui::CalcTextSize(s.c_str(), s.c_str() + s.size()).x; }

}  // namespace

bool key_chip(const char* label, const char* text, bool listening, float width, ImRect* rect) {
  const Palette& p = *palette();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImRect box(at, ImVec2(at.x + px(width), at.y + px(34)));
  // Filled in before the visibility check, so the caller gets the box even for a chip scrolled out
  // of view.
  if (rect) *rect = box;
  ImGuiID id = ImGui::GetID(label);
  bool hovered = false, held = false;
  bool pressed = item_behavior(box, id, !listening, &hovered, &held);
  const char* shown = text && *text ? recomp::i18n::Tr(text) : "";
  if (ImGui::IsItemVisible()) {
    float h = animate(id + 1, hovered ? 1.0f : 0.0f, 22.0f);
    float l = animate(id + 2, listening ? 1.0f : 0.0f, 20.0f);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    // The listening colour is mixed in last, so at l = 1 it hides the hover colour entirely.
    draw_list->AddRectFilled(box.Min, box.Max, mix(mix(p.control, p.control_hover, h), p.accent_soft, l), px(10));
    if (l > 0.01f) draw_list->AddRect(box.Min, box.Max, fade(p.accent, l), px(10), 0, px(1.5f));
    push_font(Font::regular, 13.0f);
    ImVec2 text_at(box.Min.x + px(12), std::round(box.Min.y + (box.GetHeight() - ImGui::GetFontSize()) * 0.5f));
    // Text too long for the chip is cut off 8 design pixels before the right edge, not shortened.
    ImVec4 clip(box.Min.x, box.Min.y, box.Max.x - px(8), box.Max.y);
    draw_list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), text_at, listening ? p.accent : p.text, shown, nullptr,
                       0.0f, &clip);
    pop_font();
    focus_ring(box, id, false, false, px(10));
  }
  note_drawn_item({DrawnItem::Type::button, shown, !listening, box.Min.x, box.Min.y, box.GetWidth(), box.GetHeight()});
  return pressed;
}

void keycap(const char* text) {
  const Palette& p = *palette();
  const char* shown = text ? text : "";
  push_font(Font::semibold, 11.5f);
  ImVec2 text_wh = ImGui::CalcTextSize(shown);
  ImVec2 at = ImGui::GetCursorScreenPos();
  // At scale 1, a text 10 wide would need 24 and gets the minimum of 30; one 40 wide gets 54.
  ImVec2 size(std::max(px(30), px(14) + text_wh.x), px(24));
  ImVec2 end(at.x + size.x, at.y + size.y);
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  draw_list->AddRectFilled(at, end, p.control, px(6));
  draw_list->AddLine(ImVec2(at.x + px(3), end.y - px(0.5f)), ImVec2(end.x - px(3), end.y - px(0.5f)), p.border,
                     px(1.5f));
  draw_list->AddText(ImVec2(std::round(at.x + (size.x - text_wh.x) * 0.5f), std::round(at.y + (size.y - text_wh.y) * 0.5f)),
                     p.text, shown);
  pop_font();
  ImGui::Dummy(size);
}

// Drops one character at a time from the end until the rest and the ellipsis fit. If no cut fits,
// the result is the ellipsis alone, even when that is wider than width.
std::string fit_end(const char* text, Font font, float size, float width) {
  std::string full = text && *text ? recomp::i18n::Tr(text) : "";
  push_font(font, size);
  std::string out = full;
  if (width_of(full) > width) {
    out = kEllipsis;
    size_t length = full.size();
    while (length > 0) {
      --length;
      while (length > 0 && continuation(full[length])) --length;
      // Spaces before the cut go too, so "Left Shift" cut after the space becomes "Left…" with no
      // gap.
      size_t kept = length;
      while (kept > 0 && full[kept - 1] == ' ') --kept;
      std::string candidate = full.substr(0, kept) + kEllipsis;
      if (width_of(candidate) <= width) {
        out = candidate;
        break;
      }
    }
  }
  pop_font();
  return out;
}

// Works like fit_end from the other side, keeping the end of the text, so "saves/slot1" may become
// "…slot1".
std::string fit_start(const char* text, Font font, float size, float width) {
  std::string full = text && *text ? recomp::i18n::Tr(text) : "";
  push_font(font, size);
  std::string out = full;
  if (width_of(full) > width) {
    out = kEllipsis;
    size_t from = 0;
    while (from < full.size()) {
      ++from;
      while (from < full.size() && continuation(full[from])) ++from;
      // Nothing of the text is left to show, so the lone ellipsis stands.
      if (from >= full.size()) break;
      std::string candidate = kEllipsis + full.substr(from);
      if (width_of(candidate) <= width) {
        out = candidate;
        break;
      }
    }
  }
  pop_font();
  return out;
}

}  // namespace ui
