/*
 * Turns one player of the room's answer into a row: the note under the name, the flag and buttons,
 * and in a library the list of their games. The room names games by words of its own, so the code
 * goes through OnlineRoom::room_game to match a player's games with the launcher's slots. Clicks
 * act on shared state: they start, cancel or answer challenges, launch a game, block the player,
 * store invite_game or fold the list. The functions keep nothing themselves, so what a click
 * changes is seen when the row is next drawn.
 */
#include "launcher/online/room_player_row.h"

#include <SDL.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "launcher/online/challenges.h"
#include "launcher/online/online_args.h"
#include "launcher/online/online_room.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/flags.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/ini.h"

namespace launcher {
namespace {

bool offered(const char* word) { return word && *word; }

}  // namespace

// Collects the pieces in reading order and joins those that aren't empty with a middle dot.
// Without a known country or a challenge, a ping of 40 gives "Ping ~40 ms · Version 1.2 · Has
// Chess."
std::string room_player_note(const OnlineRoom& online, const RoomPlayer& player, bool other, size_t invite_game,
                             bool has_name) {
  const OnlineLauncher& launcher = online.launcher();
  using recomp::i18n::Tr;
  using recomp::i18n::TrFormat;
  std::vector<std::string> parts;
  const int country = flags::find(player.country);
  if (country >= 0) parts.push_back(Tr(flags::countries()[country].name));
  // A negative ping means none is known; 0 is a real value and is shown.
  if (player.ping >= 0) parts.push_back(TrFormat("Ping ~{} ms", {std::to_string(player.ping)}));
  if (!other) {
    // A player listed under the same version who sent no version text is shown with the launcher's
    // own.
    parts.push_back(TrFormat("Version {}", {player.version.empty() ? own_version() : player.version}));
  } else if (!player.version.empty()) {
    parts.push_back(TrFormat("Version {}", {player.version}) +
                    TrFormat(" (you have {}): both need the same version.", {own_version()}));
  }
  // Players of another version can't be invited, so challenge and game are left out for them.
  if (!other) {
    parts.push_back(online.challenge_said(player));
    std::string sentence;
    if (invite_game < launcher.game_count()) {
      const bool has =
          std::find(player.games.begin(), player.games.end(), online.room_game(invite_game)) != player.games.end();
      sentence =
          TrFormat(has ? "Has {}." : "Hasn't added {} yet: they can when invited.", {launcher.game_title(invite_game)});
    }
    if (!has_name) sentence += (sentence.empty() ? "" : " ") + std::string(Tr("Give yourself a name to invite."));
    parts.push_back(sentence);
  }
  std::string note;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!note.empty()) note += " · ";
    note += part;
  }
  return note;
}

// Lays out flag, Invite or Cancel, and Block from the cursor's place. In design pixels 44 + 130 +
// 10 + 100 make 284, the kActionsWidth of the room card, so a wider button needs a wider column
// there.
void room_player_actions(OnlineRoom& online, const RoomPlayer& player, bool other, bool has_name, const Online* record,
                         size_t invite_game) {
  OnlineLauncher& launcher = online.launcher();
  const OnlineRoom::Challenge& challenge = online.challenge();
  const Room& room = online.room();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + ui::px(7)));
  flags::draw(launcher.renderer(), player.country, 22);
  ImGui::SetCursorScreenPos(ImVec2(at.x + ui::px(44), at.y));

  // Cancel replaces Invite just on the row of the player who is being challenged.
  if (player.asks && challenge.to == player.id) {
    if (ui::button("Cancel", ui::Kind::secondary, 130, true, 36)) online.cancel_challenge();
  } else {
    bool enabled = false;
    // One challenge or join at a time, and none to a player who is away or busy. Players without
    // asks skip this test, because inviting them starts the game directly.
    if (player.asks && (!challenge.to.empty() || !online.joining().from.empty() || player.away || player.busy)) {
      enabled = false;
    } else {
      // An invitation names both room ids on the game's command line.
      enabled = !other && has_name && record && offered(record->invite_word) && room_id_usable(room.id) &&
                room_id_usable(player.id) && launcher.can_play(invite_game);
    }
    if (ui::button("Invite", ui::Kind::secondary, 130, enabled, 36)) {
      const std::string game = online.room_game(invite_game);
      const Invitation* taken = nullptr;
      // An invitation counts if it is from this player, for the same game and not handled yet.
      // With several, the last in the list is taken.
      for (const Invitation& invitation : room.invitations) {
        if (invitation.from == player.id && invitation.game == game &&
            std::find(online.handled_invitations().begin(), online.handled_invitations().end(), invitation.code) ==
                online.handled_invitations().end()) {
          taken = &invitation;
        }
      }
      if (taken) {
        // They invited the player already: answer theirs rather than invite again.
        const Invitation invitation = *taken;
        // A copy is passed on because taken points into the room's own list.
        if (invitation.ask) {
          online.accept_challenge(0, invitation);
        } else {
          online.accept_invitation(invite_game, invitation);
        }
      } else if (player.asks) {
        online.start_challenge(invite_game, player);
      } else {
        // Needs a record, which Invite's enabled state has checked. No words means no invitation
        // could be built, and the game isn't started.
        const std::vector<std::string> words = online.invite_arguments(*record, player);
        if (!words.empty()) launcher.play(invite_game, words);
      }
    }
  }
  ImGui::SameLine(0, ui::px(10));
  if (ui::button("Block", ui::Kind::secondary, 100, true, 36)) online.block(player.id);
}

}  // namespace launcher

