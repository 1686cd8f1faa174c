// port/netplay: online play — the UDP socket and its addresses, STUN and TURN messages, the online
// clock, the relay socket with its TURN client, the match interface, the online options and the
// shared features, the match and its start, the online service's introduction and the router's
// forward.
//
// A network address as online play keeps it, and the texts every online line prints addresses with.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace port {

// A plain record copied by value. Two addresses are the same when their lengths and all 128
// storage bytes are equal, so every producer clears the whole record before filling it. An IPv4
// peer is kept as an IPv4-mapped IPv6 address (length 28) with its IPv4 form beside it, which an
// IPv4-only socket sends to.
struct NetAddress {
  uint8_t storage[128] = {};
  int32_t length = 0;
  sockaddr_in ipv4{};
  bool hasIpv4 = false;

  // The IPv4 peer at a host-order address and port, in the mapped form with its IPv4 form.
  static NetAddress FromIpv4(uint32_t address, uint16_t port);

  // An IPv6 peer as every producer must keep it, so that one peer always compares equal to itself:
  // an IPv4-mapped address in the form FromIpv4 makes, any other with its address, port and (for
  // a link-local one) its interface, the flow label and the rest cleared.
  static NetAddress FromIpv6(const sockaddr_in6& address);

  // The host-order IPv4 address and port when this is an IPv4 peer (plain or mapped), else false.
  bool Ipv4(uint32_t& address, uint16_t& port) const;
};

bool operator==(const NetAddress& a, const NetAddress& b);
inline bool operator!=(const NetAddress& a, const NetAddress& b) { return !(a == b); }

// The four octets of a host-order IPv4 address (first octet in the top byte), as 192.168.1.20.
std::string DottedQuad(uint32_t address);

// DottedQuad, ":" and the port: 192.168.1.20:7846.
std::string AddressText(uint32_t address, uint16_t port);

}  // namespace port
