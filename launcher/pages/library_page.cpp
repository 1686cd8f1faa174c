/*
 * Draws the page that lists the games with their files, followed by the cards for display, tools,
 * language, startup and files. Sorting and filtering act on the shared listing, and the rows then
 * follow its order. Checks can finish while the page is drawn, so a game's file state is copied
 * under a lock and the drawing works from the copy. Buttons pass their work to the game files or
 * the page's actions.
 */
#include "launcher/pages/library_page.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "launcher/app/data_folder.h"
#include "launcher/pages/card.h"
#include "launcher/pages/settings_cards.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

using ui::px;

// One game's disc as the page shows it, copied under the result mutex.
struct DiscState {
  bool has_file = false;
  bool checking = false;
  FileCheck check;
};

// The lock covers the building of the returned copy, so its fields belong together and the mutex
// is free again before anything is drawn.
DiscState disc_state(const GameFiles& files, size_t game) {
  const Slot& slot = files.settings().slot(game);
  std::lock_guard<std::mutex> lock(files.result_mutex);
  return {!slot.file.empty(), slot.checking.load(), slot.check};
}

void divider(float width) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float inset = px(18);
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x + inset, at.y),
                                            ImVec2(at.x + width - inset, at.y + divider_thickness()),
                                            ui::palette()->border);
  // Drawing into the list does not move the cursor; the Dummy reserves the line's height so that
  // the next row starts below it.
  ImGui::Dummy(ImVec2(width, divider_thickness()));
}

void cross_mark(ImVec2 centre, float size, uint32_t colour) {
  // Each arm reaches 0.35 of the size from the centre, so a mark of size 12 spans 8.4. The line is
  // kept at least one pixel thick for small scales.
  const float r = size * 0.35f;
  const float t = std::max(px(1.5f), 1.0f);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddLine(ImVec2(centre.x - r, centre.y - r), ImVec2(centre.x + r, centre.y + r), colour, t);
  draw->AddLine(ImVec2(centre.x - r, centre.y + r), ImVec2(centre.x + r, centre.y - r), colour, t);
}

const std::vector<std::string>& sort_items() {
  // The positions are the sort indexes library_page works with: 0 for your own order, 1 for name,
  // 2 for release date. A new entry needs its place there too.
  static const std::vector<std::string> items{"Your order", "Name", "Release date"};
  return items;
}

}  // namespace

std::string installed_only_note(const LibraryOrder& listing) {
  if (!listing.installed_only()) {
    return recomp::i18n::Tr("Leave out the games you have not set up, here and on the Features and Controllers pages.");
  }
  int left_out = 0;
  const GameSettings& settings = listing.settings();
  for (size_t i = 0; i < settings.slots.size(); ++i) {
    // Counts just the games the switch itself can hide: they have a program and match the chosen
    // hardware, yet are not shown. Games of another board are left out of the number.
    if (settings.slots[i]->has_program() && listing.on_hardware(i) && !listing.shown(i)) ++left_out;
  }
  if (left_out == 0) return recomp::i18n::Tr("Every game is set up.");
  if (left_out == 1) return recomp::i18n::Tr("1 game you have not set up is left out. Choose folder… above still finds them.");
  return recomp::i18n::TrFormat("{} games you have not set up are left out. Choose folder… above still finds them.",
                                {std::to_string(left_out)});
}

