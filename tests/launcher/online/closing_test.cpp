// Closing the launcher while its requests to the service are still under way: the application
// object goes at once and the requests end by themselves.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/launcher/online/room_fixture.h"

namespace {

// A service on loopback that takes connections and never answers them.
class SilentService {
 public:
  SilentService() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
      return;
    }
    port_ = ntohs(where.sin_port);
  }
  ~SilentService() {
    for (const int c : connections_) ::close(c);
    if (listener_ >= 0) ::close(listener_);
  }

  bool running() const { return port_ != 0; }
  std::string address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Waits for the next client to connect.
  bool take() {
    const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return false;
    connections_.push_back(c);
    return true;
  }

  // Whether every client taken still waits for its answer (none has given up and closed).
  bool all_still_waiting() const {
    for (const int c : connections_) {
      ::fcntl(c, F_SETFL, O_NONBLOCK);
      char bytes[4096];
      ssize_t got;
      while ((got = ::recv(c, bytes, sizeof bytes, 0)) > 0) {
      }
      if (!(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return false;
    }
    return true;
  }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::vector<int> connections_;
};

TEST(closing, TheLauncherDoesNotWaitForACheckInUnderWay) {
  SilentService service;
  ASSERT_TRUE(service.running());
  roomtest::RoomApp room_app("closing-check-in", service.address("/v1/room"));
  room_app.make_with();
  room_app.step();
  ASSERT_TRUE(room_app.app->online().room_job().valid());
  ASSERT_TRUE(service.take()) << "the check-in never reached the service";
  room_app.app.reset();
  // Gone while the client still waits for the answer (it would give up only after 8 seconds).
  EXPECT_TRUE(service.all_still_waiting()) << "closing waited for the check-in";
}

}  // namespace
