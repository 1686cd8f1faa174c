// Sets, chat, relay notes, leaving and teardown of the match object: the tally as a table, two
// sides counting a scripted set over loopback, chat lines through a lossy network, the way text.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "port/netplay/match_chat.h"
#include "port/netplay/match_link.h"
#include "port/netplay/netplay.h"
#include "port/netplay/relay_notes.h"
#include "port/netplay/set_tally.h"
#include "port/netplay/udp_socket.h"
#include "tests/port/netplay/match_pair.h"

namespace {

using port::NetAddress;
using port::Netplay;
using testsupport::MatchPair;
using testsupport::MatchSide;

// A stretch of `frames` frames in which the game shows the same result and versus value.
struct ResultRun {
  int frames, result, versus;
};

// One row of the table: the runs are played one after another into a fresh tally, and the last
// five numbers are what must come out.
struct TallyCase {
  const char* name;
  int pointsNeeded;
  std::vector<ResultRun> runs;
  int counted;  // how many frames returned a player
  int games0, games1, points0, points1;
};

// Results 1 and 2 are a win for that player, 3 is a draw and 0 a game in progress. Sixty frames of
// 0 arm the tally, and the next win gives one point and disarms it. With 2 points needed, two wins
// of player 1 make a game: that frame returns the player, and the points go back to 0. A lone
// point after it returns nobody and is cleared by 1800 frames without a result.
const TallyCase kTallyCases[] = {
    {"a result after 60 frames of 0 counts once", 1, {{60, 0, 1}, {30, 1, 1}}, 1, 1, 0, 0, 0},
    {"59 frames of 0 do not arm", 1, {{59, 0, 1}, {30, 2, 1}}, 0, 0, 0, 0, 0},
    {"the same result again without 60 zeros does not count", 1, {{60, 0, 1}, {30, 2, 1}, {59, 0, 1}, {30, 2, 1}}, 1, 0,
     1, 0, 0},
    {"the same result after 60 zeros counts again", 1, {{60, 0, 1}, {30, 2, 1}, {60, 0, 1}, {30, 2, 1}}, 2, 0, 2, 0,
     0},
    {"a draw disarms and counts nothing", 1, {{60, 0, 1}, {5, 3, 1}, {30, 1, 1}}, 0, 0, 0, 0, 0},
    {"a versus value other than 1 is no result", 1, {{60, 0, 2}, {30, 1, 2}}, 0, 0, 0, 0, 0},
    {"points short of a game stay", 2, {{60, 0, 1}, {1, 1, 1}}, 0, 0, 0, 1, 0},
    {"1800 frames without a result clear the points, not the games", 2,
     {{60, 0, 1}, {1, 1, 1}, {60, 0, 1}, {1, 1, 1}, {60, 0, 1}, {1, 2, 1}, {1800, -1, 1}}, 1, 1, 0, 0, 0},
    {"1799 frames without a result keep them", 2, {{60, 0, 1}, {1, 2, 1}, {1799, 0, 0}}, 0, 0, 0, 0, 1},
};

TEST(NetplaySets, TallyFrame) {
  for (const TallyCase& c : kTallyCases) {
    SCOPED_TRACE(c.name);
    port::SetTally t;
    t.counting = true;
    // More games than a row can win, so no set ends within the table.
    t.firstTo = 10;
    // Goes on from one run to the next, so the runs of a case are one unbroken stretch of play.
    uint64_t frame = 0;
    int counted = 0;
    for (const ResultRun& r : c.runs)
      for (int i = 0; i < r.frames; ++i) counted += port::TallyFrame(t, frame++, r.result, c.pointsNeeded, r.versus) >= 0;
    EXPECT_EQ(counted, c.counted);
    EXPECT_EQ(t.games[0], c.games0);
    EXPECT_EQ(t.games[1], c.games1);
    EXPECT_EQ(t.points[0], c.points0);
    EXPECT_EQ(t.points[1], c.points1);
    EXPECT_EQ(port::TallyFrame(t, frame - 1, 0, 1, 1), -1) << "a frame is counted once";
  }
}

// A first-to-3 set: each entry of `wins` is the player (1 or 2) who wins the next game, 60 frames
// of a game in progress before each.
void ScriptSet(FakeNetGame& game, const std::vector<int>& wins) {
  // Both sides need the same script, because each counts the set from its own game. The feature
  // value 1 gives the first-to-3 format.
  game.countsSets = true;
  game.features["online_first_to"] = 1;
  game.versusByFrame[0] = 1;
  game.results[0] = 0;
  // The first win shows at frame 100 for 30 frames and the next one comes at 220. That leaves 90
  // frames of 0 between them, more than the 60 that arm the tally.
  uint64_t at = 100;
  for (const int w : wins) {
    game.results[at] = w;
    game.results[at + 30] = 0;
    at += 120;
  }
}

// Ticks until both sides stopped, at most `limit` ticks.
void PlayToTheEnd(MatchPair& pair, uint64_t limit = 20000) {
  // The limit turns a set that never ends into failed checks instead of a test that hangs.
  for (uint64_t i = 0; i < limit && !(pair.host.match->Stopped() && pair.joiner.match->Stopped()); ++i)
    pair.Tick(100000);
}

TEST(NetplaySets, AWonSetEndsBothSidesAfterTheyAgree) {
  MatchPair pair;
  // Player 1 wins games one, three and four, so the set ends 3-1 with the win at frame 460.
  ScriptSet(pair.host.game, {1, 2, 1, 1});
  ScriptSet(pair.joiner.game, {1, 2, 1, 1});
  testing::internal::CaptureStderr();
  pair.BeginSets();
  // A Stop whose reason is cut short, earlier in the match, must not make the end a failure.
  std::vector<uint8_t> cut = port::NewDatagram(port::NetKind::kStop);
  port::PushString(cut, "Gone");
  // Two bytes short, so the cut falls inside the reason's text.
  pair.host.match->Take(cut.data(), cut.size() - 2);
  uint64_t agreedAtFrame = 0;
  for (int i = 0; i < 20000 && !pair.host.match->Stopped(); ++i) {
    pair.Tick(100000);
    // AgreedSince is a time on the clock and 0 until the sides agree. The host's frame is noted in
    // the first tick that shows it, to be compared with its frame at the end.
    if (pair.host.match->Sets().AgreedSince() != 0 && agreedAtFrame == 0) agreedAtFrame = pair.host.game.frame;
  }
  // The host has stopped by now; the joiner may need some ticks more.
  PlayToTheEnd(pair);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("online: set format FT3\n"), std::string::npos) << err;
  EXPECT_NE(err.find(" score 3-1 complete\n"), std::string::npos) << err;
  EXPECT_NE(err.find(" score 2-1\n"), std::string::npos) << err;
  for (MatchSide* side : {&pair.host, &pair.joiner}) {
    EXPECT_EQ(side->match->StopText(), "Player 1 wins the FT3 set (3-1).");
    EXPECT_FALSE(side->match->Fault());
    EXPECT_EQ(side->match->Sets().PeerFirstTo(), 3);
    EXPECT_EQ(side->match->Sets().PeerGames(0), 3) << "the SetScore carried 3, 3, 1";
    EXPECT_EQ(side->match->Sets().PeerGames(1), 1);
  }
  EXPECT_TRUE(pair.joiner.match->Sets().HostConfirmed());
  EXPECT_EQ(pair.host.game.frame, agreedAtFrame) << "no frame runs while the agreement settles";
  // The agreed score stands for at least two seconds before the host stops.
  EXPECT_GE(pair.clock.Milliseconds() - pair.host.match->Sets().AgreedSince(), 2000u);
}

