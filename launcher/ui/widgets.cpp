/*
 * Draws the widgets by hand on the current window's draw list while Dear ImGui keeps layout, hit
 * testing and focus. Buttons, switches and check boxes register through item_behavior, animate and
 * draw only when visible, then add focus_ring; links and link runs use InvisibleButton and
 * link_frame instead. Text is translated first, then measured and drawn under the same pushed
 * font, so each push_font needs its pop_font on the way out. The text widgets and controls report
 * what they drew to note_drawn_item. Focus state lives in the ImGui context, apart from the
 * one-shot g_focus_next.
 */
#include "launcher/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "launcher/ui/animation.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/word_wrap.h"
#include "shared/i18n/i18n.h"

namespace ui {
namespace {

constexpr float kHoverSpeed = 22.0f;
constexpr float kPressSpeed = 30.0f;
constexpr float kSwitchSpeed = 18.0f;

// Set by focus_next_item and cleared by whichever comes first, an enabled item in item_behavior or
// take_focus_request, so one request moves the focus once.
bool g_focus_next = false;

// Null and empty text both become "", so Tr is not called for them and the callers can measure the
// result without a check.
const char* translated(const char* text) { return text && *text ? recomp::i18n::Tr(text) : ""; }

// Only the part before "##" is looked up and shown: "Play##main" translates "Play", and "##main"
// shows nothing. The ID still comes from the whole label.
std::string visible_part(const char* label) {
  std::string shown(label);
  size_t hashes = shown.find("##");
  if (hashes != std::string::npos) shown.resize(hashes);
  return shown.empty() ? shown : std::string(recomp::i18n::Tr(shown.c_str()));
}

// t is the hover amount from 0 to 1. The quiet and on_notice kinds have no resting fill, so they
// fade in from transparent, while the others blend between two solid colours.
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

// Whole pixel positions keep glyphs sharp when centring yields a fraction.
ImVec2 rounded(ImVec2 v) { return ImVec2(std::round(v.x), std::round(v.y)); }

void hand_cursor_over(bool hovered) {
  if (hovered && !(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
}

// The frame links and link runs draw around themselves while they have the visible focus.
void link_frame(ImRect box, float grow_x, float grow_y, float rounding) {
  // Tests the item submitted last, so it must be called before another item follows the link.
  if (!ImGui::IsItemFocused() || !focus_shown()) return;
  ImGui::GetWindowDrawList()->AddRect(ImVec2(box.Min.x - grow_x, box.Min.y - grow_y),
                                      ImVec2(box.Max.x + grow_x, box.Max.y + grow_y), palette()->accent, rounding, 0,
                                      px(2));
}

}  // namespace

void text(const char* text, Font font, float size, uint32_t color, float wrap) {
  const char* shown = translated(text);
  push_font(font, size);
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  ImVec2 at = ImGui::GetCursorScreenPos();
  if (wrap > 0.0f) {
    // Dear ImGui's own wrapping also breaks after a full stop or a comma, which cuts an address or
    // a number in two; the lines break at spaces alone.
    const std::string lines = wrap_at_spaces(shown, px(wrap));
    // A negative wrap position turns ImGui's wrapping off, so lines already broken are not broken
    // a second time by a position pushed outside.
    ImGui::PushTextWrapPos(-1.0f);
    ImGui::TextUnformatted(lines.c_str(), lines.c_str() + lines.size());
    ImGui::PopTextWrapPos();
  } else {
    ImGui::TextUnformatted(shown);
  }
  // Must be read right after the text item, while that is still ImGui's last item.
  ImVec2 size_drawn = ImGui::GetItemRectSize();
  ImGui::PopStyleColor();
  pop_font();
  note_drawn_item({DrawnItem::Type::text, shown, true, at.x, at.y, size_drawn.x, size_drawn.y});
}

ImVec2 text_size(const char* text, Font font, float size, float wrap) {
  push_font(font, size);
  const char* shown = translated(text);
  // Breaks lines with the same function and font as ui::text, so the measured height matches the
  // drawn one.
  const ImVec2 out = wrap > 0.0f ? ImGui::CalcTextSize(wrap_at_spaces(shown, px(wrap)).c_str()) : ImGui::CalcTextSize(shown);
  pop_font();
  return out;
}

// Places the runs itself at offsets from start, submitting a real item only for links, and finally
// covers the whole block with one Dummy.
int pieces(const std::vector<Piece>& pieces, const char* separator, float size, uint32_t color, uint32_t bold_color,
           float width) {
  const Palette& p = *palette();
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float line = px(size * 1.3f);
  const bool separated = separator && *separator;
  const char* between = separated ? translated(separator) : "";
  float x = 0, y = 0, widest = 0;
  bool line_used = false;
  int clicked = -1;
  ImGui::PushID("##pieces");
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    const char* shown = translated(piece.text.c_str());
    push_font(piece.font, size);
    const uint32_t own = piece.font == Font::semibold ? bold_color : color;
    const float text_w = ImGui::CalcTextSize(shown).x;
    const bool with_separator = separated && i + 1 < pieces.size();
    const float separator_w = with_separator ? ImGui::CalcTextSize(between).x : 0.0f;
    // A run moves whole to the next line, and its separator counts towards the fit: with width
    // 200, x at 150, a 45 pixel run and an 8 pixel separator make 203, so it moves. line_used
    // stops a too wide first run from leaving an empty line above it.
    if (width > 0.0f && line_used && x + text_w + separator_w > width) {
      y += line;
      x = 0;
    }
    ImVec2 at(start.x + x, start.y + y);
    uint32_t ink = own;
    if (piece.link) {
      // The run's index is its ID, so two links with the same text stay distinct.
      ImGui::PushID(static_cast<int>(i));
      ImGui::SetCursorScreenPos(at);
      // InvisibleButton asserts on a zero size, so an empty link run still gets a width of 1.
      if (ImGui::InvisibleButton("##piece", ImVec2(std::max(text_w, 1.0f), line))) clicked = static_cast<int>(i);
      bool hovered = ImGui::IsItemHovered();
      link_frame(ImRect(at, ImVec2(at.x + text_w, at.y + line)), px(2), px(1), px(4));
      hand_cursor_over(hovered);
      if (hovered) ink = p.text;
      ImGui::PopID();
    }
    draw_list->AddText(at, ink, shown);
    if (piece.link) {
      float thickness = std::max(px(1), 1.0f);
      float under = at.y + ImGui::GetFontSize() - px(1);
      draw_list->AddLine(ImVec2(at.x, under), ImVec2(at.x + text_w, under), ink, thickness);
    }
    if (with_separator) draw_list->AddText(ImVec2(at.x + text_w, at.y), own, between);
    note_drawn_item({piece.link ? DrawnItem::Type::button : DrawnItem::Type::text, shown, true, at.x, at.y, text_w, line});
    pop_font();
    x += text_w + separator_w;
    widest = std::max(widest, x);
    line_used = true;
  }
  ImGui::PopID();
  // The link buttons moved the cursor; it returns to the start so that the Dummy spans all lines.
  ImGui::SetCursorScreenPos(start);
  // With no runs the item keeps the width it was given, so rows laid out by it stay aligned.
  float item_w = width > 0.0f && (width < widest || pieces.empty()) ? width : widest;
  // A run wider than the given width hangs over the item's edge: one 260 pixel run at width 200
  // still yields a 200 wide item.
  ImGui::Dummy(ImVec2(item_w, pieces.empty() ? 0.0f : y + line));
  return clicked;
}

bool link(const char* id, const char* text, float size) {
  const Palette& p = *palette();
  const char* shown = translated(text);
  push_font(Font::regular, size);
  ImVec2 text_wh = ImGui::CalcTextSize(shown);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::PushID(id);
  // The extra 4 by 6 design pixels are split evenly by text_at below, 2 at each side and 3 above
  // and below the text.
  bool clicked = ImGui::InvisibleButton("##link", ImVec2(text_wh.x + px(4), text_wh.y + px(6)));
  ImGui::PopID();
  bool hovered = ImGui::IsItemHovered();
  hand_cursor_over(hovered);
  ImRect box(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  link_frame(box, px(2), px(1), px(5));
  uint32_t ink = hovered ? p.text : p.accent;
  ImVec2 text_at(at.x + px(2), at.y + px(3));
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  draw_list->AddText(text_at, ink, shown);
  float under = text_at.y + text_wh.y - px(1);
  draw_list->AddLine(ImVec2(text_at.x, under), ImVec2(text_at.x + text_wh.x, under), ink, std::max(px(1), 1.0f));
  pop_font();
  note_drawn_item({DrawnItem::Type::button, shown, true, box.Min.x, box.Min.y, box.GetWidth(), box.GetHeight()});
  ImGui::SameLine(0, 0);
  return clicked;
}

bool button(const char* label, Kind kind, float width, bool enabled, float height) {
  std::string shown = visible_part(label);
  push_font(Font::semibold, height < 44.0f ? 14.0f : 16.0f);
  ImVec2 text_wh = ImGui::CalcTextSize(shown.c_str());
  // The label keeps 20 design pixels at each side even when that exceeds width: at scale 1, a 120
  // pixel label with width 100 gives a 160 pixel button.
  ImVec2 size(std::max(px(40) + text_wh.x, px(width)), px(height));
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGuiID id = ImGui::GetID(label);
  ImRect box(at, ImVec2(at.x + size.x, at.y + size.y));
  bool hovered = false, held = false;
  bool pressed = item_behavior(box, id, enabled, &hovered, &held);
  if (ImGui::IsItemVisible()) {
    // The hover and press animations need separate keys, so they use id + 1 and id + 2; toggle
    // does the same for its own two.
    float t = animate(id + 1, hovered ? 1.0f : 0.0f, kHoverSpeed);
    float press = animate(id + 2, held ? 1.0f : 0.0f, kPressSpeed);
    float factor = enabled ? 1.0f : 0.4f;
    const Palette& p = *palette();
    // A full press draws each edge in by 1.5 percent: a 200 by 40 button loses 3 pixels at left
    // and right and 0.6 at top and bottom. The clickable box does not shrink.
    ImVec2 inset(press * 0.015f * size.x, press * 0.015f * size.y);
    ImVec2 a(box.Min.x + inset.x, box.Min.y + inset.y), b(box.Max.x - inset.x, box.Max.y - inset.y);
    float rounding = (b.y - a.y) * 0.5f;
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    draw_list->AddRectFilled(a, b, fade(fill_of(kind, p, t), factor), rounding);
    uint32_t ink = ink_of(kind, p);
    if (kind == Kind::on_notice) draw_list->AddRect(a, b, fade(ink, 0.6f * factor), rounding, 0, px(1.5f));
    // Centred in the unshrunk box, so the label stays still while the button is pressed.
    ImVec2 text_at = rounded(ImVec2(box.Min.x + (size.x - text_wh.x) * 0.5f, box.Min.y + (size.y - text_wh.y) * 0.5f));
    draw_list->AddText(text_at, fade(ink, factor), shown.c_str());
    focus_ring(box, id, false, kind == Kind::dark_fill || kind == Kind::on_notice, size.y * 0.5f);
  }
  pop_font();
  note_drawn_item({DrawnItem::Type::button, shown, enabled, at.x, at.y, size.x, size.y});
  return pressed;
}

// Only reports the press and animates towards the on value it is given; the knob slides once the
// caller passes the new state.
bool toggle(const char* id_text, bool on) {
  const Palette& p = *palette();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 size(px(42), px(24));
  ImRect box(at, ImVec2(at.x + size.x, at.y + size.y));
  ImGuiID id = ImGui::GetID(id_text);
  bool hovered = false, held = false;
  bool pressed = item_behavior(box, id, true, &hovered, &held);
  if (ImGui::IsItemVisible()) {
    float on_value = animate(id + 1, on ? 1.0f : 0.0f, kSwitchSpeed);
    float hover = animate(id + 2, hovered ? 1.0f : 0.0f, kHoverSpeed);
    float slide = ease_out(on_value);
    float h = size.y;
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    uint32_t track = mix(mix(p.control_active, p.text_faint, 0.35f * hover), p.primary, slide);
    draw_list->AddRectFilled(box.Min, box.Max, track, h * 0.5f);
    // The knob's centre keeps half the height from either end, so in design pixels it travels from
    // 12 to 30 across the 42 wide track.
    ImVec2 knob(box.Min.x + h * 0.5f + slide * (size.x - h), box.Min.y + h * 0.5f);
    float radius = h * 0.5f - px(2);
    // A faint shadow one design pixel lower, drawn first so the knob covers most of it.
    draw_list->AddCircleFilled(ImVec2(knob.x, knob.y + px(1)), radius, IM_COL32(0, 0, 0, 0x1E), 32);
    uint32_t knob_ink = dark() ? p.text : IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
    draw_list->AddCircleFilled(knob, radius, mix(knob_ink, p.background, on_value), 32);
    focus_ring(box, id, false, false, h * 0.5f);
  }
  // A switch shows no text: it is recorded by its hidden label, which tests find it by.
  note_drawn_item({DrawnItem::Type::toggle, id_text, true, box.Min.x, box.Min.y, box.GetWidth(), box.GetHeight()});
  return pressed;
}

// Repeats the width sum in check_box; the two must change together, or rows laid out with this
// width no longer fit the box.
float check_box_width(const char* label) {
  return px(18) + px(8) + text_size(label, Font::regular, 14.0f).x;
}

bool check_box(const char* id_text, const char* label, bool checked, uint32_t color) {
  const char* shown = translated(label);
  ImVec2 at = ImGui::GetCursorScreenPos();
  push_font(Font::regular, 14.0f);
  ImVec2 label_wh = ImGui::CalcTextSize(shown);
  // The item spans mark and label, so a click on the label counts too.
  ImVec2 size(px(18) + px(8) + label_wh.x, px(36));
  ImRect item(at, ImVec2(at.x + size.x, at.y + size.y));
  ImGuiID id = ImGui::GetID(id_text);
  bool hovered = false, held = false;
  bool pressed = item_behavior(item, id, true, &hovered, &held);
  if (ImGui::IsItemVisible()) {
    float hover = animate(id + 1, hovered ? 1.0f : 0.0f, kHoverSpeed);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    float middle = at.y + size.y * 0.5f;
    // The 18 pixel square is centred in the 36 pixel row, from 9 to 27 at scale 1.
    ImVec2 box_min(at.x, middle - px(9)), box_max(at.x + px(18), middle - px(9) + px(18));
    draw_list->AddRectFilled(box_min, box_max, fade(color, 0.16f * hover), px(4));
    draw_list->AddRect(box_min, box_max, color, px(4), 0, px(1.5f));
    if (checked) {
      check_mark(ImVec2((box_min.x + box_max.x) * 0.5f, (box_min.y + box_max.y) * 0.5f), px(10), color);
    }
    ImVec2 label_at = rounded(ImVec2(box_max.x + px(8), middle - label_wh.y * 0.5f));
    draw_list->AddText(label_at, color, shown);
    focus_ring(item, id, false, true, px(6));
  }
  pop_font();
  note_drawn_item({DrawnItem::Type::button, shown, true, at.x, at.y, size.x, size.y});
  return pressed;
}

// Draws one open line through three points. For size 10, s is 5 and the points lie at (-5, 0),
// (-1.5, 3.25) and (5, -3) from the centre, y growing downwards.
void check_mark(ImVec2 centre, float size, uint32_t color) {
  float s = size * 0.5f;
  ImVec2 points[3] = {ImVec2(centre.x - s, centre.y), ImVec2(centre.x - 0.3f * s, centre.y + 0.65f * s),
                      ImVec2(centre.x + s, centre.y - 0.6f * s)};
  ImGui::GetWindowDrawList()->AddPolyline(points, 3, color, 0, px(1.8f));
}

void chevron(ImVec2 centre, float size, uint32_t color, bool down) {
  float s = size * 0.5f;
  // The sign picks the direction: at size 10 pointing down, tip is 2.5, so the ends sit 2.5 above
  // the centre and the point 2.5 below; a negative tip mirrors this.
  float tip = down ? s * 0.5f : -s * 0.5f;
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  ImVec2 left(centre.x - s, centre.y - tip), middle(centre.x, centre.y + tip), right(centre.x + s, centre.y - tip);
  draw_list->AddLine(left, middle, color, px(1.6f));
  draw_list->AddLine(middle, right, color, px(1.6f));
}

void gap(float design) { ImGui::Dummy(ImVec2(0, px(design))); }

bool focus_shown() { return !GImGui->NavDisableHighlight; }

void show_focus() { GImGui->NavDisableHighlight = false; }

void focus_item() {
  ImGuiID last = GImGui->LastItemData.ID;
  // Plain text and gaps have no ID, so after one of them there is nothing to focus and the call
  // does nothing.
  if (last == 0) return;
  ImGui::SetFocusID(last, ImGui::GetCurrentWindow());
  show_focus();
}

void focus_next_item() { g_focus_next = true; }

bool take_focus_request() {
  bool pending = g_focus_next;
  g_focus_next = false;
  return pending;
}

bool gamepad_in_use() { return focus_shown() && GImGui->NavInputSource == ImGuiInputSource_Gamepad; }

// Both outputs are cleared first, so every early return leaves them false. ItemSize advances the
// layout even for an item that is then clipped, which keeps scrolling and the items below in
// place.
bool item_behavior(const ImRect& rect, ImGuiID id, bool enabled, bool* hovered, bool* held, bool navigable) {
  *hovered = false;
  *held = false;
  ImGui::ItemSize(rect);
  const bool out_of_navigation = !enabled || !navigable;
  if (out_of_navigation) {
    // The flags must be pushed before ItemAdd, which reads them, and popped straight after so that
    // later items stay navigable.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav | ImGuiItemFlags_NoNavDefaultFocus | ImGuiItemFlags_NoTabStop, true);
  }
  const bool added = ImGui::ItemAdd(rect, id, nullptr, enabled ? ImGuiItemFlags_None : ImGuiItemFlags_Disabled);
  if (out_of_navigation) ImGui::PopItemFlag();
  // A disabled item is never made active, so it cannot hold a press or the focus a click gives.
  if (!added || !enabled) return false;
  // Reached only by an enabled item that ItemAdd accepted, so a disabled or clipped one leaves the
  // request pending for a later item.
  if (g_focus_next) {
    g_focus_next = false;
    ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
    show_focus();
  }
  bool pressed = ImGui::ButtonBehavior(rect, id, hovered, held);
  hand_cursor_over(*hovered);
  return pressed;
}

void focus_ring(const ImRect& rect, ImGuiID id, bool inside, bool white, float rounding) {
  const ImGuiContext& g = *GImGui;
  if (g.NavId != id || g.NavDisableHighlight) return;
  // An item may still hold the navigation ID from before it was taken out of navigation; it then
  // gets no ring.
  if (g.LastItemData.ID == id && (g.LastItemData.InFlags & ImGuiItemFlags_NoNav)) return;
  const float t = std::max(px(2.5f), 2.0f);
  // The stroke is centred on its path, hence the half thickness. At scale 1, t is 2.5 and o is
  // 4.25 outside, so the ring covers 3 to 5.5 pixels beyond rect; inside, o is -1.25 and the ring
  // ends at rect's edge.
  const float o = inside ? -t * 0.5f : t * 0.5f + px(3);
  ImVec2 a(rect.Min.x - o, rect.Min.y - o), b(rect.Max.x + o, rect.Max.y + o);
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  // Passing true intersects with the current clip, so the ring cannot spill out of a scrolling
  // window.
  draw_list->PushClipRect(ImVec2(a.x - t, a.y - t), ImVec2(b.x + t, b.y + t), true);
  draw_list->AddRect(a, b, white ? IM_COL32(0xFF, 0xFF, 0xFF, 0xFF) : palette()->accent, std::max(rounding + o, 0.0f), 0,
                     t);
  draw_list->PopClipRect();
}

}  // namespace ui
