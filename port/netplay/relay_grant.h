// The relay grant: which TURN servers a match may use and the login it uses there, asked of the
// online service once per match, or taken from NEMRECOMP_NET_RELAY in its place.
#pragma once

#include <string>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/service_requests.h"

namespace port {

struct RelayGrant {
  bool good = false;                // at least one server resolved and a username came
  std::vector<NetAddress> servers;  // in the order listed, IPv4 only, at most 4
  std::string serverList;           // the servers as texts, comma-separated, each host[:port]
  std::string username;
  std::string credential;  // lives in memory only; never printed
  std::string reason;      // why the grant is not good; empty when it is
};

// Blocking (the HTTP client program and name look-ups): runs on the relay job's own thread. The URL
// is the service's base address, "/v1/relay?game=" and the game id.
RelayGrant FetchRelayGrant(const std::string& url);

// The parts of FetchRelayGrant that need neither the program nor the environment.
// NEMRECOMP_NET_RELAY's words: the server list, the username and the credential.
RelayGrant GrantFromWords(const std::string& words);
// The service's answer to the relay request.
RelayGrant GrantFromAnswer(const HttpAnswer& answer);
// Resolves the server list (port 3478 where an item names none) and decides whether it is good.
void ResolveGrant(RelayGrant& grant);

}  // namespace port
