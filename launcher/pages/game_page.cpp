#include "launcher/pages/game_page.h"

#include <algorithm>
#include <memory>

#include "launcher/app/app.h"
#include "launcher/pages/settings_cards.h"
#include "launcher/pages/update_card.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace launcher {

void App::game_page(float width) {
  const ui::Palette& p = *ui::palette();
  ui::text("Kestrune", ui::Font::semibold, 28.0f, p.text);
  const char* intro = slots.empty() ? nullptr : slots[0]->description->file_help;
  if (intro && *intro) {
    ui::gap(8);
    ui::text(intro, ui::Font::regular, 15.0f, p.text_secondary, std::min(620.0f, width / ui::scale()));
  }
  ui::gap(26);
  if (slots.empty()) return;
  const bool can_start = play_button(0, width);
  ui::gap(28);
  const Description& d = *slots[0]->description;
  if (!d.online_offered) {
    community_card(width, d.community_link, d.community_title, d.community_text, d.community_button);
  }
  notice_card(width);
  update_card(width, true, true, true);
  ui::gap(28);
  file_card(0, width);
  display_cards(0, width);
  board_card(0, width);
  play_cards(0, width, can_start);
  language_card(*this, width);
  if (!game_page_cards) game_page_cards = std::make_shared<GamePageCards>();
  startup_card(*this, game_page_cards->startup, width);
  files_card(*this, game_page_cards->log, width);
  ui::gap(40);
}

}  // namespace launcher
