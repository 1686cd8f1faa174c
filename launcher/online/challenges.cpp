/*
 * Carries a challenge between two players from the first click to a running match, and handles
 * invitations and blocking beside it. The player's own challenge is held in challenge_, and a
 * match of someone else's that is about to be joined in joining_. follow_challenges compares both
 * with the room's latest answer in room_, so it has to be called repeatedly for anything to
 * progress. A challenger whose challenge is accepted hosts the match, and the one who accepted
 * joins it through the invitation that follows. Codes in handled_invitations_ are not joined a
 * second time by that step.
 */
#include "launcher/online/challenges.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "launcher/app/data_folder.h"
#include "launcher/online/online_room.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/ini.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";
constexpr size_t kLongestRoomId = 64;

bool offered(const char* word) { return word && *word; }

bool holds(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

// The ranges are written out because isalnum depends on the locale and could let other characters
// through.
bool room_id_usable(const std::string& id) {
  if (id.empty() || id.size() > kLongestRoomId) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// The pattern is translated before the name replaces its "{}", so callers pass the English text
// unfilled.
void OnlineRoom::challenge_noted(const char* pattern, const std::string& name, uint64_t now) {
  challenge_note_ = recomp::i18n::TrFormat(pattern, {name});
  challenge_note_at_ = now;
}

// A new challenge replaces any earlier one, and the start time lets follow_challenges give up on
// it later.
void OnlineRoom::start_challenge(size_t slot, const RoomPlayer& player) {
  challenge_ = {player.id, player.name, room_game(slot), slot, launcher_.now_ms()};
  challenge_note_.clear();
  room_answered_ = 0;
}

void OnlineRoom::cancel_challenge() {
  challenge_ = Challenge();
  room_answered_ = 0;
}

void OnlineRoom::accept_challenge(size_t, const Invitation& invitation) {
  // Replacing the future of an accept still under way would wait for it on this thread.
  if (accept_job_.valid() && accept_job_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  handled_invitations_.push_back(invitation.code);
  // Accepting someone's challenge ends the player's own.
  challenge_ = Challenge();
  // Nothing starts yet: follow_challenges waits for an invitation from this player for this game.
  joining_ = {invitation.from, invitation.name, invitation.game, launcher_.now_ms()};
  challenge_note_.clear();
  // The address, secret and player id are read here and captured by value, so the job uses nothing
  // of the room object from its own thread.
  accept_job_ = std::async(std::launch::async, [address = room_url().value_or(std::string()), secret = room_secret(),
                                                from = invitation.from] { return room_accept(address, secret, from); });
  room_answered_ = 0;
}

void OnlineRoom::follow_challenges() {
  const uint64_t now = launcher_.now_ms();
  if (!challenge_.to.empty()) {
    // An answer counts only if it names this player and this game; one left from an earlier
    // challenge must not settle the new one.
    if (room_.ask_to == challenge_.to && room_.ask_game == challenge_.game) {
      const std::string& state = room_.ask_state;
      // Copied because each settled state clears challenge_ before the name and slot are used.
      const Challenge was = challenge_;
      // Both players challenged each other, so this side drops its challenge and becomes the one
      // who joins.
      if (state == "crossed") {
        challenge_ = Challenge();
        joining_ = {was.to, was.name, was.game, now};
        challenge_noted("{} challenged you too: joining their match.", was.name, now);
      } else if (state == "accepted") {
        challenge_ = Challenge();
        std::vector<std::string> words;
        // The slot was noted when the challenge began, so it is checked again now. The words also
        // stay empty when invite_arguments refuses the ids or the game lacks the words for
        // inviting.
        if (was.slot < launcher_.game_count() && launcher_.game_description(was.slot) && launcher_.can_play(was.slot)) {
          RoomPlayer player;
          player.id = was.to;
          player.name = was.name;
          words = invite_arguments(launcher_.game_description(was.slot)->online, player);
        }
        if (words.empty()) {
          // They wait for a match that will not come: say so rather than let it run out unseen.
          challenge_noted("{} accepted, but your game can't start now.", was.name, now);
        } else {
          challenge_noted("{} accepted: starting the match.", was.name, now);
          launcher_.play(was.slot, words);
        }
      } else if (state.empty() || state == "waiting") {
        // Still open: the service decides how long it waits.
      } else if (state == "declined") {
        challenge_ = Challenge();
        challenge_noted("{} declined.", was.name, now);
      } else if (state == "unanswered") {
        challenge_ = Challenge();
        challenge_noted("{} didn't answer.", was.name, now);
      } else if (state == "busy") {
        challenge_ = Challenge();
        challenge_noted("{} is starting another match.", was.name, now);
      } else {
        challenge_ = Challenge();
        challenge_noted("{} can't be challenged right now: away, or gone.", was.name, now);
      }
    } else if (now - challenge_.since > kChallengeLimitMs) {
      challenge_ = Challenge();
    }
  }

  if (joining_.from.empty()) return;
  for (const Invitation& invitation : room_.invitations) {
    // Requests to play are skipped, since only an invitation to a match that can be joined fits
    // here.
    if (invitation.ask || invitation.from != joining_.from || invitation.game != joining_.game ||
        holds(handled_invitations_, invitation.code)) {
      continue;
    }
    // The first playable slot with this game is used. If none can play now, the invitation stays
    // unhandled and is tried again on the next call until the limit passes.
    for (size_t slot = 0; slot < launcher_.game_count(); ++slot) {
      if (room_game(slot) != invitation.game || !launcher_.game_description(slot) || !launcher_.can_play(slot)) {
        continue;
      }
      // Noted before the start, so that the same invitation in the room's next answer doesn't
      // start the game twice.
      handled_invitations_.push_back(invitation.code);
      joining_ = Joining();
      launcher_.play(slot, join_arguments(launcher_.game_description(slot)->online, invitation.code, false));
      return;
    }
  }
  // Started at 10000, the wait still holds at 55000 and ends at 55001. The note is written first
  // because it needs the name that the reset clears.
  if (now - joining_.since > kChallengeLimitMs) {
    challenge_noted("{}'s game didn't start: the challenge is over.", joining_.name, now);
    joining_ = Joining();
  }
}

// Gives no words at all when something needed is missing, which callers must take as "can't
// start". Optional words are added only where the game's record offers them.
std::vector<std::string> OnlineRoom::invite_arguments(const Online& record, const RoomPlayer& player) const {
  // Both ids reach the game's command line: ids the service should never send stop the invitation.
  if (!offered(record.host_word) || !offered(record.invite_word) || !room_id_usable(player.id) ||
      !room_id_usable(room_.id)) {
    return {};
  }
  std::vector<std::string> words = {record.host_word};
  if (offered(record.name_word)) {
    words.push_back(record.name_word);
    words.push_back(name_);
  }
  words.push_back(record.invite_word);
  // The invited player's id comes first and the player's own second: "ab" invited by "cd" gives
  // "ab:cd". Neither id can hold a colon, so the split is clear.
  words.push_back(player.id + ":" + room_.id);
  if (offered(record.invite_name_word)) {
    words.push_back(record.invite_name_word);
    words.push_back(player.name);
  }
  if (offered(record.spectators_word) && spectators_on(record)) words.push_back(record.spectators_word);
  if (offered(record.arcade_word) && launcher_.settings().get(kSection, "arcade") == "1") {
    words.push_back(record.arcade_word);
  }
  delay_arguments(words, record);
  return words;
}

// The code is noted as handled even if the slot turns out to have no game to start.
void OnlineRoom::accept_invitation(size_t slot, const Invitation& invitation) {
  handled_invitations_.push_back(invitation.code);
  if (slot >= launcher_.game_count() || !launcher_.game_description(slot)) return;
  launcher_.play(slot, join_arguments(launcher_.game_description(slot)->online, invitation.code, false));
}

void OnlineRoom::decline_invitation(const Invitation& invitation) {
  handled_invitations_.push_back(invitation.code);
  room_decline(room_url().value_or(std::string()), room_secret(), invitation.code);
}

void OnlineRoom::block(const std::string& id) {
  // An id with a comma would split the stored list into players nobody blocked.
  if (!room_id_usable(id)) return;
  const std::string blocked = launcher_.settings().get(kSection, "blocked");
  // The added commas make whole ids match: in "abc,de" the search for ",ab," finds nothing,
  // although "abc" begins with "ab".
  if (("," + blocked + ",").find("," + id + ",") != std::string::npos) return;
  launcher_.settings().set(kSection, "blocked", blocked.empty() ? id : blocked + "," + id);
  save_settings(launcher_.settings());
  // The player is taken out of the lists held here too, so they disappear without waiting for the
  // room's next answer.
  auto gone = [&](const RoomPlayer& p) { return p.id == id; };
  room_.players.erase(std::remove_if(room_.players.begin(), room_.players.end(), gone), room_.players.end());
  room_.others.erase(std::remove_if(room_.others.begin(), room_.others.end(), gone), room_.others.end());
  // Invitations already received from this player are declined at the service and marked handled.
  for (const Invitation& invitation : room_.invitations) {
    if (invitation.from != id) continue;
    room_decline(room_url().value_or(std::string()), room_secret(), invitation.code);
    handled_invitations_.push_back(invitation.code);
  }
  room_answered_ = 0;
}

// The first fitting state wins: a player being waited on shows that even when also busy or away. A
// player whose asks is false gets no text.
std::string OnlineRoom::challenge_said(const RoomPlayer& player) const {
  if (!player.asks) return std::string();
  if (challenge_.to == player.id) return recomp::i18n::Tr("Waiting for their answer…");
  if (player.busy) return recomp::i18n::Tr("Starting a match");
  if (player.away) return recomp::i18n::Tr("Away");
  return std::string();
}

}  // namespace launcher
