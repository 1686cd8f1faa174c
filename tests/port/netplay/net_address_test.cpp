/*
 * Checks how a peer's address is written as text and which of its fields decide whether two peers
 * are the same. The IPv4 cases go from a number to text, and through a NetAddress back to the
 * number. The IPv6 cases fill in socket addresses by hand and compare what FromIpv6 makes of them.
 */
#include "port/netplay/net_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NetAddress, TextsAndTheIpv4Peer) {
  struct Case {
    uint32_t address;
    uint16_t port;
    const char* text;
  };
  for (const Case c : {Case{0xC0A80114, 7846, "192.168.1.20:7846"}, Case{0, 0, "0.0.0.0:0"},
                       Case{0xFFFFFFFF, 65535, "255.255.255.255:65535"}, Case{0x0A000009, 80, "10.0.0.9:80"}}) {
    EXPECT_EQ(port::AddressText(c.address, c.port), c.text);
    const port::NetAddress peer = port::NetAddress::FromIpv4(c.address, c.port);
    // Neither start value occurs in the table, so an Ipv4 that answered true without writing its
    // results would fail.
    uint32_t address = 1;
    uint16_t port = 1;
    ASSERT_TRUE(peer.Ipv4(address, port));
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(port, c.port);
  }
  EXPECT_EQ(port::DottedQuad(0x7F000001), "127.0.0.1");
  EXPECT_EQ(port::NetAddress::FromIpv4(0x7F000001, 1), port::NetAddress::FromIpv4(0x7F000001, 1));
  EXPECT_NE(port::NetAddress::FromIpv4(0x7F000001, 1), port::NetAddress::FromIpv4(0x7F000001, 2));
  // Left unset: an empty address has no IPv4 form, so just the answer is looked at.
  uint32_t address;
  uint16_t port;
  EXPECT_FALSE(port::NetAddress{}.Ipv4(address, port));
}

// One IPv6 peer, as a socket reports it and as a name look-up gives it, compares equal to itself
// whatever the flow label; only a link-local address keeps its interface.
TEST(NetAddress, Ipv6PeersAreKeptInOneForm) {
  const auto six = [](const char* text, uint16_t port, uint32_t flow, uint32_t scope) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_flowinfo = htonl(flow);
    // The interface number stays in host byte order, unlike the port and the flow label.
    address.sin6_scope_id = scope;
    EXPECT_EQ(inet_pton(AF_INET6, text, &address.sin6_addr), 1) << text;
    return port::NetAddress::FromIpv6(address);
  };
  EXPECT_EQ(six("fe80::1", 7846, 0x12345, 3), six("fe80::1", 7846, 0, 3)) << "the flow label is no part of the peer";
  EXPECT_NE(six("fe80::1", 7846, 0, 3), six("fe80::1", 7846, 0, 4)) << "another interface is another peer";
  EXPECT_EQ(six("2001:db8::7", 7846, 9, 5), six("2001:db8::7", 7846, 0, 0));
  EXPECT_NE(six("2001:db8::7", 7846, 0, 0), six("2001:db8::7", 7847, 0, 0));
  const port::NetAddress mapped = six("::ffff:192.0.2.1", 7846, 7, 2);
  EXPECT_EQ(mapped, port::NetAddress::FromIpv4(0xC0000201, 7846));
  EXPECT_TRUE(mapped.hasIpv4) << "an IPv4-only socket can send to it";
}

}  // namespace
