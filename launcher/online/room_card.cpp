#include "launcher/online/room_card.h"

#include <utility>
#include <vector>

#include "launcher/online/online_page.h"
#include "launcher/online/online_room.h"
#include "launcher/online/room_player_row.h"
#include "launcher/online/you_card.h"
#include "launcher/pages/card.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

// The action column of a player row: flag, Invite or Cancel, Block.
constexpr float kActionsWidth = 284;

}  // namespace

void room_card(OnlineRoom& online, float width, const std::vector<size_t>& games) {
  OnlineLauncher& launcher = online.launcher();
  const Description* description = launcher.description();
  const Room& room = online.room();
  ui::gap(24);
  live_label(online, "WAITING ROOM", online.checking_in(), width);
  Card card = open_card(width, !room.players.empty());
  const bool online_page = description && description->online_offered;
  // The one-game layout invites to its one game.
  const size_t invite_game = games.empty() ? launcher.game_count() : games.front();
  const Online* record = invite_game < launcher.game_count() && launcher.game_description(invite_game)
                             ? &launcher.game_description(invite_game)->online
                             : nullptr;

  if (room.players.empty() && room.others.empty()) {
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
    for (const RoomPlayer& p : room.players) rows.emplace_back(p, false);
    for (const RoomPlayer& p : room.others) rows.emplace_back(p, true);
    const bool has_name = online.name()[0] != '\0';
    ImGui::PushID("room");
    for (size_t i = 0; i < rows.size(); ++i) {
      const RoomPlayer& player = rows[i].first;
      const bool other = rows[i].second;
      ImGui::PushID(static_cast<int>(i));
      const std::string note = room_player_note(online, player, other, invite_game, has_name);
      setting_row(card, i == 0, player.name.c_str(), note.c_str(), kActionsWidth, 36,
                  [&](ImVec2) { room_player_actions(online, player, other, has_name, record, invite_game); });
      ImGui::PopID();
    }
    ImGui::PopID();
  }

  room_rows(online, card, false, online_page ? "Online" : "Game");
  end_card(card);
}

}  // namespace launcher
