#include "launcher/ui/widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "launcher/ui/animation.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/theme.h"
#include "shared/i18n.h"

namespace ui {
namespace {

constexpr float kHoverSpeed = 22.0f;
constexpr float kPressSpeed = 30.0f;

std::string visible_part(const char* label) {
  std::string shown(label);
  size_t hashes = shown.find("##");
  if (hashes != std::string::npos) shown.resize(hashes);
  return shown.empty() ? shown : std::string(recomp::i18n::Tr(shown.c_str()));
}

uint32_t fill_of(Kind kind, const Palette& p, float t) {
  switch (kind) {
    case Kind::primary: return mix(p.primary, p.primary_hover, t);
    case Kind::secondary: return mix(p.control, p.control_hover, t);
    case Kind::quiet: return fade(p.control, t);
    case Kind::dark_fill: return mix(IM_COL32(0x12, 0x12, 0x14, 0xFF), IM_COL32(0x3A, 0x3A, 0x40, 0xFF), t);
    case Kind::on_notice: return fade(IM_COL32(0x12, 0x12, 0x14, 0xFF), 0.16f * t);
    case Kind::danger: return mix(IM_COL32(0xC4, 0x28, 0x20, 0xFF), IM_COL32(0xDE, 0x38, 0x2C, 0xFF), t);
  }
  return 0;
}

uint32_t ink_of(Kind kind, const Palette& p) {
  switch (kind) {
    case Kind::primary: return p.primary_text;
    case Kind::secondary:
    case Kind::quiet: return p.text;
    case Kind::on_notice: return IM_COL32(0x12, 0x12, 0x14, 0xFF);
    default: return IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
  }
}

}  // namespace

void text(const char* text, Font font, float size, uint32_t color, float wrap) {
  const char* shown = text && *text ? recomp::i18n::Tr(text) : "";
  push_font(font, size);
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  ImVec2 at = ImGui::GetCursorScreenPos();
  if (wrap > 0.0f) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + px(wrap));
  ImGui::TextUnformatted(shown);
  if (wrap > 0.0f) ImGui::PopTextWrapPos();
  ImVec2 size_drawn = ImGui::GetItemRectSize();
  ImGui::PopStyleColor();
  pop_font();
  note_drawn_item({DrawnItem::Type::text, shown, true, at.x, at.y, size_drawn.x, size_drawn.y});
}

bool button(const char* label, Kind kind, float width, bool enabled, float height) {
  std::string shown = visible_part(label);
  push_font(Font::semibold, height < 44.0f ? 14.0f : 16.0f);
  ImVec2 text_size = ImGui::CalcTextSize(shown.c_str());
  ImVec2 size(std::max(px(40) + text_size.x, px(width)), px(height));
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGuiID id = ImGui::GetID(label);
  ImRect box(at, ImVec2(at.x + size.x, at.y + size.y));
  ImGui::ItemSize(size);
  bool pressed = false, hovered = false, held = false;
  if (ImGui::ItemAdd(box, id, nullptr, enabled ? ImGuiItemFlags_None : ImGuiItemFlags_Disabled)) {
    pressed = ImGui::ButtonBehavior(box, id, &hovered, &held) && enabled;
    float t = animate(id + 1, enabled && hovered ? 1.0f : 0.0f, kHoverSpeed);
    float press = animate(id + 2, enabled && held ? 1.0f : 0.0f, kPressSpeed);
    float factor = enabled ? 1.0f : 0.4f;
    const Palette& p = *palette();
    ImVec2 inset(press * 0.015f * size.x, press * 0.015f * size.y);
    ImVec2 a(box.Min.x + inset.x, box.Min.y + inset.y), b(box.Max.x - inset.x, box.Max.y - inset.y);
    float rounding = (b.y - a.y) * 0.5f;
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    draw_list->AddRectFilled(a, b, fade(fill_of(kind, p, t), factor), rounding);
    uint32_t ink = ink_of(kind, p);
    if (kind == Kind::on_notice) draw_list->AddRect(a, b, fade(ink, 0.6f * factor), rounding, 0, px(1.5f));
    ImVec2 text_at(box.Min.x + (size.x - text_size.x) * 0.5f, box.Min.y + (size.y - text_size.y) * 0.5f);
    draw_list->AddText(text_at, fade(ink, factor), shown.c_str());
  }
  pop_font();
  note_drawn_item({DrawnItem::Type::button, shown, enabled, at.x, at.y, size.x, size.y});
  return pressed;
}

}  // namespace ui
