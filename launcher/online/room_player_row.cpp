#include "launcher/online/room_player_row.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/app/app.h"
#include "launcher/online/challenges.h"
#include "launcher/ui/flags.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

bool offered(const char* word) { return word && *word; }

}  // namespace

std::string App::room_player_note(const RoomPlayer& player, bool other, size_t invite_game, bool has_name) const {
  using recomp::i18n::Tr;
  using recomp::i18n::TrFormat;
  std::vector<std::string> parts;
  const int country = flags::find(player.country);
  if (country >= 0) parts.push_back(Tr(flags::countries()[country].name));
  if (player.ping >= 0) parts.push_back(TrFormat("Ping ~{} ms", {std::to_string(player.ping)}));
  if (!other) {
    parts.push_back(TrFormat("Version {}", {player.version.empty() ? own_version() : player.version}));
  } else if (!player.version.empty()) {
    parts.push_back(TrFormat("Version {}", {player.version}) +
                    TrFormat(" (you have {}): both need the same version.", {own_version()}));
  }
  if (!other) {
    parts.push_back(challenge_said(player));
    std::string sentence;
    if (invite_game < slots.size()) {
      const bool has = std::find(player.games.begin(), player.games.end(), room_game(invite_game)) != player.games.end();
      sentence = TrFormat(has ? "Has {}." : "Hasn't added {} yet: they can when invited.", {slots[invite_game]->title});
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

void App::room_player_actions(const RoomPlayer& player, bool other, bool has_name, const Online* record,
                              size_t invite_game) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + ui::px(7)));
  flags::draw(window ? SDL_GetRenderer(window) : nullptr, player.country, 22);
  ImGui::SetCursorScreenPos(ImVec2(at.x + ui::px(44), at.y));

  if (player.asks && challenge.to == player.id) {
    if (ui::button("Cancel", ui::Kind::secondary, 130, true, 36)) cancel_challenge();
  } else {
    bool enabled = false;
    if (player.asks && (!challenge.to.empty() || !joining.from.empty() || player.away || player.busy)) {
      enabled = false;
    } else {
      // An invitation names both room ids on the game's command line.
      enabled = !other && has_name && record && offered(record->invite_word) && room_id_usable(room.id) &&
                room_id_usable(player.id) && can_play(invite_game);
    }
    if (ui::button("Invite", ui::Kind::secondary, 130, enabled, 36)) {
      const std::string game = room_game(invite_game);
      const Invitation* taken = nullptr;
      for (const Invitation& invitation : room.invitations) {
        if (invitation.from == player.id && invitation.game == game &&
            std::find(handled_invitations.begin(), handled_invitations.end(), invitation.code) ==
                handled_invitations.end()) {
          taken = &invitation;
        }
      }
      if (taken) {
        // They invited the player already: answer theirs rather than invite again.
        const Invitation invitation = *taken;
        if (invitation.ask) {
          accept_challenge(0, invitation);
        } else {
          accept_invitation(invite_game, invitation);
        }
      } else if (player.asks) {
        start_challenge(invite_game, player);
      } else {
        const std::vector<std::string> words = invite_arguments(*record, player);
        if (!words.empty()) play(invite_game, words, false);
      }
    }
  }
  ImGui::SameLine(0, ui::px(10));
  if (ui::button("Block", ui::Kind::secondary, 100, true, 36)) block(player.id);
}

}  // namespace launcher
