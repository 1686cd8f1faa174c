/*
 * Draws the waiting room card anew from the room's last answer and the settings. room_card first
 * settles which game an invitation is for, then draws the player's own row (library only), then
 * one row per player through room_player_note, room_player_actions and, in a library,
 * their_games_list. The chosen game lives in the [online] invite_game setting, not in this code:
 * the dropdown writes it and invite_candidates reads it back on the next pass. The choice has to
 * come before the rows, since their notes and Invite buttons depend on it.
 */
#include "launcher/online/room_card.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "launcher/online/library_online_page.h"
#include "launcher/online/online_page.h"
#include "launcher/online/online_room.h"
#include "launcher/online/room_player_row.h"
#include "launcher/online/waiting_room.h"
#include "launcher/online/you_card.h"
#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/flags.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/ini.h"

namespace launcher {
namespace {

// The action column of a player row: flag, Invite or Cancel, Block.
constexpr float kActionsWidth = 284;
// The check-in reads its name, country and blocked settings from this same section, and
// their_games_list writes invite_game there too, so a renamed key has to change in all of them.
constexpr const char* kSection = "online";

// The "Invite to" row: the games by title, the chosen one shown; a pick is taken from the next frame.
void invite_to_row(OnlineRoom& online, const Card& card, const std::vector<size_t>& candidates, int shown) {
  OnlineLauncher& launcher = online.launcher();
  setting_row(card, true, "Invite to",
              "The game a player you invite is asked to play. You host the match; they see your invitation in their "
              "launcher.",
              260, 36, [&](ImVec2 at) {
                ImGui::SetCursorScreenPos(at);
                std::vector<std::string> titles;
                // Titles go in the order of candidates, so the picked position leads straight back
                // to a slot.
                for (const size_t game : candidates) titles.push_back(launcher.game_title(game));
                int picked = shown;
                if (ui::dropdown("##invite_game", titles, &picked, 260) && picked >= 0 &&
                    static_cast<size_t>(picked) < candidates.size()) {
                  recomp::Ini& ini = launcher.settings();
                  // The game's id is stored, not its position: positions shift when games are
                  // added or titles sort differently.
                  ini.set(kSection, "invite_game", launcher.game_id(candidates[static_cast<size_t>(picked)]));
                  ini.save();
                }
              });
}

// The player's own row: how the others see them now, with their flag where the players' flags are.
void own_row(OnlineRoom& online, const Card& card, bool first, bool invitable) {
  OnlineLauncher& launcher = online.launcher();
  const std::string name = online.name();
  const std::string title = name.empty() ? std::string(recomp::i18n::Tr("You"))
                                         : recomp::i18n::TrFormat("{} (you)", {name});
  const uint64_t last_active = launcher.last_active();
  const char* note = nullptr;
  // The first reason that keeps the player from being invited wins, so the order matters: no name
  // comes before invitations turned off, then no answer yet, a failed check-in and being away.
  // "Ready to play" is left for when none of them holds.
  if (name.empty()) {
    note = "Not shown to the others: give yourself a name to be in the room and have your matches listed.";
  } else if (!invitable) {
    note = "Shown to nobody: Let others invite me is off, at the bottom of the page.";
  } else if (online.room_answered() == 0) {
    note = "Coming into the room…";
  } else if (!online.room().ok) {
    // A last_active of 0 means no input has been stamped yet and doesn't count as away. The limit
    // itself is still present: stamped at 1000 ms, the player is ready at 601000 and away from
    // 601001.
    note = "Couldn't reach the online service: the others can't see you.";
  } else if (last_active != 0 && launcher.now_ms() - last_active > kRoomAwayAfterMs) {
    note = "Away: nothing pressed here for 10 minutes, so nobody can invite you. Move the mouse or press a button to "
           "be back.";
  } else {
    note = "Ready to play: the others here see you and can invite you to a match.";
  }
  // A negative index stands for a country that isn't set or isn't known; the row then has no flag.
  const int country = flags::find(launcher.settings().get(kSection, "country"));
  setting_row(card, first, title.c_str(), note, kActionsWidth, 36, [&](ImVec2 at) {
    if (country < 0) return;
    // The same 7 pixel drop as in room_player_actions, which keeps this flag in line with those of
    // the other rows.
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + ui::px(7)));
    flags::draw(launcher.renderer(), flags::countries()[country].code, 22);
  });
}

}  // namespace

