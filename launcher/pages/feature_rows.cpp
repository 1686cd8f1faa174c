/*
 * Provides the parts that the feature list templates call while drawing. A list first splits the
 * search text with search_words and tests each row with feature_matches, then heads every section
 * through section_heading and parts its rows with row_divider. A row in turn takes its frame from
 * row_card, its drop-down entries from listed_choices and its menu editor's title from
 * menu_choices_title. State between frames is limited to the search text in FeatureRows.
 */
#include "launcher/pages/feature_rows.h"

#include <SDL.h>

#include "launcher/ui/text_inputs.h"

namespace launcher {

namespace {

constexpr float kDividerInset = 18;

// Bytes outside A to Z pass unchanged, so the multi-byte sequences of UTF-8 text stay whole.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void append_lower(std::string& out, const std::string& text) {
  for (char c : text) out += lower(c);
}

}  // namespace

Card row_card(float width) {
  Card card;
  card.list = ImGui::GetWindowDrawList();
  card.origin = ImGui::GetCursorScreenPos();
  card.width = width;
  return card;
}

void row_divider(float width) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float inset = ui::px(kDividerInset);
  const float thickness = divider_thickness();
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x + inset, at.y), ImVec2(at.x + width - inset, at.y + thickness),
                                            ui::palette()->border);
  // Drawing on the list moves no cursor; the dummy item reserves the line's height so the next row
  // starts below it.
  ImGui::Dummy(ImVec2(width, thickness));
}

std::vector<std::string> search_words(const char* search) {
  std::vector<std::string> words;
  std::string word;
  // A null search text gives no words, the same as an empty one.
  for (const char* c = search; c && *c; ++c) {
    if (space(*c)) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected. Runs of white space add nothing: " Wide  screen" gives "wide" and "screen".
      word.clear();
    } else {
      word += lower(*c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool feature_matches(const recomp::FeatureInfo& feature, const std::vector<std::string>& words) {
  if (words.empty()) return true;
  // The untranslated texts: a search finds the English wording in any language.
  std::string text;
  text.reserve(feature.label.size() + feature.note.size() + feature.section.size() + feature.key.size() + 64);
  append_lower(text, feature.label);
  // The line breaks keep a word from matching across two fields; no word holds one, as
  // search_words splits there.
  text += '\n';
  append_lower(text, feature.note);
  text += '\n';
  append_lower(text, feature.section);
  text += '\n';
  append_lower(text, feature.key);
  for (const std::string& choice : feature.choices) {
    text += '\n';
    append_lower(text, choice);
  }
  // Words match anywhere in the text and in any order, so "dow sha" finds "Shadows".
  return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; });
}

std::string section_heading(const std::string& section) {
  std::string heading;
  heading.reserve(section.size());
  for (char c : section) heading += upper(c);
  return heading;
}

std::vector<size_t> listed_choices(const FeatureRow& row) {
  std::vector<size_t> listed;
  const size_t count = row.info ? row.info->choices.size() : 0;
  for (size_t choice = 0; choice < count; ++choice) {
    // Choices past the end of hidden count as offered. The current choice stays even when hidden,
    // so the drop-down can show it as selected: hidden {false, true, true} with value 2 lists 0
    // and 2.
    if (choice >= row.hidden.size() || !row.hidden[choice] || static_cast<int>(choice) == row.value) {
      listed.push_back(choice);
    }
  }
  return listed;
}

std::string menu_choices_title(const std::vector<bool>& offered, size_t choice_count) {
  // The first choice is always offered, so it counts neither way.
  const size_t others = choice_count > 0 ? choice_count - 1 : 0;
  size_t on = 0;
  // For four choices with flags {true, true, false, true}, others is 3 and on is 2, giving "2 of
  // 3".
  for (size_t choice = 1; choice < offered.size(); ++choice) on += offered[choice] ? 1 : 0;
  if (on == others) return recomp::i18n::TrFormat("In the game's menu: all {}", {std::to_string(others)});
  return recomp::i18n::TrFormat("In the game's menu: {} of {}", {std::to_string(on), std::to_string(others)});
}

void FeatureRows::feature_search_box(float width) {
  // Dear ImGui 1.86 has no shortcut call; its key array is indexed by SDL scancode.
  const ImGuiIO& io = ImGui::GetIO();
  // The focus request must come before the search box, as it applies to the item that follows. The
  // false argument ignores key repeat while F is held.
  if ((io.KeyCtrl || io.KeySuper) && ImGui::IsKeyPressed(SDL_SCANCODE_F, false)) ui::focus_next_item();
  ui::search_box("##search", feature_search, sizeof feature_search, "Search features", width / ui::scale());
}

}  // namespace launcher
