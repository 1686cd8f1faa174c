/*
 * Obtains a UDP port forward from the home router and later asks for its removal, working over
 * non-blocking sockets against a deadline. Forward runs NAT-PMP requests and an SSDP search side
 * by side in one loop; a search answer that passes TrustedLocation gives the description URL for a
 * single UPnP attempt. The outcome is a Mapping, which the caller keeps because Remove needs its
 * router, ports and service details. Between the two calls, CompleteFromSeenAs can fill in an
 * outside address the router didn't give. Addresses are in host order throughout and are converted
 * where they enter or leave a socket structure.
 */
#include "port/netplay/portmap.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/portmap_http.h"
#include "port/netplay/portmap_upnp.h"

namespace port::portmap {

const char kPrivateOutsideSentence[] =
    ", a private one: another router (or the provider's NAT) is in front of it, and the forward doesn't reach "
    "past that";

namespace {

// Any routable address finds the way out; connecting a UDP socket sends nothing.
constexpr uint32_t kRouteProbeAddress = 0xC0000201;  // 192.0.2.1
constexpr uint16_t kRouteProbePort = 53;
constexpr uint32_t kSsdpGroup = 0xEFFFFFFA;  // 239.255.255.250
constexpr uint16_t kSsdpPort = 1900;
// In seconds, so a forward is asked for two hours at a time.
constexpr uint32_t kNatPmpLifetime = 7200;
constexpr int kEarlyEndMs = 1500;
constexpr int kLongestWaitMs = 50;

const char* const kSearchTargets[] = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
};

class Socket {
 public:
  // Non-blocking matters: the loops in Forward read until recvfrom returns -1, and a blocking
  // socket would hold them there past the deadline.
  Socket() : descriptor_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Socket() {
    if (descriptor_ != -1) close(descriptor_);
  }
  // The object owns its descriptor, and a copy would close the same number twice.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Descriptor() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ != -1; }
  void Close() {
    if (descriptor_ != -1) close(descriptor_);
    // Marks the socket as closed, so the destructor doesn't close a number the system may have
    // given to something else by then. SendTo and ReceiveFrom then do nothing on it.
    descriptor_ = -1;
  }

 private:
  int descriptor_;
};

sockaddr_in Ipv4(uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  return to;
}

void SendTo(const Socket& socket, uint32_t address, uint16_t port, const void* data, size_t size) {
  if (!socket.IsOpen()) return;
  const sockaddr_in to = Ipv4(address, port);
  sendto(socket.Descriptor(), data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

long ReceiveFrom(const Socket& socket, void* buffer, size_t size, uint32_t& sender) {
  if (!socket.IsOpen()) return -1;
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const long count = recvfrom(socket.Descriptor(), buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length);
  // A failed read or a sender that isn't IPv4 gives 0.
  sender = count >= 0 && from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
  return count;
}

// The connect makes the system choose a route and with it a source address, which getsockname then
// reads back. The result is 0 when any step fails, for example when there is no route out.
uint32_t FindLocalAddress() {
  Socket probe;
  if (!probe.IsOpen()) return 0;
  const sockaddr_in to = Ipv4(kRouteProbeAddress, kRouteProbePort);
  if (connect(probe.Descriptor(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return 0;
  sockaddr_in own{};
  socklen_t length = sizeof own;
  if (getsockname(probe.Descriptor(), reinterpret_cast<sockaddr*>(&own), &length) != 0) return 0;
  return ntohl(own.sin_addr.s_addr);
}

void PutBig16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value >> 8);
  at[1] = uint8_t(value);
}

void PutBig32(uint8_t* at, uint32_t value) {
  PutBig16(at, value >> 16);
  PutBig16(at + 2, value);
}

// High byte first: the bytes 0x1F 0x90 give 0x1F90, which is 8080. The bytes are joined one by
// one, so the datagram needs no alignment.
uint32_t Big16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }
uint32_t Big32(const uint8_t* at) { return Big16(at) << 16 | Big16(at + 2); }

// Fills a NAT-PMP request for a UDP mapping: byte 0 stays 0 as the version and byte 1 is the
// opcode. The external port is a wish, and the router may grant another. A lifetime of 0 asks for
// the mapping to be deleted, which is how Remove uses it.
void MappingRequest(uint8_t request[12], uint16_t internalPort, uint16_t externalPort, uint32_t lifetime) {
  std::fill(request, request + 12, 0);
  request[1] = 1;
  PutBig16(request + 4, internalPort);
  PutBig16(request + 6, externalPort);
  PutBig32(request + 8, lifetime);
}

std::string SearchDatagram(const char* target) {
  return std::string("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\nST: ") +
         target + "\r\n\r\n";
}

// An SSDP answer is believed only when its description lies on the machine that answered, at a
// home-network address: the description's host is where every later request goes.
bool TrustedLocation(const std::string& location, uint32_t sender) {
  const UrlParts parts = SplitUrl(location);
  if (!parts.usable) return false;
  const uint32_t host = ParseDottedQuad(parts.host);
  // A host name parses to 0 and is refused here. Loopback is ruled out separately because
  // IsPrivate counts it as private.
  return host != 0 && host == sender && IsPrivate(host) && (host >> 24) != 127;
}

uint64_t Since(uint64_t start, const NetClock& clock) { return clock.Milliseconds() - start; }

}  // namespace

uint32_t ParseDottedQuad(const std::string& text) {
  uint32_t address = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return 0;
      ++at;
    }
    size_t digits = 0;
    uint32_t value = 0;
    // Stopping after four digits keeps the value at 9999 or less, so it can't overflow before the
    // check against 255.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 4) {
      value = value * 10 + uint32_t(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return 0;
    address = address << 8 | value;
  }
  return at == text.size() ? address : 0;
}

bool IsPrivate(uint32_t address) {
  const auto in = [address](uint32_t network, int bits) {
    return (address >> (32 - bits)) == (network >> (32 - bits));
  };
  return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10) || in(0x7F000000, 8) ||
         in(0xA9FE0000, 16);
}

