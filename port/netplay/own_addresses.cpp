/*
 * Collects the addresses at which this side may be reached into one JSON text for the online
 * service, and sorts addresses into home-network and internet ones. The caller supplies the facts,
 * a replaceable function supplies the machine's own addresses, and no state is kept between calls.
 * Parsing and the network test are borrowed from portmap.
 */
#include "port/netplay/own_addresses.h"

#include "shared/service/local_addresses.h"
#include "port/netplay/portmap.h"
#include "port/netplay/service_requests.h"

namespace port {

namespace {

constexpr size_t kMostAddresses = 8;

}  // namespace

std::vector<std::string> SystemLocalAddresses() {
  std::vector<std::string> texts;
  for (const launcher::LocalAddress& local : launcher::local_addresses()) texts.push_back(local.address);
  return texts;
}

std::string AddressesJson(const OwnAddressFacts& facts, const LocalAddressList& local) {
  // Escaped although every text is formed here: the router's outside address is its own word.
  // With everything through the relay no other address of this side is given, even without one.
  if (facts.relayMode == 1) return facts.relayText.empty() ? "[]" : "[" + JsonString(facts.relayText) + "]";
  std::vector<std::string> texts;
  if (!facts.seenAs.empty()) texts.push_back(facts.seenAs);
  if (facts.forwardOk && facts.forwardExternal != facts.seenAs) texts.push_back(facts.forwardExternal);
  if (!facts.relayText.empty()) texts.push_back(facts.relayText);
  // An empty std::function would throw when called, so passing one simply leaves the local
  // addresses out.
  if (local) {
    for (const std::string& address : local()) texts.push_back(address + ":" + std::to_string(facts.localPort));
  }
  std::string json = "[";
  // The limit cuts from the end: with three outside texts and six local addresses, the last local
  // one is dropped.
  for (size_t i = 0; i < texts.size() && i < kMostAddresses; ++i) {
    if (i) json += ',';
    json += JsonString(texts[i]);
  }
  return json + "]";
}

std::string DescribeAddresses(const std::vector<NetAddress>& addresses, const std::string& whose) {
  size_t home = 0;
  for (const NetAddress& address : addresses) {
    uint32_t four = 0;
    uint16_t port = 0;
    if (address.Ipv4(four, port) && PrivateIPv4(four)) ++home;
  }
  const size_t count = addresses.size();
  return std::to_string(count) + " of " + whose + " address" + (count == 1 ? "" : "es") + " (" +
         std::to_string(count - home) + " on the internet, " + std::to_string(home) + " on a home network)";
}

uint32_t ParseIPv4(const std::string& text) { return portmap::ParseDottedQuad(text); }

// IsPrivate doesn't cover 0, which ParseIPv4 returns for text it can't read, so such text counts
// as private.
bool PrivateIPv4(uint32_t address) { return address == 0 || portmap::IsPrivate(address); }

}  // namespace port