TEST(NetplaySets, SidesThatCountedDifferentScoresStop) {
  MatchPair pair;
  ScriptSet(pair.host.game, {1, 2, 2, 1, 1});
  ScriptSet(pair.joiner.game, {1, 2, 2, 1, 1});
  // This takes the third win from the host. Both sides then see player 1 reach three games at
  // frame 580, but the host has counted 3-1 and the joiner 3-2. The same winner is not enough: the
  // scores must match too.
  pair.host.game.results[340] = 0;  // the host saw nothing where the joiner saw player 2 win
  testing::internal::CaptureStderr();
  pair.BeginSets();
  PlayToTheEnd(pair);
  testing::internal::GetCapturedStderr();
  for (MatchSide* side : {&pair.host, &pair.joiner}) {
    EXPECT_EQ(side->match->StopText(), "The two games disagree on the set's score.");
    EXPECT_TRUE(side->match->Fault());
  }
}

TEST(NetplaySets, LeavingStopsOrFinishesTheSet) {
  {
    MatchPair pair;
    pair.Play(100);
    // Leaving in the middle of play ends the match for the other side, but not as a fault.
    pair.joiner.match->Leave();
    pair.Tick(100000);
    EXPECT_EQ(pair.host.match->StopText(), "The other player left.");
    EXPECT_FALSE(pair.host.match->Fault());
  }
  {
    MatchPair pair;
    ScriptSet(pair.host.game, {1, 1, 1});
    ScriptSet(pair.joiner.game, {1, 1, 1});
    testing::internal::CaptureStderr();
    pair.BeginSets();
    // Runs just up to the agreement, so that the joiner leaves while the host is still letting it
    // settle.
    for (int i = 0; i < 20000 && pair.host.match->Sets().AgreedSince() == 0; ++i) pair.Tick(100000);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(pair.host.match->Sets().AgreedSince(), 0u);
    pair.joiner.match->Leave();
    pair.Tick(100000);
    // The score was already agreed, so the Leave finishes the set rather than turning it into a
    // player who left.
    EXPECT_EQ(pair.host.match->StopText(), "Player 1 wins the FT3 set (3-0).");
    EXPECT_FALSE(pair.host.match->Fault());
  }
}

