/*
 * Lays out cards and their setting rows at the cursor, top to bottom. open_card splits the
 * window's draw list so that content can be drawn before the card's height is known; end_card
 * takes the height from the cursor, fills in the background and merges the two. Each setting_row
 * therefore has to leave the cursor at its bottom edge.
 */
#include "launcher/pages/card.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace launcher {
namespace {

constexpr float kRounding = 14.0f;
constexpr float kInset = 18.0f;
constexpr float kNarrowestTextColumn = 230.0f;

}  // namespace

void card_heading(const char* text, float space) {
  ui::gap(space);
  ui::text(text, ui::Font::semibold, 12.5f, ui::palette()->text_secondary);
  ui::gap(10);
}

Card open_card(float width, bool highlighted) {
  Card card;
  card.list = ImGui::GetWindowDrawList();
  card.origin = ImGui::GetCursorScreenPos();
  card.width = width;
  card.highlighted = highlighted;
  // Dear ImGui doesn't nest splits of a draw list, so one card must be ended before the next is
  // opened in the same window.
  card.list->ChannelsSplit(2);
  card.list->ChannelsSetCurrent(1);
  return card;
}

void end_card(const Card& card) {
  const ui::Palette& p = *ui::palette();
  ImVec2 end(card.origin.x + card.width, ImGui::GetCursorScreenPos().y);
  card.list->ChannelsSetCurrent(0);
  float rounding = ui::px(kRounding);
  card.list->AddRectFilled(card.origin, end, p.card, rounding);
  if (card.highlighted) {
    card.list->AddRectFilled(card.origin, end, p.accent_soft, rounding);
    card.list->AddRect(card.origin, end, p.accent, rounding, 0, card_outline_thickness());
  }
  card.list->ChannelsMerge();
}

float card_outline_thickness() { return std::max(ui::px(1.5f), 1.0f); }

// A scale of 2.25 gives 2 pixels and 1.5 gives 1; below 1 the floor would be 0 and the line would
// vanish, hence the minimum.
float divider_thickness() { return std::max(std::floor(ui::scale()), 1.0f); }

void setting_row(const Card& card, bool first, const char* label, const char* note, float control_w, float control_h,
                 const std::function<void(ImVec2)>& draw_control, const std::function<void(float)>& draw_below_note) {
  const ui::Palette& p = *ui::palette();
  const float inset = ui::px(kInset);
  const float width = card.width;
  if (!first) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    float t = divider_thickness();
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x + inset, at.y), ImVec2(at.x + width - inset, at.y + t), p.border);
    ImGui::Dummy(ImVec2(width, t));
  }
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float left = top_left.x, top = top_left.y;
  const float cw = ui::px(control_w), ch = ui::px(control_h);
  const float inner = width - 2 * inset;
  // At scale 1, a 500 pixel card has 464 inside its insets. A control 190 wide leaves 250 for the
  // text and stays beside it; one 260 wide would leave 180, under 230, so it goes below and the
  // text gets all 464.
  float column = inner - cw - ui::px(24);
  const bool stacked = column < ui::px(kNarrowestTextColumn);
  if (stacked) column = inner;
  const float wrap = column / ui::scale();

  ImGui::SetCursorScreenPos(ImVec2(left + inset, top + ui::px(14)));
  ImGui::BeginGroup();
  ui::text(label, ui::Font::regular, 14.0f, p.text, wrap);
  if (note && *note) {
    ui::gap(3);
    ui::text(note, ui::Font::regular, 12.5f, p.text_secondary, wrap);
  }
  if (draw_below_note) draw_below_note(wrap);
  ImGui::EndGroup();
  float bottom = ImGui::GetItemRectMax().y + ui::px(14);

  ImVec2 control_at;
  if (stacked) {
    control_at = ImVec2(left + inset, bottom - ui::px(2));
    bottom += ch + ui::px(12);
  } else {
    control_at = ImVec2(left + width - inset - cw, top + std::round((bottom - top - ch) * 0.5f));
  }
  ImGui::SetCursorScreenPos(control_at);
  if (draw_control) draw_control(control_at);
  ImGui::SetCursorScreenPos(ImVec2(left, bottom));
  // An empty item makes ImGui count the moved cursor towards the window's content size.
  ImGui::Dummy(ImVec2(width, 0));
}

}  // namespace launcher
