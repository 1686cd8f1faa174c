// A real TURN server for tests: Debian's turnserver, started by the test itself on 127.0.0.1 and a
// free port with one long-term user, relaying only to loopback peers. It never outlives the test:
// the destructor kills it, it dies with the test process, and it has a bounded life of its own.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/stun_message.h"
#include "port/netplay/udp_socket.h"
#include "tests/support/loopback_ports.h"

namespace testsupport {

class CoturnServer {
 public:
  // Starts the server and waits (a few seconds at most) for its first STUN answer.
  CoturnServer() {
    static int serial = 0;
    folder_ = std::string(testing::TempDir()) + "coturn-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // A port taken by someone else between the look-up and the server's bind gets another try.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
      ready_ = Launch() && AnswersStun();
      if (!ready_) {
        error_ += LogTail();
        Stop();
      }
    }
  }
  ~CoturnServer() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  CoturnServer(const CoturnServer&) = delete;
  CoturnServer& operator=(const CoturnServer&) = delete;

  bool Ready() const { return ready_; }
  // Why it is not ready, with the end of the server's log.
  const std::string& Error() const { return error_; }

  // The listening address as Resolve gives it for 127.0.0.1 (IPv4 only).
  port::NetAddress Address() const { return port::NetAddress::FromIpv4(0x7F000001, port_); }
  uint16_t Port() const { return port_; }

  const std::string& Username() const { return username_; }
  const std::string& Password() const { return password_; }
  const std::string& Realm() const { return realm_; }

 private:
  // Seconds the server may live whatever becomes of the test.
  static constexpr unsigned kLifeSeconds = 120;

  bool Launch() {
    port_ = FreeUdpPort();
    if (port_ == 0) {
      error_ = "no free port; ";
      return false;
    }
    // Each test process relays from a small range of its own, so parallel tests rarely meet.
    const int minPort = 49152 + int(getpid() % 800) * 20;
    const std::vector<std::string> args = {"turnserver",
                                           "-n",
                                           "--listening-ip=127.0.0.1",
                                           "--listening-port=" + std::to_string(port_),
                                           "--relay-ip=127.0.0.1",
                                           "--min-port=" + std::to_string(minPort),
                                           "--max-port=" + std::to_string(minPort + 19),
                                           "--lt-cred-mech",
                                           "--user=" + username_ + ":" + password_,
                                           "--realm=" + realm_,
                                           "--no-tls",
                                           "--no-dtls",
                                           "--no-tcp",
                                           "--no-tcp-relay",
                                           "--db=" + folder_ + "/turndb",
                                           "--pidfile=" + folder_ + "/turnserver.pid",
                                           "--log-file=" + folder_ + "/turn.log",
                                           "--simple-log",
                                           "--no-stdout-log",
                                           "--allow-loopback-peers",
                                           "--no-cli",
                                           "--relay-threads=1"};
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const std::string output = folder_ + "/turnserver.out";
    const pid_t child = fork();
    if (child < 0) {
      error_ = "cannot fork; ";
      return false;
    }
    if (child == 0) {
      // Dies with the test process, and after its bounded life in any case (the alarm survives exec).
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(126);
      alarm(kLifeSeconds);
      FILE* out = std::fopen(output.c_str(), "w");
      if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    pid_ = child;
    return true;
  }

  // Sends Binding requests until one is answered; gives up after about five seconds or when the
  // server has exited.
  bool AnswersStun() {
    port::UdpSocket probe;
    probe.RefuseDualStack();
    std::string error;
    if (!probe.Open(0, error)) {
      error_ = error + "; ";
      return false;
    }
    const port::stun::TransactionId id = {7, 8, 4, 6, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto request = port::stun::Finish(port::stun::NewMessage(port::stun::kBindingRequest, id), {});
    for (int round = 0; round < 50; ++round) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "turnserver exited (status " + std::to_string(status) + "); ";
        return false;
      }
      probe.Send(Address(), request.data(), request.size());
      pollfd waiting{probe.Descriptor(), POLLIN, 0};
      if (poll(&waiting, 1, 100) != 1) continue;
      uint8_t answer[1500];
      port::NetAddress from;
      const long got = probe.Receive(answer, sizeof answer, from);
      port::stun::Message message;
      if (got > 0 && port::stun::Parse(answer, size_t(got), message) && message.transaction == id) return true;
    }
    error_ = "turnserver gave no STUN answer; ";
    return false;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  std::string LogTail() const {
    std::string text;
    for (const char* name : {"/turnserver.out", "/turn.log"}) {
      std::ifstream in(folder_ + name);
      std::stringstream all;
      all << in.rdbuf();
      const std::string log = all.str();
      text += log.size() > 2000 ? log.substr(log.size() - 2000) : log;
    }
    return text;
  }

  std::string username_ = "kestrune-player";
  std::string password_ = "relay-secret-7846";
  std::string realm_ = "relay.kestrune.test";
  std::string folder_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string error_;
};

}  // namespace testsupport