TEST(NetplayChat, LinesArriveOnceAndInOrderThroughLoss) {
  Netplay::Settings lossy;
  lossy.loss = 30;
  MatchPair pair(lossy);
  std::vector<std::string> heard;
  const std::vector<std::string> said = {"one", "two", "three", "four", "five", "six"};
  for (size_t i = 0; i < 4000; ++i) {
    // A new line every 300 ticks, the last at tick 1500, which leaves 2500 ticks to get the lost
    // ones through.
    if (i % 300 == 0 && i / 300 < said.size()) pair.host.match->Say(said[i / 300]);
    pair.Tick(100000);
    for (const std::string& line : pair.joiner.match->TakeHeard()) heard.push_back(line);
  }
  EXPECT_EQ(heard, said);
  EXPECT_TRUE(pair.host.match->Chat().Unacknowledged().empty()) << "every line was acknowledged";

  // A repeat is acknowledged and not kept again.
  Netplay& joiner = *pair.joiner.match;
  std::vector<uint8_t> again = port::NewDatagram(port::NetKind::kChat);
  // Lines are numbered from 0, so "three" is number 2, and after six lines number 6 is expected
  // next.
  port::PushU32(again, 2);
  port::PushString(again, "three");
  joiner.Take(again.data(), again.size());
  EXPECT_TRUE(joiner.TakeHeard().empty());
  EXPECT_EQ(joiner.Chat().ExpectedNumber(), 6u);
}

