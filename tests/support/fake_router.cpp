/*
 * Plays a home router inside a network namespace, answering NAT-PMP requests, SSDP searches and
 * UPnP's HTTP and SOAP requests as a script directs. Start copies the script, opens the sockets
 * inside the router's namespace and only then launches the thread that runs Serve; the HTTP server
 * reaches AnswerHttp through a callback. A client normally goes from an SSDP answer to the
 * description it points to, and from there to the control URL for the SOAP actions. What was
 * received is recorded under mutex_, so tests can read it while the router runs.
 */
#include "tests/support/fake_router.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace testsupport {

namespace {

// Milliseconds on the steady clock, which wall-clock changes do not move. Only differences between
// two values mean anything.
uint64_t SteadyMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Takes address and port in host byte order and returns -1 on failure with nothing left open. The
// socket belongs to the network namespace the calling thread is in, so Start calls this from
// inside the router's.
int BoundUdp(uint32_t address, uint16_t port) {
  const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor == -1) return -1;
  const int yes = 1;
  setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  own.sin_port = htons(port);
  own.sin_addr.s_addr = htonl(address);
  if (bind(descriptor, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// Content-Length is computed from the finished envelope, so inner may have any length. A status
// other than 200 gets the reason text of a 500, the status SoapFault passes.
std::string SoapAnswer(int status, const std::string& inner) {
  const std::string body =
      "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + inner +
      "</s:Body></s:Envelope>\r\n";
  return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Internal Server Error") +
         "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::string SoapFault(const std::string& code) {
  return SoapAnswer(500,
                    "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                    "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                        code +
                        "</errorCode><errorDescription>scripted</errorDescription></UPnPError>"
                        "</detail></s:Fault>");
}

}  // namespace

FakeRouter::~FakeRouter() {
  http_.Stop();
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // Closed only after the join, because Serve polls and reads these descriptors until it sees
  // stop_, within about one 20 ms poll when idle.
  for (const int descriptor : {natPmp_, natPmpAnswer_, ssdp_}) {
    if (descriptor != -1) close(descriptor);
  }
}

std::string FakeRouter::DescriptionUrl() {
  return "http://192.168.77.1:" + std::to_string(kHttpPort) + kDescriptionPath;
}

bool FakeRouter::Start(const RouterNamespaces& namespaces, const FakeRouterScript& script, std::string& error) {
  script_ = script;
  if (script.natPmpAnswersFrom != 0) {
    const uint32_t other = script.natPmpAnswersFrom;
    // Writes the host-order address as dotted text, highest byte first: 0x0A000203 gives the
    // octets 10, 0, 2 and 3.
    const std::string text = std::to_string(other >> 24) + "." + std::to_string((other >> 16) & 255) + "." +
                             std::to_string((other >> 8) & 255) + "." + std::to_string(other & 255) + "/24";
    // The address has to be on the interface before the sockets open, since binding to one the
    // namespace lacks fails.
    if (RunCommand({"ip", "-n", namespaces.Router(), "addr", "add", text, "dev",
                    RouterNamespaces::kRouterLanInterface}) != 0) {
      error = "cannot add the lan's other machine";
      return false;
    }
  }
  bool started = true;
  // A socket stays in the namespace it was created in, so only the opening has to run inside; the
  // serving thread can use the descriptors from anywhere.
  const bool joined = RunInNetworkNamespace(namespaces.Router(), [&] {
    if (script_.natPmp) {
      natPmp_ = BoundUdp(RouterNamespaces::kRouterLanAddress, 5351);
      natPmpAnswer_ = script_.natPmpAnswersFrom ? BoundUdp(script_.natPmpAnswersFrom, 5351) : -1;
      started = started && natPmp_ != -1 && (script_.natPmpAnswersFrom == 0 || natPmpAnswer_ != -1);
    }
    if (script_.upnp) {
      // Bound to any address because searches are sent to the multicast group; a socket bound to
      // the router's own address would not receive them. The membership names the LAN interface,
      // so the join does not depend on the routing table.
      ssdp_ = BoundUdp(INADDR_ANY, 1900);
      ip_mreq group{};
      group.imr_multiaddr.s_addr = htonl(0xEFFFFFFA);
      group.imr_interface.s_addr = htonl(RouterNamespaces::kRouterLanAddress);
      started = started && ssdp_ != -1 && setsockopt(ssdp_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0 &&
                http_.Start(RouterNamespaces::kRouterLanAddress, kHttpPort,
                            [this](const std::string& request) { return AnswerHttp(request); });
    }
  });
  // Sockets opened before the failure stay in their members, and the destructor closes them.
  if (!joined || !started) {
    error = "the fake router cannot open its sockets";
    return false;
  }
  // Started last, so the thread finds the descriptors and the script already set and reads them
  // without a lock.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void FakeRouter::Serve() {
  while (!stop_) {
    // poll ignores negative descriptors, so a protocol the script turns off stays at -1 and needs
    // no case of its own.
    pollfd waiting[2] = {{natPmp_, POLLIN, 0}, {ssdp_, POLLIN, 0}};
    // The 20 ms limit brings the loop back to stop_ even when no datagram arrives.
    if (poll(waiting, 2, 20) <= 0) continue;
    uint8_t data[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    if (waiting[0].revents & POLLIN) {
      const long count = recvfrom(natPmp_, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (count >= 0) AnswerNatPmp(data, count, &from, fromLength);
    }
    if (waiting[1].revents & POLLIN) {
      // recvfrom overwrites the length with the size of the sender's address, so it is reset
      // before the second read.
      fromLength = sizeof from;
      const long count = recvfrom(ssdp_, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (count <= 0) continue;
      const std::string search(reinterpret_cast<const char*>(data), size_t(count));
      // Other SSDP traffic, such as NOTIFY announcements, is neither counted nor answered.
      if (search.compare(0, 8, "M-SEARCH") != 0) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++ssdpSearches_;
      }
      const std::string answer =
          "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " +
          std::string("urn:schemas-upnp-org:device:InternetGatewayDevice:1") +
          "\r\nUSN: uuid:fake-router\r\nLOCATION: " + (script_.location.empty() ? DescriptionUrl() : script_.location) +
          "\r\n\r\n";
      sendto(ssdp_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
  }
}

void FakeRouter::AnswerNatPmp(const uint8_t* data, long count, const void* from, unsigned fromLength) {
  {
    // Recorded before any check, so malformed and unanswered requests also appear in
    // NatPmpRequests with their arrival times.
    std::lock_guard<std::mutex> lock(mutex_);
    natPmpRequests_.push_back({SteadyMs(), std::vector<uint8_t>(data, data + count)});
  }
  // Needs a version and an opcode byte; a version other than 0 gets silence, not an error.
  if (count < 2 || data[0] != 0) return;
  // With the second socket open, answers leave from the other machine's address while requests
  // still arrive at the router's.
  const int answerFrom = natPmpAnswer_ != -1 ? natPmpAnswer_ : natPmp_;
  const auto send = [&](const std::vector<uint8_t>& answer) {
    sendto(answerFrom, answer.data(), answer.size(), 0, static_cast<const sockaddr*>(from), fromLength);
  };
  const uint32_t epoch = 1234;
  if (data[1] == 0 && script_.answerAddressRequests) {
    const uint32_t a = script_.outsideAddress;
    // An answer's opcode is the request's plus 128, and numbers go high byte first: the epoch 1234
    // is 0x04D2, sent as 0, 0, 4, 210.
    send({0, 128, uint8_t(script_.addressResult >> 8), uint8_t(script_.addressResult), 0, 0, uint8_t(epoch >> 8),
          uint8_t(epoch), uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)});
  } else if (data[1] == 1 && count >= 12 && script_.answerMappingRequests) {
    // Grants exactly the outside port asked for: bytes 0x12 and 0x34 give 0x1234, or 4660. A
    // scripted failure reports port 0. The inside port and the lifetime are echoed from the
    // request, and opcode 2, for TCP, gets no answer.
    const uint16_t mapped = script_.mappingResult != 0 ? 0 : uint16_t(data[6] << 8 | data[7]);
    send({0, 129, uint8_t(script_.mappingResult >> 8), uint8_t(script_.mappingResult), 0, 0, uint8_t(epoch >> 8),
          uint8_t(epoch), data[4], data[5], uint8_t(mapped >> 8), uint8_t(mapped), data[8], data[9], data[10],
          data[11]});
  }
}

std::string FakeRouter::AnswerHttp(const std::string& request) {
  // Any GET receives the description, whatever its path.
  if (request.compare(0, 4, "GET ") == 0) {
    // The first service listed has a different type and control URL, so a client that takes the
    // first controlURL instead of matching the service type posts to the wrong place.
    const std::string description =
        "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
        "<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType><deviceList><device>"
        "<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><serviceList><service>"
        "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
        "<controlURL>/ctl/CmnIfCfg</controlURL></service></serviceList><deviceList><device>"
        "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType><serviceList><service>"
        "<serviceType>" +
        std::string(kServiceType) +
        "</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1"
        "</serviceId><controlURL>" +
        script_.controlUrl +
        "</controlURL></service></serviceList></device></deviceList>"
        "</device></deviceList></device></root>\r\n";
    // Sent as one chunk and a closing zero chunk, with the size in hexadecimal: 1000 bytes would
    // be announced as "3e8". There is no Content-Length, so the client has to decode chunks.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
           [&] {
             char size[16];
             std::snprintf(size, sizeof size, "%zx", description.size());
             return std::string(size);
           }() +
           "\r\n" + description + "\r\n0\r\n\r\n";
  }
  // The closing quote of the SOAPAction header is part of the match, so an action whose name
  // merely begins the same way is not taken for this one.
  if (request.find("#AddPortMapping\"") != std::string::npos) {
    std::string code;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Each request takes the next scripted code, and an empty code or the end of the list means
      // success. With {"718", ""} the first request gets fault 718 and all later ones succeed.
      if (addPortMappings_ < script_.addPortMappingErrors.size()) code = script_.addPortMappingErrors[addPortMappings_];
      ++addPortMappings_;
    }
    if (!code.empty()) return SoapFault(code);
    return SoapAnswer(200, std::string("<u:AddPortMappingResponse xmlns:u=\"") + kServiceType + "\"/>");
  }
  if (request.find("#GetExternalIPAddress\"") != std::string::npos) {
    // An empty scripted address makes the router answer with a fault rather than an empty element.
    if (script_.outsideAddressText.empty()) return SoapFault("501");
    return SoapAnswer(200, std::string("<u:GetExternalIPAddressResponse xmlns:u=\"") + kServiceType +
                               "\"><NewExternalIPAddress>" + script_.outsideAddressText +
                               "</NewExternalIPAddress></u:GetExternalIPAddressResponse>");
  }
  if (request.find("#DeletePortMapping\"") != std::string::npos) {
    return SoapAnswer(200, std::string("<u:DeletePortMappingResponse xmlns:u=\"") + kServiceType + "\"/>");
  }
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
}

std::vector<SeenDatagram> FakeRouter::NatPmpRequests() const {
  // Returns a copy made under the lock, so the caller can walk it while Serve keeps adding.
  std::lock_guard<std::mutex> lock(mutex_);
  return natPmpRequests_;
}

int FakeRouter::SsdpSearches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ssdpSearches_;
}

std::vector<std::string> FakeRouter::SoapBodies(const std::string& action) const {
  std::vector<std::string> bodies;
  for (const std::string& request : http_.Requests()) {
    // Uses the same "#action" and quote match as AnswerHttp, so the bodies come from the requests
    // it recognised, including those answered with a fault.
    if (request.find("#" + action + "\"") != std::string::npos) bodies.push_back(BodyOf(request));
  }
  return bodies;
}

}  // namespace testsupport
