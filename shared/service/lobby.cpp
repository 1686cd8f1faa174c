/*
 * Fetches and reads two kinds of answer: what a code names, and the list of open matches. Each
 * fetching function runs the HTTP client and passes its output to a reading function that does no
 * input or output of its own.
 */
#include "shared/service/lobby.h"

#include <string_view>

#include "shared/service/http_client.h"
#include "shared/service/service_json.h"

namespace launcher {

CodeLookup lookup_code(const std::string& address) {
  std::string output;
  if (get_with_status(address, &output) != 0) return {};
  return read_code_lookup(output);
}

CodeLookup read_code_lookup(const std::string& output) {
  CodeLookup result;
  // The client writes the status last, so newlines inside the body do no harm. In {"game":"x"}
  // followed by a newline and 200, the newline is at 12 and the status starts at 13.
  const size_t newline = output.rfind('\n');
  if (newline == std::string::npos) return result;
  result.status = json_integer(output, newline + 1);
  const std::string_view answer = std::string_view(output).substr(0, newline);
  result.game = json_text(answer, "game");
  result.title = json_text(answer, "title");
  result.version = json_text(answer, "version");
  result.error = json_text(answer, "error");
  return result;
}

bool fetch_lobby(const std::string& address, std::vector<OpenMatch>& matches) {
  std::string answer;
  if (plain_get(address, &answer) != 0) return false;
  // An empty list still has the key and so clears `matches`; an error answer without it does not.
  if (answer.find(quoted_key("matches")) == std::string::npos) return false;
  matches = read_matches(answer);
  return true;
}

std::vector<OpenMatch> read_matches(const std::string& answer) {
  return json_records<OpenMatch>(answer, "matches", [&](ObjectSpan span, OpenMatch& m) {
    m.game = json_field_text(answer, span, "game");
    m.title = json_field_text(answer, span, "title");
    m.version = json_field_text(answer, span, "version");
    m.code = json_field_text(answer, span, "code");
    m.name = json_field_text(answer, span, "name");
    m.waiting = json_field_number(answer, span, "waiting", 0);
    m.watching = json_field_flag(answer, span, "watching");
    m.ping = json_field_number(answer, span, "ping", -1);
    return !m.code.empty();
  });
}

}  // namespace launcher
