/*
 * Runs a small HTTP server on one background thread that takes connections one after another.
 * Start binds and listens before the thread begins, so a client may connect as soon as it returns
 * true. For each connection the thread reads a request, records it, and sends back what the
 * handler returns. Waits on sockets are cut into 20 ms polls so that the stop flag is noticed
 * soon.
 */
#include "tests/support/scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace testsupport {

namespace {

// The Content-Length of a request's header, 0 when it has none.
size_t ContentLength(const std::string& header) {
  std::string lower = header;
  // Header names are case-insensitive, so the search runs on a lowered copy.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find("content-length:");
  if (at == std::string::npos) return 0;
  // 15 is the length of "content-length:"; strtoul skips the blank after it and stops at the line
  // end.
  return size_t(std::strtoul(lower.c_str() + at + 15, nullptr, 10));
}

}  // namespace

std::string BodyOf(const std::string& message) {
  const size_t end = message.find("\r\n\r\n");
  return end == std::string::npos ? "" : message.substr(end + 4);
}

ScriptedHttpServer::~ScriptedHttpServer() { Stop(); }

void ScriptedHttpServer::Stop() {
  // The thread must have ended before the descriptor it polls is closed. A second call finds
  // nothing to join or close.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listening_ != -1) close(listening_);
  listening_ = -1;
}

bool ScriptedHttpServer::Start(uint32_t address, uint16_t port, Handler handler) {
  handler_ = std::move(handler);
  listening_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listening_ == -1) return false;
  const int yes = 1;
  setsockopt(listening_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  own.sin_port = htons(port);
  own.sin_addr.s_addr = htonl(address);
  socklen_t length = sizeof own;
  if (bind(listening_, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 || listen(listening_, 8) != 0 ||
      getsockname(listening_, reinterpret_cast<sockaddr*>(&own), &length) != 0) {
    return false;
  }
  // For port 0 this is where the system's choice becomes known.
  port_ = ntohs(own.sin_port);
  thread_ = std::thread([this] { Serve(); });
  return true;
}

std::vector<std::string> ScriptedHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void ScriptedHttpServer::Serve() {
  while (!stop_) {
    pollfd waiting{listening_, POLLIN, 0};
    if (poll(&waiting, 1, 20) != 1) continue;
    const int connection = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection == -1) continue;
    Answer(connection);
    close(connection);
  }
}

void ScriptedHttpServer::Answer(int connection) {
  std::string request;
  char piece[4096];
  // Bounded so a client that never finishes cannot hold the server past its test.
  for (int waits = 0; waits < 100 && !stop_;) {
    const size_t headerEnd = request.find("\r\n\r\n");
    // With the empty line found at 40 and a Content-Length of 12, the request is whole at 40 + 4 +
    // 12 = 56 bytes.
    if (headerEnd != std::string::npos &&
        request.size() >= headerEnd + 4 + ContentLength(request.substr(0, headerEnd))) {
      break;
    }
    pollfd waiting{connection, POLLIN, 0};
    if (poll(&waiting, 1, 20) != 1) {
      // Only silent polls count: 100 of 20 ms allow about two seconds of silence in total.
      ++waits;
      continue;
    }
    const ssize_t count = recv(connection, piece, sizeof piece, 0);
    if (count <= 0) break;
    request.append(piece, size_t(count));
  }
  {
    // Recorded before the answer goes out, so a client holding its answer finds the request in
    // Requests(). The lock is released before the handler runs, so the handler may call Requests()
    // too.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  const std::string answer = handler_(request);
  size_t sent = 0;
  while (sent < answer.size()) {
    // send may take only part of the answer; MSG_NOSIGNAL turns a vanished client into an error
    // instead of a SIGPIPE that ends the test.
    const ssize_t count = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) break;
    sent += size_t(count);
  }
}

}  // namespace testsupport
