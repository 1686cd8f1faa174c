// The router forward against the system's own UPnP and NAT-PMP daemon playing the router: the
// forward is made and reaches the lan from outside, and after Remove it no longer does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "port/netplay/net_address.h"
#include "port/netplay/portmap.h"
#include "tests/support/miniupnpd_router.h"
#include "tests/support/router_namespaces.h"

namespace {

using port::portmap::Mapping;
using port::portmap::Options;
using testsupport::MiniupnpdRouter;
using testsupport::RouterNamespaces;
using testsupport::RunInNetworkNamespace;

constexpr uint16_t kGamePort = 7846;

int BoundUdp(uint16_t port) {
  const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  own.sin_port = htons(port);
  if (descriptor != -1 && bind(descriptor, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// Sends one datagram from a fresh socket of the outside namespace (a new source port, so no
// earlier translation of the router applies) and tells whether the lan's socket got it within
// the wait.
bool ReachesTheLan(const RouterNamespaces& namespaces, int lanSocket, uint16_t externalPort, int waitMs) {
  EXPECT_TRUE(RunInNetworkNamespace(namespaces.Outside(), [&] {
    const int outside = BoundUdp(0);
    ASSERT_NE(outside, -1);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(externalPort);
    to.sin_addr.s_addr = htonl(RouterNamespaces::kRouterOutsideAddress);
    const char hello[] = "hello";
    EXPECT_EQ(sendto(outside, hello, sizeof hello, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), long(sizeof hello));
    close(outside);
  }));
  pollfd waiting{lanSocket, POLLIN, 0};
  if (poll(&waiting, 1, waitMs) != 1) return false;
  char got[64];
  return recv(lanSocket, got, sizeof got, 0) == long(sizeof "hello");
}

struct DaemonCase {
  const char* name;
  bool upnpAlone;
};

class PortmapMiniupnpd : public testing::TestWithParam<DaemonCase> {};

TEST_P(PortmapMiniupnpd, ForwardReachesTheLanUntilRemoved) {
  std::string reason;
  if (!MiniupnpdRouter::Installed(reason)) {
    if (MiniupnpdRouter::Required()) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  RouterNamespaces namespaces;
  MAKE_ROUTER_NAMESPACES_OR_SKIP(namespaces, true);
  MiniupnpdRouter router;
  std::string error;
  ASSERT_TRUE(router.Start(namespaces, error)) << error;

  Options options;
  if (GetParam().upnpAlone) {
    options.descriptionUrl = MiniupnpdRouter::DescriptionUrl();
    options.search = false;
  }
  Mapping mapping;
  int lanSocket = -1;
  ASSERT_TRUE(RunInNetworkNamespace(namespaces.Lan(), [&] {
    lanSocket = BoundUdp(kGamePort);
    mapping = port::portmap::Forward(kGamePort, port::portmap::kForwardLimitMs, options);
  }));
  ASSERT_NE(lanSocket, -1);
  EXPECT_TRUE(mapping.made) << mapping.note << "\n" << router.Log();
  EXPECT_TRUE(mapping.ok) << mapping.note;
  if (GetParam().upnpAlone) {
    EXPECT_EQ(mapping.method, "UPnP");
  }
  EXPECT_EQ(mapping.internalClient, "192.168.77.2");
  EXPECT_EQ(mapping.internalPort, kGamePort);
  ASSERT_GT(mapping.externalPort, 0);
  EXPECT_EQ(mapping.external,
            port::AddressText(RouterNamespaces::kRouterOutsideAddress, uint16_t(mapping.externalPort)));

  EXPECT_TRUE(ReachesTheLan(namespaces, lanSocket, uint16_t(mapping.externalPort), 2000)) << router.Log();
  ASSERT_TRUE(RunInNetworkNamespace(namespaces.Lan(), [&] { port::portmap::Remove(mapping, 800); }));
  // What the router no longer forwards it drops; a datagram would come within a moment.
  EXPECT_FALSE(ReachesTheLan(namespaces, lanSocket, uint16_t(mapping.externalPort), 300)) << router.Log();
  close(lanSocket);
}

INSTANTIATE_TEST_SUITE_P(Daemon, PortmapMiniupnpd,
                         testing::Values(DaemonCase{"AsTheMatchAsks", false}, DaemonCase{"ByUpnpAlone", true}),
                         [](const testing::TestParamInfo<DaemonCase>& info) { return info.param.name; });

}  // namespace
