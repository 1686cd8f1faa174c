// How a running match meets faults of the other side and of strangers: a side that gives up on a
// stalled peer tells it, a player who comes while the match runs is told at once that it is taken,
// and a side that ends before it has a peer sends nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/netplay.h"
#include "port/netplay/udp_socket.h"
#include "tests/port/netplay/match_pair.h"
#include "tests/support/manual_net_clock.h"

namespace {

using port::NetAddress;
using port::Netplay;

TEST(NetplayFaults, TheSideThatGivesUpOnSilenceTellsTheOther) {
  testsupport::MatchPair pair;
  pair.Play(120);
  ASSERT_FALSE(pair.host.match->Stopped());
  // The joiner is stalled (stopped by its system) while the host goes on alone.
  for (int i = 0; i < 5002 && !pair.host.match->Stopped(); ++i) {
    pair.host.match->Ready(pair.host.game.frame);
    pair.clock.Advance(1);
  }
  ASSERT_EQ(pair.host.match->StopText(), "Lost the connection to the other player.");
  // Back again, its first tick reads the host's leave.
  pair.joiner.match->Ready(pair.joiner.game.frame);
  EXPECT_EQ(pair.joiner.match->StopText(), "The other player left.");
  EXPECT_FALSE(pair.joiner.match->Fault());
}

TEST(NetplayFaults, APlayerWhoComesDuringTheMatchIsToldItIsTaken) {
  testsupport::MatchPair pair;
  pair.Play(60);
  port::UdpSocket third;
  std::string error;
  ASSERT_TRUE(third.Open(0, error)) << error;
  const NetAddress host = NetAddress::FromIpv4(0x7F000001, pair.host.match->Socket().LocalPort());
  const std::vector<uint8_t> hello = port::NewDatagram(port::NetKind::kHello);
  std::vector<std::string> reasons;
  uint8_t buffer[512];
  NetAddress from;
  testing::internal::CaptureStderr();
  // Hellos every 100 ms for a second: answered at most every 250 ms.
  for (int i = 0; i < 10; ++i) {
    third.Send(host, hello.data(), hello.size());
    pair.host.match->Ready(pair.host.game.frame);
    for (long n; (n = third.Receive(buffer, sizeof buffer, from)) >= 0;) {
      ASSERT_GE(n, 7);
      ASSERT_EQ(buffer[4], uint8_t(port::NetKind::kStop));
      port::ReadString r(buffer, size_t(n));
      reasons.push_back(r.String());
    }
    pair.clock.Advance(100);
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(reasons.size(), 4u);
  EXPECT_EQ(reasons[0], Netplay::kMatchTaken);
  EXPECT_NE(printed.find(std::string("online: turned away a player: ") + Netplay::kMatchTaken), std::string::npos);
  EXPECT_FALSE(pair.host.match->Stopped()) << "the match goes on";
}

TEST(NetplayFaults, ASideWithoutAPeerLeavesWithoutAWord) {
  testsupport::ManualNetClock clock;
  Netplay match(Netplay::Settings{}, clock);
  std::string error;
  ASSERT_TRUE(match.Socket().Open(0, error)) << error;
  testing::internal::CaptureStderr();
  match.Leave();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
