/*
 * Converts IPv4 and IPv6 addresses to one stored form, a sockaddr_in6 that holds IPv4 as a mapped
 * address, and back again. FromIpv6 passes mapped addresses on to FromIpv4, so one IPv4 endpoint
 * ends up with the same stored bytes by either route, which the bytewise comparison depends on.
 * Plain integer addresses and ports are in host byte order, the socket structures in network
 * order.
 */
#include "port/netplay/net_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace port {

namespace {

// The first 12 bytes of an IPv4-mapped IPv6 address; the four IPv4 bytes follow.
const uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

}  // namespace

NetAddress NetAddress::FromIpv4(uint32_t address, uint16_t port) {
  NetAddress out;
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  six.sin6_port = htons(port);
  std::memcpy(six.sin6_addr.s6_addr, kMappedPrefix, sizeof kMappedPrefix);
  const uint32_t network = htonl(address);
  std::memcpy(six.sin6_addr.s6_addr + 12, &network, 4);
  std::memcpy(out.storage, &six, sizeof six);
  out.length = int32_t(sizeof six);
  // A plain IPv4 form is kept beside the mapped one, with hasIpv4 marking it as filled.
  out.ipv4.sin_family = AF_INET;
  out.ipv4.sin_port = htons(port);
  out.ipv4.sin_addr.s_addr = network;
  out.hasIpv4 = true;
  return out;
}

NetAddress NetAddress::FromIpv6(const sockaddr_in6& address) {
  if (std::memcmp(address.sin6_addr.s6_addr, kMappedPrefix, sizeof kMappedPrefix) == 0) {
    uint32_t network;
    std::memcpy(&network, address.sin6_addr.s6_addr + 12, 4);
    return FromIpv4(ntohl(network), ntohs(address.sin6_port));
  }
  // Copying field by field into a zeroed structure leaves the flow information out, so it can't
  // make equal endpoints compare unequal.
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  six.sin6_port = address.sin6_port;
  six.sin6_addr = address.sin6_addr;
  // Only a link-local address needs its interface; elsewhere the number is noise.
  if (IN6_IS_ADDR_LINKLOCAL(&address.sin6_addr)) six.sin6_scope_id = address.sin6_scope_id;
  NetAddress out;
  std::memcpy(out.storage, &six, sizeof six);
  out.length = int32_t(sizeof six);
  return out;
}

// Accepts both a plain IPv4 and a mapped form; on false the outputs are left untouched.
bool NetAddress::Ipv4(uint32_t& address, uint16_t& port) const {
  sa_family_t family = 0;
  std::memcpy(&family, storage, sizeof family);
  if (family == AF_INET && length >= int32_t(sizeof(sockaddr_in))) {
    sockaddr_in four;
    std::memcpy(&four, storage, sizeof four);
    address = ntohl(four.sin_addr.s_addr);
    port = ntohs(four.sin_port);
    return true;
  }
  if (family == AF_INET6 && length >= int32_t(sizeof(sockaddr_in6))) {
    sockaddr_in6 six;
    std::memcpy(&six, storage, sizeof six);
    if (std::memcmp(six.sin6_addr.s6_addr, kMappedPrefix, sizeof kMappedPrefix) != 0) return false;
    uint32_t network;
    std::memcpy(&network, six.sin6_addr.s6_addr + 12, 4);
    address = ntohl(network);
    port = ntohs(six.sin6_port);
    return true;
  }
  return false;
}

bool operator==(const NetAddress& a, const NetAddress& b) {
  // The whole storage is compared, including bytes past length, so those must match too.
  return a.length == b.length && std::memcmp(a.storage, b.storage, sizeof a.storage) == 0;
}

std::string DottedQuad(uint32_t address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return text;
}

std::string AddressText(uint32_t address, uint16_t port) { return DottedQuad(address) + ":" + std::to_string(port); }

}  // namespace port
