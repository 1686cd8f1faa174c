#include "launcher/online/challenges.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "launcher/app/app.h"
#include "launcher/app/data_folder.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";
constexpr size_t kLongestRoomId = 64;

bool offered(const char* word) { return word && *word; }

bool holds(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

bool room_id_usable(const std::string& id) {
  if (id.empty() || id.size() > kLongestRoomId) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

void App::challenge_noted(const char* pattern, const std::string& name, uint64_t now) {
  challenge_note = recomp::i18n::TrFormat(pattern, {name});
  challenge_note_at = now;
}

void App::start_challenge(size_t slot, const RoomPlayer& player) {
  challenge = {player.id, player.name, room_game(slot), slot, now_ms()};
  challenge_note.clear();
  room_answered = 0;
}

void App::cancel_challenge() {
  challenge = Challenge();
  room_answered = 0;
}

void App::accept_challenge(size_t, const Invitation& invitation) {
  // Replacing the future of an accept still under way would wait for it on this thread.
  if (accept_job.valid() && accept_job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  handled_invitations.push_back(invitation.code);
  // Accepting someone's challenge ends the player's own.
  challenge = Challenge();
  joining = {invitation.from, invitation.name, invitation.game, now_ms()};
  challenge_note.clear();
  accept_job = std::async(std::launch::async, [address = room_url().value_or(std::string()), secret = room_secret(),
                                               from = invitation.from] { return room_accept(address, secret, from); });
  room_answered = 0;
}

void App::follow_challenges() {
  const uint64_t now = now_ms();
  if (!challenge.to.empty()) {
    if (room.ask_to == challenge.to && room.ask_game == challenge.game) {
      const std::string& state = room.ask_state;
      const Challenge was = challenge;
      if (state == "crossed") {
        challenge = Challenge();
        joining = {was.to, was.name, was.game, now};
        challenge_noted("{} challenged you too: joining their match.", was.name, now);
      } else if (state == "accepted") {
        challenge = Challenge();
        std::vector<std::string> words;
        if (was.slot < slots.size() && slots[was.slot]->description && can_play(was.slot)) {
          RoomPlayer player;
          player.id = was.to;
          player.name = was.name;
          words = invite_arguments(slots[was.slot]->description->online, player);
        }
        if (words.empty()) {
          // They wait for a match that will not come: say so rather than let it run out unseen.
          challenge_noted("{} accepted, but your game can't start now.", was.name, now);
        } else {
          challenge_noted("{} accepted: starting the match.", was.name, now);
          play(was.slot, words, false);
        }
      } else if (state.empty() || state == "waiting") {
        // Still open: the service decides how long it waits.
      } else if (state == "declined") {
        challenge = Challenge();
        challenge_noted("{} declined.", was.name, now);
      } else if (state == "unanswered") {
        challenge = Challenge();
        challenge_noted("{} didn't answer.", was.name, now);
      } else if (state == "busy") {
        challenge = Challenge();
        challenge_noted("{} is starting another match.", was.name, now);
      } else {
        challenge = Challenge();
        challenge_noted("{} can't be challenged right now: away, or gone.", was.name, now);
      }
    } else if (now - challenge.since > kChallengeLimitMs) {
      challenge = Challenge();
    }
  }

  if (joining.from.empty()) return;
  for (const Invitation& invitation : room.invitations) {
    if (invitation.ask || invitation.from != joining.from || invitation.game != joining.game ||
        holds(handled_invitations, invitation.code)) {
      continue;
    }
    for (size_t slot = 0; slot < slots.size(); ++slot) {
      if (room_game(slot) != invitation.game || !slots[slot]->description || !can_play(slot)) continue;
      handled_invitations.push_back(invitation.code);
      joining = Joining();
      play(slot, join_arguments(slots[slot]->description->online, invitation.code, false), false);
      return;
    }
  }
  if (now - joining.since > kChallengeLimitMs) {
    challenge_noted("{}'s game didn't start: the challenge is over.", joining.name, now);
    joining = Joining();
  }
}

std::vector<std::string> App::invite_arguments(const Online& record, const RoomPlayer& player) const {
  // Both ids reach the game's command line: ids the service should never send stop the invitation.
  if (!offered(record.host_word) || !offered(record.invite_word) || !room_id_usable(player.id) ||
      !room_id_usable(room.id)) {
    return {};
  }
  std::vector<std::string> words = {record.host_word};
  if (offered(record.name_word)) {
    words.push_back(record.name_word);
    words.push_back(online_name);
  }
  words.push_back(record.invite_word);
  words.push_back(player.id + ":" + room.id);
  if (offered(record.invite_name_word)) {
    words.push_back(record.invite_name_word);
    words.push_back(player.name);
  }
  if (offered(record.spectators_word) && spectators_on(record)) words.push_back(record.spectators_word);
  if (offered(record.arcade_word) && ini.get(kSection, "arcade") == "1") words.push_back(record.arcade_word);
  delay_arguments(words, record);
  return words;
}

void App::accept_invitation(size_t slot, const Invitation& invitation) {
  handled_invitations.push_back(invitation.code);
  if (slot >= slots.size() || !slots[slot]->description) return;
  play(slot, join_arguments(slots[slot]->description->online, invitation.code, false), false);
}

void App::decline_invitation(const Invitation& invitation) {
  handled_invitations.push_back(invitation.code);
  room_decline(room_url().value_or(std::string()), room_secret(), invitation.code);
}

void App::block(const std::string& id) {
  // An id with a comma would split the stored list into players nobody blocked.
  if (!room_id_usable(id)) return;
  const std::string blocked = ini.get(kSection, "blocked");
  if (("," + blocked + ",").find("," + id + ",") != std::string::npos) return;
  ini.set(kSection, "blocked", blocked.empty() ? id : blocked + "," + id);
  save_settings(ini);
  auto gone = [&](const RoomPlayer& p) { return p.id == id; };
  room.players.erase(std::remove_if(room.players.begin(), room.players.end(), gone), room.players.end());
  room.others.erase(std::remove_if(room.others.begin(), room.others.end(), gone), room.others.end());
  for (const Invitation& invitation : room.invitations) {
    if (invitation.from != id) continue;
    room_decline(room_url().value_or(std::string()), room_secret(), invitation.code);
    handled_invitations.push_back(invitation.code);
  }
  room_answered = 0;
}

std::string App::challenge_said(const RoomPlayer& player) const {
  if (!player.asks) return std::string();
  if (challenge.to == player.id) return recomp::i18n::Tr("Waiting for their answer…");
  if (player.busy) return recomp::i18n::Tr("Starting a match");
  if (player.away) return recomp::i18n::Tr("Away");
  return std::string();
}

}  // namespace launcher
