#include "port/netplay/net_address.h"

#include <gtest/gtest.h>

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
    uint32_t address = 1;
    uint16_t port = 1;
    ASSERT_TRUE(peer.Ipv4(address, port));
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(port, c.port);
  }
  EXPECT_EQ(port::DottedQuad(0x7F000001), "127.0.0.1");
  EXPECT_EQ(port::NetAddress::FromIpv4(0x7F000001, 1), port::NetAddress::FromIpv4(0x7F000001, 1));
  EXPECT_NE(port::NetAddress::FromIpv4(0x7F000001, 1), port::NetAddress::FromIpv4(0x7F000001, 2));
  uint32_t address;
  uint16_t port;
  EXPECT_FALSE(port::NetAddress{}.Ipv4(address, port));
}

}  // namespace
