/*
 * Reads invitations out of a service answer and sends the player's reply to one. Both replies post
 * a body from secret_body to the room's address with a suffix, but declining hands it to a
 * detached thread while accepting waits for the answer and looks inside it.
 */
#include "shared/service/invitations.h"

#include "shared/service/http_client.h"
#include "shared/service/service_json.h"

namespace launcher {

std::vector<Invitation> Invitations(const std::string& answer) {
  return json_records<Invitation>(answer, "invitations", [&](ObjectSpan span, Invitation& i) {
    i.code = json_field_text(answer, span, "code");
    i.from = json_field_text(answer, span, "from");
    i.name = json_field_text(answer, span, "name");
    i.game = json_field_text(answer, span, "game");
    i.title = json_field_text(answer, span, "title");
    i.version = json_field_text(answer, span, "version");
    i.set = json_field_text(answer, span, "set");
    i.ask = json_field_flag(answer, span, "ask");
    return !i.code.empty();
  });
}

std::string secret_body(const std::string& secret, const std::string& key, const std::string& value) {
  // Key "code" with value "X1" and secret "ab" gives {"secret":"ab","code":"X1"}.
  return "{\"secret\":" + json_quoted(secret) + "," + quoted_key(key) + ":" + json_quoted(value) + "}";
}

void room_decline(const std::string& room_address, const std::string& secret, const std::string& code) {
  post_json_detached(room_address + "/decline", secret_body(secret, "code", code));
}

bool room_accept(const std::string& room_address, const std::string& secret, const std::string& from) {
  std::string answer;
  if (post_json(room_address + "/accept", secret_body(secret, "from", from), &answer) != 0) return false;
  // The client also exits with zero on an HTTP error status, so the flag in the answer decides.
  return answer.find(flag_pattern("accepted")) != std::string::npos;
}

}  // namespace launcher
