/*
 * Draws the page for slot 0 from top to bottom, handing each card the part of GamePageParts it
 * works on. The Play button is drawn before the settings cards because its result, whether the
 * game can start, is passed on to play_cards. Without any slot the page ends after the title.
 */
#include "launcher/pages/game_page.h"

#include <algorithm>
#include <memory>

#include "launcher/pages/board_card.h"
#include "launcher/pages/file_card.h"
#include "launcher/pages/notice_card.h"
#include "launcher/pages/settings_cards.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace launcher {

void game_page(const GamePageParts& parts, float width) {
  const GameSettings& settings = parts.features.settings;
  const ui::Palette& p = *ui::palette();
  ui::text("Kestrune", ui::Font::semibold, 28.0f, p.text);
  // The count is tested first because slot 0 may not exist; an empty help text is skipped along
  // with its gap.
  const char* intro = settings.count() == 0 ? nullptr : settings.slot(0).description->file_help;
  if (intro && *intro) {
    ui::gap(8);
    ui::text(intro, ui::Font::regular, 15.0f, p.text_secondary, std::min(620.0f, width / ui::scale()));
  }
  ui::gap(26);
  if (settings.count() == 0) return;
  const bool can_start = play_button(parts.play, 0, width);
  ui::gap(28);
  const Description& d = *settings.slot(0).description;
  // Drawn only for a game whose description does not offer online play.
  if (!d.online_offered) parts.community_card(width, d);
  notice_card(parts.features.listing, parts.features.ui, width);
  parts.update_card(width);
  ui::gap(28);
  file_card(parts.play.files, 0, width);
  display_cards(parts.play, 0, width);
  board_card(parts.play.files, parts.features.rows, 0, width);
  play_cards(parts.play, 0, width, can_start);
  language_card(parts.host, width);
  // Made on the first drawing and kept by the caller through the shared pointer, so the startup
  // state and the log's message last from frame to frame.
  if (!parts.cards) parts.cards = std::make_shared<GamePageCards>();
  startup_card(parts.host, parts.cards->startup, width);
  files_card(parts.host, parts.cards->log, width);
  ui::gap(40);
}

}  // namespace launcher
