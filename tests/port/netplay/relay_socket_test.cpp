/*
 * Drives a relay socket against scripted TURN servers on loopback and compares its requests, its
 * state and its printed lines. A table row gets a fresh Rig: starting it sends the first Allocate,
 * the row takes that request from the server, answers it, and pumps the socket so that it reads
 * the answer. These steps have to keep that order, since the packets are real. The socket's timers
 * run on a manual clock; advancing it also makes one tick. The runner captures stderr around the
 * row and compares the whole text. A second table checks which IPv4 addresses count as public.
 */
#include "port/netplay/relay_socket.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/netplay/stun_digests.h"
#include "tests/support/fake_turn_server.h"
#include "tests/support/manual_net_clock.h"

namespace {

using port::NetAddress;
using port::RelayClient;
using testsupport::FakeTurnServer;
using testsupport::TurnRequest;
namespace stun = port::stun;

constexpr uint32_t kPublicRelay = 0xCB007105;  // 203.0.113.5
constexpr uint32_t kPublicPeer = 0xC6336407;   // 198.51.100.7
constexpr uint32_t kLoopback = 0x7F000001;
const char* const kUsername = "player-one";
const char* const kPassword = "secret-pass";
const char* const kRealm = "relay.example";

// Whether MESSAGE-INTEGRITY verifies under the key: the digest of everything before it, with the
// header's length counting up to and including the integrity attribute.
bool IntegrityHolds(const TurnRequest& request, const std::vector<uint8_t>& key) {
  stun::Message message;
  if (!request.Parse(message)) return false;
  const stun::Attribute* integrity = stun::FindAttribute(message, stun::kMessageIntegrity);
  // The comparison at the end reads 20 bytes from the value, the size of a SHA-1 digest, so
  // another length is refused first.
  if (!integrity || integrity->length != 20) return false;
  // The value points into the request's own bytes, just past the attribute's 4-byte header, so
  // this is the offset where the attribute starts.
  const size_t at = size_t(integrity->value - request.bytes.data()) - 4;
  std::vector<uint8_t> signedPart(request.bytes.begin(), request.bytes.begin() + long(at));
  // The length field leaves out the 20-byte message header and takes in the integrity attribute, 4
  // + 20 bytes. With the attribute at offset 100 it becomes 100 - 20 + 24 = 104, written high byte
  // first. A fingerprint that follows is not counted, as the sender adds it after signing.
  const size_t length = at - 20 + 24;
  signedPart[2] = uint8_t(length >> 8);
  signedPart[3] = uint8_t(length);
  const auto digest = stun::HmacSha1(key.data(), key.size(), signedPart.data(), signedPart.size());
  return std::equal(digest.begin(), digest.end(), integrity->value);
}

// Lists the peers of a request in the order they stand in it, without their ports; a request that
// does not parse gives an empty list, which a row then sees as a mismatch.
std::vector<uint32_t> PeerAddresses(const TurnRequest& request) {
  stun::Message message;
  std::vector<uint32_t> peers;
  if (!request.Parse(message)) return peers;
  for (const auto& attribute : message.attributes) {
    if (attribute.type != stun::kXorPeerAddress) continue;
    // FindXorAddress gives one address for a message, so each attribute is wrapped in a message of
    // its own. The transaction id may stay unset, because an IPv4 address is XORed with the fixed
    // magic cookie alone.
    stun::Message one;
    one.attributes = {attribute};
    uint32_t address = 0;
    uint16_t port = 0;
    if (stun::FindXorAddress(one, stun::kXorPeerAddress, address, port)) peers.push_back(address);
  }
  return peers;
}

// A relay socket on the manual clock with its scripted servers.
struct Rig {
  // Declared before the socket, which is constructed with it and must not outlive it.
  testsupport::ManualNetClock clock;
  port::RelaySocket socket{clock};
  std::vector<std::unique_ptr<FakeTurnServer>> servers;
  std::vector<uint8_t> received;
  NetAddress receivedFrom;
  // Lines a case expects after the table's own, for those that name ports the system chose.
  std::string alsoPrinted;

