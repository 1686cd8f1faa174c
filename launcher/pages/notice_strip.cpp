/*
 * Measures the title, the text and the buttons to get the band's full height, then shows the part
 * of it that the slide has reached. The slide is a value in the animation store under the strip's
 * ImGui id, which reset_notice_strip sets back to zero. Drawing happens inside a clip rectangle of
 * the visible height, and the cursor is put back at the end.
 */
#include "launcher/pages/notice_strip.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "launcher/ui/animation.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace launcher {
namespace {

// Strips drawn before: the animation store starts a new value at its target, but a new strip slides
// in from nothing.
std::unordered_set<ImGuiID> g_seen;

}  // namespace

float notice_strip(const char* id, float width, const char* title, const char* text, bool side_by_side,
                   ImVec2 buttons_size, const std::function<void(ImVec2)>& draw_buttons) {
  using ui::px;
  const ImGuiID key = ImGui::GetID(id);
  if (g_seen.insert(key).second) ui::set_value(key, 0.0f);
  const float shown = ui::animate(key, 1.0f, 10.0f);
  const bool has_text = text && *text;
  const float margin = px(side_by_side ? 24 : 16);
  const float column = side_by_side ? width - 2 * margin - buttons_size.x - px(24) : width - 2 * margin;
  const float wrap = std::max(column, 1.0f) / ui::scale();
  const float title_h = ui::text_size(title, ui::Font::semibold, 16.0f, wrap).y;
  // Without text this cancels the gap added below, so content_h is just the title's height.
  const float text_h = has_text ? ui::text_size(text, ui::Font::regular, 12.5f, wrap).y : -px(2);
  const float content_h = title_h + px(2) + text_h;
  float full = side_by_side ? std::max({buttons_size.y, px(36), content_h}) : content_h + px(10) + buttons_size.y;
  full = std::round(full + px(22));
  const float visible = std::round(shown * full);

  const ImVec2 start = ImGui::GetCursorScreenPos();
  // The band is drawn at full size but starts above the cursor: with full 80 and visible 30, top
  // lies 50 pixels higher and only the lowest 30 show.
  const float top = start.y - (full - visible);
  ImGui::PushClipRect(start, ImVec2(start.x + width, start.y + visible), true);
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(start.x, top), ImVec2(start.x + width, top + full),
                                            ui::notice_color());
  const float title_y = side_by_side ? std::round((full - content_h) * 0.5f) : px(11);
  ImGui::SetCursorScreenPos(ImVec2(start.x + margin, top + title_y));
  ui::text(title, ui::Font::semibold, 16.0f, ui::notice_ink(), wrap);
  if (has_text) {
    ImGui::SetCursorScreenPos(ImVec2(start.x + margin, top + title_y + title_h + px(2)));
    ui::text(text, ui::Font::regular, 12.5f, ui::notice_ink(), wrap);
  }
  ImVec2 buttons_at = side_by_side
                          ? ImVec2(start.x + width - margin - buttons_size.x,
                                   top + std::round((full - buttons_size.y) * 0.5f))
                          : ImVec2(start.x + margin, top + px(11) + content_h + px(10));
  ImGui::SetCursorScreenPos(buttons_at);
  // The strip's id scopes the buttons, so two strips may use the same button names.
  ImGui::PushID(id);
  if (draw_buttons) draw_buttons(buttons_at);
  ImGui::PopID();
  ImGui::PopClipRect();
  ImGui::SetCursorScreenPos(start);
  return visible;
}

void reset_notice_strip(const char* id) { ui::set_value(ImGui::GetID(id), 0.0f); }

}  // namespace launcher
