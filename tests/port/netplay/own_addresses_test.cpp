// The addresses one side offers the service, and the texts and tests that describe addresses.
#include "port/netplay/own_addresses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using port::NetAddress;
using port::OwnAddressFacts;

// Wraps a fixed list as the callback AddressesJson takes for the machine's own addresses. The list
// is captured by copy, so the callback doesn't depend on the parameter that made it.
port::LocalAddressList Locals(std::vector<std::string> list) {
  return [list] { return list; };
}

TEST(OwnAddresses, OrderDuplicatesRelayOnlyAndTheCapOfEight) {
  struct Case {
    const char* name;
    OwnAddressFacts facts;
    std::vector<std::string> local;
    const char* json;
  };
  // The facts are filled by position, so a field moved or inserted in OwnAddressFacts changes what
  // each row means.
  const Case cases[] = {
      {"outside, same forward, two local", {"203.0.113.7:50000", true, "203.0.113.7:50000", "", 0, 7846},
       {"192.168.1.5", "10.0.0.2"}, R"(["203.0.113.7:50000","192.168.1.5:7846","10.0.0.2:7846"])"},
      {"forward of its own and a relay", {"203.0.113.7:50000", true, "203.0.113.7:7846", "198.51.100.2:49152", 0, 7846},
       {}, R"(["203.0.113.7:50000","203.0.113.7:7846","198.51.100.2:49152"])"},
      {"failed forward", {"", false, "203.0.113.7:7846", "", 0, 0}, {"192.168.1.5"}, R"(["192.168.1.5:0"])"},
      {"relay only with a relay", {"203.0.113.7:50000", false, "", "198.51.100.2:49152", 1, 7846}, {"192.168.1.5"},
       R"(["198.51.100.2:49152"])"},
      {"relay only without a relay: no address of this side", {"203.0.113.7:50000", false, "", "", 1, 7846},
       {"192.168.1.5"}, "[]"},
      {"nothing", {}, {}, "[]"},
      {"eleven gathered",
       {"203.0.113.7:50000", true, "203.0.113.8:1", "198.51.100.2:49152", 0, 9},
       {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8"},
       R"(["203.0.113.7:50000","203.0.113.8:1","198.51.100.2:49152","10.0.0.1:9","10.0.0.2:9","10.0.0.3:9","10.0.0.4:9","10.0.0.5:9"])"},
      {"a router's word is escaped", {"", true, "1.2.3.4:5\",\"6", "", 0, 0}, {}, R"(["1.2.3.4:5\",\"6"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(port::AddressesJson(c.facts, Locals(c.local)), c.json);
  }
}

// Builds 2001::1 byte by byte as a sockaddr_in6 copied into the raw storage, with the length set
// to match. It serves as the internet address beside an IPv4 home address.
NetAddress Six() {
  NetAddress six;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr.s6_addr[0] = 0x20;
  address.sin6_addr.s6_addr[1] = 0x01;
  address.sin6_addr.s6_addr[15] = 1;
  std::memcpy(six.storage, &address, sizeof address);
  six.length = int32_t(sizeof address);
  return six;
}

TEST(DescribeAddresses, CountsInternetAndHomeAddresses) {
  const NetAddress home = NetAddress::FromIpv4(0xC0A80105, 7846);
  const NetAddress outside = NetAddress::FromIpv4(0xCB007107, 7846);
  EXPECT_EQ(port::DescribeAddresses({home, Six()}, "the host's"),
            "2 of the host's addresses (1 on the internet, 1 on a home network)");
  // The noun is singular for a count of exactly one; two and zero both take the plural.
  EXPECT_EQ(port::DescribeAddresses({outside}, "their"), "1 of their address (1 on the internet, 0 on a home network)");
  EXPECT_EQ(port::DescribeAddresses({}, "their"), "0 of their addresses (0 on the internet, 0 on a home network)");
}

TEST(ParseIPv4, WholeDottedQuadsOnly) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"192.168.1.5", 0xC0A80105}, {"255.255.255.255", 0xFFFFFFFF}, {"203.0.113.7", 0xCB007107},
      {"256.1.1.1", 0},            {"1.2.3", 0},                    {"1.2.3.4.", 0},
      {"1.2.3.4:5", 0},            {" 1.2.3.4", 0},                 {"", 0},
      {"a.b.c.d", 0},              {"0.0.0.0", 0},
  };
  for (const auto& [text, address] : cases) EXPECT_EQ(port::ParseIPv4(text), address) << text;
}

TEST(PrivateIPv4, HomeSharedLinkLocalLoopbackAndZero) {
  const std::pair<uint32_t, bool> cases[] = {
      {0x0A000001, true},  {0xAC100001, true},  {0xAC1FFFFF, true},  {0xAC200000, false}, {0xC0A80001, true},
      {0xA9FE0001, true},  {0x7F000001, true},  {0x64400001, true},  {0x647FFFFF, true},  {0x64800000, false},
      {0x00000000, true},  {0xCB007107, false}, {0x08080808, false},
  };
  for (const auto& [address, home] : cases) EXPECT_EQ(port::PrivateIPv4(address), home) << std::hex << address;
}

}  // namespace
