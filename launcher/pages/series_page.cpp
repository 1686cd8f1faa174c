/*
 * Draws the page for one series: a heading, a card with a row per game, and a card that moves the
 * whole unit. series_page finds the unit through series_unit, passes it through with_mods and
 * hands each row's game to series_row_buttons. Positions are worked out again from the listing at
 * each draw, and presses go out through parts.actions.
 */
#include "launcher/pages/series_page.h"

#include <imgui.h>

#include <algorithm>

#include "launcher/pages/card.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

using ui::px;

}  // namespace

// Compares the series name of a unit's first game with this game's, so the front member stands for
// its unit. Returns 0 for an empty listing too, which is why series_page checks for no units
// before it indexes with the result.
size_t series_unit(const LibraryOrder& listing, size_t game) {
  const std::vector<std::vector<size_t>> units = listing.units();
  if (units.size() < 2) return 0;
  const GameSettings& settings = listing.settings();
  const std::string& name = settings.slot(game).series;
  // The last unit is left out of the search because it is the answer when nothing matches: with 3
  // units, 0 and 1 are compared and 2 is the fallback.
  for (size_t u = 0; u + 1 < units.size(); ++u) {
    if (settings.slot(units[u].front()).series == name) return u;
  }
  return units.size() - 1;
}

void series_row_buttons(const SeriesParts& parts, size_t game) {
  const Slot& slot = parts.listing.settings().slot(game);
  bool usable = false;
  {
    // The check's state is read under result_mutex; state 2 or a check still under way keeps Play
    // disabled.
    std::lock_guard<std::mutex> lock(parts.files.result_mutex);
    usable = !slot.checking.load() && slot.check.state != 2;
  }
  const bool running = slot.process.running();
  if (ui::button(running ? "Playing…###play" : "Play###play", ui::Kind::primary, 110,
                 usable && slot.has_program() && !running, 36)) {
    parts.actions.play(game, {}, false);
  }
  ImGui::SameLine(0, px(10));
  if (ui::button("Its page", ui::Kind::secondary, 110, true, 36)) parts.actions.set_page(slot.id);
}

void series_page(const SeriesParts& parts, size_t game, float width) {
  const GameSettings& settings = parts.listing.settings();
  const std::vector<std::vector<size_t>> all = parts.listing.units();
  if (game >= settings.slots.size() || all.empty()) return;
  const ui::Palette& p = *ui::palette();
  const std::string name = settings.slots[game]->series;
  const size_t pos = series_unit(parts.listing, game);
  const std::vector<size_t> games = parts.listing.with_mods(all[pos]);

  ui::text(name.c_str(), ui::Font::semibold, 28, p.text);
  ui::gap(8);
  const std::string about = recomp::i18n::TrFormat(
      "{} of your games are {} games. Play one here, or go to its page for its ROM set, its Display switches and what "
      "only it has.",
      {std::to_string(games.size()), name});
  ui::text(about.c_str(), ui::Font::regular, 15, p.text_secondary, std::min(620.0f, width));
  ui::gap(26);

  card_heading("ITS GAMES", 0);
  Card card = open_card(px(width), false);
  for (size_t k = 0; k < games.size(); ++k) {
    const Slot& slot = *settings.slots[games[k]];
    std::string note;
    {
      // The message is copied and the lock dropped before the row is drawn, because
      // series_row_buttons takes the same non-recursive mutex.
      std::lock_guard<std::mutex> lock(parts.files.result_mutex);
      note = slot.check.message;
    }
    note = recomp::i18n::Tr(note.c_str());
    const long base = parts.listing.mod_parent(games[k]);
    if (base >= 0) {
      const std::string& base_title = settings.slots[static_cast<size_t>(base)]->title;
      std::string of = recomp::i18n::TrFormat(slot.is_version ? "A version of {}." : "A mod of {}.", {base_title});
      if (!note.empty()) of += " " + note;
      note = of;
    }
    ImGui::PushID(slot.id.c_str());
    setting_row(card, k == 0, slot.title.c_str(), note.c_str(), 230, 36, [&](ImVec2) { series_row_buttons(parts, games[k]); });
    ImGui::PopID();
  }
  end_card(card);

  if (settings.description().library_style == 1 || all.size() < 2) return;
  const std::string place = recomp::i18n::TrFormat(
      "{} of {} in the sidebar, its games with it. Its row there can be dragged up or down too.",
      {std::to_string(pos + 1), std::to_string(all.size())});
  card_heading("YOUR GAMES", 36);
  Card list = open_card(px(width), false);
  setting_row(list, true, "Its place in the list", place.c_str(), 230, 36, [&](ImVec2) {
    // The disabled ends keep the target inside the list: at pos 0 of 3 units, only a move to 1 is
    // possible.
    if (ui::button("Move up", ui::Kind::secondary, 110, pos > 0, 36)) parts.actions.move_unit(pos, static_cast<int>(pos) - 1);
    ImGui::SameLine(0, px(10));
    if (ui::button("Move down", ui::Kind::secondary, 110, pos + 1 < all.size(), 36)) {
      parts.actions.move_unit(pos, static_cast<int>(pos) + 1);
    }
  });
  end_card(list);
}

}  // namespace launcher
