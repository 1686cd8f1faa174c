// The relay client against a real TURN server (Debian's turnserver) on loopback. The client's
// timers run on the manual clock; only the round trips to the server wait, each for a bounded time.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "port/netplay/relay_client.h"
#include "port/netplay/relay_socket.h"
#include "port/netplay/stun_digests.h"
#include "port/netplay/stun_message.h"
#include "tests/support/coturn_server.h"
#include "tests/support/manual_net_clock.h"
#include "tests/support/run_program.h"

namespace {

using port::NetAddress;
using port::RelayClient;
using port::RelaySocket;
using port::UdpSocket;
namespace stun = port::stun;

// Checks MESSAGE-INTEGRITY (under MD5 of username:realm:password) and FINGERPRINT with Python's
// own hmac, hashlib and zlib (Debian's python3), so the check shares no code with the digests under test.
const char* const kIndependentCheck = R"(
import hashlib, hmac, struct, sys, zlib
m = bytes.fromhex(sys.argv[1])
key = hashlib.md5((sys.argv[2] + ':' + sys.argv[3] + ':' + sys.argv[4]).encode()).digest()
at, integrity, fingerprint = 20, None, None
while at + 4 <= len(m):
    kind, length = struct.unpack('>HH', m[at:at + 4])
    if kind == 0x0008: integrity = at
    if kind == 0x8028: fingerprint = at
    at += 4 + ((length + 3) & ~3)
if integrity is None or fingerprint is None: sys.exit(2)
head = bytearray(m[:integrity]); head[2:4] = struct.pack('>H', integrity - 20 + 24)
if hmac.new(key, bytes(head), hashlib.sha1).digest() != m[integrity + 4:integrity + 24]: sys.exit(3)
head = bytearray(m[:fingerprint]); head[2:4] = struct.pack('>H', fingerprint - 20 + 8)
if struct.pack('>I', zlib.crc32(bytes(head)) ^ 0x5354554E) != m[fingerprint + 4:fingerprint + 8]: sys.exit(4)
)";

// Writes two lower-case digits for each byte, the form that bytes.fromhex in the Python check
// reads. The buffer holds the two digits and the terminating zero.
std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char two[3];
  for (const uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    text += two;
  }
  return text;
}

// A timeout (0) and a failed poll (-1) both give false. The returned events are not looked at, so
// an error on the socket also counts as readable and the caller still has to check what Receive
// returns.
bool WaitReadable(int descriptor, int ms) {
  pollfd waiting{descriptor, POLLIN, 0};
  return poll(&waiting, 1, ms) == 1;
}

// Receives on the relay socket until the condition holds or about five seconds have gone.
template <class Condition>
bool PumpUntil(RelaySocket& socket, Condition done, std::vector<uint8_t>* payload = nullptr,
               NetAddress* from = nullptr) {
  // The condition is tested before each round, so one that already holds receives nothing. The
  // bound is 100 rounds of at most 50 ms.
  for (int round = 0; round < 100 && !done(); ++round) {
    // Both the game socket and the relay's own socket are watched, since an answer or a datagram
    // may arrive on either. Receive is called even after a timeout, so it has to return at once
    // when nothing waits.
    pollfd waiting[2] = {{socket.Descriptor(), POLLIN, 0}, {socket.RelaysSocket().Descriptor(), POLLIN, 0}};
    poll(waiting, 2, 50);
    std::vector<uint8_t> buffer(1500);
    NetAddress sender;
    const long got = socket.Receive(buffer.data(), buffer.size(), sender);
    // Each datagram replaces the one before it, so payload and from describe the last one
    // received. A negative result leaves both as they were.
    if (got >= 0 && payload) {
      payload->assign(buffer.begin(), buffer.begin() + got);
      if (from) *from = sender;
    }
  }
  return done();
}

