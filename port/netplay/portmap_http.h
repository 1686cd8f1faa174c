// The little HTTP/1.1 client the UPnP half speaks to a router with: IPv4 literals only, one
// request a connection, every wait bounded by the caller's limit, answers capped at 1 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "port/netplay/net_clock.h"

namespace port::portmap {

constexpr size_t kHttpAnswerCap = 1048576;

struct UrlParts {
  std::string host;
  int port = 80;
  std::string path = "/";
  bool usable = false;
};

// "http://host[:port][/path]"; usable when the host is not empty and the port is 1 to 65535.
UrlParts SplitUrl(const std::string& url);

// The status of the answer to one request, 0 when no HTTP answer came; the answer's body (chunked
// ones decoded) goes to answer, and the connection's own address to localAddress when asked.
// headers are whole lines, each ended by "\r\n".
int HttpRequest(const std::string& url, const std::string& method, const std::string& headers, const std::string& body,
                int limitMs, std::string& answer, uint32_t* localAddress = nullptr,
                const NetClock& clock = SteadyNetClock());

// The status and body of received bytes; 0 when they are not an HTTP answer.
int ReadHttpAnswer(const std::string& received, std::string& body);

// The chunks of a chunked body, up to the chunk of size 0 or the first one not wholly received.
std::string DecodeChunked(const std::string& body);

}  // namespace port::portmap
