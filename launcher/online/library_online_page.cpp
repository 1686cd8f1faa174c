/*
 * Lays out the library's Online page from top to bottom and acts on its buttons. The page keeps no
 * state of its own: it reads the launcher, the online part and the settings on each call, and a
 * choice is written to the settings or handed to the launcher for a later pass to pick up. The
 * list of games that can be hosted is built early because the host row, the waiting room and the
 * hosting settings all depend on it. Lobby matches are compared with the library by game id and
 * version, which decides whether a row offers to join, to add files or to update. Some cards
 * appear only when the library gives the service address they need.
 */
#include "launcher/online/library_online_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/online/host_join_card.h"
#include "launcher/online/invitation_cards.h"
#include "launcher/online/join_code.h"
#include "launcher/online/online_args.h"
#include "launcher/online/online_feature_rows.h"
#include "launcher/online/online_page.h"
#include "launcher/online/online_room.h"
#include "launcher/online/room_card.h"
#include "launcher/online/you_card.h"
#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/text_inputs.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/ini.h"

namespace launcher {
namespace {

using recomp::i18n::Tr;
using recomp::i18n::TrFormat;

constexpr const char* kSection = "online";

}  // namespace

// Compares titles ignoring ASCII case; when one is the beginning of the other, the shorter goes
// first, so "Art" comes before "art of war". Bytes are compared unsigned, which puts accented
// letters in UTF-8 after the ASCII ones. Titles differing only in case count as equal, as a sort's
// ordering requires.
bool title_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    const unsigned char x = lower(static_cast<unsigned char>(a[i]));
    const unsigned char y = lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The waiting time is in seconds and rounds down: 59 still reads as waiting for a player, 150 as 2
// min. A match in progress shows no time, and a negative ping means there is none to show.
std::string match_status(const OpenMatch& match) {
  std::string status;
  if (match.watching) {
    status = Tr("match in progress");
  } else if (match.waiting < 60) {
    status = Tr("waiting for a player");
  } else {
    status = TrFormat("waiting {} min", {std::to_string(match.waiting / 60)});
  }
  if (match.ping >= 0) status += TrFormat(". Ping ~{} ms", {std::to_string(match.ping)});
  return status;
}

void library_online_page(OnlineRoom& online, float width) {
  OnlineLauncher& launcher = online.launcher();
  const OnlineLibrary* library = launcher.library();
  const Description* description = launcher.description();
  recomp::Ini& ini = launcher.settings();
  const ui::Palette& p = *ui::palette();
  online.load();
  ui::text("Online", ui::Font::semibold, 28.0f, p.text);
  if (library && !library->online_note.empty()) {
    ui::gap(8);
    ui::text(library->online_note.c_str(), ui::Font::regular, 15.0f, p.text_secondary,
             std::min(620.0f, width / ui::scale()));
  }
  ui::gap(26);

  for (const std::string& line : launcher.held_back_starts()) {
    ui::text(line.c_str(), ui::Font::regular, 12.5f, p.danger, width / ui::scale());
    ui::gap(16);
  }

  // A game is hostable when it has a description with a host word and can be played now. Later
  // code reads these games' descriptions without a null check, so that test must stay.
  std::vector<size_t> hostable;
  for (size_t game : launcher.listed()) {
    const Description* d = launcher.game_description(game);
    if (d && d->online.host_word && launcher.can_play(game)) hostable.push_back(game);
  }

  if (launcher.update_news() && !(description && description->look == 1)) {
    ui::text("NEW VERSION", ui::Font::semibold, 12.5f, p.accent);
    ui::gap(10);
    const Card card = open_card(width, true);
    const std::string title = TrFormat("Version {} is out", {launcher.update_version()});
    setting_row(card, true, title.c_str(),
                "Both players of a match need the same version. Update to play the players who have the new one.", 130,
                36, [&](ImVec2) {
                  if (ui::button("Update…", ui::Kind::primary, 130, true, 36)) launcher.open_update_page();
                });
    end_card(card);
    ui::gap(24);
  }
  const bool has_room = library && !library->room_address.empty();
  if (has_room) invitations_card(online, width);
  // The name row further down goes by name_row_shown(), not by the name being empty, so the first
  // letter typed isn't itself what would take the field away.
  if (online.name()[0] == '\0') online.show_name_row();
  online.follow_lobby(library ? library->lobby_address : std::string());

  auto usable = [&](size_t game) { return launcher.game_usable(game); };
  const std::vector<OpenMatch>& lobby = online.lobby();
  // True once a single match has a game in the library, an agreeing version and usable files. It
  // is worked out ahead of the rows because open_card needs it before they are drawn.
  bool joinable = false;
  for (const OpenMatch& match : lobby) {
    for (size_t g = 0; g < launcher.game_count(); ++g) {
      if (launcher.game_id(g) == match.game && version_matches(match.version) && usable(g)) joinable = true;
    }
  }
  live_label(online, "ONLINE MATCHES", online.lobby_busy(), width);
  {
    const Card card = open_card(width, joinable);
    if (lobby.empty()) {
      // An empty lobby has three meanings, told apart in this order: the service failed, no answer
      // has come yet (time 0), or it answered that there are no matches.
      if (online.lobby_failed()) {
        empty_row(card, "Couldn't reach the online service.", false);
      } else if (online.lobby_time() == 0) {
        empty_row(card, "Looking…", true);
      } else {
        empty_row(card, "None right now. They show here as players host them, a few seconds after.", false);
      }
    }
    // Both of these run on through the second loop below, so only the card's top row counts as
    // first and no two rows share an id.
    bool first = true;
    int row_id = 0;
    // The outer loop goes over the launcher's order, so matches are grouped by game; within a game
    // they keep the lobby's order.
    for (size_t game : launcher.order()) {
      const std::string& id = launcher.game_id(game);
      const std::string& title = launcher.game_title(game);
      for (const OpenMatch& match : lobby) {
        if (match.game != id) continue;
        const bool is_usable = usable(game);
        // Having usable files isn't enough to press Join: the game also needs its program and must
        // not be running already.
        const bool play_now = is_usable && launcher.game_has_program(game) && !launcher.game_running(game);
        const bool differs = !version_matches(match.version);
        std::string note = title + ": " + match_status(match);
        if (!match.version.empty()) note += TrFormat(". Version {}", {match.version});
        // A version mismatch is told before missing files, since adding files wouldn't make the
        // match joinable.
        if (differs) {
          note += TrFormat(" (you have {}): both need the same version to play.", {own_version()});
        } else if (!is_usable) {
          note += TrFormat(". Add your {} {} to join.", {title, Tr(library ? library->file_word.c_str() : "")});
        }
        // Rows repeat the same button labels, so each needs an id scope of its own for ImGui to
        // tell their buttons apart.
        ImGui::PushID(row_id++);
        setting_row(card, first, match.name.c_str(), note.c_str(), 130, 36, [&](ImVec2) {
          const char* label = match.watching ? "Watch" : "Join";
          // With differing versions the button is still drawn but disabled, so the row keeps its
          // shape while the note gives the reason.
          if (differs) {
            ui::button(label, ui::Kind::secondary, 130, false, 36);
          } else if (is_usable) {
            const Online& record = launcher.game_description(game)->online;
            // Watching also needs the game's record to have a watch word; without one the button
            // stays disabled.
            const bool enabled = play_now && (!match.watching || record.watch_word);
            if (ui::button(label, ui::Kind::primary, 130, enabled, 36)) {
              launcher.play(game, online.join_arguments(record, match.code, match.watching));
            }
          } else if (ui::button("Add…", ui::Kind::secondary, 130, !launcher.game_checking(game), 36)) {
            launcher.choose_file(game);
          }
        });
        ImGui::PopID();
        first = false;
      }
    }
    // Matches of games the library doesn't hold come after all the known ones. They can't be
    // joined from here, so their button leads to the update page.
    for (const OpenMatch& match : lobby) {
      bool known = false;
      for (size_t g = 0; g < launcher.game_count() && !known; ++g) known = launcher.game_id(g) == match.game;
      if (known) continue;
      // When the service sent no title, the game's id stands in for it.
      const std::string note = (match.title.empty() ? match.game : match.title) + ": " + match_status(match) +
                               TrFormat(". Not in your version of {}: update to play it.", {"Kestrune"});
      ImGui::PushID(row_id++);
      setting_row(card, first, match.name.c_str(), note.c_str(), 130, 36, [&](ImVec2) {
        if (ui::button("Update…", ui::Kind::secondary, 130, true, 36)) launcher.open_update_page();
      });
      ImGui::PopID();
      first = false;
    }
    end_card(card);
  }
  ui::gap(24);

  // The features are split in two: host rows are drawn inside the card below, the others further
  // down under IN A MATCH. Each row carries the launcher's own index, which is what draws it, so
  // regrouping doesn't disturb it.
  std::vector<OnlineFeature> host_rows, match_rows;
  for (OnlineFeature& row : launcher.online_features()) {
    const bool host = !library->host_feature_keys.empty() && host_feature(row.key, library->host_feature_keys);
    (host ? host_rows : match_rows).push_back(std::move(row));
  }

  ui::text("HOST A MATCH", ui::Font::semibold, 12.5f, p.text_secondary);
  ui::gap(10);
  {
    const Card card = open_card(width, false);
    bool first = true;
    if (online.name_row_shown()) {
      const char* note = has_room ? "With a name, the matches you host are listed in the lobby under it, and you're in "
                                    "the waiting room below. Without one, your matches are joined only by their code."
                                  : "With a name, the matches you host are listed in the lobby under it. Without one, "
                                    "they're joined only by their code.";
      setting_row(card, true, "Your name", note, 190, 36, [&](ImVec2 at) {
        ImGui::SetCursorScreenPos(at);
        // Each edit is saved at once; there is no separate step to confirm the name.
        if (ui::text_field("##online_page_name", online.name(), OnlineRoom::kNameSize, "Your name", 190)) {
          ini.set(kSection, "name", online.name());
          ini.save();
        }
      });
      first = false;
    }
    // With nothing to host, the row only says what to do and reserves no room for a control. The
    // branch below can therefore count on at least one game.
    if (hostable.empty()) {
      setting_row(card, first, "No game to host yet", "Choose a game's ROM set on its page first.", 0, 0, [](ImVec2) {});
    } else {
      // A copy is sorted, as the waiting room and the hosting settings go on using the original
      // order. Being stable, the sort keeps games with equal titles from changing places.
      std::vector<size_t> sorted = hostable;
      std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
        return title_before(launcher.game_title(a), launcher.game_title(b));
      });
      const std::string chosen = ini.get(kSection, "game");
      // Stays 0 when the saved game isn't hostable at the moment, so the first title is offered.
      // The saved choice isn't overwritten by that and applies again once its game is back in the
      // list.
      int position = 0;
      std::vector<std::string> titles;
      for (size_t i = 0; i < sorted.size(); ++i) {
        titles.push_back(launcher.game_title(sorted[i]));
        if (launcher.game_id(sorted[i]) == chosen) position = static_cast<int>(i);
      }
      const size_t game = sorted[static_cast<size_t>(position)];
      // A value of zero or more is the index of another game whose online activity stands in the
      // way; it supplies the note and disables Host.
      const long elsewhere = launcher.online_elsewhere(game);
      const bool running = launcher.game_running(game);
      std::string note;
      // The obstacle is told first, then a match already being hosted in this game, and only then
      // the general explanation.
      if (elsewhere >= 0) {
        note = launcher.online_busy(static_cast<size_t>(elsewhere));
      } else if (running && launcher.game_online_kind(game) == 1) {
        note = TrFormat("You're hosting a match in {}. It's listed above for others to join, under your name.",
                        {launcher.game_title(game)});
      } else {
        note = Tr("In the game chosen. It's listed above for others to join, under your name.");
      }
      // The 400 is the dropdown's 260, the gap of 10 and the button's 130.
      setting_row(card, first, "Host a match", note.c_str(), 400, 36, [&](ImVec2 at) {
        ImGui::SetCursorScreenPos(at);
        // The dropdown changes this copy only. A new choice goes to the settings and takes hold on
        // the next pass, while Host below still uses the game this pass was drawn for.
        int picked = position;
        if (ui::dropdown("##online_game", titles, &picked, 260) && picked >= 0 &&
            static_cast<size_t>(picked) < sorted.size()) {
          ini.set(kSection, "game", launcher.game_id(sorted[static_cast<size_t>(picked)]));
          ini.save();
        }
        ImGui::SameLine(0, 10 * ui::scale());
        if (ui::button("Host", ui::Kind::primary, 130, elsewhere < 0 && !running, 36)) {
          // The description is there because only games that have one got into the hostable list.
          launcher.play(game, online.host_arguments(launcher.game_description(game)->online));
        }
      });
    }
    for (const OnlineFeature& row : host_rows) {
      row_divider(width);
      launcher.online_feature_row(width, row.index);
    }
    end_card(card);
  }

  if (has_room) room_card(online, width, hostable);

  if (!match_rows.empty()) {
    ui::gap(24);
    ui::text("IN A MATCH", ui::Font::semibold, 12.5f, p.text_secondary);
    ui::gap(10);
    // Collects the section names in the order they first occur. Rows with sections A, B, A make
    // two cards: A with both its rows, then B.
    std::vector<std::string> sections;
    for (const OnlineFeature& row : match_rows) {
      if (std::find(sections.begin(), sections.end(), row.section) == sections.end()) sections.push_back(row.section);
    }
    for (const std::string& section : sections) {
      const Card card = open_card(width, false);
      bool first = true;
      for (const OnlineFeature& row : match_rows) {
        if (row.section != section) continue;
        // The divider goes between rows, so the first row of each section's card has none above
        // it.
        if (!first) row_divider(width);
        first = false;
        launcher.online_feature_row(width, row.index);
      }
      end_card(card);
      ui::gap(24);
    }
  }

  // The lookup builds its address from the library's, so the card is drawn only when that address
  // exists.
  if (library && !library->code_lookup_address.empty()) join_code_card(online, width);
  you_card(online, width);
  // The settings card takes its record from the front of the list, which the check for an empty
  // list makes sure is there.
  if (!hostable.empty()) {
    ui::gap(24);
    ui::text("HOSTING SETTINGS", ui::Font::semibold, 12.5f, p.text_secondary);
    ui::gap(10);
    const Card card = open_card(width, false);
    arcade_row(online, card, launcher.game_description(hostable.front())->online, true);
    end_card(card);
  }
}

}  // namespace launcher
