// The system's own UPnP and NAT-PMP daemon as the router of a RouterNamespaces set: its netfilter
// chains, its own configuration and lease file in the test's scratch folder, and its end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/router_namespaces.h"

namespace testsupport {

class MiniupnpdRouter {
 public:
  static constexpr uint16_t kHttpPort = 5000;

  MiniupnpdRouter() = default;
  ~MiniupnpdRouter();
  MiniupnpdRouter(const MiniupnpdRouter&) = delete;
  MiniupnpdRouter& operator=(const MiniupnpdRouter&) = delete;

  // False with the reason when the daemon is not installed.
  static bool Installed(std::string& reason);
  // Whether a missing daemon fails the test rather than skipping it: RECOMP_TEST_REQUIRE_ROUTER=1,
  // set where the installer has run (make test, CI).
  static bool Required();

  // Loads the chains, starts the daemon in the router namespace and waits until its HTTP port
  // takes connections from the lan.
  bool Start(const RouterNamespaces& namespaces, std::string& error);

  static std::string DescriptionUrl();
  // What the daemon wrote, for a failure's message.
  std::string Log() const;
  // The forwards the router holds now, one line each: the address translations in its netfilter
  // chain and the entries of its lease file. Empty when it holds none.
  std::vector<std::string> Forwards() const;

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::string routerNamespace_;
};

}  // namespace testsupport
