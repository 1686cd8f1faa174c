/*
 * Draws a closed field and, while its popup is open, the rows of choices, filtered by the typed
 * text when the list is long. A press on the field opens the popup, restarts its fade and empties
 * the shared search text. On each later frame the popup is placed again, the search is applied and
 * the rows are drawn. Matches are positions in the full option list, so a row picked from a
 * filtered list still writes the right index.
 */
#include "launcher/ui/dropdown.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>

#include "launcher/ui/animation.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/list_items.h"
#include "launcher/ui/text_inputs.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace ui {
namespace {

constexpr size_t kSearchSize = 64;
constexpr const char* kSearchId = "##dropdown-search";

// Shared by all dropdowns: only one is open at a time, and its search starts empty on opening.
char g_search[kSearchSize] = {};
// Set on opening and cleared by the first frame that draws the search field, so the focus is asked
// for once and can move on afterwards.
bool g_focus_search = false;

// Bytes from 0x80 up belong to multi-byte UTF-8 characters; counting them as word bytes keeps an
// accented letter from splitting its word.
bool word_byte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

// ASCII letters and digits lowercased, bytes of other scripts kept, everything else dropped.
std::string squeezed(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x80) {
      out += static_cast<char>(c);
    } else if (std::isalnum(c)) {
      out += static_cast<char>(std::tolower(c));
    }
  }
  return out;
}

// Adds one piece for each word: "Final Battle III" gives "fb3" and "Race 64 DX" gives "r64d".
std::string initials(const std::string& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && !word_byte(static_cast<unsigned char>(s[i]))) ++i;
    size_t start = i;
    while (i < s.size() && word_byte(static_cast<unsigned char>(s[i]))) ++i;
    // Only separators were left. Without this stop, a trailing space would add a null byte for an
    // empty word.
    if (start == i) break;
    std::string word = s.substr(start, i - start);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "ii") {
      out += '2';
    } else if (word == "iii") {
      out += '3';
    } else if (word == "iv") {
      out += '4';
    } else if (std::isdigit(static_cast<unsigned char>(word[0]))) {
      out += word;
    } else {
      out += word[0];
    }
  }
  return out;
}

void draw_field(const ImRect& box, ImGuiID id, const char* shown, bool open, bool hovered) {
  const Palette& p = *palette();
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  float t = animate(id + 1, open || hovered ? 1.0f : 0.0f, 22.0f);
  draw_list->AddRectFilled(box.Min, box.Max, mix(p.control, p.control_hover, t), px(10));
  push_font(Font::regular, 14.0f);
  float y = std::round(box.Min.y + (box.GetHeight() - ImGui::GetFontSize()) * 0.5f);
  draw_list->AddText(ImVec2(box.Min.x + px(14), y), p.text, shown);
  pop_font();
  float cx = box.Max.x - px(18), cy = box.Min.y + box.GetHeight() * 0.5f;
  float a = px(8) * 0.5f, b = a * 0.5f;
  draw_list->AddLine(ImVec2(cx - a, cy - b), ImVec2(cx, cy + b), p.text_secondary, px(1.6f));
  draw_list->AddLine(ImVec2(cx, cy + b), ImVec2(cx + a, cy - b), p.text_secondary, px(1.6f));
  focus_ring(box, id, false, false, px(10));
}

}  // namespace