  // Opens the servers and the socket and starts the relay; the first Allocate is on its way when
  // this returns. A failed ASSERT here leaves this function alone, and the row goes on.
  void Start(size_t count, bool relayOnly) {
    std::vector<NetAddress> addresses;
    for (size_t i = 0; i < count; ++i) {
      servers.push_back(std::make_unique<FakeTurnServer>());
      ASSERT_TRUE(servers.back()->IsOpen());
      // The same realm has to be in the 401 answers, because the client derives its key from the
      // realm it is told.
      servers.back()->SignWith(stun::LongTermKey(kUsername, kRealm, kPassword));
      addresses.push_back(servers.back()->Address());
    }
    std::string error;
    ASSERT_TRUE(socket.Open(0, error)) << error;
    // The printed lines are compared whole, whatever the environment running the tests says.
    socket.SetDebug(false);
    socket.StartRelay(addresses, kUsername, kPassword, relayOnly);
  }

  // Takes the next request off the server, so calls must follow the order of sending. A wrong type
  // is reported and the request still returned.
  TurnRequest Expect(size_t server, uint16_t type) {
    TurnRequest request;
    EXPECT_TRUE(servers[server]->Next(request)) << "nothing reached server " << server;
    EXPECT_EQ(request.Type(), type);
    return request;
  }

  // Shows silence by 20 ms of real waiting. A request that does turn up is consumed.
  bool Silent(size_t server) {
    TurnRequest request;
    return !servers[server]->Next(request, 20);
  }

  // Waits (a second at most) for something on either socket, then one Receive into a buffer of
  // the size.
  long Pump(size_t size = 1500) {
    // Direct traffic and relay traffic come in on separate sockets, but one Receive reads both, so
    // the wait has to cover both.
    pollfd waiting[2] = {{socket.Descriptor(), POLLIN, 0}, {socket.RelaysSocket().Descriptor(), POLLIN, 0}};
    poll(waiting, 2, 1000);
    received.assign(size, 0);
    const long got = socket.Receive(received.data(), received.size(), receivedFrom);
    received.resize(got > 0 ? size_t(got) : 0);
    return got;
  }

  // Makes one tick however long the jump, so rows that want each resend go in small steps.
  // Advancing by 0 runs just what is already due.
  void Advance(uint64_t ms) {
    clock.Advance(ms);
    socket.Tick();
  }

