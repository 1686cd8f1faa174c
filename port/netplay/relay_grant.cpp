/*
 * Builds a RelayGrant in two steps: its texts come from the environment variable or the service's
 * answer, then ResolveGrant turns the server list into addresses and decides whether the grant is
 * good. Both sources fill the same comma-separated list, so they share that second step.
 */
#include "port/netplay/relay_grant.h"

#include <cstdlib>

#include "port/netplay/udp_socket.h"

namespace port {

namespace {

constexpr size_t kMostServers = 4;
constexpr int kTurnPort = 3478;

}  // namespace

// Runs of spaces part the words, text after the third is ignored, and missing words leave their
// members empty.
RelayGrant GrantFromWords(const std::string& words) {
  RelayGrant grant;
  std::string* const members[] = {&grant.serverList, &grant.username, &grant.credential};
  size_t taken = 0;
  size_t at = 0;
  while (taken < 3) {
    at = words.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const size_t end = words.find(' ', at);
    *members[taken++] = words.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end;
  }
  return grant;
}

RelayGrant GrantFromAnswer(const HttpAnswer& answer) {
  RelayGrant grant;
  if (answer.status != 200) {
    grant.reason = answer.status != 0 ? "the online service has no relay (" + std::to_string(answer.status) + ")"
                                      : "the online service did not answer about the relay";
    return grant;
  }
  for (const std::string& server : JsonTexts(answer.body, "servers")) {
    if (!grant.serverList.empty()) grant.serverList += ',';
    grant.serverList += server;
  }
  // An answer without a "servers" list may name a single "server" instead.
  if (grant.serverList.empty()) grant.serverList = JsonText(answer.body, "server");
  grant.username = JsonText(answer.body, "username");
  grant.credential = JsonText(answer.body, "credential");
  return grant;
}

void ResolveGrant(RelayGrant& grant) {
  size_t at = 0;
  // With <= the last item is still read when it is empty; at then passes the size and the loop
  // ends. The cap counts resolved servers, so an item that fails does not use up a place.
  while (at <= grant.serverList.size() && grant.servers.size() < kMostServers) {
    size_t end = grant.serverList.find(',', at);
    if (end == std::string::npos) end = grant.serverList.size();
    const std::string item = grant.serverList.substr(at, end - at);
    at = end + 1;
    std::string host;
    int port = kTurnPort;
    UdpSocket::Split(item, host, port);
    NetAddress address;
    std::string error;
    if (host.empty() || port < 1 || port > 65535 || !UdpSocket::Resolve(host, uint16_t(port), address, error, true)) {
      continue;
    }
    grant.servers.push_back(address);
  }
  grant.good = !grant.servers.empty() && !grant.username.empty();
  grant.reason = grant.good ? "" : "the relay's server was not found (" + grant.serverList + ")";
}

RelayGrant FetchRelayGrant(const std::string& url) {
  const char* words = std::getenv("NEMRECOMP_NET_RELAY");
  RelayGrant grant;
  if (words && *words) {
    grant = GrantFromWords(words);
  } else {
    grant = GrantFromAnswer(CallService("GET", url, ""));
    // ResolveGrant overwrites reason, so a failed request has to return before it to keep its own.
    if (!grant.reason.empty()) return grant;
  }
  ResolveGrant(grant);
  return grant;
}

}  // namespace port
