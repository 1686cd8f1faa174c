/*
 * Checks the UDP socket with real datagrams on loopback, both as a dual-stack socket and as an
 * IPv4-only one. A test picks the kind, opens on port 0, reads the port the system gave and sends
 * to an address made by Resolve. The rule behind most of it is that a sender and a looked-up peer
 * compare equal, so IPv4 addresses are held in their IPv6-mapped form on either kind of socket.
 * The rest covers failed sends, a port in use and splitting "host:port" text.
 */
#include "port/netplay/udp_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/loopback_ports.h"

namespace {

using port::NetAddress;
using port::UdpSocket;

// Waits (up to a second, for the kernel, not for a timer of the code) until a datagram is there.
long ReceiveOne(UdpSocket& socket, std::vector<uint8_t>& data, NetAddress& from) {
  pollfd waiting{socket.Descriptor(), POLLIN, 0};
  // A timeout and a failed poll both give -1, before the data is touched.
  if (poll(&waiting, 1, 1000) != 1) return -1;
  data.assign(1500, 0);
  const long got = socket.Receive(data.data(), data.size(), from);
  if (got >= 0) data.resize(size_t(got));
  return got;
}

// Uses EXPECT because ASSERT needs a function that returns nothing. After a failed lookup the
// address is still returned and the test goes on with it.
NetAddress Resolved(const std::string& host, uint16_t port) {
  NetAddress address;
  std::string error;
  EXPECT_TRUE(UdpSocket::Resolve(host, port, address, error, false)) << error;
  return address;
}

void OpenOrFail(UdpSocket& socket, bool ipv4Only) {
  // Has to come before Open, which creates the socket. DualStack is checked below so that a silent
  // fallback to IPv4 does not pass as dual stack.
  if (ipv4Only) socket.RefuseDualStack();
  std::string error;
  ASSERT_TRUE(socket.Open(0, error)) << error;
  ASSERT_NE(socket.LocalPort(), 0);
  ASSERT_EQ(socket.DualStack(), !ipv4Only);
}

TEST(UdpSocket, LoopbackDatagramsArriveFromTheResolvedSender) {
  for (const char* host : {"127.0.0.1", "::1"}) {
    SCOPED_TRACE(host);
    UdpSocket a, b;
    OpenOrFail(a, false);
    OpenOrFail(b, false);
    const std::string text = "hello";
    ASSERT_EQ(a.Send(Resolved(host, b.LocalPort()), text.data(), text.size()), long(text.size()));
    std::vector<uint8_t> data;
    NetAddress from;
    ASSERT_EQ(ReceiveOne(b, data, from), long(text.size()));
    EXPECT_EQ(std::string(data.begin(), data.end()), text);
    EXPECT_EQ(from, Resolved(host, a.LocalPort()));
    // Receive does not wait: with an empty queue it returns -1 at once. That is why ReceiveOne
    // polls first.
    EXPECT_EQ(b.Receive(data.data(), data.size(), from), -1) << "nothing more waits";
  }
}

TEST(UdpSocket, ResolvedIpv4IsTheMappedFormWithItsIpv4Form) {
  const NetAddress address = Resolved("127.0.0.1", 7846);
  // 28 is the size of sockaddr_in6, for an IPv4 host too, since it is stored as ::ffff:127.0.0.1.
  EXPECT_EQ(address.length, 28);
  sockaddr_in6 six;
  std::memcpy(&six, address.storage, sizeof six);
  EXPECT_EQ(six.sin6_family, AF_INET6);
  EXPECT_EQ(ntohs(six.sin6_port), 7846);
  EXPECT_EQ(six.sin6_flowinfo, 0u);
  EXPECT_EQ(six.sin6_scope_id, 0u);
  const uint8_t mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
  EXPECT_EQ(std::memcmp(six.sin6_addr.s6_addr, mapped, 16), 0);
  // The unused rest of the storage must be zero, so that equal addresses are equal over all of
  // their bytes.
  for (size_t i = sizeof six; i < sizeof address.storage; ++i) ASSERT_EQ(address.storage[i], 0) << i;
  ASSERT_TRUE(address.hasIpv4);
  EXPECT_EQ(address.ipv4.sin_family, AF_INET);
  EXPECT_EQ(ntohs(address.ipv4.sin_port), 7846);
  EXPECT_EQ(ntohl(address.ipv4.sin_addr.s_addr), 0x7F000001u);

  const NetAddress six1 = Resolved("::1", 7846);
  EXPECT_EQ(six1.length, 28);
  // ::1 is not a mapped address, so there is no IPv4 form that an IPv4-only socket could send to.
  EXPECT_FALSE(six1.hasIpv4);
  EXPECT_NE(six1, address);
}

// On the IPv4-only socket the system reports a 16-byte sender; kept as it was, it would never equal
// the peer that was looked up (length 28), so answers from that peer would all be missed.
TEST(UdpSocket, SenderFrom127001EqualsTheResolvedPeerOnBothKinds) {
  for (const bool ipv4Only : {false, true}) {
    SCOPED_TRACE(ipv4Only ? "IPv4 only" : "dual stack");
    UdpSocket receiver, sender;
    OpenOrFail(receiver, ipv4Only);
    OpenOrFail(sender, true);
    // The target is in mapped form while the sender is IPv4 only, so Send has to use the address's
    // IPv4 form here.
    ASSERT_EQ(sender.Send(Resolved("127.0.0.1", receiver.LocalPort()), "ping", 4), 4);
    std::vector<uint8_t> data;
    NetAddress from;
    ASSERT_EQ(ReceiveOne(receiver, data, from), 4);
    EXPECT_EQ(from, Resolved("127.0.0.1", sender.LocalPort()));

    // And the answer to that sender goes back the way it came.
    ASSERT_EQ(receiver.Send(from, "pong", 4), 4);
    NetAddress back;
    ASSERT_EQ(ReceiveOne(sender, data, back), 4);
    EXPECT_EQ(back, Resolved("127.0.0.1", receiver.LocalPort()));
  }
}

TEST(UdpSocket, Ipv4OnlySendToIpv6FailsAndIsReportedOnce) {
  UdpSocket socket;
  OpenOrFail(socket, true);
  socket.SetName("the relay's");
  const NetAddress six = Resolved("::1", 7846);
  testing::internal::CaptureStderr();
  // Both sends fail in the same way, but only the first may print; otherwise a lost route would
  // fill the log.
  const long first = socket.Send(six, "x", 1);
  const long second = socket.Send(six, "x", 1);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_LT(first, 0);
  EXPECT_LT(second, 0);
  const std::string start = "online: the relay's socket could not send (";
  ASSERT_EQ(printed.compare(0, start.size(), start), 0) << printed;
  // The first line break is also the last character, so exactly one line was printed. The reason
  // in the brackets comes from the system and is not compared.
  EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
  EXPECT_EQ(printed.substr(printed.size() - 2), ")\n");
}

TEST(UdpSocket, APortInUseGivesItsText) {
  testsupport::HeldUdpPort held;
  ASSERT_NE(held.Port(), 0);
  // Opening must fail for both kinds; a dual-stack socket must not quietly end up on a port that
  // is taken.
  for (const bool ipv4Only : {false, true}) {
    UdpSocket socket;
    if (ipv4Only) socket.RefuseDualStack();
    std::string error;
    EXPECT_FALSE(socket.Open(held.Port(), error));
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(error, "cannot use UDP port " + std::to_string(held.Port()) + " (is another copy of the game using it?)");
  }
  UdpSocket closed;
  // A socket that was never opened reports port 0 instead of failing.
  EXPECT_EQ(closed.LocalPort(), 0);
}

TEST(UdpSocket, SplitCases) {
  struct Case {
    const char* text;
    const char* host;
    int port;  // the port before the call is 99
  };
  // A port is read only after a single colon or after "]:", so a bare IPv6 address stays whole and
  // keeps the old port. Digits count up to the first other character ("12ab" gives 12), and none
  // at all give 0. The long number ends at 1000000, which does not overflow an int and is still
  // plainly out of range.
  const Case cases[] = {
      {"192.0.2.7:7846", "192.0.2.7", 7846},
      {"192.0.2.7:", "192.0.2.7", 0},
      {"192.0.2.7:12ab", "192.0.2.7", 12},
      {"[2001:db8::1]:7846", "2001:db8::1", 7846},
      {"[2001:db8::1]", "2001:db8::1", 99},
      {"[2001:db8::1]x7846", "2001:db8::1", 99},
      {"2001:db8::1", "2001:db8::1", 99},
      {"[::1", "::1", 99},
      {"ab", "ab", 99},
      {"", "", 99},
      {"host.example", "host.example", 99},
      {"h:99999999999999999999", "h", 1000000},
  };
  for (const Case& c : cases) {
    // Starting values that no case expects from a written result, so an argument Split leaves
    // alone can be told from one it sets.
    std::string host = "unchanged";
    int port = 99;
    UdpSocket::Split(c.text, host, port);
    EXPECT_EQ(host, c.host) << '"' << c.text << '"';
    EXPECT_EQ(port, c.port) << '"' << c.text << '"';
  }
}

}  // namespace
