// The start of a match on a manual clock: the --join texts, the host's checks of a Hello and the
// Stop texts they give, the Welcome and the state transfer in chunks, the joiner's checks of a
// Welcome, the timers of the wait, a whole start between two match objects, and the online
// object's waiting lines and readout.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/game_side/features.h"
#include "console/runtime/runtime.h"
#include "port/netplay/datagrams.h"
#include "port/netplay/netplay.h"
#include "port/netplay/online.h"
#include "port/netplay/udp_socket.h"
#include "port/port.h"
#include "port/netplay/service_introduction.h"
#include "tests/support/fake_net_game.h"
#include "tests/support/fake_online_service.h"
#include "tests/support/manual_net_clock.h"
#include "tests/support/scoped_variable.h"

namespace {

using port::NetAddress;
using port::Netplay;
using port::NetKind;

constexpr uint32_t kLoopback = 0x7F000001;

// Builds a Hello field by field, so a test can spoil one value and keep the others right. The host
// reads the fields by position, so the order of the pushes is part of the format. The name is
// fixed to "Joe", which the host's chat is later expected to show.
std::vector<uint8_t> Hello(int protocol, const std::string& id, uint32_t signature, const std::string& version,
                           const std::string& parts) {
  std::vector<uint8_t> d = port::NewDatagram(NetKind::kHello);
  port::PushU16(d, uint16_t(protocol));
  port::PushString(d, id);
  port::PushU32(d, signature);
  port::PushString(d, version);
  port::PushString(d, "Joe");
  port::PushString(d, parts);
  return d;
}

// A test's end of the conversation: a plain socket that plays the other side by hand.
struct Wire {
  // Port 0 lets the system pick a free port, so several Wires can live in one test and runs don't
  // collide. The check is an EXPECT because gtest's ASSERT macros return from the function and
  // can't be used in a constructor.
  Wire() {
    std::string error;
    EXPECT_TRUE(socket.Open(0, error)) << error;
  }
  NetAddress Address() const { return NetAddress::FromIpv4(kLoopback, socket.LocalPort()); }
  void SendTo(uint16_t port, const std::vector<uint8_t>& d) {
    socket.Send(NetAddress::FromIpv4(kLoopback, port), d.data(), d.size());
  }
  // Drains the socket: it reads until Receive gives a negative number, so a second call returns
  // only what arrived since the first. With nothing waiting the result is empty, and callers must
  // check that before they index into it.
  std::vector<std::vector<uint8_t>> Received() {
    std::vector<std::vector<uint8_t>> all;
    std::vector<uint8_t> buffer(2048);
    NetAddress from;
    for (long n; (n = socket.Receive(buffer.data(), buffer.size(), from)) >= 0;)
      all.emplace_back(buffer.begin(), buffer.begin() + n);
    return all;
  }
  port::UdpSocket socket;
};

// Reads the text of a Stop, whose first and only field is that string. The reader is given the
// whole datagram, header included, and the kind isn't checked here: callers compare byte 4 first.
std::string StopReason(const std::vector<uint8_t>& d) {
  port::ReadString r(d.data(), d.size());
  return r.String();
}

// A host that has already begun, with the service off, so that a joiner can reach it only by its
// address. Tests change the fake game's fields after this constructor has run, which works for
// what the host reads later, when a Hello arrives.
struct HostSide {
  explicit HostSide(int delay = 2) {
    Netplay::Settings s;
    s.host = true;
    // Any free port: tests ask Port() for the real one after Begin has opened the socket.
    s.port = 0;
    s.delay = delay;
    s.service = "off";
    s.name = "Hostess";
    match = std::make_unique<Netplay>(s, clock);
    std::string error;
    // Keeps the log lines of Begin out of what a test captures afterwards. gtest allows one stderr
    // capture at a time, so a HostSide has to be built before a test starts its own.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(match->Begin(game, error)) << error;
    testing::internal::GetCapturedStderr();
  }
  uint16_t Port() const { return match->Socket().LocalPort(); }
  // One step of the host's wait. The result is 0 while it still waits, 1 once the match is on and
  // -1 when it failed. The error text is dropped, so a test that needs it must call Waiting
  // itself.
  int Pass() {
    std::string error;
    return match->Waiting(game, error);
  }
  // The match is built with a reference to this clock, so the clock is declared before it: members
  // are destroyed in reverse order, and the match goes first.
  testsupport::ManualNetClock clock;
  FakeNetGame game;
  std::unique_ptr<Netplay> match;
};

// A text is taken as a code or as an address. Case and spaces in a code don't matter: "ab cd ef"
// is shown as ABC-DEF. An address without a port gets 7846, and one in brackets is IPv6. A code
// gives no candidates yet, since the host's addresses come later from the service, while a typed
// address is itself the one candidate.
TEST(NetplayStart, JoinTexts) {
  const struct {
    std::string join, service, status, error;
    size_t candidates;
  } cases[] = {
      {"abc-def", "http://127.0.0.1:1", "Joining match ABC-DEF", "", 0},
      {"ab cd ef", "http://127.0.0.1:1", "Joining match ABC-DEF", "", 0},
      {"abc-def", "off", "", "Joining by a code needs the online service, which --net-service off turned off.", 0},
      {"192.168.1.5", "off", "Joining 192.168.1.5 (UDP port 7846)", "", 1},
      {"192.168.1.5:9000", "off", "Joining 192.168.1.5 (UDP port 9000)", "", 1},
      {"[::1]:9001", "off", "Joining ::1 (UDP port 9001)", "", 1},
  };
  // The STUN servers a code's jobs look for: closed loopback ports.
  testsupport::ScopedVariable stun("NEMRECOMP_NET_STUN", "127.0.0.1:1,127.0.0.1:2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.join);
    testsupport::ManualNetClock clock;
    Netplay::Settings s;
    s.join = c.join;
    // The rows with a typed address leave the forward allowed, so the later check that no forward
    // job started tests the address path and not just this setting.
    s.service = c.service;
    // A code would ask the home router for a forward; tests never reach a router of their own.
    s.forward = c.service == "off";
    Netplay match(s, clock);
    FakeNetGame game;
    std::string error;
    testing::internal::CaptureStderr();
    const bool begun = match.Begin(game, error);
    testing::internal::GetCapturedStderr();
    // Begin must fail exactly in the row that expects an error text, and leave the text empty in
    // the others.
    EXPECT_EQ(begun, c.error.empty());
    EXPECT_EQ(error, c.error);
    if (begun) {
      EXPECT_EQ(match.Start().StatusText(), c.status);
      EXPECT_EQ(match.Start().IntroStep(), c.candidates == 0 ? 1 : 0) << "only a code goes through the service";
      EXPECT_FALSE(match.Start().Introduction()->ForwardJob().Started()) << "a typed address starts no job";
    }
    // Checked after a failed Begin too: the refused code leaves no candidates, and the joining
    // side has slot 1 in either case.
    EXPECT_EQ(match.Start().Candidates().size(), c.candidates);
    EXPECT_EQ(match.OwnSlot(), 1);
  }
  // The dash goes in after the third letter of a six-letter code. A text of another length, such
  // as these five letters, comes back unchanged.
  EXPECT_EQ(port::ShownCode("ABCDEF"), "ABC-DEF");
  EXPECT_EQ(port::ShownCode("ABCDE"), "ABCDE");
}

// Most rows spoil one thing in an otherwise good Hello. A signature that differs leads to the
// parts being compared, to find words for the difference: first disc, then second disc, and the
// plain "different builds" when the parts are absent or equal. The last row shows that with equal
// signatures differing parts don't matter.
TEST(NetplayStart, TheHostsChecksOfAHello) {
  const std::string first = "FAKE DISC (T-1 V1.000)";
  const std::string extra = "EXTRA DISC (T-2 V1.000)";
  const struct {
    const char* name;
    int protocol;
    std::string id, version;
    bool sameSignature;
    // One line per disc, each ended by a newline. A first disc alone is therefore its name and two
    // newlines, the second line being empty. A wholly empty text means that no parts were sent.
    std::string parts;
    // The host's discs in the same order: the first, then the second, with an empty string for no
    // second disc.
    std::vector<std::string> hostParts;
    std::string stop;  // empty: welcomed
  } cases[] = {
      {"protocol 2", 2, "fake", "0.4.0", true, "", {first, ""}, "The two copies of the game are different versions: update both."},
      {"version 0.3.9", 3, "fake", "0.3.9", true, "", {first, ""},
       "The other player has version 0.3.9 and this one 0.4.0: both need the same version."},
      {"another game", 3, "other", "0.4.0", true, "", {first, ""}, "The other player started other, this side fake."},
      {"no parts", 3, "fake", "0.4.0", false, "", {first, ""},
       "The two copies of the game are different builds: use the same release on both."},
      {"the same parts", 3, "fake", "0.4.0", false, first + "\n\n", {first, ""},
       "The two copies of the game are different builds: use the same release on both."},
      {"first disc", 3, "fake", "0.4.0", false, "OTHER (T-9 V1.000)\n\n", {first, ""},
       "The two players have different discs of the game: the host " + first +
           ", the joining player OTHER (T-9 V1.000). Both need the same one."},
      {"second discs", 3, "fake", "0.4.0", false, first + "\nX2\n", {first, extra},
       "The two players have different second discs: the host " + extra + ", the joining player X2. Both need the same one."},
      {"the host's second disc", 3, "fake", "0.4.0", false, first + "\n\n", {first, extra},
       "The host has the second disc, " + extra +
           ", beside the game's and the joining player doesn't. It adds to the game, so both need it, or neither: put "
           "a copy beside the joining player's disc, or take it away from the other."},
      {"the joiner's second disc", 3, "fake", "0.4.0", false, first + "\n" + extra + "\n", {first, ""},
       "The joining player has the second disc, " + extra +
           ", beside the game's and the host doesn't. It adds to the game, so both need it, or neither: put a copy "
           "beside the host's disc, or take it away from the other."},
      {"the same signature with other parts", 3, "fake", "0.4.0", true, "ELSE\n\n", {first, ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostSide host;
    // Set after Begin and before the first Pass, so the host has to read its parts when it judges
    // the Hello.
    host.game.buildParts = c.hostParts;
    Wire joiner;
    // The signature 1 stands for another build. It works as long as the fake game's own hash is a
    // different number.
    joiner.SendTo(host.Port(), Hello(c.protocol, c.id, c.sameSignature ? host.game.buildHash : 1, c.version, c.parts));
    testing::internal::CaptureStderr();
    EXPECT_EQ(host.Pass(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const auto got = joiner.Received();
    // Stops the test before got[0] is read from an empty list.
    ASSERT_FALSE(got.empty());
    if (c.stop.empty()) {
      // Byte 4 of a datagram is its kind, the last byte of the five-byte header.
      EXPECT_EQ(got[0][4], uint8_t(NetKind::kWelcome));
      EXPECT_TRUE(host.match->Start().PeerHeard());
      EXPECT_EQ(host.match->Chat().PeerName(), "Joe");
    } else {
      EXPECT_EQ(got[0][4], uint8_t(NetKind::kStop));
      EXPECT_EQ(StopReason(got[0]), c.stop);
      // Compares the whole captured text, so one more log line of any sort in this pass fails the
      // row.
      EXPECT_EQ(err, "online: turned away a player: " + c.stop + "\n");
      EXPECT_FALSE(host.match->Start().PeerHeard());
      // The same player again is answered again, but not logged again.
      joiner.SendTo(host.Port(), Hello(c.protocol, c.id, c.sameSignature ? host.game.buildHash : 1, c.version, c.parts));
      testing::internal::CaptureStderr();
      EXPECT_EQ(host.Pass(), 0);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      const auto again = joiner.Received();
      ASSERT_FALSE(again.empty());
      EXPECT_EQ(StopReason(again[0]), c.stop);
    }
  }
}

// Follows the state transfer from the host's end: bursts of 32 chunks, repeated until an
// acknowledgement moves the start forward. The test plays the joiner by hand and decides when the
// host hears from it.
TEST(NetplayStart, TheHostsWelcomeChunksAndSilence) {
  HostSide host;
  // Bytes that do not compress: the packed board takes 100 chunks.
  std::mt19937 random(7);
  host.game.boardMemories.resize(102000);
  for (uint8_t& b : host.game.boardMemories) b = uint8_t(random());
  Wire joiner, third;
  const auto hello = Hello(3, "fake", host.game.buildHash, "0.4.0", "");
  joiner.SendTo(host.Port(), hello);
  testing::internal::CaptureStderr();
  host.Pass();
  ASSERT_EQ(host.match->Start().ChunkCount(), 100u);
  // Picks out the state chunks and skips other kinds, such as the Welcome that comes ahead of the
  // first burst. The index is in bytes 5 and 6, low byte first: bytes 44 and 1 make 44 + 256 =
  // 300.
  auto chunkIndexes = [](const std::vector<std::vector<uint8_t>>& got) {
    std::vector<uint32_t> indexes;
    for (const auto& d : got)
      if (d[4] == uint8_t(NetKind::kStateChunk)) indexes.push_back(uint32_t(d[5] | d[6] << 8));
    return indexes;
  };
  // The 32 indexes in a row that one burst should hold: burst(40) is 40 to 71. That stays below
  // the 100 chunks here, so no burst in this test is cut short by the end of the state.
  auto burst = [](uint32_t from) {
    std::vector<uint32_t> v;
    for (uint32_t i = from; i < from + 32; ++i) v.push_back(i);
    return v;
  };
  // The first burst goes out in the same pass that answers the Hello, with no wait for an
  // acknowledgement.
  EXPECT_EQ(chunkIndexes(joiner.Received()), burst(0));

  // Somebody else's Hello gets neither a Welcome nor a Stop.
  third.SendTo(host.Port(), hello);
  // After 41 ms the next burst is due. Nothing was acknowledged, so it starts at chunk 0 again:
  // lost chunks are made good by repeating them.
  host.clock.Advance(41);
  host.Pass();
  EXPECT_TRUE(third.Received().empty());
  EXPECT_EQ(chunkIndexes(joiner.Received()), burst(0));

  std::vector<uint8_t> ack = port::NewDatagram(NetKind::kChunkAck);
  // The number is the chunk the joiner needs next, so 40 says that 0 to 39 have arrived and the
  // next burst starts at 40.
  port::PushU32(ack, 40);
  joiner.SendTo(host.Port(), ack);
  host.clock.Advance(41);
  host.Pass();
  EXPECT_EQ(chunkIndexes(joiner.Received()), burst(40));
  ack = port::NewDatagram(NetKind::kChunkAck);
  // An older acknowledgement that arrives late. It must not pull the transfer back, so the burst
  // still starts at 40 and not at 30.
  port::PushU32(ack, 30);
  joiner.SendTo(host.Port(), ack);
  host.clock.Advance(41);
  host.Pass();
  EXPECT_EQ(chunkIndexes(joiner.Received()), burst(40));

  // Dropped after more than 5000 ms of silence.
  host.clock.Advance(5000);
  host.Pass();
  EXPECT_TRUE(host.match->Start().PeerHeard());
  host.clock.Advance(1);
  host.Pass();
  EXPECT_FALSE(host.match->Start().PeerHeard());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("online: the other player went quiet before the match began\n"), std::string::npos) << err;
}

// Builds a Welcome with protocol 3, the delay in one byte, the shared features as name=value
// pairs, the two sizes, then the game's and the host's names. With whole false the last two bytes
// are cut off, so the host's name ends too early.
std::vector<uint8_t> Welcome(int delay, uint32_t boardSize, uint32_t packedSize, bool whole = true) {
  std::vector<uint8_t> d = port::NewDatagram(NetKind::kWelcome);
  port::PushU16(d, 3);
  port::PushU8(d, uint8_t(delay));
  port::PushString(d, "online_first_to=1,widescreen=0,");
  port::PushU32(d, boardSize);
  port::PushU32(d, packedSize);
  port::PushString(d, "Fake (Test)");
  port::PushString(d, "Hostess");
  if (!whole) d.resize(d.size() - 2);
  return d;
}

// Only the delay is put right, from 12 down to 8. A size or a text that can't be true ends the
// wait with -1. The limit for the packed size is 16 MiB, 16777216 bytes, so one byte more is
// refused. A board size of 65 fails because the fake game's board has 64. A bare header holds no
// protocol number, and is answered with the words for different versions.
TEST(NetplayStart, TheJoinersChecksOfAWelcome) {
  const std::string senseless = "The host's welcome did not make sense.";
  const struct {
    const char* name;
    std::vector<uint8_t> welcome;
    int result;
    std::string error;
    // Compared only in the row that succeeds; the refused rows just carry a value.
    int delay;
  } cases[] = {
      {"delay 12 is 8", Welcome(12, 64, 20), 0, "", 8},
      {"a packed size of 0", Welcome(2, 64, 0), -1, senseless, 2},
      {"a packed size of 16 MiB + 1", Welcome(2, 64, 16777217), -1, senseless, 2},
      {"another board size", Welcome(2, 65, 20), -1, senseless, 2},
      {"names cut short", Welcome(2, 64, 20, false), -1, senseless, 2},
      {"five bytes", port::NewDatagram(NetKind::kWelcome), -1,
       "The two copies of the game are different versions: update both.", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wire host;
    testsupport::ManualNetClock clock;
    Netplay::Settings s;
    s.join = "127.0.0.1:" + std::to_string(host.socket.LocalPort());
    s.service = "off";
    Netplay match(s, clock);
    FakeNetGame game;
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(match.Begin(game, error)) << error;
    // The first pass sends the Hello. Receiving it here also empties the host's socket, so the
    // count further down covers only what follows the Welcome.
    EXPECT_EQ(match.Waiting(game, error), 0);
    ASSERT_EQ(host.Received().size(), 1u) << "the Hello";
    // A Welcome from anybody but the host is not looked at.
    Wire stranger;
    stranger.SendTo(match.Socket().LocalPort(), c.welcome);
    // A Stop from the same stranger. Were it obeyed, the wait would end here and not return 0, and
    // anybody who could reach the port could end a start.
    std::vector<uint8_t> stop = port::NewDatagram(NetKind::kStop);
    port::PushString(stop, "Go away");
    stranger.SendTo(match.Socket().LocalPort(), stop);
    EXPECT_EQ(match.Waiting(game, error), 0);
    EXPECT_FALSE(match.Start().WelcomeTaken());
    host.SendTo(match.Socket().LocalPort(), c.welcome);
    const int result = match.Waiting(game, error);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(error, c.error);
    if (result == 0) {
      EXPECT_TRUE(match.Start().WelcomeTaken());
      EXPECT_EQ(match.Delay(), c.delay);
      EXPECT_EQ(match.Chat().PeerName(), "Hostess");
      EXPECT_EQ(game.followedFeatures["online_first_to"], 1);
      EXPECT_EQ(game.followedFeatures.count("widescreen"), 1u);
      // Once the Welcome is taken, the host may be silent for 10 s. The clock hasn't moved since
      // then, so 10000 ms is still within the limit and 10001 ms ends the wait with the words for
      // a lost connection.
      clock.Advance(10000);
      EXPECT_EQ(match.Waiting(game, error), 0);
      EXPECT_EQ(host.Received().size(), 1u) << "a ChunkAck";
      clock.Advance(1);
      EXPECT_EQ(match.Waiting(game, error), -1);
      EXPECT_EQ(error, "Lost the connection to the host.");
    }
  }
}

// The wait for a first answer ends after 30 s, and its text depends on how the host was given and
// on what the STUN servers showed about this network. The silent socket is opened before the table
// because its port is part of an expected text.
TEST(NetplayStart, ThirtySecondsWithoutAnAnswer) {
  Wire silent;
  const struct {
    bool code;
    // What is known of this side's network: -1 nothing, 0 both servers saw the same port, 1 they
    // saw different ports. Only 0 and 1 add a paragraph to the error.
    int verdict;
    std::string error;
  } cases[] = {
      {false, -1,
       "The host did not answer. Is it waiting, and can this machine reach it on UDP port " +
           std::to_string(silent.socket.LocalPort()) + "?"},
      {true, -1, "The host of match ABC-DEF did not answer over UDP. Check that the host is still waiting."},
      {true, 1,
       "The host of match ABC-DEF did not answer over UDP. Check that the host is still waiting.\n\nThis network looks "
       "strict: its router gives each place it sends to a port of its own (a symmetric or carrier-grade NAT), so most "
       "direct connections can't be made from it. Try another network, such as a phone's hotspot."},
      {true, 0,
       "The host of match ABC-DEF did not answer over UDP. Check that the host is still waiting.\n\nThis network looks "
       "fine for online play, so the host's network may be the one blocking it."},
  };
  const std::string silentPort = std::to_string(silent.socket.LocalPort());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verdict);
    // The service gives the silent socket as the host's address; its two STUN servers see this side
    // with the same port, with different ports, or (closed ports) not at all.
    FakeMatchService matches;
    matches.stun = true;
    // The offset makes the second server report another port than the first, which is the sign of
    // a symmetric NAT.
    matches.secondStunOffset = c.verdict == 1 ? 1 : 0;
    matches.script = {{"POST", "/v1/join/ABCDEF", 200, "{\"addresses\":[\"127.0.0.1:" + silentPort + "\"]}"}};
    FakeOnlineService service({}, matches);
    ASSERT_TRUE(service.running());
    testsupport::ScopedVariable stun("NEMRECOMP_NET_STUN",
                                     c.verdict == -1 ? "127.0.0.1:1,127.0.0.1:2" : service.stunSetting().c_str());
    testsupport::ManualNetClock clock;
    Netplay::Settings s;
    // The code is typed in small letters, while the scripted path and the error text have
    // capitals, so the joiner has to convert it.
    s.join = c.code ? "abcdef" : "127.0.0.1:" + silentPort;
    s.service = c.code ? service.address("") : "http://127.0.0.1:1";
    s.relayMode = -1;
    s.forward = false;
    Netplay match(s, clock);
    FakeNetGame game;
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(match.Begin(game, error));
    if (c.code) {
      // Until the service has given the host's addresses; the STUN wait of unanswered servers
      // passes on the manual clock.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(match.Waiting(game, error), 0) << error;
        // Leaves before the clock is advanced. The clock then still shows the time of the pass
        // that reached step 4, which the check of StartedAt needs.
        if (match.Start().IntroStep() == 4) break;
        if (c.verdict == -1) clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(match.Start().IntroStep(), 4);
      EXPECT_EQ(match.Start().NatVerdict(), c.verdict);
      EXPECT_EQ(match.Start().Candidates(), std::vector<NetAddress>{silent.Address()});
      EXPECT_EQ(match.Start().StartedAt(), clock.Milliseconds()) << "the wait counts from the host's addresses";
    }
    // Exactly 30000 ms still waits, and one more ends it. The log line counts the loopback address
    // as one on a home network.
    clock.Advance(30000);
    EXPECT_EQ(match.Waiting(game, error), 0);
    clock.Advance(1);
    EXPECT_EQ(match.Waiting(game, error), -1);
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, c.error);
    EXPECT_NE(lines.find("online: nothing came from 1 of the host's address (0 on the internet, 1 on a home network) "
                         "in 30 seconds\n"),
              std::string::npos)
        << lines;
  }
}

// Both sides' waits, a tick at a time, until each is on or failed.
// A joiner whose game cannot take the host's board memories says so in the words of the start.
TEST(NetplayStart, BoardMemoriesThatDoNotFitEndTheJoinersWait) {
  testsupport::ManualNetClock clock;
  Netplay::Settings hs;
  hs.host = true;
  hs.port = 0;
  hs.service = "off";
  Netplay host(hs, clock);
  FakeNetGame hostGame, joinerGame;
  // Both boards have 3000 bytes, so the check of the size passes and the refusal comes from the
  // game itself once the whole state has arrived.
  hostGame.boardMemories.assign(3000, 0x5A);
  joinerGame.boardMemories.assign(3000, 0);
  joinerGame.refusesBoardMemories = true;
  std::string error;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(host.Begin(hostGame, error)) << error;
  Netplay::Settings js;
  js.join = "127.0.0.1:" + std::to_string(host.Socket().LocalPort());
  js.service = "off";
  Netplay joiner(js, clock);
  ASSERT_TRUE(joiner.Begin(joinerGame, error)) << error;
  int j = 0;
  // Both sides write to the same error string, and the host has one more pass after the joiner has
  // failed. The check below therefore also needs that pass to leave the text alone.
  for (int i = 0; i < 5000 && j == 0; ++i) {
    j = joiner.Waiting(joinerGame, error);
    host.Waiting(hostGame, error);
    clock.Advance(1);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(j, -1);
  EXPECT_EQ(error, "The host's board settings did not fit this game.");
}

// Runs both ends for real over loopback, once for each delay. The joiner's own delay setting is
// left alone, so the delay it ends up with has to come from the host's Welcome.
TEST(NetplayStart, TwoMatchObjectsStartAMatch) {
  nemrecomp::RegisterGame();
  port::RegisterPortFeatures();
  for (const int delay : {0, 1, 2}) {
    testsupport::ManualNetClock clock;
    Netplay::Settings hs;
    hs.host = true;
    hs.port = 0;
    hs.delay = delay;
    hs.service = "off";
    hs.name = "Hostess";
    Netplay host(hs, clock);
    FakeNetGame hostGame, joinerGame;
    hostGame.boardMemories.assign(5000, 0x5A);
    hostGame.features["widescreen"] = 1;
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(host.Begin(hostGame, error)) << error;
    Netplay::Settings js;
    js.join = "127.0.0.1:" + std::to_string(host.Socket().LocalPort());
    js.service = "off";
    js.name = "Joiner";
    Netplay joiner(js, clock);
    // Same size as the host's but other bytes, so equal memories at the end prove that the state
    // was carried over.
    joinerGame.boardMemories.assign(5000, 0);
    ASSERT_TRUE(joiner.Begin(joinerGame, error)) << error;
    int h = 0, j = 0;
    // Ends when the joiner is on. The host is still waiting then, since it goes on only when it
    // hears the joiner's first Inputs. The test of h keeps Waiting from being called again on a
    // host that is already on.
    for (int i = 0; i < 5000 && j == 0; ++i) {
      j = joiner.Waiting(joinerGame, error);
      if (h == 0) h = host.Waiting(hostGame, error);
      clock.Advance(1);
    }
    ASSERT_EQ(j, 1) << error;
    EXPECT_EQ(joinerGame.boardMemories, hostGame.boardMemories);
    EXPECT_EQ(joinerGame.followedFeatures["widescreen"], 1) << "the host's shared feature";
    // The joiner's first Inputs puts the host's match on.
    joiner.Ready(0);
    joiner.Frame(joinerGame, 0, false);
    // A few passes without moving the clock, so the datagram has some chances to arrive and no
    // timer can run out meanwhile.
    for (int i = 0; i < 10 && h == 0; ++i) h = host.Waiting(hostGame, error);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(h, 1);
    // The log writes "1 frame" but "0 frames" and "2 frames".
    const std::string frames = delay == 1 ? "1 frame" : std::to_string(delay) + " frames";
    EXPECT_NE(err.find("online: the match is on: you are player 1 (" + frames + " of delay)\n"), std::string::npos) << err;
    EXPECT_NE(err.find("online: the match is on: you are player 2 (" + frames + " of delay)\n"), std::string::npos) << err;
    EXPECT_EQ(joiner.Delay(), delay);
    EXPECT_EQ(joiner.Chat().PeerName(), "Hostess");
    EXPECT_EQ(host.Chat().PeerName(), "Joiner");
    EXPECT_EQ(joiner.Peer(), NetAddress::FromIpv4(kLoopback, host.Socket().LocalPort()));
  }
}

// The joiner's game refuses the host's features. The joiner fails with the game's own words and
// sends them to the host, which drops that player, shows the reason and goes on waiting for
// another.
TEST(NetplayStart, AJoinerThatCannotFollowTellsTheHost) {
  HostSide host;
  // Both ends share one clock, so their timers move together.
  testsupport::ManualNetClock& clock = host.clock;
  Netplay::Settings js;
  js.join = "127.0.0.1:" + std::to_string(host.Port());
  js.service = "off";
  Netplay joiner(js, clock);
  FakeNetGame game;
  game.cannotFollow = "No widescreen here.";
  std::string error;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(joiner.Begin(game, error));
  int j = 0;
  for (int i = 0; i < 100 && j == 0; ++i) {
    j = joiner.Waiting(game, error);
    host.Pass();
    clock.Advance(1);
  }
  // One more pass, in case the joiner's Stop arrived after the last one in the loop.
  host.Pass();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(j, -1);
  EXPECT_EQ(error, "No widescreen here.");
  EXPECT_FALSE(host.match->Start().PeerHeard());
  EXPECT_EQ(host.match->Start().StatusText(),
            "A player could not join. The other player's game can't play the match as yours is set: No widescreen here.");
  EXPECT_NE(err.find("online: a player could not join: The other player's game"), std::string::npos) << err;
}

// A host with a code: the line of a player who could not join stays, whatever the service step does.
TEST(NetplayStart, AHostsLineOfAPlayerWhoCouldNotJoinStays) {
  // The service hands out this code, which gives the host a service step that keeps running while
  // it waits.
  FakeMatchService matches;
  matches.code = "ABCDEF";
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  testsupport::ScopedVariable stun("NEMRECOMP_NET_STUN", "127.0.0.1:1,127.0.0.1:2");
  testsupport::ManualNetClock clock;
  Netplay::Settings hs;
  hs.host = true;
  hs.port = 0;
  hs.service = service.address("");
  hs.relayMode = -1;
  hs.forward = false;
  Netplay host(hs, clock);
  FakeNetGame hostGame;
  std::string error;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(host.Begin(hostGame, error)) << error;
  // The loop below never moves the manual clock, so this one jump has to cover the waits that are
  // timed on it, such as the one for STUN servers that don't answer.
  clock.Advance(3000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host.Start().IntroStep() != 3 && std::chrono::steady_clock::now() < deadline) {
    host.Waiting(hostGame, error);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(host.Start().IntroStep(), 3);
  EXPECT_EQ(host.Start().MatchCode(), "ABC-DEF");
  EXPECT_EQ(host.Start().StatusText(), "Waiting for the other player");

  // The joiner comes by the typed address with its service off, so only the host deals with the
  // service in this test.
  Netplay::Settings js;
  js.join = "127.0.0.1:" + std::to_string(host.Socket().LocalPort());
  js.service = "off";
  Netplay joiner(js, clock);
  FakeNetGame joinerGame;
  joinerGame.cannotFollow = "No widescreen here.";
  ASSERT_TRUE(joiner.Begin(joinerGame, error));
  int j = 0;
  for (int i = 0; i < 100 && j == 0; ++i) {
    j = joiner.Waiting(joinerGame, error);
    host.Waiting(hostGame, error);
    clock.Advance(1);
  }
  // Further passes after the failure run the host's service step again. If that step wrote its own
  // status, "Waiting for the other player" would replace the line checked below.
  for (int i = 0; i < 10; ++i) host.Waiting(hostGame, error);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(j, -1);
  EXPECT_EQ(host.Start().StatusText(),
            "A player could not join. The other player's game can't play the match as yours is set: No widescreen here.");
}

TEST(NetplayOnline, WaitingLinesAndReadout) {
  port::Online online;
  // Without a match there is no status to show, yet the first line is kept, empty, above the way
  // out.
  EXPECT_EQ(online.WaitingText(), (std::vector<std::string>{"", "Esc to stop"}));
  online.settings.invitedName = "Ann";
  testsupport::ManualNetClock clock;
  online.match = std::make_unique<Netplay>(online.settings, clock);
  online.match->Start().ShowForTest("Waiting for the other player (UDP port 7846)", "ABC-DEF");
  online.invitationState = "declined";
  online.strictNetwork = true;
  EXPECT_EQ(online.WaitingText(),
            (std::vector<std::string>{"Waiting for the other player (UDP port 7846)", "The match's code: ABC-DEF",
                                      "Ann declined.", "This network looks strict: the relay is used if nothing else works",
                                      "Esc to stop"}));
  // An invitation without an answer yet shows the name alone. The line keeps its place, third
  // after the status and the code.
  online.invitationState.clear();
  EXPECT_EQ(online.WaitingText()[2], "Invited: Ann");

  EXPECT_TRUE(online.Readout().empty()) << "only while playing";
  // A state of 1 means that the wait ended well and play is on. The readout is empty before that.
  online.waitState = 1;
  online.match->Chat().SetPeerName("Bob");
  // The ping shown isn't the round trip itself: 66.7 here reads as PING 50 in the rows that turn
  // it on.
  online.match->Rollback().FiguresForTest().roundTrip = 66.7;
  // The order of the rows matters, as they share one match. The relayed row comes first, and the
  // later ones let its Reached run out. The row that counts sets comes last, because the checks of
  // positions after the loop use the readout it leaves behind.
  const struct {
    int ping, delay;
    bool relayed, counting;
    std::vector<std::string> texts;
  } cases[] = {
      {1, 0, true, false, {"PLAYER 1", "Bob", "PING 50 MS  RELAY"}},
      {0, 1, false, false, {"PLAYER 1", "Bob", "DELAY 2"}},
      {1, 1, false, false, {"PLAYER 1", "Bob", "PING 50 MS  DELAY 2"}},
      {0, 0, false, false, {"PLAYER 1", "Bob"}},
      {0, 0, false, true, {"PLAYER 1", "Bob", "0  -  0"}},
  };
  for (const auto& c : cases) {
    nemrecomp::SetFeatureForNow("online_ping", c.ping);
    nemrecomp::SetFeatureForNow("online_delay", c.delay);
    // The other side's Reached holds for 5 s.
    if (c.relayed) {
      const std::vector<uint8_t> reached = port::NewDatagram(NetKind::kReached);
      online.match->Take(reached.data(), reached.size());
    } else {
      clock.Advance(5000);
    }
    FakeNetGame game;
    game.countsSets = c.counting;
    // Starts a set afresh in each row with that row's game. A game that counts sets adds the score
    // line, "0  -  0" at the start.
    online.match->BeginSet(game);
    std::vector<std::string> texts;
    for (const auto& line : online.Readout()) texts.push_back(line.text);
    EXPECT_EQ(texts, c.texts);
  }
  // Still the state of the last row, so there are three lines: the two players and the score. Were
  // a row with only two texts last, lines[2] would be past the end.
  const auto lines = online.Readout();
  EXPECT_FLOAT_EQ(lines[0].x, 0.01f);
  EXPECT_EQ(lines[1].align, 1);
  EXPECT_FLOAT_EQ(lines[2].y, 0.08f);
  // These features are set outside the online object and would outlast this test, so they are put
  // back to 0.
  nemrecomp::SetFeatureForNow("online_ping", 0);
  nemrecomp::SetFeatureForNow("online_delay", 0);

  // After a failed wait the match is not asked again.
  port::Online failed;
  // This match never began. Wait has to see the -1 and leave the state as it is.
  failed.waitState = -1;
  failed.match = std::make_unique<Netplay>(failed.settings);
  failed.Wait();
  EXPECT_EQ(failed.waitState, -1);
}

}  // namespace