  // Plays the usual allocation on the server: 401 with realm and nonce, then success.
  void Allocate(size_t server, uint32_t relayed = kPublicRelay, uint16_t port = 50000) {
    const TurnRequest first = Expect(server, stun::kAllocateRequest);
    servers[server]->Answer(first, FakeTurnServer::Error(first, 401, kRealm, "nonce-1"));
    Pump();
    const TurnRequest signedOne = Expect(server, stun::kAllocateRequest);
    servers[server]->Answer(signedOne, FakeTurnServer::Allocated(signedOne, relayed, port));
    Pump();
    ASSERT_EQ(socket.Client().CurrentState(), RelayClient::kAllocated);
  }
};

// One scripted conversation. The printed text, with the rig's alsoPrinted after it, is all of
// stderr: an empty string means that the row may print nothing else.
struct RelayCase {
  const char* name;
  std::function<void(Rig&)> run;
  const char* printed;
};

const std::vector<RelayCase>& RelayCases() {
  static const std::vector<RelayCase> cases = {
      {"first of two servers silent: the second allocates",
       [](Rig& r) {
         r.Start(2, false);
         r.Expect(0, stun::kAllocateRequest);
         r.Advance(500);
         r.Expect(0, stun::kAllocateRequest);
         r.Advance(700);
         EXPECT_TRUE(r.Silent(1)) << "1200 ms is not yet more than 1200 ms";
         // Drops what the ticks so far resent, so that the silence checked below is about the time
         // after the switch.
         r.servers[0]->Drain();
         // 500 + 700 + 1 = 1201 ms, the first value over the limit.
         r.Advance(1);
         EXPECT_TRUE(r.Silent(0));
         r.Allocate(1);
         EXPECT_EQ(r.socket.RelayAddress(), "203.0.113.5:50000");
       },
       "online: the relay server 1 of 2: no answer; trying the next\n"},

      {"both servers silent: did not answer after about 5.5 s, reported once",
       [](Rig& r) {
         r.Start(2, false);
         r.Advance(1201);
         r.servers[0]->Drain();
         r.Expect(1, stun::kAllocateRequest);
         // The last server gets longer than the 1200 ms of the one before it: ten steps of 500 ms
         // each bring a resend, and the eleventh, at 5500 ms, gives up.
         for (int step = 1; step <= 10; ++step) {
           r.Advance(500);
           r.Expect(1, stun::kAllocateRequest);
         }
         EXPECT_EQ(r.socket.Client().CurrentState(), RelayClient::kAllocating) << "at 5000 ms it still waits";
         r.Advance(500);
         EXPECT_EQ(r.socket.Client().CurrentState(), RelayClient::kFailed);
         EXPECT_EQ(r.socket.Client().Reason(), "the relay server did not answer");
         r.Advance(5000);
         r.Advance(5000);
         EXPECT_TRUE(r.Silent(1));
         EXPECT_TRUE(r.Silent(0));
         EXPECT_EQ(r.socket.RelayAddress(), "");
       },
       "online: the relay server 1 of 2: no answer; trying the next\n"
       "online: the relay stopped: the relay server did not answer\n"},

      {"401 then 438: signed again with the new nonce",
       [](Rig& r) {
         r.Start(1, false);
         const TurnRequest first = r.Expect(0, stun::kAllocateRequest);
         // There is nothing to sign with yet: realm and nonce come with the 401.
         EXPECT_EQ(first.AttributeTypes(), (std::vector<uint16_t>{stun::kRequestedTransport, stun::kFingerprint}));
         r.servers[0]->Answer(first, FakeTurnServer::Error(first, 401, kRealm, "nonce-1"));
         r.Pump();
         const TurnRequest second = r.Expect(0, stun::kAllocateRequest);
         // The order counts: the integrity covers what stands before it, and the fingerprint comes
         // last.
         EXPECT_EQ(second.AttributeTypes(),
                   (std::vector<uint16_t>{stun::kRequestedTransport, stun::kUsername, stun::kRealm, stun::kNonce,
                                          stun::kMessageIntegrity, stun::kFingerprint}));
         EXPECT_EQ(second.Text(stun::kUsername), kUsername);
         EXPECT_EQ(second.Text(stun::kRealm), kRealm);
         EXPECT_EQ(second.Text(stun::kNonce), "nonce-1");
         // A new transaction id keeps a late answer to the earlier request from being taken for
         // this one's.
         EXPECT_NE(second.Transaction(), first.Transaction());
         const auto key = stun::LongTermKey(kUsername, kRealm, kPassword);
         EXPECT_TRUE(IntegrityHolds(second, key));
         r.servers[0]->Answer(second, FakeTurnServer::Error(second, 438, "", "nonce-2"));
         r.Pump();
         const TurnRequest third = r.Expect(0, stun::kAllocateRequest);
         EXPECT_EQ(third.Text(stun::kNonce), "nonce-2");
         EXPECT_EQ(third.Text(stun::kRealm), kRealm) << "a 438 without a realm keeps the one known";
         EXPECT_NE(third.Transaction(), second.Transaction());
         EXPECT_TRUE(IntegrityHolds(third, key));
         r.servers[0]->Answer(third, FakeTurnServer::Allocated(third, kPublicRelay, 50000));
         r.Pump();
         EXPECT_EQ(r.socket.Client().CurrentState(), RelayClient::kAllocated);
       },
       ""},

      {"a fifth 401 or 438 in a row is refused",
       [](Rig& r) {
         r.Start(1, false);
         // Four answers are each met by a signed retry and the fifth ends it. The nonces differ,
         // nonce-0 to nonce-4, so the count decides here and not the repeated nonce of the next
         // row.
         const std::vector<int> codes = {401, 438, 438, 438, 438};
         for (size_t i = 0; i < codes.size(); ++i) {
           const TurnRequest request = r.Expect(0, stun::kAllocateRequest);
           r.servers[0]->Answer(request,
                                FakeTurnServer::Error(request, codes[i], kRealm, "nonce-" + std::to_string(i)));
           r.Pump();
         }
         EXPECT_TRUE(r.Silent(0));
         EXPECT_EQ(r.socket.Client().Reason(), "the relay server refused the credentials");
       },
       "online: the relay stopped: the relay server refused the credentials\n"},

      {"a second 401 with the nonce just signed with: wrong credentials",
       [](Rig& r) {
         r.Start(1, false);
         for (int i = 0; i < 2; ++i) {
           // The first request is unsigned. The second is signed with the nonce just given, so the
           // nonce cannot be stale when it is refused as well.
           const TurnRequest request = r.Expect(0, stun::kAllocateRequest);
           r.servers[0]->Answer(request, FakeTurnServer::Error(request, 401, kRealm, "same-nonce"));
           r.Pump();
         }
         EXPECT_TRUE(r.Silent(0));
         EXPECT_EQ(r.socket.Client().CurrentState(), RelayClient::kFailed);
       },
       "online: the relay stopped: the relay server refused the credentials\n"},

      {"486: would not give an address",
       [](Rig& r) {
         r.Start(1, false);
         const TurnRequest request = r.Expect(0, stun::kAllocateRequest);
         r.servers[0]->Answer(request, FakeTurnServer::Error(request, 486));
         r.Pump();
         EXPECT_EQ(r.socket.Client().Reason(), "the relay server would not give an address (486)");
       },
       "online: the relay stopped: the relay server would not give an address (486)\n"},

      {"an IPv6-only relayed address: would not give an address (0)",
       [](Rig& r) {
         r.Start(1, false);
         const TurnRequest request = r.Expect(0, stun::kAllocateRequest);
         // A success without an IPv4 relayed address is treated as a refusal; there is no error
         // code to show, hence the 0.
         r.servers[0]->Answer(request, FakeTurnServer::AllocatedIpv6Only(request));
         r.Pump();
         EXPECT_EQ(r.socket.RelayAddress(), "");
       },
       "online: the relay stopped: the relay server would not give an address (0)\n"},

      {"a failed first server hands over to the second at once",
       [](Rig& r) {
         r.Start(2, false);
         const TurnRequest request = r.Expect(0, stun::kAllocateRequest);
         r.servers[0]->Answer(request, FakeTurnServer::Error(request, 486));
         r.Pump();
         // No time has passed: reading the 486 makes the client send to the second server, where a
         // silent first server would have cost 1201 ms.
         r.Allocate(1);
       },
       "online: the relay server 1 of 2: the relay server would not give an address (486); trying the next\n"},

      {"keep-alive every 15 s, permission every 240 s, Refresh with LIFETIME 600 every 300 s",
       [](Rig& r) {
         r.Start(1, false);
         r.Allocate(0);
         r.socket.Permit(NetAddress::FromIpv4(kPublicPeer, 7846));
         // Permit only notes the peer; the request goes out with the next tick.
         r.Advance(0);
         const TurnRequest permission = r.Expect(0, stun::kCreatePermissionRequest);
         EXPECT_EQ(PeerAddresses(permission), std::vector<uint32_t>{kPublicPeer});
         EXPECT_EQ(permission.Text(stun::kNonce), "nonce-1");
         r.servers[0]->Answer(permission, FakeTurnServer::Reply(permission, 0x0100));
         r.Pump();
         int permissionStep = 0, refreshStep = 0;
         // Steps of 15001 ms pass the keep-alive limit by 1 ms. The 240 s are first exceeded at
         // step 16 (240016 ms; step 15 is at 225015) and the 300 s at step 20 (300020 ms; step 19
         // is at 285019). Step 21 comes after the refresh, which is why LastRefresh lies one step
         // back.
         for (int step = 1; step <= 21; ++step) {
           r.Advance(15001);
           TurnRequest request;
           std::vector<uint16_t> types;
           while (r.servers[0]->Next(request, 20)) {
             types.push_back(request.Type());
             if (request.Type() == stun::kBindingRequest) {
               EXPECT_EQ(request.AttributeTypes(), std::vector<uint16_t>{stun::kFingerprint});
               continue;
             }
             if (request.Type() == stun::kCreatePermissionRequest) permissionStep = step;
             if (request.Type() == stun::kRefreshRequest) {
               refreshStep = step;
               // 0x00000258 is 600. The length is given because the text starts with zero bytes,
               // where it would otherwise end.
               EXPECT_EQ(request.Text(stun::kLifetime), std::string("\0\0\x02\x58", 4));
             }
             r.servers[0]->Answer(request, FakeTurnServer::Reply(request, 0x0100));
             r.Pump();
           }
           EXPECT_EQ(types.front(), stun::kBindingRequest) << step;
         }
         EXPECT_EQ(permissionStep, 16);
         EXPECT_EQ(refreshStep, 20);
         EXPECT_EQ(r.socket.Client().LastRefresh(), r.clock.Milliseconds() - 15001);
       },
       ""},

      {"a Refresh unanswered for 120 s stops the relay",
       [](Rig& r) {
         r.Start(1, false);
         r.Allocate(0);
         r.Advance(300001);
         const uint64_t sent = r.clock.Milliseconds();
         while (r.socket.Client().CurrentState() == RelayClient::kAllocated && r.clock.Milliseconds() - sent < 130000) {
           r.Advance(1000);
           r.servers[0]->Drain();
         }
         // Resent every 2 s after the first 5 s, so the give-up falls on the first check past 120 s.
         EXPECT_EQ(r.clock.Milliseconds() - sent, 122000u);
         EXPECT_EQ(r.socket.Client().Reason(), "the relay server stopped answering");
       },
       "online: the relay stopped: the relay server stopped answering\n"},

      {"a private peer in another /16 than the private relayed address is never permitted",
       [](Rig& r) {
         r.Start(1, false);
         r.Allocate(0, 0x0A010203);  // 10.1.2.3
         const NetAddress farPeer = NetAddress::FromIpv4(0x0A020005, 7846);
         r.socket.Permit(farPeer);
         EXPECT_EQ(r.socket.Client().Permits(), std::vector<uint32_t>{0x0A020005});
         EXPECT_FALSE(r.socket.Through(farPeer));
         r.Advance(1);
         EXPECT_TRUE(r.Silent(0));
         // Long enough for a permission to come due, yet the keep-alive is all that goes out.
         r.Advance(240001);
         EXPECT_EQ(r.Expect(0, stun::kBindingRequest).Type(), stun::kBindingRequest);
         EXPECT_TRUE(r.Silent(0));
         r.socket.Permit(NetAddress::FromIpv4(0x0A010909, 7846));
         r.Advance(1);
         EXPECT_EQ(PeerAddresses(r.Expect(0, stun::kCreatePermissionRequest)), std::vector<uint32_t>{0x0A010909});
       },
       ""},

      {"relay only: direct while allocating; once allocated plain datagrams dropped, STUN answers kept",
       [](Rig& r) {
         r.Start(1, true);
         r.socket.SetDebug(true);
         port::UdpSocket other;
         std::string error;
         ASSERT_TRUE(other.Open(0, error)) << error;
         const NetAddress otherAddress = NetAddress::FromIpv4(kLoopback, other.LocalPort());
         const NetAddress game = NetAddress::FromIpv4(kLoopback, r.socket.LocalPort());
         EXPECT_EQ(r.socket.Send(otherAddress, "early", 5), 5) << "still allocating: direct";
         r.alsoPrinted = "relay: to 127.0.0.1:" + std::to_string(other.LocalPort()) +
                         " directly (ready 0, failed 0)\n" +
                         "relay: to 198.51.100.7:7846 through the relay (7 bytes)\n";
         uint8_t buffer[64];
         NetAddress from;
         pollfd waiting{other.Descriptor(), POLLIN, 0};
         ASSERT_EQ(poll(&waiting, 1, 1000), 1);
         EXPECT_EQ(other.Receive(buffer, sizeof buffer, from), 5);

         r.Allocate(0);
         // 0 means dropped, not failed; the next line makes sure that nothing went out directly.
         EXPECT_EQ(r.socket.Send(otherAddress, "late", 4), 0) << "the public relay cannot reach loopback";
         EXPECT_EQ(other.Receive(buffer, sizeof buffer, from), -1);
         const NetAddress publicPeer = NetAddress::FromIpv4(kPublicPeer, 7846);
         EXPECT_EQ(r.socket.Send(publicPeer, "relayed", 7), 7);
         const TurnRequest indication = r.Expect(0, stun::kSendIndication);
         EXPECT_EQ(indication.Text(stun::kData), "relayed");
         EXPECT_EQ(PeerAddresses(indication), std::vector<uint32_t>{kPublicPeer});

         other.Send(game, "plain netplay", 13);
         const auto answer = stun::NewMessage(0x0101, {1, 2, 3});
         // Both datagrams wait on the direct socket; the one Receive passes over the plain one and
         // returns the STUN answer.
         other.Send(game, answer.data(), answer.size());
         ASSERT_EQ(r.Pump(), long(answer.size()));
         EXPECT_EQ(r.received, answer);
         EXPECT_EQ(r.receivedFrom, otherAddress);
         EXPECT_EQ(r.socket.Receive(buffer, sizeof buffer, from), -1);
       },
       ""},

      {"without relay only, a peer once heard directly is never relayed",
       [](Rig& r) {
         r.Start(1, false);
         // The relayed address is on loopback too, so that a loopback peer counts as reachable
         // through it.
         r.Allocate(0, kLoopback, 50000);
         port::UdpSocket peer;
         std::string error;
         ASSERT_TRUE(peer.Open(0, error)) << error;
         const NetAddress peerAddress = NetAddress::FromIpv4(kLoopback, peer.LocalPort());
         EXPECT_FALSE(r.socket.Through(peerAddress)) << "not heard through the relay yet";
         // SendRelayed goes through the relay although Through still says no, so the relayed way
         // can be tried before anything was heard on it.
         EXPECT_EQ(r.socket.SendRelayed(peerAddress, "probe", 5), 5);
         const TurnRequest probe = r.Expect(0, stun::kSendIndication);
         EXPECT_EQ(probe.Text(stun::kData), "probe");
         EXPECT_EQ(PeerAddresses(probe), std::vector<uint32_t>{kLoopback});
         r.Advance(0);
         EXPECT_EQ(r.Expect(0, stun::kCreatePermissionRequest).Type(), stun::kCreatePermissionRequest)
             << "the probe's peer is permitted at the next tick";
         const NetAddress relays = NetAddress::FromIpv4(kLoopback, r.socket.RelaysSocket().LocalPort());
         // The server names the peer as the sender, so Receive gives the 2 inner bytes and the
         // peer's address, not the server's.
         r.servers[0]->Send(relays, FakeTurnServer::DataIndication(kLoopback, peer.LocalPort(), {'h', 'i'}));
         ASSERT_EQ(r.Pump(), 2);
         EXPECT_EQ(r.receivedFrom, peerAddress);
         EXPECT_TRUE(r.socket.HeardThrough(peerAddress));
         EXPECT_TRUE(r.socket.Through(peerAddress));
         // The same peer now reaches the direct socket, and from then on that outweighs having
         // been heard through the relay.
         peer.Send(NetAddress::FromIpv4(kLoopback, r.socket.LocalPort()), "direct", 6);
         ASSERT_EQ(r.Pump(), 6);
         EXPECT_TRUE(r.socket.HeardDirectly(peerAddress));
         EXPECT_FALSE(r.socket.Through(peerAddress));
       },
       ""},

      {"a relayed datagram larger than the buffer is dropped, the next one read",
       [](Rig& r) {
         r.Start(1, false);
         r.Allocate(0);
         const NetAddress relays = NetAddress::FromIpv4(kLoopback, r.socket.RelaysSocket().LocalPort());
         // 51 bytes against a buffer of 50: dropped whole rather than cut, and the same Receive
         // goes on to the next.
         r.servers[0]->Send(relays, FakeTurnServer::DataIndication(kPublicPeer, 7846, std::vector<uint8_t>(51, 'x')));
         r.servers[0]->Send(relays, FakeTurnServer::DataIndication(kPublicPeer, 7846, {'s', 'm', 'a', 'l', 'l'}));
         ASSERT_EQ(r.Pump(50), 5);
         EXPECT_EQ(std::string(r.received.begin(), r.received.end()), "small");
         NetAddress resolved;
         std::string error;
         ASSERT_TRUE(port::UdpSocket::Resolve("198.51.100.7", 7846, resolved, error, true)) << error;
         EXPECT_EQ(r.receivedFrom, resolved);
         EXPECT_TRUE(r.socket.HeardThrough(resolved));
       },
       ""},
  };
  return cases;
}

TEST(RelaySocket, ScriptedServer) {
  for (const RelayCase& c : RelayCases()) {
    SCOPED_TRACE(c.name);
    Rig rig;
    testing::internal::CaptureStderr();
    c.run(rig);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, c.printed + rig.alsoPrinted);
  }
}

TEST(RelaySocket, PublicAddresses) {
  const struct {
    uint32_t address;
    bool isPublic;
  } cases[] = {
      {0x00000001, false}, {0x0A000001, false}, {0x7F000001, false}, {0xAC0FFFFF, true}, {0xAC100000, false},
      {0xAC1FFFFF, false}, {0xAC200000, true},  {0xC0A80101, false}, {0xC0A90101, true}, {0xA9FE0001, false},
      {0x643FFFFF, true},  {0x64400000, false}, {0x647FFFFF, false}, {0x64800000, true}, {0xDFFFFFFF, true},
      {0xE0000000, false}, {0xFFFFFFFF, false}, {0x08080808, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(port::IsPublicIpv4(c.address), c.isPublic) << port::DottedQuad(c.address);
  }
}

}  // namespace