// Drives the client by hand: Poll hands out the request, the test carries it over the socket, and
// Take reads the answer. That lets the test look at each message on its way.
TEST(RelayCoturn, FirstAllocateGets401AndTheSignedOneARelayedLoopbackAddress) {
  testsupport::CoturnServer server;
  ASSERT_TRUE(server.Ready()) << server.Error();
  UdpSocket socket;
  socket.RefuseDualStack();
  std::string error;
  ASSERT_TRUE(socket.Open(0, error)) << error;
  testsupport::ManualNetClock clock;
  RelayClient client;
  client.Restart(clock.Milliseconds(), clock.Nanoseconds(), server.Username(), server.Password());

  // Sends once and waits up to three seconds, with no retry. The answer buffer is cut to the bytes
  // received, and an answer from any other address than the server's counts as a failure.
  const auto exchange = [&](const std::vector<uint8_t>& request, std::vector<uint8_t>& answer) {
    socket.Send(server.Address(), request.data(), request.size());
    answer.assign(1500, 0);
    NetAddress from;
    if (!WaitReadable(socket.Descriptor(), 3000)) return false;
    const long got = socket.Receive(answer.data(), answer.size(), from);
    answer.resize(got > 0 ? size_t(got) : 0);
    return got > 0 && from == server.Address();
  };

  auto out = client.Poll(clock.Milliseconds());
  ASSERT_EQ(out.size(), 1u);
  std::vector<uint8_t> answer;
  ASSERT_TRUE(exchange(out[0], answer));
  stun::Message message;
  ASSERT_TRUE(stun::Parse(answer.data(), answer.size(), message));
  EXPECT_EQ(message.type, 0x0113);
  const stun::Attribute* code = stun::FindAttribute(message, stun::kErrorCode);
  ASSERT_NE(code, nullptr);
  ASSERT_GE(code->length, 4);
  // ERROR-CODE keeps the hundreds in the low three bits of its third byte and the rest in the
  // fourth, so 4 and 1 make 401. The length check above guards these two reads.
  EXPECT_EQ((code->value[2] & 7) * 100 + code->value[3], 401);
  const uint8_t* payload = nullptr;
  size_t length = 0;
  uint32_t peer = 0;
  uint16_t peerPort = 0;
  EXPECT_EQ(client.Take(answer.data(), answer.size(), payload, length, peer, peerPort, clock.Milliseconds()),
            RelayClient::kHandled);
  // The realm and nonce come from the 401 answer. The client needs both to sign its next request,
  // so the answer must go through Take before the next Poll.
  EXPECT_EQ(client.Realm(), server.Realm());
  EXPECT_FALSE(client.Nonce().empty());

  // The clock has not moved, so this request is due because of the 401 and not because a
  // retransmission timer ran out.
  out = client.Poll(clock.Milliseconds());
  ASSERT_EQ(out.size(), 1u);
  stun::Message signedOne;
  ASSERT_TRUE(stun::Parse(out[0].data(), out[0].size(), signedOne));
  std::vector<uint16_t> types;
  for (const auto& attribute : signedOne.attributes) types.push_back(attribute.type);
  // The order matters as well as the set: the integrity covers the attributes before it, and the
  // fingerprint has to come last because it covers everything else.
  EXPECT_EQ(types, (std::vector<uint16_t>{stun::kRequestedTransport, stun::kUsername, stun::kRealm, stun::kNonce,
                                          stun::kMessageIntegrity, stun::kFingerprint}));
  // The script's exit status names the part that failed: 2 for an absent attribute, 3 for the
  // integrity, 4 for the fingerprint. The bytes checked here are the same ones sent to the server
  // below.
  const ProgramResult checked = RunProgram(
      {"/usr/bin/python3", "-c", kIndependentCheck, Hex(out[0]), server.Username(), server.Realm(), server.Password()});
  EXPECT_EQ(checked.status, 0) << checked.err;

  ASSERT_TRUE(exchange(out[0], answer));
  EXPECT_EQ(client.Take(answer.data(), answer.size(), payload, length, peer, peerPort, clock.Milliseconds()),
            RelayClient::kHandled);
  ASSERT_EQ(client.CurrentState(), RelayClient::kAllocated) << client.Reason();
  EXPECT_EQ(client.RelayedAddress(), 0x7F000001u);
  EXPECT_NE(client.RelayedPort(), 0);
}

