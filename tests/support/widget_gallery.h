// Every launcher widget once, in the states worth seeing, for the gallery pictures and the frame
// benchmark. Draws inside the current window; the caller keeps the values the widgets change.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

#include "launcher/pages/card.h"
#include "launcher/pages/notice_strip.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/list_items.h"
#include "launcher/ui/progress.h"
#include "launcher/ui/text_inputs.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace testsupport {

// Must outlive the frame: clicks and typing in one frame are written here and drawn from here in
// the next.
struct GalleryState {
  bool on = true;
  bool checked = true;
  // Handed by pointer to the dropdowns, whose lists have three entries each; the starting values 1
  // and 0 lie within them.
  int stage = 1;
  int country = 0;
  // One input starts filled and the other empty, so both looks appear in a picture.
  char search[64] = "harbor";
  char name[32] = "";
};

// The three columns are placed from origin, at 24, 360 and 700 scaled units to the right, so what
// one column draws does not shift the next.
inline void widget_gallery(GalleryState& s) {
  using ui::px;
  const ui::Palette& p = *ui::palette();
  const float unit = ui::scale();
  const ImVec2 origin = ImGui::GetCursorScreenPos();

  // The buttons fill the 200 units reserved for them: "Later" takes 90, a gap of 10 follows, and
  // "Update" takes 100 from there.
  launcher::notice_strip("##gallery-strip", ImGui::GetContentRegionAvail().x, "A new version is ready",
                         "Version 1.2 brings online rooms.", true, ImVec2(px(200), px(36)), [](ImVec2 at) {
                           ui::button("Later", ui::Kind::on_notice, 90, true, 36);
                           ImGui::SetCursorScreenPos(ImVec2(at.x + ui::px(100), at.y));
                           ui::button("Update", ui::Kind::dark_fill, 100, true, 36);
                         });

  // Left column: text, buttons, switches, marks.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + px(24), origin.y + px(84)));
  // Inside a group, ImGui starts each new line at the group's left edge; without it the second
  // item would fall back to the window's edge.
  ImGui::BeginGroup();
  ui::text("Widgets", ui::Font::semibold, 28, p.text);
  ui::pieces({{"Read the", ui::Font::regular, false}, {"guide", ui::Font::semibold, true}, {"first", ui::Font::regular, false}},
             " ", 14, p.text_secondary, p.text, 360);
  ui::link("##gallery-link", "Open the logs folder", 14);
  ImGui::NewLine();
  ui::gap(8);
  // Paired with names by index, so a new kind needs an entry in both arrays and a higher loop
  // bound.
  const ui::Kind kinds[] = {ui::Kind::primary, ui::Kind::secondary, ui::Kind::quiet,
                            ui::Kind::dark_fill, ui::Kind::on_notice, ui::Kind::danger};
  const char* names[] = {"Play", "Options", "Quiet", "Dark", "Notice", "Delete"};
  for (int i = 0; i < 6; ++i) {
    ImVec2 row = ImGui::GetCursorScreenPos();
    // ImGui does not show what follows ##, but counts it in the id, so the enabled and disabled
    // "Play" stay separate widgets.
    ui::button((std::string(names[i]) + "##on").c_str(), kinds[i], 130, true, 36);
    ImGui::SetCursorScreenPos(ImVec2(row.x + px(140), row.y));
    ui::button((std::string(names[i]) + "##off").c_str(), kinds[i], 130, false, 36);
    ui::gap(6);
  }
  // ImGui moves the cursor down after an item, so the row's start is kept for placing the next one
  // beside it.
  ImVec2 row = ImGui::GetCursorScreenPos();
  if (ui::toggle("##gallery-on", s.on)) s.on = !s.on;
  ImGui::SetCursorScreenPos(ImVec2(row.x + px(60), row.y));
  // Given a constant and its result dropped, so this one shows the off state whatever is clicked.
  ui::toggle("##gallery-off", false);
  ui::gap(4);
  if (ui::check_box("##gallery-check", "Remember my choice", s.checked, p.text)) s.checked = !s.checked;
  row = ImGui::GetCursorScreenPos();
  ui::check_mark(ImVec2(row.x + px(10), row.y + px(12)), px(12), p.accent);
  ui::chevron(ImVec2(row.x + px(40), row.y + px(12)), px(10), p.text, true);
  ui::chevron(ImVec2(row.x + px(70), row.y + px(12)), px(10), p.text, false);
  ui::cross_mark(ImVec2(row.x + px(100), row.y + px(12)), px(12), p.danger);
  ui::spinner(ImVec2(row.x + px(135), row.y + px(12)), px(9), p.accent);
  ui::die(ImVec2(row.x + px(160), row.y), px(28));
  // The marks are drawn at positions of their own; 34 clears the tallest, the 28-unit die, by 6.
  ui::gap(34);
  ui::progress_bar(ImGui::GetID("##gallery-progress-a"), 0.0f, 280, 6);
  ui::gap(8);
  ui::progress_bar(ImGui::GetID("##gallery-progress-b"), 0.4f, 280, 6);
  ui::gap(8);
  // Nothing done, part done, and a value beyond 1 as the third case.
  ui::progress_bar(ImGui::GetID("##gallery-progress-c"), 1.5f, 280, 6);
  ui::gap(8);
  ui::separator(280);
  ImGui::EndGroup();

  // Middle column: rows, chips, inputs and the dropdown.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + px(360), origin.y + px(84)));
  ImGui::BeginGroup();
  ui::list_item("Night Harbor II", true, 300);
  ui::list_item("Iron Valley IV", false, 300);
  ui::nav_item("Library", true, 300, true, 0, -1);
  ui::nav_item("Fighters", false, 300, true, 0, 1);
  // A label wider than its 300 units, to show how a row treats text that does not fit.
  ui::nav_item("A series whose name is far too long to fit", false, 300, true, 16, 0);
  ui::gap(6);
  ui::key_chip("##gallery-chip-a", "Space", false, 140);
  ui::key_chip("##gallery-chip-b", "Press a key", true, 140);
  ui::gap(6);
  row = ImGui::GetCursorScreenPos();
  ui::keycap("Esc");
  ImGui::SetCursorScreenPos(ImVec2(row.x + px(40), row.y));
  ui::keycap("Enter");
  ImGui::SetCursorScreenPos(ImVec2(row.x + px(100), row.y));
  // The shortened path is used within this one statement, so even a temporary string lives until
  // ui::text returns.
  ui::text(ui::fit_start("/home/player/games/kestrune/disc.chd", ui::Font::regular, 13, px(190)).c_str(), ui::Font::regular,
           13, p.text_secondary);
  // Back to the left edge and below the keycaps, since the cursor was last moved 100 units along
  // their row.
  ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + px(30)));
  ui::search_box("##gallery-search", s.search, sizeof(s.search), "Search", 300);
  ui::gap(6);
  ui::text_field("##gallery-name", s.name, sizeof(s.name), "Your name", 300);
  ui::gap(6);
  // Static, so the list is built once and not on each frame the benchmark measures.
  static const std::vector<std::string> stages = {"Night Harbor II", "Iron Valley IV", "Quivering Sands"};
  ui::dropdown("##gallery-stage", stages, &s.stage, 300);
  ImGui::EndGroup();

  // Right column: a highlighted card with setting rows.
  const float card_left = origin.x + px(700);
  // Starts at 60 where the other columns start at 84: the 24 given to the heading makes up the
  // difference.
  ImGui::SetCursorScreenPos(ImVec2(card_left, origin.y + px(60)));
  ImGui::BeginGroup();
  launcher::card_heading("DISPLAY", 24);
  // The card is passed to every row and closed by end_card, so rows belong between the two calls.
  launcher::Card card = launcher::open_card(px(520), true);
  // Shares s.on with the toggle in the left column, so a click on either flips both.
  launcher::setting_row(card, true, "Full screen", "Fills the whole display.", 42, 24, [&](ImVec2) {
    if (ui::toggle("##gallery-full", s.on)) s.on = !s.on;
  });
  launcher::setting_row(card, false, "Language", nullptr, 160, 36, [&](ImVec2) {
    static const std::vector<std::string> languages = {"English", "Español", "Português (Brasil)"};
    // The width matches the 160 the row was told to keep for its control, as the button's 120 does
    // below.
    ui::dropdown("##gallery-language", languages, &s.country, 160);
  });
  launcher::setting_row(card, false, "Check for updates", "Looks once a day.", 120, 36,
                        [](ImVec2) { ui::button("Check now", ui::Kind::secondary, 120, true, 36); });
  launcher::end_card(card);
  ImGui::EndGroup();
  (void)unit;
}

}  // namespace testsupport