TEST(NetplayChat, CleanTextAndNames) {
  // The blanks at the ends are cut off after the text is shortened as well: 59 letters and two
  // blanks cut at 60 would end in a blank, so 59 remain. Both bytes of the accented letter are
  // dropped, since only plain ASCII is kept.
  const struct {
    std::string text;
    size_t limit;
    std::string clean;
  } cases[] = {
      {"  hi  ", 60, "hi"},
      {"\x01\x02\x7f\n", 60, ""},
      {std::string(70, 'a'), 60, std::string(60, 'a')},
      {std::string(59, 'a') + "  b", 60, std::string(59, 'a')},
      {"caf\xc3\xa9 ok", 60, "caf ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(port::CleanText(c.text, c.limit), c.clean) << c.text;

  Netplay::Settings s;
  s.name = "  Me  ";
  Netplay match(s);
  // The other side's name gets the same cleaning as the own one, and a limit of 15 characters.
  match.Chat().SetPeerName(" " + std::string(40, 'N'));
  EXPECT_EQ(match.Name(0), "Me");
  EXPECT_EQ(match.Name(1), std::string(15, 'N'));

  port::MatchLink link(port::SteadyNetClock(), 0, 0, 0);
  port::MatchChat chat(link, s.name);
  // Nothing is left of this line once it is cleaned, so it is not queued.
  chat.Say("  \x01\x02  ");
  EXPECT_TRUE(chat.Unacknowledged().empty());
  // No peer is there to acknowledge it, so the line stays in the list, where its cleaned text can
  // be read.
  chat.Say("  yo  ");
  ASSERT_EQ(chat.Unacknowledged().size(), 1u);
  EXPECT_EQ(chat.Unacknowledged().front().text, "yo");
}

// Fills the storage and the length by hand instead of through FromIpv6. The flow label and the
// interface stay 0.
NetAddress Ipv6(const char* text, uint16_t port) {
  NetAddress a;
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  six.sin6_port = htons(port);
  inet_pton(AF_INET6, text, &six.sin6_addr);
  std::memcpy(a.storage, &six, sizeof six);
  a.length = int32_t(sizeof six);
  return a;
}

TEST(NetplayRelayNotes, WayTexts) {
  const NetAddress home = NetAddress::FromIpv4(0xC0A80105, 7846);      // 192.168.1.5
  // An address of the shared range behind a provider's router, which the text counts as a home
  // network's too.
  const NetAddress shared = NetAddress::FromIpv4(0x64400001, 7846);    // 100.64.0.1
  const NetAddress outside = NetAddress::FromIpv4(0x08080808, 7846);   // 8.8.8.8
  // In the last block of the private range that runs from 172.16 to 172.31, to check the range's
  // upper end.
  const NetAddress corporate = NetAddress::FromIpv4(0xAC1F0001, 7846);  // 172.31.0.1
  const NetAddress v6 = Ipv6("2001:db8::1", 7846);
  const struct {
    bool host;
    std::string joinCode;
    NetAddress peer;
    std::vector<NetAddress> service;
    std::string way;
  } cases[] = {
      {true, "", home, {}, "directly, at a home network's address"},
      {true, "", shared, {}, "directly, at a home network's address"},
      {true, "", corporate, {}, "directly, at a home network's address"},
      {false, "ABCDEF", outside, {outside}, "directly, at an internet address the service gave"},
      {true, "", v6, {home}, "directly, at an internet address the service didn't give (its strict router's own port for this side)"},
      {false, "", outside, {}, "directly, at the address typed"},
  };
  for (const auto& c : cases) {
    port::MatchLink link(port::SteadyNetClock(), 0, 0, 0);
    port::RelayNotes notes(link);
    link.SetPeer(c.peer);
    port::RelayNotes::Ways ways;
    // The address was typed when this side joins and has no code.
    ways.typed = !c.host && c.joinCode.empty();
    ways.serviceAddresses = &c.service;
    testing::internal::CaptureStderr();
    // Said twice and expected once in the output: the way is reported a single time.
    notes.SayReached(ways);
    notes.SayReached(ways);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "online: the other side is reached " + c.way +
                       ". This side's ways: internet address unknown, router's forward none, relay none\n");
  }

  // Heard directly, and a Reached from the other side.
  testsupport::ManualNetClock clock;
  Netplay match(Netplay::Settings{}, clock);
  port::UdpSocket other;
  std::string error;
  ASSERT_TRUE(match.Socket().Open(0, error));
  ASSERT_TRUE(other.Open(0, error));
  match.SetPeer(NetAddress::FromIpv4(0x7F000001, other.LocalPort()));
  // Makes the direct way count as heard before the Reached arrives, which is why the text says
  // that the packets come directly.
  match.Link().Heard(clock.Milliseconds());
  const std::vector<uint8_t> reached = port::NewDatagram(port::NetKind::kReached);
  other.Send(NetAddress::FromIpv4(0x7F000001, match.Socket().LocalPort()), reached.data(), reached.size());
  testing::internal::CaptureStderr();
  // The first call reads the Reached from the socket and prints both lines; the second must add
  // nothing.
  match.Ready(0);
  match.Ready(0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "online: the other side is reached directly to the other side's relay address (its side found no direct "
            "way); its packets come directly. This side's ways: internet address unknown, router's forward none, relay "
            "none\nonline: the match goes through a relay\n");
  EXPECT_TRUE(match.Relayed());
  // A Reached holds for 5000 ms: one ms before that the match still counts as relayed, and at 5000
  // it no longer does.
  clock.Advance(4999);
  EXPECT_TRUE(match.Relayed());
  clock.Advance(1);
  EXPECT_FALSE(match.Relayed());
}

TEST(NetplayTeardown, HeldDatagramsGoOutAndLeaveBypassesTheNetwork) {
  port::UdpSocket listener;
  std::string error;
  ASSERT_TRUE(listener.Open(0, error));
  uint8_t buffer[64];
  NetAddress from;
  // Empties the listener, so each count starts from nothing. The last datagram read stays in
  // `buffer`, where its kind can be looked at afterwards.
  auto count = [&] {
    int n = 0;
    while (listener.Receive(buffer, sizeof buffer, from) >= 0) ++n;
    return n;
  };
  {
    testsupport::ManualNetClock clock;
    Netplay::Settings slow;
    slow.latency = 500;
    auto match = std::make_unique<Netplay>(slow, clock);
    ASSERT_TRUE(match->Socket().Open(0, error));
    match->SetPeer(NetAddress::FromIpv4(0x7F000001, listener.LocalPort()));
    // The clock is never moved, so the 500 ms do not pass and Pump finds nothing due.
    match->SendInputs();
    match->SendInputs();
    match->Pump();
    EXPECT_EQ(count(), 0);
    // Destroying the match sends what the simulated network still holds, or the last datagrams of
    // a match would be lost with it.
    match.reset();
    EXPECT_EQ(count(), 2);
  }
  {
    Netplay::Settings lost;
    lost.loss = 100;
    Netplay match(lost);
    ASSERT_TRUE(match.Socket().Open(0, error));
    match.SetPeer(NetAddress::FromIpv4(0x7F000001, listener.LocalPort()));
    match.SendInputs();
    match.Leave();
    // The Inputs were lost, and the Leave went out three times past the simulated loss.
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(buffer[4], 5);

    // A desync's Stop that the network lost is said again before the Leave, so the other side
    // does not take the end for a player leaving.
    match.Rollback().HashesForTest(60, 1, 2);
    match.Compare();
    match.Leave();
    std::vector<int> kinds;
    while (listener.Receive(buffer, sizeof buffer, from) >= 0) kinds.push_back(buffer[4]);
    // Three Stops and then three Leaves. The order matters: a side that read a Leave first would
    // stop with "The other player left." and not with the desync.
    EXPECT_EQ(kinds, (std::vector<int>{3, 3, 3, 5, 5, 5}));
  }
}

}  // namespace