// The signed Allocate's answer changed on its way, as a tampering step between client and server
// would change it: only the answer as the server signed it is taken, and a changed one leaves the
// request waiting for the true answer.
TEST(RelayCoturn, AnAnswerWithoutTheServersIntegrityIsDropped) {
  // The bytes before the attribute at `at` with a new length and a fingerprint made again over them.
  const auto cutAndFingerprint = [](std::vector<uint8_t> bytes, size_t at) {
    bytes.resize(at);
    // The STUN length leaves out the 20-byte header and counts the 8 bytes of the fingerprint to
    // come: 100 bytes kept give 88. It has to be written before the CRC is taken, because the CRC
    // covers the header too.
    const size_t length = bytes.size() - 20 + 8;
    bytes[2] = uint8_t(length >> 8);
    bytes[3] = uint8_t(length);
    const uint32_t crc = port::stun::Crc32(bytes.data(), bytes.size()) ^ 0x5354554Eu;
    // The attribute's type 0x8028 and length 4 go first, then the CRC with its highest byte first.
    for (const uint8_t b : {0x80, 0x28, 0x00, 0x04}) bytes.push_back(b);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(crc >> shift));
    return bytes;
  };
  struct Case {
    const char* name;
    // The offset points at the attribute's type field, four bytes before its value.
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&, size_t integrityAt)> change;
  };
  const Case cases[] = {
      {"its integrity zeroed and the fingerprint made again",
       [&](const std::vector<uint8_t>& b, size_t at) {
         std::vector<uint8_t> zeroed = b;
         // The 20 bytes of the HMAC follow the 4-byte attribute header. Cutting at at + 24 then
         // keeps the zeroed attribute and replaces the old fingerprint, so the fingerprint is
         // right and only the integrity can get the answer dropped.
         std::fill(zeroed.begin() + long(at) + 4, zeroed.begin() + long(at) + 24, 0);
         return cutAndFingerprint(zeroed, at + 24);
       }},
      {"its integrity left out", [&](const std::vector<uint8_t>& b, size_t at) { return cutAndFingerprint(b, at); }},
      {"its fingerprint broken",
       [](const std::vector<uint8_t>& b, size_t) {
         std::vector<uint8_t> broken = b;
         // The fingerprint ends the message, so flipping its last byte leaves the integrity before
         // it as the server signed it.
         broken.back() ^= 0xFF;
         return broken;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs its own server and client, since each one ends with an allocation made.
    testsupport::CoturnServer server;
    ASSERT_TRUE(server.Ready()) << server.Error();
    UdpSocket socket;
    socket.RefuseDualStack();
    std::string error;
    ASSERT_TRUE(socket.Open(0, error)) << error;
    testsupport::ManualNetClock clock;
    RelayClient client;
    client.Restart(clock.Milliseconds(), clock.Nanoseconds(), server.Username(), server.Password());
    const auto exchange = [&](const std::vector<uint8_t>& request, std::vector<uint8_t>& answer) {
      socket.Send(server.Address(), request.data(), request.size());
      answer.assign(1500, 0);
      NetAddress from;
      if (!WaitReadable(socket.Descriptor(), 3000)) return false;
      const long got = socket.Receive(answer.data(), answer.size(), from);
      answer.resize(got > 0 ? size_t(got) : 0);
      return got > 0;
    };
    const uint8_t* payload = nullptr;
    size_t length = 0;
    uint32_t peer = 0;
    uint16_t peerPort = 0;
    std::vector<uint8_t> answer;
    auto out = client.Poll(clock.Milliseconds());
    ASSERT_EQ(out.size(), 1u);
    ASSERT_TRUE(exchange(out[0], answer));
    // The return value is not needed here; the call is made so that the client learns the realm
    // and nonce for the signed request.
    client.Take(answer.data(), answer.size(), payload, length, peer, peerPort, clock.Milliseconds());
    out = client.Poll(clock.Milliseconds());
    ASSERT_EQ(out.size(), 1u) << "the signed Allocate";
    ASSERT_TRUE(exchange(out[0], answer));
    stun::Message message;
    ASSERT_TRUE(stun::Parse(answer.data(), answer.size(), message));
    ASSERT_EQ(message.type, stun::kAllocateSuccess);
    const stun::Attribute* integrity = stun::FindAttribute(message, stun::kMessageIntegrity);
    ASSERT_NE(integrity, nullptr) << "the server signs its answer";
    // The attribute's value points into answer, so the difference is an offset in the datagram,
    // and 4 less is the start of the attribute. It holds only while answer is not resized or
    // filled again after Parse.
    const size_t integrityAt = size_t(integrity->value - answer.data()) - 4;
    const std::vector<uint8_t> changed = c.change(answer, integrityAt);
    client.Take(changed.data(), changed.size(), payload, length, peer, peerPort, clock.Milliseconds());
    EXPECT_EQ(client.CurrentState(), RelayClient::kAllocating);
    EXPECT_EQ(client.PendingRequests().size(), 1u) << "the Allocate still waits";
    // The unchanged answer to the same request must still be taken, which shows that the dropped
    // one neither used up the request nor failed the client.
    client.Take(answer.data(), answer.size(), payload, length, peer, peerPort, clock.Milliseconds());
    EXPECT_EQ(client.CurrentState(), RelayClient::kAllocated) << client.Reason();
  }
}

// The game socket dual-stack and forced IPv4-only: on the IPv4-only kind the server's answers arrive
// from a 16-byte address, which must still count as the server's.
TEST(RelayCoturn, RelayOnlySocketAndPlainSocketExchangeThroughTheRelay) {
  for (const bool ipv4Only : {false, true}) {
    SCOPED_TRACE(ipv4Only ? "IPv4-only game socket" : "dual-stack game socket");
    testsupport::CoturnServer server;
    ASSERT_TRUE(server.Ready()) << server.Error();
    testsupport::ManualNetClock clock;
    RelaySocket relay(clock);
    // The refusal comes before Open, and StartRelay must give the relay's own socket the same
    // kind, as the DualStack check below confirms.
    if (ipv4Only) relay.RefuseDualStack();
    std::string error;
    ASSERT_TRUE(relay.Open(0, error)) << error;
    relay.SetDebug(true);
    // From here to the end of the capture the outcomes of the relay steps are kept in variables
    // and checked afterwards, so that a failed allocation can show what the relay printed.
    testing::internal::CaptureStderr();
    relay.StartRelay({server.Address()}, server.Username(), server.Password(), true);
    EXPECT_EQ(relay.RelaysSocket().DualStack(), !ipv4Only);
    const bool allocated = PumpUntil(relay, [&] { return relay.Client().CurrentState() == RelayClient::kAllocated; });

    UdpSocket plain;
    ASSERT_TRUE(plain.Open(0, error)) << error;
    NetAddress plainAddress;
    ASSERT_TRUE(UdpSocket::Resolve("127.0.0.1", plain.LocalPort(), plainAddress, error, true)) << error;
    // A TURN server discards datagrams from a peer that has no permission, so the permission has
    // to be confirmed before the plain socket sends.
    relay.Permit(plainAddress);
    const bool permitted = allocated && PumpUntil(relay, [&] { return relay.Client().LastPermission() != 0; });

    std::string host;
    int port = 0;
    UdpSocket::Split(relay.RelayAddress(), host, port);
    NetAddress relayed;
    const bool resolved = UdpSocket::Resolve(host, uint16_t(port), relayed, error, true);
    const std::string hello = "from the plain socket";
    if (resolved) plain.Send(relayed, hello.data(), hello.size());
    std::vector<uint8_t> got;
    NetAddress from;
    // Testing permitted first saves the five seconds of waiting when an earlier step has already
    // failed.
    const bool heard = permitted && PumpUntil(
                                        relay, [&] { return !got.empty(); }, &got, &from);

    const std::string back = "from the relay";
    const long sent = relay.Send(plainAddress, back.data(), back.size());
    std::vector<uint8_t> answer(1500);
    NetAddress answerFrom;
    // Stays at -1 when nothing arrives in time, which makes the length check below stop the test
    // before the text is built.
    long answered = -1;
    if (WaitReadable(plain.Descriptor(), 3000)) answered = plain.Receive(answer.data(), answer.size(), answerFrom);

    // One millisecond past 300 seconds makes the Refresh due without any real waiting. The clock
    // then stands still, so LastRefresh can equal due only through the Refresh that this Tick
    // started.
    clock.Advance(300001);
    relay.Tick();
    const uint64_t due = clock.Milliseconds();
    const bool refreshed = PumpUntil(relay, [&] { return relay.Client().LastRefresh() == due; });
    const std::string printed = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(allocated) << printed << server.Error();
    EXPECT_EQ(host, "127.0.0.1");
    ASSERT_TRUE(permitted);
    ASSERT_TRUE(resolved) << error;
    ASSERT_TRUE(heard);
    EXPECT_EQ(std::string(got.begin(), got.end()), hello);
    // The relay socket reports the peer's own address as the sender, not the server's, so callers
    // can compare it with the address they gave to Permit.
    EXPECT_EQ(from, plainAddress) << "named as Resolve names the peer";
    EXPECT_TRUE(relay.HeardThrough(plainAddress));
    EXPECT_FALSE(relay.HeardDirectly(plainAddress));
    EXPECT_EQ(sent, long(back.size()));
    ASSERT_EQ(answered, long(back.size()));
    EXPECT_EQ(std::string(answer.begin(), answer.begin() + answered), back);
    // The plain socket, on the other hand, sees the relayed address as the sender and never the
    // game socket's.
    EXPECT_EQ(answerFrom, relayed);
    EXPECT_TRUE(refreshed) << "a Refresh after 300 s is sent and answered";
    EXPECT_EQ(relay.Client().CurrentState(), RelayClient::kAllocated) << relay.Client().Reason();

    const std::string peerText = "127.0.0.1:" + std::to_string(plain.LocalPort());
    // The sizes are those of the texts alone, 21 for hello and 14 for back, without the bytes that
    // the relay protocol adds.
    EXPECT_NE(printed.find("relay: from " + peerText + " through the relay (21 bytes)\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("relay: to " + peerText + " through the relay (14 bytes)\n"), std::string::npos) << printed;
    // Debug output names peers and sizes but must not contain the username or password.
    EXPECT_EQ(printed.find(server.Username()), std::string::npos) << printed;
    EXPECT_EQ(printed.find(server.Password()), std::string::npos) << printed;
  }
}

// The server knows the username but not this password, so the signed request is turned down and
// the client has to end in kFailed instead of trying without end.
TEST(RelayCoturn, WrongPasswordIsRefused) {
  testsupport::CoturnServer server;
  ASSERT_TRUE(server.Ready()) << server.Error();
  testsupport::ManualNetClock clock;
  RelaySocket relay(clock);
  std::string error;
  ASSERT_TRUE(relay.Open(0, error)) << error;
  relay.SetDebug(true);
  const std::string wrong = "not-the-password";
  testing::internal::CaptureStderr();
  relay.StartRelay({server.Address()}, server.Username(), wrong, false);
  const bool failed = PumpUntil(relay, [&] { return relay.Client().CurrentState() == RelayClient::kFailed; });
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(failed) << printed;
  EXPECT_EQ(relay.Client().Reason(), "the relay server refused the credentials");
  // Compared whole, so even with debugging on this one line is all that may be printed, and the
  // capture therefore has to begin before StartRelay.
  EXPECT_EQ(printed, "online: the relay stopped: the relay server refused the credentials\n");
  EXPECT_EQ(printed.find(wrong), std::string::npos);
}

}  // namespace
