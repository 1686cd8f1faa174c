// The NAT-PMP forward against a router played on loopback at a port of the test's choosing: the
// forward is asked there, and its removal goes to the same port, not to the usual one.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "port/netplay/portmap.h"

namespace {

// Answers NAT-PMP address and mapping requests on 127.0.0.1 and keeps the mapping requests.
class LoopbackNatPmp {
 public:
  LoopbackNatPmp() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof own;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&own), &length) != 0)
      return;
    port_ = ntohs(own.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackNatPmp() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) close(socket_);
  }

  uint16_t Port() const { return port_; }
  std::vector<std::vector<uint8_t>> MappingRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mappings_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{socket_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      uint8_t request[64];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const long n = recvfrom(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n < 2 || request[0] != 0) continue;
      std::vector<uint8_t> answer = {0, uint8_t(128 + request[1]), 0, 0, 0, 0, 0, 1};
      if (request[1] == 0) {
        for (const uint8_t b : {45, 77, 0, 1}) answer.push_back(b);
      } else if (request[1] == 1 && n >= 12) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          mappings_.emplace_back(request, request + n);
        }
        // The internal and the asked outside port as given, and the lifetime.
        answer.insert(answer.end(), request + 4, request + 12);
      } else {
        continue;
      }
      sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }

  int socket_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::vector<uint8_t>> mappings_;
};

TEST(PortmapLoopback, TheForwardIsRemovedAtTheRoutersOwnPort) {
  LoopbackNatPmp router;
  ASSERT_NE(router.Port(), 0);
  port::portmap::Options options;
  options.router = INADDR_LOOPBACK;
  options.natPmpPort = router.Port();
  options.localAddress = INADDR_LOOPBACK;
  options.search = false;
  const port::portmap::Mapping mapping = port::portmap::Forward(7846, port::portmap::kForwardLimitMs, options);
  ASSERT_TRUE(mapping.made) << mapping.note;
  EXPECT_EQ(mapping.method, "NAT-PMP");
  EXPECT_EQ(mapping.external, "45.77.0.1:7846");
  const size_t asked = router.MappingRequests().size();
  ASSERT_GT(asked, 0u);
  port::portmap::Remove(mapping, port::portmap::kRemoveLimitMs);
  const auto requests = router.MappingRequests();
  ASSERT_EQ(requests.size(), asked + 1) << "the removal reached the router's port";
  // A removal: the internal port, no outside port and a lifetime of 0.
  EXPECT_EQ(requests.back(), (std::vector<uint8_t>{0, 1, 0, 0, 0x1E, 0xA6, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
