/*
 * Builds the cards from the shared card parts: each opens a card, adds rows whose buttons are
 * drawn through a callback, closes it and puts a line of help below. game_files_card joins
 * folder_card and log_card for one slot, while log_about collects the system's details for the
 * report's head. No state is kept here; the log's message belongs to the caller and is passed in.
 * The slot taken by these functions must be the index of an existing slot.
 */
#include "launcher/pages/folder_cards.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <imgui.h>

#include "launcher/app/data_folder.h"
#include "launcher/pages/card.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

constexpr const char* kVersion = "0.4.0";

// A help line under a card: dim, wrapped to the page.
void card_help(const std::string& text, float width) {
  // width comes in screen pixels, while ui::text wraps at an unscaled width, hence the division.
  ui::gap(10);
  ui::text(text.c_str(), ui::Font::regular, 12.5f, ui::palette()->text_secondary, width / ui::scale());
}

// The kernel's release string, or an empty one when uname fails.
std::string os_version() {
  struct utsname names {};
  return uname(&names) == 0 ? std::string(names.release) : std::string();
}

}  // namespace

void folder_card(const SettingsParts& parts, const char* heading, const fs::path& folder, bool portable, bool game_folder, float width) {
  card_heading(heading, 36);
  Card card = open_card(width, false);
  // Holds back 170 of the width, so that the path leaves room for the button of 110 and the space
  // around it.
  const std::string shown = ui::fit_start(folder.string().c_str(), ui::Font::regular, 12.5f, width - ui::px(170));
  setting_row(card, true, portable ? "Kept with the launcher (portable)" : "Kept in your user folder", shown.c_str(),
              110, 36, [&](ImVec2) { folder_show_button(parts, folder); });
  end_card(card);
  const std::string beside = recomp::i18n::Tr("beside the app (in the folder it is in)");
  std::string help;
  // The game's text goes before the portable one: a game's folder on a portable launcher still has
  // the portable title in its row, but the help speaks of the game's files.
  if (game_folder) {
    // The phrase in beside is translated by itself and then put in place of {} in the two texts
    // further down.
    help = recomp::i18n::Tr(
        "This game's settings, saves, save states and logs. Copy the folder to keep them, or send it with a report.");
  } else if (portable) {
    help = recomp::i18n::TrFormat(
        "Settings, saves, save states and the logs. Take portable.txt away from {} to use your user folder again; "
        "nothing is moved.",
        {beside});
  } else {
    help = recomp::i18n::TrFormat(
        "Settings, saves, save states and the logs. To keep them with the launcher instead, on a drive you carry, put "
        "a file named portable.txt {}.",
        {beside});
  }
  card_help(help, width);
}

void game_files_card(const SettingsParts& parts, size_t slot, LogMessage& message, float width) {
  // The folder counts as portable when portable_folder gives a path for the launcher's folder.
  folder_card(parts, "THIS GAME'S FILES", parts.settings.slots[slot]->folder, !portable_folder(parts.launcher_folder).empty(), true,
              width);
  log_card(parts, slot, message, width);
}

void log_card(const SettingsParts& parts, size_t slot, LogMessage& message, float width) {
  card_heading("SEND A LOG", 36);
  ImGui::PushID("log-card");
  Card card = open_card(width, false);
  setting_row(card, true, "Copy the log",
              "The version, your system, and the last lines of the last three runs, to paste in Discord or a GitHub "
              "issue.",
              110, 36, [&](ImVec2) { log_copy_button(parts, slot, message); });
  setting_row(card, false, "Save the log as a file", "All of it, in your Downloads folder, to attach to a message.", 110,
              36, [&](ImVec2) { log_save_button(parts, slot, message); });
  end_card(card);
  // The message is shared between games and names the one it belongs to, so another game's result
  // is not shown here; the hint takes its place.
  const bool own = !message.text.empty() && message.game == parts.settings.slots[slot]->id;
  card_help(own ? message.text
                : std::string(recomp::i18n::Tr(
                      "When asking for help, send this: it says what happened, and what the game was set to.")),
            width);
  ImGui::PopID();
}

std::string log_about(const SettingsParts& parts, size_t slot) {
  // The title is passed only when there is a library; otherwise about_lines gets an empty one.
  return about_lines(kVersion, parts.settings.library() ? parts.settings.slots[slot]->title : std::string(), SDL_GetPlatform(), os_version(),
                     SDL_GetCPUCount(), SDL_GetSystemRAM(), recomp::i18n::Language());
}

}  // namespace launcher
