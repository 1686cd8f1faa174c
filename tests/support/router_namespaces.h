// Three network namespaces for router tests, joined only to each other: "lan" (192.168.77.2) behind
// "router" (192.168.77.1 inside, an ordinary unicast address outside) and "outside" beyond it.
// Names are unique to the test run, and the namespaces go when the object does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The line these tests print when they cannot run.
extern const char kNoNamespacesLine[];

class RouterNamespaces {
 public:
  static constexpr uint32_t kLanAddress = 0xC0A84D02;            // 192.168.77.2
  static constexpr uint32_t kRouterLanAddress = 0xC0A84D01;      // 192.168.77.1
  static constexpr uint32_t kRouterOutsideAddress = 0x2D4D0001;  // 45.77.0.1
  static constexpr uint32_t kOutsideAddress = 0x2D4D0002;        // 45.77.0.2
  static constexpr const char* kRouterLanInterface = "rl0";
  static constexpr const char* kRouterOutsideInterface = "ro0";

  RouterNamespaces() = default;
  ~RouterNamespaces();
  RouterNamespaces(const RouterNamespaces&) = delete;
  RouterNamespaces& operator=(const RouterNamespaces&) = delete;

  // Makes the three and their links; lanRouteOut gives the lan its default route through the
  // router. Then checks that no interface of theirs leads anywhere but to each other.
  bool Make(bool lanRouteOut, std::string& error);

  const std::string& Lan() const { return lan_; }
  const std::string& Router() const { return router_; }
  const std::string& Outside() const { return outside_; }

 private:
  std::vector<std::string> made_;
  std::string lan_, router_, outside_;
};

// Runs work on a thread of its own that has joined the named namespace, and waits for it. Sockets
// made there stay in that namespace whichever thread uses them later. False when it cannot join.
bool RunInNetworkNamespace(const std::string& name, const std::function<void()>& work);

// Runs a program by argument vector (no shell); its exit status, with its output in output.
int RunCommand(const std::vector<std::string>& arguments, std::string* output = nullptr);

}  // namespace testsupport

// Makes the namespaces or ends the test: skipped with the line above, failed under CI.
#define MAKE_ROUTER_NAMESPACES_OR_SKIP(namespaces, lanRouteOut)                                                   \
  do {                                                                                                            \
    std::string namespaceError_;                                                                                  \
    if (!(namespaces).Make((lanRouteOut), namespaceError_)) {                                                     \
      const char* ci_ = std::getenv("CI");                                                                        \
      if (ci_ && std::string(ci_) == "true") FAIL() << testsupport::kNoNamespacesLine << ": " << namespaceError_; \
      std::printf("%s\n", testsupport::kNoNamespacesLine);                                                        \
      GTEST_SKIP() << testsupport::kNoNamespacesLine << " (" << namespaceError_ << ")";                           \
    }                                                                                                             \
  } while (0)
