// The service's waiting room: checking in again and again while the online page is open, leaving,
// and the secret a launcher identifies itself by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/service/invitations.h"
#include "shared/service/lobby.h"

namespace launcher {

struct RoomCheckIn {
  std::string secret;
  std::string name;
  std::string country;  // two letters, or empty when none was chosen
  std::vector<std::string> games;
  int32_t protocol = 0;
  std::string version;
  bool invitable = false;
  std::vector<std::string> blocked;
  bool lobby = false;  // the answer is to carry the lobby's matches
  bool away = false;
  std::string ask_to;  // the player challenged; empty without a challenge
  std::string ask_game;
  std::string ask_title;
};

struct RoomPlayer {
  std::string id;  // never empty in a list read here
  std::string name;
  std::vector<std::string> games;
  std::string country;
  std::string version;
  int32_t ping = -1;
  bool asks = false;
  bool away = false;
  bool busy = false;
};

struct Room {
  bool ok = false;  // an answer with the players' list came; otherwise everything else is empty
  std::string id;   // this launcher's own identifier in the room
  std::vector<RoomPlayer> players;
  std::vector<RoomPlayer> others;
  std::vector<Invitation> invitations;
  bool has_matches = false;
  std::vector<OpenMatch> matches;
  // The challenge this player sent, as the room sees it.
  std::string ask_to;
  std::string ask_game;
  std::string ask_state;
};

// Posts the check-in to the room and reads the answer. Blocks for the request (at most about 8
// seconds). Nothing is sent without a secret.
Room room_check_in(const std::string& room_address, const RoomCheckIn& check_in);
// The check-in as the room reads it: compact JSON, its members in a fixed order.
std::string check_in_body(const RoomCheckIn& check_in);
// What a check-in answer says.
Room read_room(const std::string& answer);
std::vector<RoomPlayer> read_players(const std::string& answer, const std::string& list_key);

// Tells the room on a thread of its own and returns at once; a lost leave lets the room forget the
// player when the check-ins stop.
void room_leave(const std::string& room_address, const std::string& secret);

// 32 digits of "0123456789abcdef" from the system's randomness; empty when there is none to have.
std::string new_room_secret();

}  // namespace launcher
