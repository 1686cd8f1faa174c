// The online options of the command line (--host, --join and the --net- options) and the settings'
// built-in service address.
#include "port/netplay/netplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace port {

namespace {

constexpr long long kSaturated = 1ll << 40;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a number as atoi does (blanks, an optional sign, the leading digits) from `text` at `at`,
// moving `at` past it; false, with `at` unmoved, when no digit follows. Too many digits saturate
// instead of overflowing.
bool LeadingNumber(const std::string& text, size_t& at, long long& out) {
  size_t i = at;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), kSaturated);
  out = negative ? -v : v;
  at = i;
  return true;
}

long long AtoiOf(const std::string& text) {
  size_t at = 0;
  long long v = 0;
  return LeadingNumber(text, at, v) ? v : 0;
}

int ClampToInt(long long v) { return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

// A port beyond 16 bits would be cut to another port without a word, so it is refused. 0 stays
// allowed: the system then picks the port.
bool TakePort(const std::string& option, const std::string& text, int& port, std::string* error) {
  const long long v = AtoiOf(text);
  if (v < 0 || v > 65535) {
    if (error) *error = option + " takes a port from 1 to 65535, not '" + text + "'";
    return false;
  }
  port = int(v);
  return true;
}

}  // namespace

std::string DefaultNetService() {
  const char* fromEnvironment = std::getenv("NEMRECOMP_NET_SERVICE");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  // A build setting (port/CMakeLists.txt).
  return KESTRUNE_NET_SERVICE;
}

bool Netplay::Option(int argc, const char* const* argv, int& index, Settings& s, bool& online, std::string* error) {
  if (index < 0 || index >= argc || !argv[index]) return false;
  const std::string word = argv[index];
  const bool hasNext = index + 1 < argc && argv[index + 1];
  // An option's argument is the next word whatever it looks like; without one it is empty and the
  // index stays.
  auto argument = [&]() -> std::string {
    if (!hasNext) return {};
    return argv[++index];
  };

  if (word == "--host") {
    if (hasNext && argv[index + 1][0] != '-') {
      int port = 0;
      if (!TakePort(word, argv[index + 1], port, error)) return false;
      s.port = port;
      ++index;
    }
    s.host = true;
    online = true;
    return true;
  }
  if (word == "--join") {
    s.join = argument();
    s.host = false;
    online = true;
    return true;
  }
  if (word == "--net-port") {
    const int at = index;
    const std::string text = argument();
    int port = 0;
    if (!TakePort(word, text, port, error)) {
      index = at;
      return false;
    }
    s.port = port;
    return true;
  }
  if (word == "--net-delay") {
    s.delay = int(std::clamp<long long>(AtoiOf(argument()), 0, 8));
    return true;
  }
  if (word == "--net-relay") {
    const std::string mode = argument();
    s.relayMode = mode == "only" ? 1 : mode == "off" ? -1 : 0;
    return true;
  }
  if (word == "--net-service") {
    s.service = argument();
    return true;
  }
  if (word == "--net-forward") {
    s.forward = argument() != "off";
    return true;
  }
  if (word == "--net-list") {
    s.listed = true;
    return true;
  }
  if (word == "--net-name") {
    s.name = argument();
    return true;
  }
  if (word == "--net-invite") {
    const std::string invite = argument();
    const size_t colon = invite.find(':');
    s.invitationCode = invite.substr(0, colon);
    s.invitationSender = colon == std::string::npos ? std::string() : invite.substr(colon + 1);
    return true;
  }
  if (word == "--net-invite-name") {
    s.invitedName = argument();
    return true;
  }
  if (word == "--net-arcade") return true;
  if (word == "--net-fake") {
    // As many of LAG:JITTER:LOSS as the text begins with; the others keep their values.
    const std::string text = argument();
    int* const fields[] = {&s.latency, &s.jitter, &s.loss};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        if (at >= text.size() || text[at] != ':') break;
        ++at;
      }
      long long v = 0;
      if (!LeadingNumber(text, at, v)) break;
      *fields[i] = ClampToInt(v);
    }
    return true;
  }
  return false;
}

}  // namespace port