// Goes through the answer line by line and compares the first nine characters without regard to
// case. The first matching header decides, even when its value is blank.
std::string LocationOf(const std::string& answer) {
  size_t at = 0;
  while (at <= answer.size()) {
    size_t end = answer.find('\n', at);
    if (end == std::string::npos) end = answer.size();
    const std::string line = answer.substr(at, end - at);
    // After a last line without a newline this is one past the size, which ends the loop.
    at = end + 1;
    if (line.size() <= 9) continue;
    std::string head = line.substr(0, 9);
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (head != "location:") continue;
    const size_t first = line.find_first_not_of(" \t", 9);
    if (first == std::string::npos) return "";
    // Lines are split at '\n', so the '\r' of an HTTP line ending is still there and has to be
    // trimmed off the URL.
    const size_t last = line.find_last_not_of(" \t\r");
    return last == std::string::npos || last < first ? "" : line.substr(first, last - first + 1);
  }
  return "";
}

void AddNote(std::string& text, const std::string& note) {
  // The test looks for the note anywhere in the text, so a note that is part of a longer one isn't
  // added either.
  if (note.empty() || text.find(note) != std::string::npos) return;
  if (!text.empty()) text += "; ";
  text += note;
}

bool ReadNatPmpAnswer(const uint8_t* data, size_t count, NatPmpAnswer& answer) {
  // Cleared first, so a refused datagram leaves opcode 0 and no values from an earlier answer.
  answer = NatPmpAnswer{};
  if (count < 8 || data[0] != 0) return false;
  // Each kind of answer has its own least length, checked before its fields are read, so a short
  // datagram is never read past its end. A non-zero result code still counts as an answer and
  // returns true; the caller has to look at it.
  if (data[1] == 128 && count >= 12) {
    answer.opcode = 128;
    answer.result = uint16_t(Big16(data + 2));
    answer.externalAddress = Big32(data + 8);
    return true;
  }
  if (data[1] == 129 && count >= 16) {
    answer.opcode = 129;
    answer.result = uint16_t(Big16(data + 2));
    answer.internalPort = uint16_t(Big16(data + 8));
    answer.mappedPort = uint16_t(Big16(data + 10));
    return true;
  }
  return false;
}

