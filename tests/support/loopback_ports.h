// Loopback UDP ports for network tests: a port nobody holds right now, and a holder that keeps one
// taken for as long as a test needs it to be in use.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {

// Holds a UDP port on every IPv4 and IPv6 address (a dual-stack socket), chosen by the system.
class HeldUdpPort {
 public:
  HeldUdpPort() {
    descriptor_ = socket(AF_INET6, SOCK_DGRAM, 0);
    if (descriptor_ == -1) return;
    const int off = 0;
    setsockopt(descriptor_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    socklen_t length = sizeof any;
    if (bind(descriptor_, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
        getsockname(descriptor_, reinterpret_cast<sockaddr*>(&any), &length) == 0) {
      port_ = ntohs(any.sin6_port);
    }
  }
  ~HeldUdpPort() {
    if (descriptor_ != -1) close(descriptor_);
  }
  HeldUdpPort(const HeldUdpPort&) = delete;
  HeldUdpPort& operator=(const HeldUdpPort&) = delete;

  // 0 when no port could be taken.
  uint16_t Port() const { return port_; }

 private:
  int descriptor_ = -1;
  uint16_t port_ = 0;
};

// A UDP port free a moment ago; another process may take it before the caller does, so tests that
// can bind port 0 should.
inline uint16_t FreeUdpPort() {
  HeldUdpPort held;
  return held.Port();
}

}  // namespace testsupport
