/*
 * Draws selectable rows at the ImGui cursor and reports presses on them. Each function builds the
 * row's box, hands it to item_behavior for hover and press, and then paints the background, the
 * label and the focus ring if the box can be seen. IsItemVisible asks about the last item, so it
 * has to come after item_behavior. The eased hover and selection values are kept by animate under
 * keys derived from the row's id, so no state is held here between frames.
 */
#include "launcher/ui/list_items.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "launcher/ui/animation.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace ui {
namespace {

constexpr float kHoverSpeed = 22.0f;
constexpr float kSelectSpeed = 18.0f;
constexpr float kPi = 3.14159265358979f;

}  // namespace

bool list_item(const char* label, bool selected, float width) {
  const Palette& p = *palette();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImRect box(at, ImVec2(at.x + px(width), at.y + px(34)));
  ImGuiID id = ImGui::GetID(label);
  bool hovered = false, held = false;
  bool pressed = item_behavior(box, id, true, &hovered, &held);
  const char* shown = recomp::i18n::Tr(label);
  if (ImGui::IsItemVisible()) {
    // The offsets from id give the hover and the selection fade a key each; sharing one would make
    // the two fades overwrite each other.
    float h = animate(id + 1, hovered ? 1.0f : 0.0f, kHoverSpeed);
    float s = animate(id + 2, selected ? 1.0f : 0.0f, kSelectSpeed);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    // With s at 0 the fill is the control colour at up to 70% of its alpha, following the hover;
    // as s reaches 1 the result is control_hover, whatever the hover is.
    draw_list->AddRectFilled(box.Min, box.Max, mix(fade(p.control, h * 0.7f), p.control_hover, s), px(8));
    push_font(selected ? Font::semibold : Font::regular, 14.0f);
    float y = std::round(box.Min.y + (box.GetHeight() - ImGui::GetFontSize()) * 0.5f);
    draw_list->AddText(ImVec2(box.Min.x + px(12), y), p.text, shown);
    pop_font();
    focus_ring(box, id, true, false, px(8));
  }
  note_drawn_item({DrawnItem::Type::row, shown, true, box.Min.x, box.Min.y, box.GetWidth(), box.GetHeight()});
  return pressed;
}

bool nav_item(const char* label, bool selected, float width, bool navigable, float indent, int open) {
  const Palette& p = *palette();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImRect box(at, ImVec2(at.x + px(width), at.y + px(36)));
  ImGuiID id = ImGui::GetID(label);
  bool hovered = false, held = false;
  bool pressed = item_behavior(box, id, true, &hovered, &held, navigable);
  std::string shown;
  if (ImGui::IsItemVisible()) {
    // A selected row counts as not hovered, so its hover fill eases away once it is chosen; the
    // selection shows in weight, ink and chevron instead.
    float h = animate(id + 1, hovered && !selected ? 1.0f : 0.0f, kHoverSpeed);
    float s = animate(id + 2, selected ? 1.0f : 0.0f, kSelectSpeed);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    draw_list->AddRectFilled(box.Min, box.Max, fade(p.control, h * 0.6f), px(10));
    // The weight can't be blended, so it flips halfway through the fade. The same font goes to
    // fit_end and push_font, since a label measured in one weight and drawn in the other could
    // overrun.
    Font font = s > 0.5f ? Font::semibold : Font::regular;
    float chevron_room = open >= 0 ? px(22) : 0.0f;
    // The text starts 14 + indent from the left, so taking off 16 + indent leaves 2 design pixels
    // at the right, or 24 with a chevron, whose centre lies 18 from that edge.
    shown = fit_end(label, font, 14.0f, box.GetWidth() - px(16) - px(indent) - chevron_room);
    push_font(font, 14.0f);
    float y = std::round(box.Min.y + (box.GetHeight() - ImGui::GetFontSize()) * 0.5f);
    draw_list->AddText(ImVec2(box.Min.x + px(14) + px(indent), y), mix(p.text_secondary, p.text, s), shown.c_str());
    pop_font();
    if (open >= 0) {
      float angle = animate(id + 3, open > 0 ? 1.0f : 0.0f, kSelectSpeed) * kPi * 0.5f;
      float c = px(3.5f);
      ImVec2 centre(box.Max.x - px(18), box.Min.y + box.GetHeight() * 0.5f);
      // Screen y grows downwards, so this standard rotation turns the right-pointing mark clockwise.
      float cs = std::cos(angle), sn = std::sin(angle);
      auto turned = [&](float x, float y) { return ImVec2(centre.x + x * cs - y * sn, centre.y + x * sn + y * cs); };
      // At angle 0 the tip b is to the right of the centre. At a quarter turn (x, y) becomes (-y,
      // x), so b moves from (c/2, 0) to (0, c/2) and the mark points down for an open row.
      ImVec2 a = turned(-c * 0.5f, -c), b = turned(c * 0.5f, 0), e = turned(-c * 0.5f, c);
      uint32_t ink = mix(p.text_faint, p.text_secondary, s);
      float thickness = std::max(px(1.5f), 1.0f);
      draw_list->AddLine(a, b, ink, thickness);
      draw_list->AddLine(b, e, ink, thickness);
    }
    focus_ring(box, id, true, false, px(10));
  }
  note_drawn_item({DrawnItem::Type::row, shown, true, box.Min.x, box.Min.y, box.GetWidth(), box.GetHeight()});
  return pressed;
}

}  // namespace ui
