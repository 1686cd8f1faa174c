/*
 * Wraps Dear ImGui's single-line input in a box painted by hand. search_box and text_field both go
 * through text_input, which draws the box, settles focus and Escape, runs the input with its own
 * frame made transparent, and then adds the clear button and the focus ring. The text lives in the
 * caller's buffer, but while the input is active Dear ImGui edits a copy of its own, so emptying
 * by Escape has to change both. Focus is requested or dropped before the input runs, so that it
 * takes effect on that input.
 */
#include "launcher/ui/text_inputs.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>

#include "launcher/ui/animation.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/input_gaps.h"
#include "launcher/ui/progress.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace ui {
namespace {

// Carries the wish to empty the text into the input's callback. It lives on text_input's stack,
// which is enough because the callback runs inside the InputTextWithHint call.
struct Emptying {
  bool wanted = false;
};

// Empties the edited text through Dear ImGui's own edit buffer, which wins over the caller's while
// the input is active.
int empty_when_wanted(ImGuiInputTextCallbackData* data) {
  auto* emptying = static_cast<Emptying*>(data->UserData);
  if (emptying->wanted && data->BufTextLen > 0) data->DeleteChars(0, data->BufTextLen);
  // Cleared after the first run, so a further call of the callback for the same input can't delete
  // text again.
  emptying->wanted = false;
  return 0;
}

void draw_magnifier(const ImRect& box) {
  const Palette& p = *palette();
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  ImVec2 centre(box.Min.x + px(19), box.Min.y + box.GetHeight() * 0.5f - px(1));
  draw_list->AddCircle(centre, px(5), p.text_secondary, 0, px(1.6f));
  draw_list->AddLine(ImVec2(centre.x + px(3.6f), centre.y + px(3.6f)), ImVec2(centre.x + px(7.5f), centre.y + px(7.5f)),
                     p.text_secondary, px(1.8f));
}

// The clear button over the field's right end: for the mouse only.
bool clear_button(const ImRect& box, ImGuiID id) {
  const Palette& p = *palette();
  ImRect button(ImVec2(box.Max.x - px(34), box.Min.y), box.Max);
  bool hovered = false, held = false;
  // id + 2 keeps the button apart from the input, which owns id, and from the hover fade at id +
  // 1. The last argument keeps it out of keyboard and gamepad navigation.
  bool pressed = item_behavior(button, id + 2, true, &hovered, &held, false);
  cross_mark(button.GetCenter(), px(10), hovered ? p.text : p.text_secondary);
  return pressed;
}

bool text_input(const char* label, char* buffer, size_t size, const char* hint, float width, bool search) {
  const Palette& p = *palette();
  ImGuiContext& g = *GImGui;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImRect box(origin, ImVec2(origin.x + px(width), origin.y + px(36)));
  const ImGuiID id = ImGui::GetID(label);
  // Read before the input runs, so it tells whether the field was already being edited when this
  // frame reached it.
  const bool editing = g.ActiveId == id;
  const bool hot = editing || ImGui::IsMouseHoveringRect(box.Min, box.Max);
  const float t = animate(id + 1, hot ? 1.0f : 0.0f, 22.0f);
  ImGui::GetWindowDrawList()->AddRectFilled(box.Min, box.Max, mix(p.control, p.control_hover, t), px(10));
  if (search) draw_magnifier(box);

  push_font(Font::regular, 14.0f);
  ImGui::SetCursorScreenPos(
      ImVec2(box.Min.x + px(search ? 34 : 12), std::round(box.Min.y + (box.GetHeight() - ImGui::GetFontSize()) * 0.5f)));
  // A search keeps 34 at the left for the magnifier and 36 at the right, so typed text ends 2
  // design pixels before the 34 wide clear button. A plain field keeps 12 on both sides.
  ImGui::SetNextItemWidth(box.GetWidth() - px(search ? 70 : 24));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, p.text_faint);
  ImGui::PushStyleColor(ImGuiCol_Text, p.text);
  ImGui::PushStyleColor(ImGuiCol_NavHighlight, IM_COL32(0, 0, 0, 0));
  // Leaving this way keeps what was typed; Dear ImGui's own cancel would restore the text the
  // field held when editing began.
  const bool size_fits = buffer && size > 0 && size <= static_cast<size_t>(INT32_MAX);
  // Escape leaves a search that is already empty; with text in it, the same key takes the emptying
  // path further down. The buffer is read only after size_fits has ruled out null and zero size.
  const bool leave = search && size_fits && buffer[0] == '\0' && escape_pressed();
  if (editing && (gamepad_cancel_pressed() || leave)) ImGui::ClearActiveID();
  if (take_focus_request()) {
    // Offset 0 means the next item submitted, so nothing that counts as an item may come between
    // this and the input.
    ImGui::SetKeyboardFocusHere(0);
    show_focus();
  }
  bool changed = false;
  const char* shown_hint = hint && *hint ? recomp::i18n::Tr(hint) : "";
  if (search && size_fits) {
    // The first Escape empties a search that holds text and keeps editing; the next one leaves.
    Emptying emptying;
    emptying.wanted = g.ActiveId == id && buffer[0] != '\0' && escape_pressed();
    if (emptying.wanted) {
      HiddenEscape hidden;
      ImGui::InputTextWithHint(label, shown_hint, buffer, size, ImGuiInputTextFlags_CallbackAlways,
                               empty_when_wanted, &emptying);
      changed = true;
      // The callback empties Dear ImGui's copy; this empties the caller's, so the drawn-item note
      // and the clear button's test below see an empty field in the same frame.
      buffer[0] = '\0';
    } else {
      changed = ImGui::InputTextWithHint(label, shown_hint, buffer, size);
    }
  } else if (size_fits) {
    changed = ImGui::InputTextWithHint(label, shown_hint, buffer, size);
  }
  // Matches the four colours pushed above; a push added there needs this count raised.
  ImGui::PopStyleColor(4);
  pop_font();
  note_drawn_item({DrawnItem::Type::field, size_fits ? buffer : "", true, box.Min.x, box.Min.y, box.GetWidth(),
                   box.GetHeight()});
  if (search && size_fits && buffer[0] != '\0' && clear_button(box, id)) {
    buffer[0] = '\0';
    changed = true;
  }
  focus_ring(box, id, false, false, px(10));
  // The input sat inside the box and moved the cursor by its own size. Going back to the origin
  // and submitting the whole box makes the field take the same room whether or not an input was
  // drawn.
  ImGui::SetCursorScreenPos(origin);
  ImGui::ItemSize(box);
  return changed;
}

}  // namespace

bool search_box(const char* label, char* buffer, size_t size, const char* hint, float width) {
  return text_input(label, buffer, size, hint, width, true);
}

bool text_field(const char* label, char* buffer, size_t size, const char* hint, float width) {
  return text_input(label, buffer, size, hint, width, false);
}

}  // namespace ui
