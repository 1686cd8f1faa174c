/*
 * Opens, names and drives one UDP socket. Open tries a dual-stack IPv6 socket and falls back to
 * IPv4; the choice is remembered in dualStack_, and Send picks the form of the address by it.
 * Resolve and Receive both turn system addresses into NetAddress records through the same
 * conversions, so looked-up and heard peers can be compared. The descriptor is owned by the
 * object, is -1 while closed, and is released by Close, which the destructor and each Open call.
 */
#include "port/netplay/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace port {

namespace {

// Reads the present flags first and adds to them, since F_SETFL replaces the whole set.
bool MakeNonBlocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL, 0);
  return flags != -1 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != -1;
}

// Returns a bound, non-blocking descriptor or -1, and closes the socket when a later step fails,
// so Open can try IPv4 on the same port. The IPv6-only option has to be set before bind.
int OpenDualStack(uint16_t port) {
  const int descriptor = socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
  if (descriptor == -1) return -1;
  const int off = 0;
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  any.sin6_addr = in6addr_any;
  any.sin6_port = htons(port);
  // Without the IPv6-only option off, IPv4 peers could not reach this socket at all.
  if (setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0 ||
      bind(descriptor, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 || !MakeNonBlocking(descriptor)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

int OpenIpv4(uint16_t port) {
  const int descriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (descriptor == -1) return -1;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(port);
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 || !MakeNonBlocking(descriptor)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

UdpSocket::~UdpSocket() { Close(); }

void UdpSocket::Close() {
  if (descriptor_ != -1) close(descriptor_);
  descriptor_ = -1;
}

bool UdpSocket::Open(uint16_t port, std::string& error) {
  // The old socket is released first; otherwise reopening the same port would collide with it. If
  // both attempts then fail, the object stays closed.
  Close();
  dualStack_ = true;
  int descriptor = refuseDualStack_ ? -1 : OpenDualStack(port);
  if (descriptor == -1) {
    dualStack_ = false;
    descriptor = OpenIpv4(port);
  }
  if (descriptor == -1) {
    error = "cannot use UDP port " + std::to_string(port) + " (is another copy of the game using it?)";
    return false;
  }
  descriptor_ = descriptor;
  return true;
}

bool UdpSocket::Resolve(const std::string& host, uint16_t port, NetAddress& address, std::string& error,
                        bool ipv4Only) {
  addrinfo hints{};
  // IPv4 only is for callers such as the STUN client, which compares IPv4 mappings; otherwise the
  // system's first answer decides the family.
  hints.ai_family = ipv4Only ? AF_INET : AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* answers = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &answers) != 0 || answers == nullptr) {
    if (answers) freeaddrinfo(answers);
    error = "cannot find " + host;
    return false;
  }
  const addrinfo& first = *answers;
  bool found = false;
  if (first.ai_family == AF_INET && first.ai_addrlen >= sizeof(sockaddr_in)) {
    sockaddr_in four;
    // Copied into a typed local rather than read through a cast pointer. The address is turned to
    // host order for FromIpv4, and the port is already in it.
    std::memcpy(&four, first.ai_addr, sizeof four);
    address = NetAddress::FromIpv4(ntohl(four.sin_addr.s_addr), port);
    found = true;
  } else if (first.ai_family == AF_INET6 && first.ai_addrlen >= sizeof(sockaddr_in6)) {
    sockaddr_in6 six;
    std::memcpy(&six, first.ai_addr, sizeof six);
    address = NetAddress::FromIpv6(six);
    found = true;
  }
  // The answer list is freed on every path; nothing may read first after this.
  freeaddrinfo(answers);
  if (!found) error = "cannot find " + host;
  return found;
}

void UdpSocket::Split(const std::string& text, std::string& host, int& port) {
  host = text;
  const auto readPort = [](const std::string& digits) {
    // Held at a million so a long run of digits cannot overflow; no port is that large anyway.
    int value = 0;
    // Reading stops at the first character that is not a digit, so "80x" gives 80 and an empty
    // text gives 0.
    for (const char c : digits) {
      if (c < '0' || c > '9') break;
      value = std::min(value * 10 + (c - '0'), 1000000);
    }
    return value;
  };
  const size_t colon = text.find(':');
  // Exactly one colon means host:port. A bare IPv6 address such as "::1" has more, so it stays
  // whole in host and leaves port alone.
  if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    host = text.substr(0, colon);
    port = readPort(text.substr(colon + 1));
    return;
  }
  if (text.size() >= 3 && text[0] == '[') {
    const size_t close = text.find(']');
    // Without a closing bracket everything after the opening one is the host, and port is kept.
    if (close == std::string::npos) {
      host = text.substr(1);
      return;
    }
    host = text.substr(1, close - 1);
    // "[::1]:3478" gives host "::1" and port 3478. Text after the bracket that does not start with
    // a colon is ignored.
    if (close + 1 < text.size() && text[close + 1] == ':') port = readPort(text.substr(close + 2));
  }
}

// Asks the system rather than remembering Open's argument, because port 0 lets the system choose
// the number.
uint16_t UdpSocket::LocalPort() const {
  if (descriptor_ == -1) return 0;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (getsockname(descriptor_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
  if (bound.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
  return 0;
}

long UdpSocket::Send(const NetAddress& to, const void* data, size_t count) {
  long sent;
  // An IPv4-only socket needs the sockaddr_in form; a dual-stack one takes the stored address,
  // where IPv4 peers are in mapped form.
  if (!dualStack_ && to.hasIpv4) {
    sent = sendto(descriptor_, data, count, 0, reinterpret_cast<const sockaddr*>(&to.ipv4), sizeof to.ipv4);
  } else {
    // A length that is not positive or exceeds the storage becomes 0, so sendto is never told to
    // read beyond the array.
    const socklen_t length = to.length > 0 && size_t(to.length) <= sizeof to.storage ? socklen_t(to.length) : 0;
    sent = sendto(descriptor_, data, count, 0, reinterpret_cast<const sockaddr*>(to.storage), length);
  }
  if (sent < 0 && !sendFailureReported_) {
    sendFailureReported_ = true;
    std::fprintf(stderr, "online: %s socket could not send (%s)\n", name_, std::strerror(errno));
  }
  return sent;
}

long UdpSocket::Receive(void* buffer, size_t size, NetAddress& from) {
  if (descriptor_ == -1) return -1;
  uint8_t sender[128];
  socklen_t length = sizeof sender;
  const long got = recvfrom(descriptor_, buffer, size, 0, reinterpret_cast<sockaddr*>(sender), &length);
  // Nothing waiting and a real error look the same to the caller. A result of 0 is different: an
  // empty datagram did arrive, and its sender is filled in.
  if (got < 0) return -1;
  // The sender is a plain byte buffer, so the family is copied out before choosing which address
  // structure to read.
  sa_family_t family = 0;
  std::memcpy(&family, sender, sizeof family);
  if (family == AF_INET && length >= sizeof(sockaddr_in)) {
    // The mapped form Resolve makes, so a peer heard here compares equal to the one looked up.
    sockaddr_in four;
    std::memcpy(&four, sender, sizeof four);
    from = NetAddress::FromIpv4(ntohl(four.sin_addr.s_addr), ntohs(four.sin_port));
    return got;
  }
  if (family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    sockaddr_in6 six;
    std::memcpy(&six, sender, sizeof six);
    from = NetAddress::FromIpv6(six);
    return got;
  }
  // For any other family the raw bytes are kept, up to the storage's size. The record is reset
  // first so nothing of an earlier sender remains in it.
  from = NetAddress{};
  const size_t kept = length < sizeof from.storage ? length : sizeof from.storage;
  std::memcpy(from.storage, sender, kept);
  from.length = int32_t(kept);
  return got;
}

}  // namespace port
