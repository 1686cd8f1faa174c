// This computer's IPv4 addresses worth offering to another player, each with the kind of network it
// belongs to, best first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

struct LocalAddress {
  std::string address;  // dotted decimal
  std::string label;    // "home network", "Tailscale", "VPN", or empty
};

// One entry of the system's interface address list, as the selector needs it.
struct InterfaceAddress {
  std::string name;
  bool up = false;
  bool ipv4 = false;  // false also for an entry without an address
  std::array<uint8_t, 4> address{};
};

// Leaves out loopback, unset and link-local addresses, the bridges and host-only adapters of
// containers and virtual machines, and repeats (the first interface keeps an address); then orders
// home networks, Tailscale, other VPNs and the rest, keeping the given order within each.
std::vector<LocalAddress> select_local_addresses(const std::vector<InterfaceAddress>& entries);

// The selection over the system's list (getifaddrs), asked anew each time; empty when it cannot be
// read.
std::vector<LocalAddress> local_addresses();

}  // namespace launcher
