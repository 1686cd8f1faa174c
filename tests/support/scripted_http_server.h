// A one-request-a-connection HTTP server for tests: it answers each request with what a handler
// makes of it and keeps every request it read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ScriptedHttpServer {
 public:
  // Whole answer bytes for a whole request (header and body).
  using Handler = std::function<std::string(const std::string& request)>;

  ScriptedHttpServer() = default;
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  // Listens on a host-order IPv4 address and port (0: one the system chooses) in the calling
  // thread's network namespace, and starts answering.
  bool Start(uint32_t address, uint16_t port, Handler handler);

  // Stops answering and waits for an answer under way; the destructor does it too.
  void Stop();

  uint16_t Port() const { return port_; }
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void Answer(int connection);

  Handler handler_;
  int listening_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// The body of a request or an answer, after its empty line.
std::string BodyOf(const std::string& message);

}  // namespace testsupport
