// The settings of an online match, as the command line's online options fill them.
#pragma once

#include <string>

namespace port {

// NEMRECOMP_NET_SERVICE when it is set and not empty, else the address this build was made with.
std::string DefaultNetService();

struct NetplaySettings {
  bool host = false;  // this side hosts the match, as player 1
  std::string join;   // the match code or address to join
  int port = 7846;    // the UDP port the host binds, and that of a typed address naming none
  int delay = 2;      // input delay in frames, 0 to 8; the host's value holds for both
  std::string service = DefaultNetService();  // the online service's base address; empty or "off": none
  int relayMode = 0;  // 1: everything through the relay; -1: never; 0: only as the last resort
  bool forward = true;  // ask the router for a port forward
  std::string renewalCode, renewalSecret;  // the code the host asks the service for again
  bool listed = false;                     // the hosted match is listed in the service's lobby
  std::string name;                        // this player's name
  std::string invitationCode, invitationSender;
  std::string invitedName;  // for the waiting lines
  // The simulated bad network of the send path: milliseconds, milliseconds, percent.
  int latency = 0, jitter = 0, loss = 0;

  bool operator==(const NetplaySettings&) const = default;
};

}  // namespace port
