/*
 * Lists the machine's IPv4 addresses that another player might reach, labelled by network and
 * ordered by label. local_addresses copies the system's list into plain entries and hands them to
 * select_local_addresses, which filters, labels, removes repeats and sorts without asking the
 * system anything.
 */
#include "shared/service/local_addresses.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace launcher {

namespace {

// Matches by the start of the name, so numbered adapters such as docker0 or veth12 are caught too.
bool virtual_adapter(const std::string& name) {
  static const char* const kPrefixes[] = {"bridge", "docker", "br-",        "veth",   "virbr",  "vmnet",
                                          "vboxnet", "vEthernet", "VirtualBox", "VMware", "Hyper-V"};
  for (const char* prefix : kPrefixes) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

// False for the addresses nobody else can reach us at.
bool label_for(const InterfaceAddress& entry, std::string& label) {
  const auto [a, b, c, d] = entry.address;
  if (a == 127 || (a == 0 && b == 0 && c == 0 && d == 0) || (a == 169 && b == 254)) return false;
  const std::string& name = entry.name;
  if (a == 100 && b >= 64 && b <= 127) {
    const bool tailscale = name.find("tailscale") != std::string::npos || name.starts_with("utun") ||
                           name.find("Tailscale") != std::string::npos;
    label = tailscale ? "Tailscale" : "VPN";
  } else if (a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168)) {
    label = "home network";
  } else {
    label.clear();
  }
  return true;
}

// Compares the exact texts label_for writes; a label changed there but not here would sort last.
int rank(const std::string& label) {
  if (label == "home network") return 0;
  if (label == "Tailscale") return 1;
  if (label == "VPN") return 2;
  return 3;
}

}  // namespace

std::vector<LocalAddress> select_local_addresses(const std::vector<InterfaceAddress>& entries) {
  std::vector<LocalAddress> list;
  for (const InterfaceAddress& entry : entries) {
    if (!entry.ipv4 || !entry.up) continue;
    std::string label;
    if (!label_for(entry, label) || virtual_adapter(entry.name)) continue;
    const auto& n = entry.address;
    std::string text = std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
                       std::to_string(n[3]);
    const bool known =
        std::any_of(list.begin(), list.end(), [&](const LocalAddress& l) { return l.address == text; });
    if (!known) list.push_back({std::move(text), std::move(label)});
  }
  // A stable sort, so addresses of equal rank keep the system's order.
  std::stable_sort(list.begin(), list.end(),
                   [](const LocalAddress& x, const LocalAddress& y) { return rank(x.label) < rank(y.label); });
  return list;
}

std::vector<LocalAddress> local_addresses() {
  ifaddrs* system_list = nullptr;
  if (::getifaddrs(&system_list) != 0) return {};
  std::vector<InterfaceAddress> entries;
  for (const ifaddrs* it = system_list; it; it = it->ifa_next) {
    InterfaceAddress entry;
    entry.name = it->ifa_name ? it->ifa_name : "";
    entry.up = (it->ifa_flags & IFF_UP) != 0;
    // The null test comes first because an interface may have no address at all.
    entry.ipv4 = it->ifa_addr && it->ifa_addr->sa_family == AF_INET;
    if (entry.ipv4) {
      sockaddr_in in {};
      std::memcpy(&in, it->ifa_addr, sizeof in);
      std::memcpy(entry.address.data(), &in.sin_addr.s_addr, 4);  // network order: a first
    }
    entries.push_back(std::move(entry));
  }
  ::freeifaddrs(system_list);
  // The entries own copies of names and addresses, so the system's list can be freed before this.
  return select_local_addresses(entries);
}

}  // namespace launcher
