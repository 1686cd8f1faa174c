/*
 * Carries out one small HTTP exchange over a plain TCP socket within a time limit, and takes URLs
 * and answers apart. HttpRequest splits the URL, connects, sends the request and collects bytes
 * until the other side closes, then passes them to ReadHttpAnswer, which undoes chunked coding
 * where the header names it. A status of 0 stands for every failure, from an unusable URL to a
 * broken answer. One deadline, fixed at the start, covers all the waiting.
 */
#include "port/netplay/portmap_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "port/netplay/portmap.h"

namespace port::portmap {

namespace {

// Waits until the socket is writable (or readable) or the deadline passes.
bool WaitFor(int descriptor, bool writable, uint64_t deadline, const NetClock& clock) {
  const uint64_t now = clock.Milliseconds();
  if (now >= deadline) return false;
  const uint64_t left = deadline - now;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(descriptor, &set);
  // Split because the microseconds must stay below a million: 2800 ms left becomes 2 s and 800000
  // µs.
  timeval wait{time_t(left / 1000), suseconds_t((left % 1000) * 1000)};
  const int ready = select(descriptor + 1, writable ? nullptr : &set, writable ? &set : nullptr, nullptr, &wait);
  // A timeout gives 0 and an error or an interrupting signal gives -1, and both count as not
  // ready.
  return ready == 1;
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

UrlParts SplitUrl(const std::string& url) {
  UrlParts parts;
  static const std::string kScheme = "http://";
  if (url.compare(0, kScheme.size(), kScheme) != 0) return parts;
  const size_t hostStart = kScheme.size();
  const size_t slash = url.find('/', hostStart);
  std::string hostPart = url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
  parts.path = slash == std::string::npos ? "/" : url.substr(slash);
  const size_t colon = hostPart.find(':');
  if (colon != std::string::npos) {
    const std::string portText = hostPart.substr(colon + 1);
    hostPart.resize(colon);
    // A port of six digits or more, or none at all, is out of range either way.
    if (portText.empty() || portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      parts.port = 0;
    } else {
      // Five digits at most, so stoi can't throw; a value such as 99999 is refused by the range
      // check below.
      parts.port = std::stoi(portText);
    }
  }
  parts.host = hostPart;
  parts.usable = !parts.host.empty() && parts.port >= 1 && parts.port <= 65535;
  return parts;
}

// Each chunk is a hexadecimal size line followed by that many bytes: "4\r\nWiki\r\n0\r\n\r\n"
// gives "Wiki". Anything after the digits on the size line is ignored. Broken input ends the
// decoding, and the chunks read so far are returned.
std::string DecodeChunked(const std::string& body) {
  std::string decoded;
  size_t at = 0;
  while (at < body.size()) {
    const size_t lineEnd = body.find("\r\n", at);
    if (lineEnd == std::string::npos) break;
    size_t size = 0;
    size_t digits = 0;
    for (size_t i = at; i < lineEnd && std::isxdigit(static_cast<unsigned char>(body[i])); ++i, ++digits) {
      // Checked before multiplying by 16, so a long run of digits can't overflow the size.
      if (size > (body.size() >> 4)) return decoded;  // larger than anything received
      size = size * 16 + size_t(std::isdigit(static_cast<unsigned char>(body[i])) ? body[i] - '0'
                                                                                  : std::tolower(body[i]) - 'a' + 10);
    }
    if (digits == 0 || size == 0) break;
    const size_t data = lineEnd + 2;
    // A chunk that was cut short is dropped whole. The subtraction can't wrap, because the line
    // end was found inside the body.
    if (size > body.size() - data) break;
    decoded.append(body, data, size);
    at = data + size;
    if (body.compare(at, 2, "\r\n") == 0) at += 2;
  }
  return decoded;
}

int ReadHttpAnswer(const std::string& received, std::string& body) {
  body.clear();
  if (received.compare(0, 5, "HTTP/") != 0) return 0;
  const size_t headerEnd = received.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return 0;
  int status = 0;
  const size_t space = received.find(' ');
  if (space != std::string::npos && space < headerEnd) {
    // Reads at most nine digits, which always fit an int. "HTTP/1.1 200 OK" gives 200.
    for (size_t i = space + 1; i < headerEnd && i < space + 10 && std::isdigit(static_cast<unsigned char>(received[i]));
         ++i) {
      status = status * 10 + (received[i] - '0');
    }
  }
  const std::string header = Lower(received.substr(0, headerEnd));
  const std::string rest = received.substr(headerEnd + 4);
  body = header.find("transfer-encoding: chunked") != std::string::npos ? DecodeChunked(rest) : rest;
  return status;
}

int HttpRequest(const std::string& url, const std::string& method, const std::string& headers, const std::string& body,
                int limitMs, std::string& answer, uint32_t* localAddress, const NetClock& clock) {
  answer.clear();
  const UrlParts parts = SplitUrl(url);
  if (!parts.usable) return 0;
  const uint32_t host = ParseDottedQuad(parts.host);
  // The host must be a dotted address; names aren't looked up.
  if (host == 0) return 0;
  const uint64_t deadline = clock.Milliseconds() + uint64_t(std::max(limitMs, 0));

  const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor == -1) return 0;
  // Closes the socket on every return below.
  struct Closer {
    int descriptor;
    ~Closer() { close(descriptor); }
  } closer{descriptor};
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(parts.port));
  to.sin_addr.s_addr = htonl(host);
  if (connect(descriptor, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    // A non-blocking connect normally reports that it is still in progress, and the socket becomes
    // writable once it has finished.
    if (errno != EINPROGRESS) return 0;
    if (!WaitFor(descriptor, true, deadline, clock)) return 0;
  }
  int error = 0;
  socklen_t errorLength = sizeof error;
  // A failed connect also makes the socket writable, so the pending error tells success from
  // failure.
  if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) return 0;
  // Reports which of this machine's addresses the connection uses, which is the one the other side
  // can reach on that network.
  if (localAddress) {
    sockaddr_in own{};
    socklen_t ownLength = sizeof own;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&own), &ownLength) == 0 && own.sin_family == AF_INET) {
      *localAddress = ntohl(own.sin_addr.s_addr);
    }
  }

  // "Connection: close" matters to the reading below, which takes the end of the stream as the end
  // of the answer. The extra headers must each bring their own line ending.
  const std::string request = method + " " + parts.path + " HTTP/1.1\r\nHost: " + parts.host + ":" +
                              std::to_string(parts.port) + "\r\nConnection: close\r\n" + headers +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t sent = 0;
  while (sent < request.size()) {
    // Without MSG_NOSIGNAL, a connection closed by the other side could end the whole program with
    // SIGPIPE. A send may take just part of the request, so the loop continues from what was sent.
    const ssize_t count = send(descriptor, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (count > 0) {
      sent += size_t(count);
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!WaitFor(descriptor, true, deadline, clock)) return 0;
    } else {
      return 0;
    }
  }

  std::string received;
  char piece[4096];
  // The last piece can carry the text past the cap, so it is trimmed after the loop.
  while (received.size() <= kHttpAnswerCap) {
    const ssize_t count = recv(descriptor, piece, sizeof piece, 0);
    if (count > 0) {
      received.append(piece, size_t(count));
    } else if (count == 0) {
      break;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      // Running out of time ends the reading but not the call: what has arrived is still parsed,
      // and gives 0 if the header is incomplete.
      if (!WaitFor(descriptor, false, deadline, clock)) break;
    } else {
      break;
    }
  }
  if (received.size() > kHttpAnswerCap) received.resize(kHttpAnswerCap);
  return ReadHttpAnswer(received, answer);
}

}  // namespace port::portmap