std::string series_heading(const std::string& series) {
  std::string out = series;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 would be where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The button widths add up to the room library_page reserves: 110 + 10 + 90 + 10 + 110 = 330 with
// Clear, and 110 + 10 + 110 = 230 without it. The condition for Clear has to stay the same in both
// places.
void game_row_buttons(const LibraryPageParts& parts, size_t game) {
  GameFiles& files = parts.play.files;
  const Slot& slot = files.settings().slot(game);
  const DiscState disc = disc_state(files, game);
  const bool running = slot.process.running();
  // The text after ### alone makes up the id, so the button stays the same item, focus included,
  // when its label changes to show that the game is running.
  if (ui::button(running ? "Playing…###play" : "Play###play", ui::Kind::primary, 110,
                 disc.has_file && !disc.checking && disc.check.state != 2 && !running, 36)) {
    parts.play.actions.play(game, {}, false);
  }
  if (disc.has_file && !disc.checking && !running) {
    ImGui::SameLine(0, px(10));
    if (ui::button("Clear", ui::Kind::secondary, 90, true, 36)) files.clear_game_file(game);
  }
  ImGui::SameLine(0, px(10));
  // The file dialog and the launcher's own chooser take the game they were opened for from here.
  if (ui::button("Choose…", ui::Kind::secondary, 110, !disc.checking, 36)) files.open_browser(game, false);
}

void library_page(const LibraryPageParts& parts, float width) {
  GameFiles& files = parts.play.files;
  LibraryOrder& listing = parts.listing;
  const GameSettings& settings = files.settings();
  const Library* library = settings.library();
  const ui::Palette& p = *ui::palette();
  // width is unscaled, as ui::text takes it, while the cards take screen pixels.
  const float screen = px(width);
  ui::text("Games", ui::Font::semibold, 28, p.text);
  if (library && !library->subtitle.empty()) {
    ui::gap(8);
    ui::text(library->subtitle.c_str(), ui::Font::regular, 15, p.text_secondary, std::min(620.0f, width));
  }
  ui::gap(26);
  parts.update_card(screen);
  parts.find_card(screen);
  ui::gap(24);
  if (library) {
    parts.community_card(screen, *library);
  }

  card_heading("GAMES", 0);
  Card card = open_card(screen, false);
  int sort = listing.sort_by() == "name" ? 1 : listing.sort_by() == "released" ? 2 : 0;
  setting_row(card, true, "Sort",
              "The order of the games here and in the sidebar. Dragging a game in the sidebar makes the order shown "
              "your own.",
              190, 36, [&](ImVec2) {
                if (ui::dropdown("##sort", sort_items(), &sort, 190)) parts.play.actions.keep_page([&] { listing.sort_choice_action(sort); });
              });
  const std::vector<std::string> names = listing.hardwares();
  if (!names.empty()) {
    std::vector<std::string> items{"All"};
    items.insert(items.end(), names.begin(), names.end());
    const auto at = std::find(names.begin(), names.end(), listing.hardware_chosen());
    // "All" sits at index 0, so a name's index is its place in names plus one: the second name
    // gives 2. A chosen board that is no longer in the list falls back to "All".
    int chosen = listing.hardware_chosen().empty() || at == names.end() ? 0 : static_cast<int>(at - names.begin()) + 1;
    setting_row(card, false, "Hardware",
                "List every game, or only those of one arcade board (here and in the sidebar).", 190, 36, [&](ImVec2) {
                  if (ui::dropdown("##hardware", items, &chosen, 190)) {
                    parts.play.actions.keep_page([&] { listing.hardware_choice_action(chosen, names); });
                  }
                });
  }
  if (!listing.titled().empty()) {
    const std::string note = installed_only_note(listing);
    setting_row(card, false, "Only the games you have", note.c_str(), 42, 24, [&](ImVec2) { listing.installed_only_switch(); });
  }

  // The rows, a series headed when two or more of its games are listed.
  std::map<std::string, int> per_series;
  // Counted in a pass of its own, because the heading over a series' first row already depends on
  // how many rows follow.
  for (size_t game : listing.order) per_series[settings.slots[game]->series] += listing.shown(game) ? 1 : 0;
  std::string previous;
  for (size_t game : listing.order) {
    if (!listing.shown(game)) continue;
    const Slot& slot = *settings.slots[game];
    divider(screen);
    // A heading appears where the series changes, not once per series. In the order A, A, B, A the
    // first A is headed, B has one game and is not, and the last A is headed again.
    if (!slot.series.empty() && slot.series != previous && per_series[slot.series] >= 2) {
      const ImVec2 start = ImGui::GetCursorScreenPos();
      ImGui::SetCursorScreenPos(ImVec2(start.x + px(18), start.y + px(14)));
      ui::text(series_heading(slot.series).c_str(), ui::Font::semibold, 11.5f, p.text_secondary);
      ImGui::SetCursorScreenPos(ImVec2(start.x, ImGui::GetCursorScreenPos().y - px(8)));
    }
    previous = slot.series;
    const DiscState disc = disc_state(files, game);
    std::string status;
    if (disc.checking) {
      status = recomp::i18n::Tr("Checking…");
    } else if (disc.has_file) {
      status = recomp::i18n::Tr(files.file_message(game, disc.check).c_str());
    } else if (slot.description->file_missing) {
      status = recomp::i18n::Tr(slot.description->file_missing);
    }
    if (!slot.feature_note.empty()) status += "  ·  " + slot.feature_note;
    const bool running = slot.process.running();
    const float control = disc.has_file && !disc.checking && !running ? 330 : 230;
    ImGui::PushID(static_cast<int>(game));
    // Remembered before setting_row moves the cursor, since the mark is drawn afterwards at the
    // left of this row.
    const ImVec2 row = ImGui::GetCursorScreenPos();
    setting_row(card, true, slot.title.c_str(), status.c_str(), control, 36, [&](ImVec2) { game_row_buttons(parts, game); });
    if (disc.has_file && !disc.checking) {
      const ImVec2 centre(row.x - px(14) + px(6), row.y + px(24) + px(6));
      // State 2 is the refused file and gets the cross. State 0 gets a check mark in the success
      // colour, and other states get one in the accent colour.
      if (disc.check.state == 2) {
        cross_mark(centre, px(12), p.danger);
      } else {
        ui::check_mark(centre, px(12), disc.check.state == 0 ? p.success : p.accent);
      }
    }
    ImGui::PopID();
  }
  end_card(card);

  // Goes over all slots rather than the shown rows, so a problem with a hidden game is still
  // reported. A message takes precedence over the stopped note, and the note is left out for exit
  // code 0 and for codes multi_next_code accepts.
  for (size_t game = 0; game < settings.slots.size(); ++game) {
    const Slot& slot = *settings.slots[game];
    if (!slot.message.empty()) {
      ui::gap(10);
      const std::string line = slot.title + ": " + slot.message;
      ui::text(line.c_str(), ui::Font::regular, 12.5f, p.danger, width);
    } else if (const int32_t code = slot.process.exit_code();
               !slot.process.running() && code != 0 && !parts.play.runs.multi_next_code(code)) {
      stopped_note(parts.play, game, screen);
    }
  }
  global_display_card(parts.play, screen);
  parts.tools_card(screen);
  // Created when first needed and reused while set, so the cards keep their state between frames.
  // This has to come before the two cards that dereference them.
  if (!parts.startup) parts.startup = std::make_shared<StartupState>();
  if (!parts.log_message) parts.log_message = std::make_shared<LogMessage>();
  language_card(parts.host, screen);
  startup_card(parts.host, *parts.startup, screen);
  files_card(parts.host, *parts.log_message, screen);
}

}  // namespace launcher
