/*
 * Draws the features page from top to bottom each frame: the introduction, the search box, the
 * preset drop-down and the feature rows. Without a library the rows are one game's features; with
 * one they are the features in settings.shared, each standing for several games. Both paths build
 * fresh rows, set shader_games and then hand feature_list three actions that write through
 * GameSettings. A row's index is what leads an action back to its feature, so it must match the
 * list that action reads.
 */
#include "launcher/pages/features_page.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "launcher/pages/feature_rows.h"
#include "launcher/pages/settings_cards.h"
#include "shared/settings/feature_settings.h"

namespace launcher {
using recomp::i18n::Tr;
using recomp::i18n::TrFormat;

namespace {

constexpr float kIntroWidth = 620;
constexpr float kPresetWidth = 280;
constexpr size_t kNamedGames = 4;  // an extra text names up to three games

// An upright ellipse's outline in segments straight lines.
void ellipse(ImDrawList* list, ImVec2 centre, float rx, float ry, uint32_t color, int segments, float thickness) {
  for (int i = 0; i < segments; ++i) {
    // Angles run from 0 in steps of a full turn divided by segments; with 16 segments, i = 4 is
    // the point at centre.y + ry. The start is not repeated at the end because the closed stroke
    // joins it.
    const float angle = 2.0f * IM_PI * static_cast<float>(i) / static_cast<float>(segments);
    list->PathLineTo(ImVec2(centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle)));
  }
  list->PathStroke(color, ImDrawFlags_Closed, thickness);
}

// The "For every game" box of the library layout: a globe, the heading and what the page is for.
void every_game_box(float width, size_t shown_count) {
  const ui::Palette& colours = *ui::palette();
  ui::gap(14);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  // The box's height is known only after its text has wrapped, yet its fill belongs behind that
  // text. Globe and text therefore go into channel 1 first, the background into channel 0 later,
  // and the merge puts channel 0 underneath.
  list->ChannelsSplit(2);
  list->ChannelsSetCurrent(1);
  const ImVec2 globe(top_left.x + ui::px(22), top_left.y + ui::px(21));
  const float radius = ui::px(6.5f);
  const float line = std::max(ui::px(1.3f), 1.0f);
  list->AddCircle(globe, radius, colours.accent, 20, line);
  list->AddLine(ImVec2(globe.x - radius, globe.y), ImVec2(globe.x + radius, globe.y), colours.accent, line);
  ellipse(list, globe, 0.45f * radius, radius, colours.accent, 16, line);
  // The 56 pixels are the 40 left of the text, where the globe sits, and 16 kept free at its
  // right.
  const float wrap = (width - ui::px(56)) / ui::scale();
  ImGui::SetCursorScreenPos(ImVec2(top_left.x + ui::px(40), top_left.y + ui::px(13)));
  ImGui::BeginGroup();
  ui::text("For every game", ui::Font::semibold, 14, colours.text, wrap);
  ui::gap(2);
  const std::string note = TrFormat(
      "Everything on this page is shared by all {} games. A game's own settings are in the THIS GAME ONLY box beside "
      "it in the Library, and in its in-game menu.",
      {std::to_string(shown_count)});
  ui::text(note.c_str(), ui::Font::regular, 12.5f, colours.text_secondary, wrap);
  ImGui::EndGroup();
  // After the group ends the cursor is below the wrapped text; the 13 pixels added match the
  // padding above it.
  const float bottom = ImGui::GetCursorScreenPos().y + ui::px(13);
  list->ChannelsSetCurrent(0);
  const ImVec2 bottom_right(top_left.x + width, bottom);
  const float rounding = ui::px(12);
  // The mask keeps the accent's colour and drops its alpha, which is the top byte. 0x14 is 20 of
  // 255, about 8 percent, for the fill; the outline's 0x50 is 80, about 31 percent.
  list->AddRectFilled(top_left, bottom_right, (colours.accent & 0x00FFFFFFu) | (0x14u << 24), rounding);
  list->AddRect(top_left, bottom_right, (colours.accent & 0x00FFFFFFu) | (0x50u << 24), rounding, 0,
                std::max(ui::px(1), 1.0f));
  list->ChannelsMerge();
  // Returns to the left edge at the box's bottom, and the dummy item claims the full width, so
  // what follows is laid out below the box.
  ImGui::SetCursorScreenPos(ImVec2(top_left.x, bottom));
  ImGui::Dummy(ImVec2(width, 0));
  ui::gap(12);
}

}  // namespace

int preset_entry(const std::string& preset) {
  if (preset == kPresetNames[1]) return 1;
  if (preset == kPresetNames[2]) return 2;
  return 0;
}

