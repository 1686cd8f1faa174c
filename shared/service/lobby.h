// The service's two read-only requests: what match a code names, and the lobby's open matches.
#pragma once

#include <string>
#include <vector>

namespace launcher {

struct CodeLookup {
  int status = 0;  // the answer's HTTP status; 0 when the client failed or gave no status line
  std::string game;
  std::string title;
  std::string version;
  std::string error;
};

struct OpenMatch {
  std::string game;
  std::string title;
  std::string version;  // the host's
  std::string code;     // never empty in a list read here
  std::string name;     // the host's
  int waiting = 0;      // seconds since the match was listed
  bool watching = false;
  int ping = -1;  // milliseconds; -1 when not given
};

// Blocks for the request (at most about 8 seconds).
CodeLookup lookup_code(const std::string& address);
// What a status GET's output says: the status after its last newline, the fields from the text
// before it.
CodeLookup read_code_lookup(const std::string& output);

// True when an answer with a list of matches came, which then replaces `matches`; otherwise the
// list is left as it was. Blocks for the request.
bool fetch_lobby(const std::string& address, std::vector<OpenMatch>& matches);
// The answer's "matches" list, leaving out matches without a code.
std::vector<OpenMatch> read_matches(const std::string& answer);

}  // namespace launcher
