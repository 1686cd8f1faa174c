/*
 * Keeps a player present in a room: it makes the secret, posts check-ins, reads the room's state
 * from each answer and posts the leave. A check-in waits for its answer, whereas leaving goes
 * through a detached post. Matches and invitations are read from the same answer by the lobby's
 * and the invitations' own readers.
 */
#include "shared/service/room.h"

#include <sys/random.h>

#include <cerrno>
#include <string_view>

#include "shared/service/http_client.h"
#include "shared/service/service_json.h"

namespace launcher {

std::string check_in_body(const RoomCheckIn& c) {
  std::string body = "{\"secret\":" + json_quoted(c.secret) + ",\"name\":" + json_quoted(c.name);
  if (!c.country.empty()) body += ",\"country\":" + json_quoted(c.country);
  body += ",\"games\":" + json_list(c.games);
  body += ",\"protocol\":" + std::to_string(c.protocol);
  body += ",\"version\":" + json_quoted(c.version);
  // Written either way, unlike "away" and "lobby", which appear only when true.
  body += c.invitable ? ",\"invitable\":true" : ",\"invitable\":false";
  body += ",\"blocked\":" + json_list(c.blocked);
  // This launcher always takes challenges.
  body += ",\"asks\":true";
  if (c.away) body += ",\"away\":true";
  // The addressee alone decides whether a challenge is sent; without one, the game and title are
  // ignored.
  if (!c.ask_to.empty()) {
    body += ",\"ask\":{\"to\":" + json_quoted(c.ask_to) + ",\"game\":" + json_quoted(c.ask_game) +
            ",\"title\":" + json_quoted(c.ask_title) + "}";
  }
  if (c.lobby) body += ",\"lobby\":true";
  body += "}";
  return body;
}

Room room_check_in(const std::string& room_address, const RoomCheckIn& check_in) {
  // new_room_secret returns an empty secret on failure, and then nothing is posted.
  if (check_in.secret.empty()) return {};
  std::string answer;
  if (post_json(room_address, check_in_body(check_in), &answer) != 0) return {};
  return read_room(answer);
}

Room read_room(const std::string& answer) {
  Room room;
  // A zero exit status does not rule out an error answer, so the "players" key is what marks a
  // room's state.
  if (answer.find(quoted_key("players")) == std::string::npos) return room;
  room.ok = true;
  // Kept apart from the list itself, so that an answer without matches can be told from one whose
  // list is empty.
  room.has_matches = answer.find(list_pattern("matches")) != std::string::npos;
  room.matches = read_matches(answer);
  // The answer's own "id" stands before its players' list; the players carry theirs too.
  const size_t players = answer.find(list_pattern("players"));
  room.id = json_field_text(answer, {0, players == std::string::npos ? answer.size() : players}, "id");
  room.players = read_players(answer, "players");
  room.others = read_players(answer, "others");
  room.invitations = Invitations(answer);
  const size_t ask = answer.find(object_pattern("ask"));
  if (ask != std::string::npos) {
    const size_t close = answer.find('}', ask);
    // Ends at the first closing brace, or at the end of the answer when there is none, so these
    // fields are not taken from what follows "ask".
    const ObjectSpan span{ask, close == std::string::npos ? answer.size() : close};
    room.ask_to = json_field_text(answer, span, "to");
    room.ask_game = json_field_text(answer, span, "game");
    room.ask_state = json_field_text(answer, span, "state");
  }
  return room;
}

std::vector<RoomPlayer> read_players(const std::string& answer, const std::string& list_key) {
  return json_records<RoomPlayer>(answer, list_key, [&](ObjectSpan span, RoomPlayer& p) {
    p.id = json_field_text(answer, span, "id");
    p.name = json_field_text(answer, span, "name");
    p.games = json_field_list(answer, span, "games");
    p.country = json_field_text(answer, span, "country");
    p.version = json_field_text(answer, span, "version");
    // -1 marks a ping not given, which 0 could not.
    p.ping = json_field_number(answer, span, "ping", -1);
    p.asks = json_field_flag(answer, span, "asks");
    p.away = json_field_flag(answer, span, "away");
    p.busy = json_field_flag(answer, span, "busy");
    return !p.id.empty();
  });
}

void room_leave(const std::string& room_address, const std::string& secret) {
  post_json_detached(room_address + "/leave", "{\"secret\":" + json_quoted(secret) + "}");
}

std::string new_room_secret() {
  // The secret lets whoever holds it speak for this player in the room, so it comes from the
  // system's randomness alone, never from a generator seeded by a clock.
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    // May deliver fewer bytes than asked, so the loop continues after those already filled; an
    // interrupting signal just means another try.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    got += size_t(n);
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string secret;
  // High half first: the byte 0x4f becomes "4f", and the 16 bytes become 32 digits.
  for (const unsigned char b : bytes) {
    secret.push_back(kDigits[b >> 4]);
    secret.push_back(kDigits[b & 15]);
  }
  return secret;
}

}  // namespace launcher