std::string join_titles(const GameSettings& settings, const std::vector<size_t>& games) {
  std::string joined;
  for (size_t i = 0; i < games.size(); ++i) {
    // With three games, i = 1 gets a comma as 2 is not 3, and i = 2 gets " and ". With two games
    // the only separator is " and ".
    if (i > 0) joined += i + 1 == games.size() ? Tr(" and ") : ", ";
    joined += settings.slot(games[i]).title;
  }
  return joined;
}

void features_page(const FeatureParts& parts, const SettingsParts& host, std::shared_ptr<StartupState>& startup,
                   const std::function<void(float)>& update_card, float width) {
  GameSettings& settings = parts.settings;
  const Description* description = &settings.description();
  const Library* library = settings.library();
  const ui::Palette& colours = *ui::palette();
  const float design_width = width / ui::scale();
  // The phrase is translated by itself and then put into the translated sentence; without one the
  // placeholder is filled from an empty string.
  const std::string phrase = Tr(description->hardware_phrase ? description->hardware_phrase : "");
  const bool menu_look_library = library && description->look == 1;

  // The later assignments win: the launcher_features_only text replaces the library text, which
  // replaces the description's own.
  std::string intro = description->presets_text
                          ? TrFormat(description->presets_text, {phrase})
                          : TrFormat("Pure plays the game exactly as it was {}. Enhanced turns on the improvements; or "
                                     "pick your own.",
                                     {phrase});
  if (library) {
    intro = TrFormat(
        "For every game that has them. Pure plays each game exactly as it was {}. Enhanced turns on the improvements; "
        "or pick your own. What only one game has is on that game's page.",
        {phrase});
  }
  if (description->launcher_features_only) {
    intro = TrFormat(
        "Where every game starts: Pure plays it exactly as it was {}, Enhanced with the improvements. Everything else "
        "is in the game's own menu (Esc, or the menu button), where it can be tried on the picture; what you change "
        "there stays that way for that game.",
        {phrase});
  }
  ui::text(description->settings_title ? description->settings_title : "Features", ui::Font::semibold, 28, colours.text);
  ui::gap(8);
  ui::text(intro.c_str(), ui::Font::regular, 15, colours.text_secondary, std::min(kIntroWidth, design_width));
  ui::gap(26);

  // Both stay empty without a library; the code that reads them belongs to the library layout. The
  // listed games keep the order of the slots.
  size_t shown_count = 0;
  std::vector<size_t> listed;
  if (library) {
    for (size_t game = 0; game < settings.slots.size(); ++game) {
      if (parts.listing.shown(game)) listed.push_back(game);
    }
    shown_count = listed.size();
  }
  if (menu_look_library) every_game_box(width, shown_count);

  // Drawn here, above the cards, so both feature_list calls below pass false for their own search
  // field. They still filter by the text typed here, which lives in parts.rows.
  parts.rows.feature_search_box(width);
  ui::gap(20);

  if (menu_look_library) {
    update_card(width);
    language_card(host, width);
    // Made on the first drawing and held by the caller, so the card's state lasts from frame to
    // frame.
    if (!startup) startup = std::make_shared<StartupState>();
    startup_card(host, *startup, width);
    ui::gap(24);
  }

  // The code below takes the first slot and computes size() - 1, so it needs at least one game.
  if (settings.slots.empty()) return;
  if (description->presets) {
    std::string current;
    bool first = true;
    for (const auto& slot : settings.slots) {
      // A library considers every game that has a program; the other layout looks at the first
      // slot alone.
      if (library ? !slot->has_program() : slot != settings.slots.front()) continue;
      const std::string preset = recomp::Preset(slot->settings);
      if (first) current = preset;
      // One differing game makes the whole entry "custom": "pure", "pure", "enhanced" ends as
      // "custom". If no game qualifies, current stays empty and preset_entry gives 0.
      if (!first && preset != current) current = kPresetNames[2];
      first = false;
    }
    // The entries must keep the order of kPresetNames, since the chosen entry indexes that array.
    const std::vector<std::string> entries{TrFormat("Pure: as {}", {phrase}), "Enhanced: recommended", "Custom"};
    int entry = preset_entry(current);
    if (ui::dropdown("##preset", entries, &entry, kPresetWidth) && entry >= 0 && entry < 3) {
      settings.set_preset(kPresetNames[entry]);
    }
    ui::gap(26);
  }

  if (!library) {
    // Clamps the remembered game to the last slot, so an index beyond the list still finds a game.
    const size_t game = std::min(parts.ui.current_game, settings.slots.size() - 1);
    Slot& slot = *settings.slots[game];
    if (!slot.feature_error.empty()) {
      ui::text(slot.feature_error.c_str(), ui::Font::regular, 14, colours.danger, design_width);
      // With a feature error the message takes the place of the rows.
      return;
    }
    const std::vector<int> values = recomp::FeatureValues(slot.settings, slot.features);
    std::vector<FeatureRow> rows;
    for (size_t i = 0; i < slot.features.size(); ++i) {
      if (!settings.feature_shown(game, i)) continue;
      // The index is the position in slot.features, not in rows: with feature 1 of three left out,
      // the second row has index 2. The row also points into slot.features, so that list must stay
      // in place while the rows are drawn.
      rows.push_back({&slot.features[i], values[i], {}, i, settings.hidden_choices(game, i)});
    }
    // Set before the list is drawn, because the own shader rows inside it read and write these
    // games.
    parts.rows.shader_games = {&slot};
    parts.rows.feature_list(
        rows, [&](const FeatureRow& row, int value) { settings.set_feature(game, row.index, value); },
        [&](const FeatureRow& row) { return recomp::MenuChoices(slot.settings, slot.features[row.index]); },
        [&](const FeatureRow& row, const std::vector<bool>& flags) { settings.set_menu_choices(game, row.index, flags); },
        width, "No optional features yet.", false);
    return;
  }

  // The library layout: the features the games share, each row writing every game that has it.
  std::vector<std::vector<int>> values(settings.slots.size());
  for (size_t game = 0; game < settings.slots.size(); ++game) {
    // Filled for every slot, shown or not, so a member's pair of game and feature index addresses
    // its value directly.
    values[game] = recomp::FeatureValues(settings.slots[game]->settings, settings.slots[game]->features);
  }
  std::vector<FeatureRow> rows;
  for (size_t entry = 0; entry < settings.shared.size(); ++entry) {
    const SharedFeature& feature = settings.shared[entry];
    if (description->launcher_features_only && (feature.info.flags & recomp::kFeatureLauncherWide) == 0) continue;
    std::vector<std::pair<size_t, size_t>> members;
    // Each pair is a game's slot and the feature's index in that game's own list. A feature whose
    // games are all left out of the listing gets no row.
    for (const auto& member : feature.games) {
      if (parts.listing.shown(member.first)) members.push_back(member);
    }
    if (members.empty()) continue;
    // The first shown game speaks for the row; differences in the others are reported in the extra
    // text below.
    const int value = values[members.front().first][members.front().second];
    std::string extra;
    // The shorter list is named where it has at most three games. Of ten shown games, 3 with the
    // feature give "Only in", 8 give "Not in" with the other 2, and 5 give "In 5 of the 10 games."
    if (members.size() < shown_count) {
      std::vector<size_t> in, out;
      for (size_t game : listed) {
        const bool member = std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == game; });
        (member ? in : out).push_back(game);
      }
      if (in.size() < kNamedGames) {
        extra = TrFormat("Only in {}.", {join_titles(settings, in)});
      } else if (out.size() < kNamedGames) {
        extra = TrFormat("Not in {}.", {join_titles(settings, out)});
      } else {
        extra = TrFormat("In {} of the {} games.", {std::to_string(in.size()), std::to_string(shown_count)});
      }
    }
    const bool differ = std::any_of(members.begin(), members.end(),
                                    [&](const auto& m) { return values[m.first][m.second] != value; });
    if (differ) {
      if (!extra.empty()) extra += " ";
      extra += Tr("Not the same in every game yet: what you choose here is.");
    }
    // Here the index is the position in settings.shared, which set_shared and the menu actions
    // below use. The hidden choices are those of the first shown game.
    rows.push_back({&feature.info, value, extra, entry, settings.hidden_choices(members.front().first, members.front().second)});
  }
  // Rebuilt each frame from feature.games rather than the filtered members, so games the listing
  // leaves out are included too.
  parts.rows.shader_games.clear();
  for (const SharedFeature& feature : settings.shared) {
    if (!parts.rows.own_shader_feature(feature.info)) continue;
    for (const auto& member : feature.games) parts.rows.shader_games.push_back(settings.slots[member.first].get());
  }
  // Shown by feature_list when there are no rows at all, not when a search finds nothing.
  const char* empty = description->launcher_features_only ? ""
                      : shown_count < 2                   ? "With one game, its features are on its own page."
                                                          : "The games have no features in common.";
  parts.rows.feature_list(
      rows, [&](const FeatureRow& row, int value) { settings.set_shared(row.index, value); },
      [&](const FeatureRow& row) {
        // The editor shows the flags of the feature's first game, and a change writes the complete
        // set of flags into every game that has it.
        const auto [game, index] = settings.shared[row.index].games.front();
        return recomp::MenuChoices(settings.slots[game]->settings, settings.slots[game]->features[index]);
      },
      [&](const FeatureRow& row, const std::vector<bool>& flags) {
        for (const auto& [game, index] : settings.shared[row.index].games) settings.set_menu_choices(game, index, flags);
      },
      width, empty, false);
}

}  // namespace launcher
