// Invitations and challenges from other players in the room, and answering them.
#pragma once

#include <string>
#include <vector>

namespace launcher {

struct Invitation {
  std::string code;  // names it when declining; never empty in a list read here
  std::string from;  // the sender's room identifier; names it when accepting
  std::string name;  // the sender's name
  std::string game;
  std::string title;
  std::string version;
  std::string set;  // the set length offered, as the answer writes it
  bool ask = false;  // it answers a challenge, accepted with room_accept
};

// The answer's "invitations" list, leaving out those without a code.
std::vector<Invitation> Invitations(const std::string& answer);

// Declines on a thread of its own and returns at once; the outcome is never reported.
void room_decline(const std::string& room_address, const std::string& secret, const std::string& code);
// True when the room confirmed the acceptance. Blocks for the request (at most about 8 seconds).
bool room_accept(const std::string& room_address, const std::string& secret, const std::string& from);

// The body naming the room secret and one more member: {"secret":...,"KEY":...}.
std::string secret_body(const std::string& secret, const std::string& key, const std::string& value);

}  // namespace launcher