// Sorts a copy of games, then looks for the stored id in it. With games {0, 2} titled "Zebra" and
// "Apple" the result is {2, 0}, and a stored id of slot 0 sets shown to 1. For an empty games,
// shown is 0 with nothing to index, so callers check for that first.
std::vector<size_t> invite_candidates(const OnlineRoom& online, const std::vector<size_t>& games, int* shown) {
  OnlineLauncher& launcher = online.launcher();
  std::vector<size_t> candidates = games;
  std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) {
    return title_before(launcher.game_title(a), launcher.game_title(b));
  });
  const recomp::Ini& ini = launcher.settings();
  std::string chosen = ini.get(kSection, "invite_game");
  // Only an empty invite_game falls back to game. An id that matches no candidate leaves shown at
  // 0, the first title.
  if (chosen.empty()) chosen = ini.get(kSection, "game");
  *shown = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (launcher.game_id(candidates[i]) == chosen) *shown = static_cast<int>(i);
  }
  return candidates;
}

void room_card(OnlineRoom& online, float width, const std::vector<size_t>& games) {
  OnlineLauncher& launcher = online.launcher();
  const Description* description = launcher.description();
  const bool library = launcher.library() != nullptr;
  const Room& room = online.room();
  ui::gap(24);
  live_label(online, "WAITING ROOM", online.checking_in(), width);
  Card card = open_card(width, !room.players.empty());
  const bool online_page = library || (description && description->online_offered);
  // A missing setting counts as on, by the same test the check-in uses, so the own row agrees with
  // what the others are told.
  const bool invitable = launcher.settings().get(kSection, "invitable") != "0";

  // The one-game layout invites to its one game; a library to the game of its "Invite to" row.
  size_t invite_game = games.empty() ? launcher.game_count() : games.front();
  bool first = true;
  if (library) {
    if (!games.empty()) {
      int shown = 0;
      const std::vector<size_t> candidates = invite_candidates(online, games, &shown);
      // games isn't empty here, so shown is 0 or a matched position and indexes a candidate.
      invite_game = candidates[static_cast<size_t>(shown)];
      invite_to_row(online, card, candidates, shown);
      first = false;
    }
    own_row(online, card, first, invitable);
    first = false;
  }
  // Stays null when there is no game to invite to (invite_game equal to the game count) or the
  // game has no description; room_player_actions then keeps Invite disabled.
  const Online* record = invite_game < launcher.game_count() && launcher.game_description(invite_game)
                             ? &launcher.game_description(invite_game)->online
                             : nullptr;

  // A failed check-in clears only room.ok and keeps the lists, so players already shown stay on
  // the card and the messages below appear just when both lists are empty.
  if (room.players.empty() && room.others.empty()) {
    if (!first) row_divider(width);
    // Tested before room.ok, since until the first answer a false ok would not yet mean a failure.
    if (online.room_answered() == 0) {
      empty_row(card, "Looking…", true);
    } else if (!room.ok) {
      empty_row(card, "Couldn't reach the online service.", false);
    } else {
      empty_row(card,
                online_page ? "Nobody else is here right now. Players show here while their Online page is open, a "
                              "few seconds after they open it."
                            : "Nobody else is here right now. Players show here while their launcher's Game page is "
                              "open, a few seconds after they open it.",
                false);
    }
  } else {
    // A copy: Block changes the room's lists at once, and they are drawn anew from the next frame.
    std::vector<std::pair<RoomPlayer, bool>> rows;
    // The flag marks players of another version. They follow those of the same version, who can be
    // invited.
    for (const RoomPlayer& p : room.players) rows.emplace_back(p, false);
    for (const RoomPlayer& p : room.others) rows.emplace_back(p, true);
    const bool has_name = online.name()[0] != '\0';
    ImGui::PushID("room");
    for (size_t i = 0; i < rows.size(); ++i) {
      const RoomPlayer& player = rows[i].first;
      const bool other = rows[i].second;
      // Rows repeat the same button labels, so the index gives each row ImGui ids of its own.
      ImGui::PushID(static_cast<int>(i));
      const std::string note = room_player_note(online, player, other, invite_game, has_name);
      // Refers to this pass's locals, so setting_row must call it before the pass ends.
      const auto actions = [&](ImVec2) { room_player_actions(online, player, other, has_name, record, invite_game); };
      if (library) {
        setting_row(card, first && i == 0, player.name.c_str(), note.c_str(), kActionsWidth, 36, actions,
                    [&](float wrap) { their_games_list(online, player, games, wrap); });
      } else {
        // The one-game layout has no own row above, so its first player opens the card.
        setting_row(card, i == 0, player.name.c_str(), note.c_str(), kActionsWidth, 36, actions);
      }
      ImGui::PopID();
    }
    ImGui::PopID();
  }

  // A library keeps the player's room settings in the page's own card.
  if (!library) room_rows(online, card, false, online_page ? "Online" : "Game");
  end_card(card);
}

}  // namespace launcher
