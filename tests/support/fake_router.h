// A home router played by a script inside a router namespace: NAT-PMP on 5351, SSDP answers, and a
// UPnP description with SOAP answers over HTTP. It keeps what it was asked, with the times.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/router_namespaces.h"
#include "tests/support/scripted_http_server.h"

namespace testsupport {

struct FakeRouterScript {
  bool natPmp = false;
  bool answerAddressRequests = true;
  uint16_t addressResult = 0;
  uint32_t outsideAddress = RouterNamespaces::kRouterOutsideAddress;
  bool answerMappingRequests = true;
  uint16_t mappingResult = 0;
  // Another machine of the lan that answers in the router's place (0: the router answers).
  uint32_t natPmpAnswersFrom = 0;

  bool upnp = false;
  // The SSDP answers' LOCATION; empty: the router's own description.
  std::string location;
  // The description's control URL of its forwarding service.
  std::string controlUrl = "/ctl/IPConn";
  // The errorCode each AddPortMapping gets in turn; past the end, or empty: the forward is made.
  std::vector<std::string> addPortMappingErrors;
  // What GetExternalIPAddress says; empty: the action fails.
  std::string outsideAddressText = "45.77.0.1";
};

struct SeenDatagram {
  uint64_t atMs = 0;  // the steady clock's milliseconds
  std::vector<uint8_t> bytes;
};

class FakeRouter {
 public:
  static constexpr uint16_t kHttpPort = 5000;
  static constexpr const char* kDescriptionPath = "/rootDesc.xml";
  static constexpr const char* kServiceType = "urn:schemas-upnp-org:service:WANIPConnection:1";

  FakeRouter() = default;
  ~FakeRouter();
  FakeRouter(const FakeRouter&) = delete;
  FakeRouter& operator=(const FakeRouter&) = delete;

  bool Start(const RouterNamespaces& namespaces, const FakeRouterScript& script, std::string& error);

  std::vector<SeenDatagram> NatPmpRequests() const;
  int SsdpSearches() const;
  // The bodies of the SOAP requests for the action, in order.
  std::vector<std::string> SoapBodies(const std::string& action) const;
  int HttpRequestCount() const { return int(http_.Requests().size()); }
  static std::string DescriptionUrl();

 private:
  void Serve();
  void AnswerNatPmp(const uint8_t* data, long count, const void* from, unsigned fromLength);
  std::string AnswerHttp(const std::string& request);

  FakeRouterScript script_;
  int natPmp_ = -1;
  int natPmpAnswer_ = -1;
  int ssdp_ = -1;
  ScriptedHttpServer http_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<SeenDatagram> natPmpRequests_;
  int ssdpSearches_ = 0;
  size_t addPortMappings_ = 0;
};

}  // namespace testsupport