std::vector<size_t> dropdown_matches(const std::vector<std::string>& options, const char* search) {
  std::vector<std::string> terms;
  std::string all = search ? search : "";
  size_t at = 0;
  // The last term ends at the text's end, which puts at one past the size and stops the loop.
  // Repeated spaces and terms of pure punctuation squeeze to nothing and are skipped, so a search
  // of spaces alone finds everything.
  while (at <= all.size()) {
    size_t space = all.find(' ', at);
    if (space == std::string::npos) space = all.size();
    std::string term = squeezed(all.substr(at, space - at));
    if (!term.empty()) terms.push_back(term);
    at = space + 1;
  }
  std::vector<size_t> found;
  for (size_t i = 0; i < options.size(); ++i) {
    if (!terms.empty()) {
      const std::string& english = options[i];
      std::string shown = recomp::i18n::Tr(english.c_str());
      // A term holds no space, so the spaces here keep it from matching across two parts. "Final
      // Battle III" yields "finalbattleiii fb3", which both "finalb" and "fb3" find.
      std::string key = squeezed(shown) + " " + initials(shown) + " " + squeezed(english) + " " + initials(english);
      bool all_found = std::all_of(terms.begin(), terms.end(),
                                   [&](const std::string& term) { return key.find(term) != std::string::npos; });
      if (!all_found) continue;
    }
    found.push_back(i);
  }
  return found;
}

