// What one side tells the online service about where it can be reached, and the short texts and
// tests with which online lines describe the other side's addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "port/netplay/net_address.h"

namespace port {

// What this side knows of its own addresses when it asks the service.
struct OwnAddressFacts {
  std::string seenAs;           // the outside address the STUN servers saw; empty when none answered
  bool forwardOk = false;       // the router forwards the game's port
  std::string forwardExternal;  // the forward's outside address
  std::string relayText;        // the relayed address while the relay is allocated
  int relayMode = 0;            // 1: everything through the relay
  uint16_t localPort = 0;       // the game socket's port; 0 when it cannot be read
};

// This machine's addresses in dotted form, in the order they are worth trying.
using LocalAddressList = std::function<std::vector<std::string>()>;

// The addresses of launcher::local_addresses.
std::vector<std::string> SystemLocalAddresses();

// The addresses as the compact JSON array the service takes: in relay-only mode with a relay just
// the relay; else the outside address, the router's forward, the relay and the local addresses
// with the game's port, at most eight.
std::string AddressesJson(const OwnAddressFacts& facts, const LocalAddressList& local = SystemLocalAddresses);

// "2 of the host's addresses (1 on the internet, 1 on a home network)".
std::string DescribeAddresses(const std::vector<NetAddress>& addresses, const std::string& whose);

// Four decimal numbers up to 255 joined by dots and nothing more, in host order; else 0.
uint32_t ParseIPv4(const std::string& text);

// Home, shared-provider, link-local and loopback networks, and the address 0.
bool PrivateIPv4(uint32_t address);

}  // namespace port