namespace launcher {

// Looks up a slot for each of the player's words, sorts the games into had and not had, and
// decides folding and heading. A word without a slot keeps its own text as the name and a slot
// equal to the game count.
TheirGames their_games(const OnlineRoom& online, const RoomPlayer& player, const std::vector<size_t>& games) {
  const OnlineLauncher& launcher = online.launcher();
  using recomp::i18n::TrFormat;
  TheirGames list;
  std::vector<TheirGame> had, not_had;
  for (const std::string& word : player.games) {
    TheirGame entry{word, false, launcher.game_count()};
    for (size_t slot = 0; slot < launcher.game_count(); ++slot) {
      if (online.room_game(slot) != word) continue;
      // A slot alone doesn't make a game had: it must also be in games, or it is listed by title
      // among the others.
      entry = {launcher.game_title(slot), std::find(games.begin(), games.end(), slot) != games.end(), slot};
      break;
    }
    (entry.have ? had : not_had).push_back(std::move(entry));
  }
  // Plain byte order, so "Zoo" comes before "apple", unlike the "Invite to" row.
  const auto by_name = [](const TheirGame& a, const TheirGame& b) { return a.name < b.name; };
  std::sort(had.begin(), had.end(), by_name);
  std::sort(not_had.begin(), not_had.end(), by_name);
  // Counted before had is moved from.
  list.had = had.size();
  list.entries = std::move(had);
  list.entries.insert(list.entries.end(), not_had.begin(), not_had.end());
  const size_t total = list.entries.size();
  if (total == 0) return list;
  // Having 2 of 6 folds the list to those 2; having 1 of 4 or 6 of 6 shows all names and no link.
  list.long_list = list.had < total && total >= 5;
  list.expanded = !list.long_list || online.expanded_game_lists().count(player.id) != 0;
  const std::string count = std::to_string(total), both = std::to_string(list.had);
  // None in common is tested first, as it reads the same folded or unfolded.
  if (list.had == 0) {
    list.heading = TrFormat("Their games ({}): none you have too", {count});
  } else if (!list.expanded) {
    list.heading = TrFormat("Their games ({}), the {} you both have:", {count, both});
  } else if (list.had == total) {
    list.heading = TrFormat("Their games ({}), all of which you have:", {count});
  } else {
    list.heading = TrFormat("Their games ({}), the {} you both have first:", {count, both});
  }
  return list;
}

void their_games_list(OnlineRoom& online, const RoomPlayer& player, const std::vector<size_t>& games, float wrap) {
  const TheirGames list = their_games(online, player, games);
  if (list.entries.empty()) return;
  const ui::Palette& p = *ui::palette();
  ui::gap(6);
  ui::text(list.heading.c_str(), ui::Font::regular, 12.5f, p.text_secondary, wrap);
  // A folded list with no game in common has no names to show, just heading and link.
  if (list.had > 0 || list.expanded) {
    // The games both have come first, so a folded list is simply the first had entries.
    const size_t shown = list.expanded ? list.entries.size() : list.had;
    std::vector<ui::Piece> pieces;
    for (size_t i = 0; i < shown; ++i) {
      const TheirGame& entry = list.entries[i];
      pieces.push_back({entry.name, entry.have ? ui::Font::semibold : ui::Font::regular, entry.have});
    }
    ui::gap(2);
    // wrap is in design pixels and is scaled here: 400 at a scale of 2 passes 800.
    const int clicked = ui::pieces(pieces, ", ", 12.5f, p.text_secondary, p.accent, wrap * ui::scale());
    OnlineLauncher& launcher = online.launcher();
    if (clicked >= 0 && static_cast<size_t>(clicked) < shown) {
      const TheirGame& entry = list.entries[static_cast<size_t>(clicked)];
      // Names the player can't invite to ignore the click.
      if (entry.have && entry.slot < launcher.game_count()) {
        recomp::Ini& ini = launcher.settings();
        ini.set("online", "invite_game", launcher.game_id(entry.slot));
        ini.save();
        // The card read invite_game before drawing its rows, so the new choice needs another frame
        // to show.
        ui::request_frames(2);
      }
    }
  }
  if (!list.long_list) return;
  const std::string label =
      list.expanded ? std::string(recomp::i18n::Tr("Show fewer"))
                    : recomp::i18n::TrFormat("Show all {}", {std::to_string(list.entries.size())});
  if (ui::link("##their_games", label.c_str(), 12.5f)) {
    std::set<std::string>& expanded = online.expanded_game_lists();
    // Kept by player id, so the list stays unfolded when the player's row moves.
    if (list.expanded) {
      expanded.erase(player.id);
    } else {
      expanded.insert(player.id);
    }
  }
}

}  // namespace launcher