bool dropdown(const char* label, const std::vector<std::string>& options, int* index, float width) {
  ImGuiContext& g = *GImGui;
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImRect field(at, ImVec2(at.x + px(width), at.y + px(36)));
  const ImGuiID id = ImGui::GetID(label);
  // Fixed offsets keep the ids apart: +1 eases the hover, +7 is the popup and +8 eases its
  // opening.
  const ImGuiID popup = id + 7;
  const size_t n = options.size();
  const bool with_search = n >= kDropdownSearchFrom;
  // An index outside the list, such as -1, shows an empty field instead of reading past the
  // options.
  const bool valid = *index >= 0 && static_cast<size_t>(*index) < n;
  const char* shown = valid ? recomp::i18n::Tr(options[static_cast<size_t>(*index)].c_str()) : "";

  bool hovered = false, held = false;
  bool pressed = item_behavior(field, id, true, &hovered, &held);
  bool open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
  if (ImGui::IsItemVisible()) draw_field(field, id, shown, open, hovered);
  note_drawn_item({DrawnItem::Type::field, shown, true, field.Min.x, field.Min.y, field.GetWidth(), field.GetHeight()});
  if (pressed) {
    ImGui::OpenPopupEx(popup);
    // The value rests at 1 after the last opening, so it must go back to 0 for the fade to run
    // again.
    set_value(id + 8, 0.0f);
    g_search[0] = '\0';
    g_focus_search = with_search && !gamepad_in_use();
  }

  // Placement goes in every frame, so the popup follows its field.
  const float row = px(34) + style.ItemSpacing.y;
  const float search_h = with_search ? px(36) + style.ItemSpacing.y + px(6) : 0.0f;
  const float max_h = px(with_search ? 420 : 320);
  // With a row height of 38 at scale 1, 13 choices need 494 for the rows alone, so the cap of 420
  // applies and the list scrolls.
  const float want = std::min(static_cast<float>(n) * row + px(12) + search_h, max_h);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float work_top = viewport->WorkPos.y, work_bottom = viewport->WorkPos.y + viewport->WorkSize.y;
  const float work_right = viewport->WorkPos.x + viewport->WorkSize.x;
  const float below = work_bottom - (field.Max.y + px(6));
  const float above = (field.Min.y - px(6)) - work_top;
  // Opens upwards only if the list does not fit below and there is more room above. Wanting 300
  // with 200 below, it goes up for 500 above but stays down for 150.
  const bool upwards = below < want && below < above;
  // Never under 120 design pixels, even if the chosen side has less room.
  const float limit = std::min(std::max(px(120), upwards ? above : below), max_h);
  float w = px(width);
  // A list with search widens to 380 where the work area allows, but never gets narrower than its
  // field: at scale 1, a field of 200 becomes 300 when 300 are left, and stays 200 when 150 are
  // left.
  if (with_search) w = std::max(px(width), std::min(work_right - field.Min.x - px(6), std::max(px(380), px(width))));
  if (upwards) {
    // The pivot (0, 1) pins the popup's bottom edge above the field, so a change in height moves
    // the top edge.
    ImGui::SetNextWindowPos(ImVec2(field.Min.x, field.Min.y - px(6)), ImGuiCond_Always, ImVec2(0, 1));
  } else {
    ImGui::SetNextWindowPos(ImVec2(field.Min.x, field.Max.y + px(6)), ImGuiCond_Always, ImVec2(0, 0));
  }
  ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, limit));
  const float e = animate(id + 8, 1.0f, 20.0f);
  // The share of the opening cover still to be seen, falling fast at first: halfway through, at e
  // = 0.5, it is 0.125.
  const float r = e < 0.0f ? 1.0f : std::pow(1.0f - std::clamp(e, 0.0f, 1.0f), 3.0f);

  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(6), px(6)));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
  // EndPopup may follow only a true result, so the closed path takes back just the style.
  if (!ImGui::BeginPopupEx(popup, flags)) {
    ImGui::PopStyleVar();
    return false;
  }
  const bool appearing = ImGui::IsWindowAppearing();
  bool picked = false;
  std::vector<size_t> matches;
  if (with_search) {
    // Checked before the search field is drawn, because a text input can give up its active state
    // while handling Enter.
    const bool enter = g.ActiveId == ImGui::GetID(kSearchId) &&
                       (ImGui::IsKeyPressedMap(ImGuiKey_Enter, false) || ImGui::IsKeyPressedMap(ImGuiKey_KeyPadEnter, false));
    if (g_focus_search) {
      g_focus_search = false;
      focus_next_item();
    }
    search_box(kSearchId, g_search, sizeof(g_search), "Search", (w - px(12)) / scale());
    gap(6);
    // Filtering after the field is drawn lets the rows follow text typed in this same frame.
    matches = dropdown_matches(options, g_search);
    if (enter && !matches.empty()) {
      *index = static_cast<int>(matches.front());
      picked = true;
      ImGui::CloseCurrentPopup();
    }
    // Uses the count of all choices rather than of matches, so the popup does not shrink and jump
    // while the player types.
    float list_h = std::max(row, std::min(static_cast<float>(n) * row, limit - px(12) - search_h));
    ImGui::BeginChild("##dropdown-list", ImVec2(w - px(12), list_h), false, ImGuiWindowFlags_NavFlattened);
  } else {
    matches = dropdown_matches(options, "");
  }
  if (matches.empty()) {
    gap(4);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + px(12));
    text("No match", Font::regular, 14.0f, palette()->text_secondary);
  }
  const float row_w = (w - px(12) - (with_search ? style.ScrollbarSize : 0.0f)) / scale();
  for (size_t i : matches) {
    // The position in the full list as id keeps choices with equal text apart and stays the same
    // for a choice while the filter changes.
    ImGui::PushID(static_cast<int>(i));
    if (list_item(options[i].c_str(), *index == static_cast<int>(i), row_w)) {
      *index = static_cast<int>(i);
      picked = true;
      ImGui::CloseCurrentPopup();
    }
    if (*index == static_cast<int>(i)) {
      ImGui::SetItemDefaultFocus();
      // Scrolls only on the first frame; doing so each frame would undo the player's own
      // scrolling.
      if (appearing && with_search) ImGui::SetScrollHereY(0.5f);
    }
    ImGui::PopID();
  }
  if (with_search) ImGui::EndChild();
  // Paints the popup's background colour over the finished rows and thins it as r falls, so the
  // content seems to fade in. It comes after EndChild and before EndPopup, so that the current
  // window is the popup itself. The subtraction skips an r too small to matter.
  if (1.0f - r < 1.0f) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    uint32_t cover = ImGui::GetColorU32(ImGuiCol_PopupBg);
    ImGui::GetForegroundDrawList()->AddRectFilled(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y),
                                                  fade(cover, r), style.PopupRounding);
  }
  ImGui::EndPopup();
  ImGui::PopStyleVar();
  return picked;
}

}  // namespace ui
