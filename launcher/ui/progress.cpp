/*
 * Paints small shapes straight into the current window's draw list. The bar and the separator
 * start at the cursor and end with Dummy, which reserves their room in the layout; the spinner,
 * the cross and the die are placed by coordinates and leave the cursor alone. Motion comes from
 * two sources: animate eases the bar's fill, and ImGui's clock turns the spinner. The die is built
 * in layers, so the order of its draw calls decides what covers what.
 */
#include "launcher/ui/progress.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "launcher/ui/animation.h"
#include "launcher/ui/theme.h"

namespace ui {
namespace {

// #RRGGBB with an alpha byte, in Dear ImGui's byte order.
constexpr uint32_t rgb(uint32_t rrggbb, uint32_t alpha = 0xFF) {
  // Swaps red and blue: 0xFF6FB4 becomes 0xFFB46FFF, with red 0xFF in the lowest byte and blue
  // 0xB4 in the third.
  return (alpha << 24) | ((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) | ((rrggbb >> 16) & 0xFF);
}

// The die's face: a rounded square of half size f about centre, turned by angle, its corners
// quarter circles of seven points each.
void face(ImDrawList* draw_list, ImVec2 centre, float f, float angle, uint32_t color) {
  constexpr float kQuarter = 1.5707963f;
  // inner + r is f, so the arcs around the inner corners just touch the sides of the square.
  const float r = 0.48f * f, inner = f - r;
  const float cs = std::cos(angle), sn = std::sin(angle);
  const ImVec2 corners[4] = {ImVec2(inner, inner), ImVec2(-inner, inner), ImVec2(-inner, -inner), ImVec2(inner, -inner)};
  ImVec2 points[28];
  int n = 0;
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 7; ++k) {
      // Corner c sweeps from c to c + 1 quarter turns, and k / 6 reaches both ends of the sweep.
      // The corners follow in the same turning direction, so the 28 points form one convex
      // outline, as AddConvexPolyFilled requires.
      float a = (static_cast<float>(c) + static_cast<float>(k) / 6.0f) * kQuarter;
      float x = corners[c].x + r * std::cos(a), y = corners[c].y + r * std::sin(a);
      points[n++] = ImVec2(centre.x + x * cs - y * sn, centre.y + x * sn + y * cs);
    }
  }
  draw_list->AddConvexPolyFilled(points, n, color);
}

}  // namespace

void progress_bar(uint32_t id, float fraction, float width, float height) {
  const Palette& p = *palette();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 size(px(width), px(height));
  // The fraction is clamped before easing, so a value such as 1.2 heads for a full bar and doesn't
  // run past the end.
  float v = animate(id, std::clamp(fraction, 0.0f, 1.0f), 6.0f);
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  float rounding = size.y * 0.5f;
  draw_list->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), p.control, rounding);
  if (v > 0.001f) {
    // A fill narrower than the bar is high couldn't hold its round ends. At 200 by 6 pixels, v =
    // 0.01 would give 2 pixels, so 6 are drawn.
    float fill = std::max(size.x * v, size.y);
    draw_list->AddRectFilled(at, ImVec2(at.x + fill, at.y + size.y), p.accent, rounding);
  }
  ImGui::Dummy(size);
}

void spinner(ImVec2 centre, float radius, uint32_t color) {
  constexpr int kSegments = 24;
  // The angle follows the clock at 5.5 radians a second, so the speed doesn't depend on the frame
  // rate. The arc spans 4.2 radians, about two thirds of a circle.
  float start = static_cast<float>(ImGui::GetTime()) * 5.5f;
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  draw_list->PathClear();
  draw_list->PathArcTo(centre, radius, start, start + 4.2f, kSegments);
  draw_list->PathStroke(color, 0, px(1.8f));
  request_frames(1);
}

void separator(float width) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  // The thickness is a whole number of pixels and at least one: scale 1.5 gives 1, scale 2 gives
  // 2, and 0.75 still gives 1.
  ImVec2 size(px(width), std::max(std::floor(scale()), 1.0f));
  ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), palette()->border);
  ImGui::Dummy(size);
}

void cross_mark(ImVec2 centre, float size, uint32_t color) {
  float d = size * 0.45f;
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  draw_list->AddLine(ImVec2(centre.x - d, centre.y - d), ImVec2(centre.x + d, centre.y + d), color, px(1.8f));
  draw_list->AddLine(ImVec2(centre.x - d, centre.y + d), ImVec2(centre.x + d, centre.y - d), color, px(1.8f));
}

void die(ImVec2 pos, float s) {
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  // Taken before the square is added, so the shading below touches the square's vertices and not
  // what the window drew earlier. The square is white because its colour is replaced, while its
  // alpha, which softens the edges, is kept.
  ImVec2 end(pos.x + s, pos.y + s);
  // The vertical gradient goes on as vertex colours of the rounded square's own triangles.
  int first = draw_list->VtxBuffer.Size;
  draw_list->AddRectFilled(pos, end, IM_COL32_WHITE, 0.215f * s);
  ImGui::ShadeVertsLinearColorGradientKeepAlpha(draw_list, first, draw_list->VtxBuffer.Size, pos, ImVec2(pos.x, end.y),
                                                rgb(0xFF6FB4), rgb(0xD4146F));
  const float f = 0.285f * s;
  const float angle = 14.0f * 3.14159265f / 180.0f;
  ImVec2 centre(pos.x + s * 0.5f, pos.y + s * 0.5f);
  // The shadow is the same face, shifted down and right and mostly transparent; it goes first so
  // that the light face covers it.
  face(draw_list, ImVec2(centre.x + 0.035f * s, centre.y + 0.035f * s), f, angle, rgb(0x6A0035, 0x46));
  face(draw_list, centre, f, angle, rgb(0xFAF9FC));
  // This equals inner in face, so the outer pips sit on the centres of two opposite rounded
  // corners, and k = 0 puts the third in the middle. They use the face's angle and rotation to
  // stay aligned with it.
  const float d = 0.52f * f;
  const float cs = std::cos(angle), sn = std::sin(angle);
  for (int k = -1; k <= 1; ++k) {
    float x = d * static_cast<float>(k), y = d * static_cast<float>(k);
    draw_list->AddCircleFilled(ImVec2(centre.x + x * cs - y * sn, centre.y + x * sn + y * cs), 0.063f * s, rgb(0x1B1B26),
                               24);
  }
}

}  // namespace ui