// Each turn of the loop sends what is due, reads the NAT-PMP answers, reads the search answers,
// tries UPnP once if a description is known, and then sleeps briefly. A NAT-PMP answer pair or a
// UPnP forward that is ok ends it. Otherwise it runs to the early end or the deadline, and the
// notes are put together afterwards.
Mapping Forward(uint16_t port, int limitMs, const Options& options, const NetClock& clock) {
  Mapping result;
  const uint64_t start = clock.Milliseconds();
  const uint64_t deadline = start + uint64_t(std::max(limitMs, 0));
  const auto left = [&] {
    const uint64_t now = clock.Milliseconds();
    return now >= deadline ? 0 : int(deadline - now);
  };

  const uint32_t local = options.localAddress != 0 ? options.localAddress : FindLocalAddress();
  if (local == 0) {
    result.note = "no network leads out";
    return result;
  }

  Socket natPmp;
  Socket ssdp;
  if (options.search && ssdp.IsOpen()) {
    const sockaddr_in own = Ipv4(local, 0);
    const in_addr interface { htonl(local) };
    const unsigned char ttl = 2;
    // The search is tied to the interface of the local address, so that it goes out where the
    // router is expected on a machine with several networks. If that fails, the search is given up
    // while NAT-PMP carries on.
    if (bind(ssdp.Descriptor(), reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
        setsockopt(ssdp.Descriptor(), IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) != 0 ||
        setsockopt(ssdp.Descriptor(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
      ssdp.Close();
    }
  } else {
    ssdp.Close();
  }

  std::vector<uint32_t> gateways;
  if (options.router != 0) {
    gateways.push_back(options.router);
  } else if (options.search) {
    gateways.push_back((local & 0xFFFFFF00u) | 1u);
  }
  const uint16_t natPmpPort = uint16_t(options.natPmpPort);

  std::string descriptionUrl = options.descriptionUrl;
  bool upnpTried = false;
  std::string upnpNote;
  bool natPmpAnswered = false;
  bool externalKnown = false;
  uint32_t externalAddress = 0;
  uint16_t externalPort = 0;
  bool mappingRefused = false;
  int lastMappingCode = 0;
  uint32_t natPmpRouter = 0;
  int round = 0;
  uint64_t lastRound = 0;

  while (clock.Milliseconds() < deadline) {
    // UDP may be lost, so requests are repeated up to six times with growing gaps: the first at
    // once, the second after 500 ms, each later one after 1000 ms. With a limit of 2800 ms that
    // makes rounds at about 0, 500, 1500 and 2500 ms.
    if (round < 6 && (round == 0 || Since(lastRound, clock) >= uint64_t(250u << std::min(round, 2)))) {
      uint8_t mappingRequest[12];
      MappingRequest(mappingRequest, port, port, kNatPmpLifetime);
      const uint8_t addressRequest[2] = {0, 0};
      for (const uint32_t gateway : gateways) {
        if (!externalKnown) SendTo(natPmp, gateway, natPmpPort, addressRequest, sizeof addressRequest);
        SendTo(natPmp, gateway, natPmpPort, mappingRequest, sizeof mappingRequest);
      }
      if (ssdp.IsOpen() && descriptionUrl.empty() && round < 2) {
        for (const char* target : kSearchTargets) {
          const std::string search = SearchDatagram(target);
          SendTo(ssdp, kSsdpGroup, kSsdpPort, search.data(), search.size());
        }
      }
      lastRound = clock.Milliseconds();
      ++round;
    }

    uint8_t datagram[2048];
    uint32_t sender = 0;
    // Reads everything that is waiting. The address and the mapping come as separate answers in
    // either order, perhaps in different turns, so what they say is kept in variables outside the
    // loop.
    for (long count; (count = ReceiveFrom(natPmp, datagram, sizeof datagram, sender)) >= 0;) {
      // Only the gateways asked may answer: anyone else on the network could claim to be the router.
      if (std::find(gateways.begin(), gateways.end(), sender) == gateways.end()) continue;
      NatPmpAnswer answer;
      if (!ReadNatPmpAnswer(datagram, size_t(count), answer)) continue;
      if (answer.opcode == 128) {
        if (answer.result == 0) {
          externalKnown = true;
          externalAddress = answer.externalAddress;
        }
      } else {
        lastMappingCode = answer.result;
        if (answer.result != 0) mappingRefused = true;
        // The router may grant a different port from the one asked for, and this is the one the
        // other side must use.
        if (answer.result == 0) externalPort = answer.mappedPort;
      }
      natPmpAnswered = true;
      natPmpRouter = sender;
    }

    // Both halves are needed, since the outside text joins the address from one answer to the port
    // from the other.
    if (externalKnown && externalPort != 0) {
      result = Mapping{};
      result.method = "NAT-PMP";
      result.made = true;
      result.router = DottedQuad(natPmpRouter);
      result.routerPort = natPmpPort;
      result.internalClient = DottedQuad(local);
      result.internalPort = port;
      result.externalPort = externalPort;
      result.external = AddressText(externalAddress, externalPort);
      // The forward exists, so made stays true and it can be taken away later, but ok stays false
      // because the address can't be reached from the internet.
      if (IsPrivate(externalAddress)) {
        result.note =
            "NAT-PMP: the router's own address outside is " + DottedQuad(externalAddress) + kPrivateOutsideSentence;
      } else {
        result.ok = true;
      }
      break;
    }

    // Doesn't run when the options already gave a description. Answers that fail the check are
    // skipped, and the first good one ends the reading.
    while (descriptionUrl.empty()) {
      char answer[2048];
      const long count = ReceiveFrom(ssdp, answer, sizeof answer - 1, sender);
      if (count < 0) break;
      const std::string location = LocationOf(std::string(answer, size_t(count)));
      if (location.empty() || !TrustedLocation(location, sender)) continue;
      descriptionUrl = location;
      if (std::find(gateways.begin(), gateways.end(), sender) == gateways.end()) {
        gateways.push_back(sender);
        round = std::min(round, 3);
      }
    }

    if (!descriptionUrl.empty() && !upnpTried) {
      upnpTried = true;
      // UPnP works within this same loop, so it is handed just the time that remains.
      Mapping upnp = ForwardUpnp(descriptionUrl, port, left(), local, clock);
      if (upnp.made) {
        result = upnp;
        if (result.ok) break;
      }
      upnpNote = upnp.note.empty() ? "UPnP: no use" : upnp.note;
      // Without a known router or a search there are no gateways to ask, and the given description
      // has now been used, so nothing more can arrive.
      if (options.router == 0 && !options.search) break;
    }

    // After 1500 ms the loop goes on only while NAT-PMP has answered without refusing a mapping,
    // as the missing half may still come.
    if (Since(start, clock) >= uint64_t(kEarlyEndMs) && !(natPmpAnswered && !mappingRefused) &&
        (descriptionUrl.empty() || upnpTried)) {
      break;
    }

    // The short cap brings the loop back in time for the next round of requests even when no
    // datagram arrives.
    const int wait = std::min(left(), kLongestWaitMs);
    if (wait <= 0) break;
    fd_set readable;
    FD_ZERO(&readable);
    int highest = -1;
    for (const Socket* socket : {&natPmp, &ssdp}) {
      if (!socket->IsOpen()) continue;
      FD_SET(socket->Descriptor(), &readable);
      highest = std::max(highest, socket->Descriptor());
    }
    timeval timeout{0, suseconds_t(wait) * 1000};
    // The result isn't needed: the next turn reads both sockets until they are empty. With neither
    // socket open, highest is -1 and this is a plain sleep.
    select(highest + 1, &readable, nullptr, nullptr, &timeout);
  }

  natPmp.Close();
  ssdp.Close();
  if (!result.ok) {
    std::string note = result.note;
    if (upnpTried) {
      AddNote(note, upnpNote);
    } else if (options.search || !options.descriptionUrl.empty()) {
      AddNote(note, "UPnP: no router answered the search");
    }
    // Code 0 means the last mapping answer was no refusal, or that none came, so neither case is
    // reported as a no.
    if (natPmpAnswered && lastMappingCode > 0) {
      AddNote(note, "NAT-PMP: the router said no (result " + std::to_string(lastMappingCode) + ")");
    } else if (!natPmpAnswered && !gateways.empty()) {
      AddNote(note, "NAT-PMP: no answer");
    }
    result.note = note;
  }
  return result;
}

void Remove(const Mapping& mapping, int limitMs, const NetClock& clock) {
  if (!mapping.made) return;
  if (mapping.method == "UPnP") {
    const SoapArguments arguments = {
        {"NewRemoteHost", ""}, {"NewExternalPort", std::to_string(mapping.externalPort)}, {"NewProtocol", "UDP"}};
    std::string answer;
    SoapCall(mapping.controlUrl, mapping.serviceType, "DeletePortMapping", arguments, limitMs, answer, nullptr, clock);
    return;
  }
  const uint32_t router = ParseDottedQuad(mapping.router);
  // The port is checked before it is narrowed to 16 bits, where 65537 would turn into 1.
  if (router == 0 || mapping.routerPort <= 0 || mapping.routerPort > 65535) return;
  Socket socket;
  if (!socket.IsOpen()) return;
  uint8_t removal[12];
  MappingRequest(removal, uint16_t(mapping.internalPort), 0, 0);
  SendTo(socket, router, uint16_t(mapping.routerPort), removal, sizeof removal);
  // Gives the router up to 250 ms to answer. The answer isn't read, so the caller doesn't learn
  // whether the removal worked.
  const int wait = std::max(0, std::min(limitMs, 250));
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket.Descriptor(), &readable);
  timeval timeout{0, suseconds_t(wait) * 1000};
  select(socket.Descriptor() + 1, &readable, nullptr, nullptr, &timeout);
}

bool CompleteFromSeenAs(Mapping& mapping, const std::string& seenAs) {
  if (mapping.ok || !mapping.made || !mapping.external.empty() || seenAs.empty()) return false;
  const size_t colon = seenAs.rfind(':');
  const uint32_t address = ParseDottedQuad(seenAs.substr(0, colon));
  if (address == 0 || IsPrivate(address)) return false;
  mapping.external = DottedQuad(address) + ":" + std::to_string(mapping.externalPort);
  mapping.ok = true;
  mapping.method += " (its address outside as the STUN servers saw it)";
  return true;
}

}  // namespace port::portmap
