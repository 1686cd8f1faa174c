/*
 * Checks which of a machine's interface addresses are offered to the user, under which label and
 * in which order. The first test feeds a made-up interface list to the selection and compares the
 * exact result; the second runs on the real system, where only general rules can be checked.
 */
#include "shared/service/local_addresses.h"

#include <gtest/gtest.h>

using launcher::InterfaceAddress;
using launcher::LocalAddress;

namespace {
InterfaceAddress v4(const std::string& name, uint8_t a, uint8_t b, uint8_t c, uint8_t d, bool up = true) {
  return {name, up, true, {a, b, c, d}};
}
}  // namespace

TEST(LocalAddresses, Selection) {
  std::vector<InterfaceAddress> entries = {
      v4("eth0", 8, 8, 4, 4),  // public, listed first by the system
      v4("lo", 127, 0, 0, 1),
      v4("eth1", 169, 254, 3, 4),
      v4("eth2", 0, 0, 0, 0),
      v4("eth3", 192, 168, 1, 20, false),  // down
      {"eth4", true, false, {}},           // IPv6 or no address
      v4("eth5", 192, 168, 1, 10),
      v4("utun3", 100, 64, 0, 1),
      v4("ts-tailscale0", 100, 127, 255, 1),
      v4("wgTailscale", 100, 100, 1, 1),
      v4("wg0", 100, 65, 0, 9),
      v4("tun0", 100, 128, 0, 1),  // outside 100.64.0.0/10
      v4("eth6", 172, 20, 0, 5),
      v4("eth7", 172, 32, 0, 5),
      v4("eth8", 10, 1, 2, 3),
      v4("wlan0", 192, 168, 1, 10),  // a repeat keeps the first interface's entry
      v4("", 172, 16, 0, 1),
  };
  for (const char* prefix : {"bridge0", "docker0", "br-1a2b", "veth9", "virbr0", "vmnet8", "vboxnet0",
                             "vEthernet (WSL)", "VirtualBox Host", "VMware Net", "Hyper-V x"}) {
    entries.push_back(v4(prefix, 192, 168, 50, 1));
  }
  entries.push_back(v4("Bridge0", 192, 168, 60, 1));  // letter case counts

  const std::vector<LocalAddress> got = launcher::select_local_addresses(entries);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"192.168.1.10", "home network"}, {"172.20.0.5", "home network"}, {"10.1.2.3", "home network"},
      {"172.16.0.1", "home network"},   {"192.168.60.1", "home network"}, {"100.64.0.1", "Tailscale"},
      {"100.127.255.1", "Tailscale"},   {"100.100.1.1", "Tailscale"},     {"100.65.0.9", "VPN"},
      {"8.8.4.4", ""},                  {"100.128.0.1", ""},              {"172.32.0.5", ""},
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const LocalAddress& a : got) pairs.push_back({a.address, a.label});
  EXPECT_EQ(pairs, want);
}

TEST(LocalAddresses, SystemListHoldsNoUnusableAddress) {
  for (const LocalAddress& a : launcher::local_addresses()) {
    EXPECT_NE(a.address.rfind("127.", 0), 0u) << a.address;
    EXPECT_NE(a.address.rfind("169.254.", 0), 0u) << a.address;
    EXPECT_EQ(a.address.find(':'), std::string::npos) << a.address;
  }
}
