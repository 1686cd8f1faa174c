// The match's datagrams and rollback: the Inputs datagram byte by byte, the reader and the frame
// loop over the edge cases of prediction, re-stepping, delay, waiting and hashes, and two match
// objects playing over loopback through a simulated bad network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/netplay.h"
#include "port/netplay/relay_socket.h"
#include "port/netplay/simulated_network.h"
#include "port/netplay/udp_socket.h"
#include "tests/port/netplay/match_pair.h"
#include "tests/support/fake_net_game.h"
#include "tests/support/manual_net_clock.h"

namespace {

using port::InputsFields;
using port::Netplay;
using port::NetAddress;

// Puts the bytes together low byte first, whatever the machine's own order. The offset is not
// checked, so a test asserts the datagram's size before it reads fields.
uint32_t U32At(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t U16At(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }

// One match object over a fake game, as the host, whose datagrams a plain socket of the test reads.
struct Solo {
  // The listener has to be open before its port can be named as the peer's. Heard makes the peer
  // count as heard just now, so silence is measured from the start of the test.
  Solo() : match(Netplay::Settings{}, clock) {
    std::string error;
    EXPECT_TRUE(match.Socket().Open(0, error)) << error;
    EXPECT_TRUE(listener.Open(0, error)) << error;
    match.SetPeer(NetAddress::FromIpv4(0x7F000001, listener.LocalPort()));
    // An input delay of two frames: nobody has an input for frames 0 and 1, so the peer's count
    // starts at 2 and the first word a test hands in is for frame 2.
    match.StartAt(2);
    match.Link().Heard(clock.Milliseconds());
  }

  // The peer's Inputs from frame `first` on.
  void Inputs(uint32_t first, const std::vector<uint16_t>& words, uint32_t hashFrame = 0, uint32_t hash = 0,
              uint32_t echo = 0, uint32_t hold = 0) {
    // The datagram is made by the real writer and handed straight to Take, so no socket stands
    // between. With no words it still carries the hash, the echo and a new send time.
    InputsFields f;
    f.frame = first;
    f.first = first;
    f.inputs = words;
    f.hashFrame = hashFrame;
    f.hash = hash;
    f.echo = echo;
    f.hold = hold;
    f.sendTime = uint32_t(clock.Milliseconds());
    const std::vector<uint8_t> d = port::BuildInputs(f);
    match.Take(d.data(), d.size());
  }

  // An Inputs that carries nothing new but the peer's count of this side's inputs.
  void Acknowledge(uint32_t ownInputsHeld) {
    InputsFields f;
    f.frame = uint32_t(match.Rollback().PeerFrame());
    // Starting at the count already held, with no words, leaves the peer's inputs as they are;
    // only the acknowledgement and the send time are new.
    f.first = uint32_t(match.Rollback().PeerInputCount());
    f.peerInputCount = ownInputsHeld;
    f.sendTime = uint32_t(clock.Milliseconds());
    const std::vector<uint8_t> d = port::BuildInputs(f);
    match.Take(d.data(), d.size());
  }

  void Play(int frames, uint16_t input = 0) {
    // Frame is called without asking Ready first, so a test can run further past the peer's inputs
    // than a match would. Play(10) runs frames 0 to 9 with no peer input at all.
    for (int i = 0; i < frames; ++i) match.Frame(game, input, false);
  }

  // The newest datagram the match sent, dropping older ones.
  std::vector<uint8_t> LastSent() {
    std::vector<uint8_t> buffer(2048), last;
    NetAddress from;
    // Receive answers below zero once nothing is waiting, which ends the loop. The result is empty
    // if the match sent nothing.
    for (long n; (n = listener.Receive(buffer.data(), buffer.size(), from)) >= 0;) last.assign(buffer.begin(), buffer.begin() + n);
    return last;
  }

  // The clock stands before the match because members are built in this order and the match is
  // given the clock. They are destroyed in reverse, so the match goes while clock and game still
  // exist.
  testsupport::ManualNetClock clock;
  FakeNetGame game;
  Netplay match;
  port::UdpSocket listener;
};

TEST(NetplayDatagrams, InputsAreFortyBytesAndTwoAnInput) {
  InputsFields f;
  // The four-byte fields differ from each other in each byte, so a field that is swapped, shifted
  // or written high byte first shows up.
  f.frame = 0x01020304;
  f.peerInputCount = 0x11121314;
  f.first = 0x21222324;
  f.inputs = {0xA1B2, 0xC3D4, 0x0002};
  // Negative, to see that the two-byte field keeps its sign.
  f.advantage = -250;
  f.hashFrame = 0x31323334;
  f.hash = 0xDEADBEEF;
  f.sendTime = 0x41424344;
  f.echo = 0x51525354;
  f.hold = 0x61626364;
  const std::vector<uint8_t> d = port::BuildInputs(f);
  ASSERT_EQ(d.size(), 40u + 2 * 3);
  EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "C2NP");
  EXPECT_EQ(d[4], 4);
  EXPECT_EQ(U32At(d, 5), 0x01020304u);
  EXPECT_EQ(d[5], 0x04) << "little-endian";
  EXPECT_EQ(U32At(d, 9), 0x11121314u);
  EXPECT_EQ(U32At(d, 13), 0x21222324u);
  EXPECT_EQ(d[17], 3);
  EXPECT_EQ(U16At(d, 18), 0xA1B2);
  EXPECT_EQ(U16At(d, 20), 0xC3D4);
  EXPECT_EQ(U16At(d, 22), 0x0002);
  // The fields after the inputs move with their number: they start at 18 + 2 * n, here 18 + 6 =
  // 24.
  EXPECT_EQ(int16_t(U16At(d, 24)), -250);
  EXPECT_EQ(U32At(d, 26), 0x31323334u);
  EXPECT_EQ(U32At(d, 30), 0xDEADBEEFu);
  EXPECT_EQ(U32At(d, 34), 0x41424344u);
  EXPECT_EQ(U32At(d, 38), 0x51525354u);
  EXPECT_EQ(U32At(d, 42), 0x61626364u);

  InputsFields back;
  EXPECT_TRUE(port::ReadInputs(d.data(), d.size(), back));
  EXPECT_EQ(back.inputs, f.inputs);
  EXPECT_EQ(back.hold, f.hold);
  // The length must match the input count in the datagram, so one byte fewer is refused.
  EXPECT_FALSE(port::ReadInputs(d.data(), d.size() - 1, back));
}

TEST(NetplayDatagrams, SendInputsCarriesWhatThePeerLacks) {
  Solo s;
  // 68 words from frame 2 on bring the peer's count to 70, so frames 0 to 69 run on real inputs
  // and none is run again.
  s.Inputs(2, std::vector<uint16_t>(68, 0x0100));
  s.Play(70, 0x0400);
  s.Acknowledge(60);
  // More than the datagram's field may carry; it goes out as the limit, 10000.
  s.match.Rollback().AdvantageForTest(123.0, 0.0);
  // These 7 ms pass between the peer's last datagram and the answer. They go out as the hold, so
  // the peer can take them off its round trip.
  s.clock.Advance(7);
  s.match.SendInputs();
  const std::vector<uint8_t> d = s.LastSent();
  // Own inputs are stored two frames ahead: 72 of them, the peer holds 60.
  ASSERT_EQ(d.size(), 40u + 2 * 12);
  EXPECT_EQ(U32At(d, 5), 69u) << "the frame last run";
  EXPECT_EQ(U32At(d, 9), 70u) << "the peer's inputs held";
  EXPECT_EQ(U32At(d, 13), 60u);
  EXPECT_EQ(d[17], 12);
  // The twelfth and last input. The twelve take 24 bytes, which is the 24 added to the offsets
  // below.
  EXPECT_EQ(U16At(d, 18 + 2 * 11), 0x0400);
  EXPECT_EQ(int16_t(U16At(d, 18 + 24)), 10000) << "clamped";
  EXPECT_EQ(U32At(d, 20 + 24), 60u) << "the last hash";
  EXPECT_EQ(U32At(d, 32 + 24), uint32_t(s.clock.Milliseconds() - 7)) << "the peer's send time echoed";
  EXPECT_EQ(U32At(d, 36 + 24), 7u) << "held for 7 ms";

  // An acknowledgement past what was sent cannot be: it is dropped, and what the peer lacks still
  // goes out.
  s.Acknowledge(1000);
  s.match.SendInputs();
  EXPECT_EQ(s.LastSent()[17], 12);
  EXPECT_EQ(s.match.Link().RefusedCount(), 1u);
}

// One row of the table below: the name goes into the trace of a failure, and `run` gets a Solo of
// its own, so no case sees what another one left behind.
struct EdgeCase {
  const char* name;
  std::function<void(Solo&)> run;
};

// An ASSERT that fails inside a case returns from that lambda alone, and the rows after it still
// run. The numbers rest on Solo's start: delay 2, the peer's count at 2 and no frame run yet.
const EdgeCase kEdgeCases[] = {
    {"the guess is 0 before any input, then the last word without 0x0002",
     [](Solo& s) {
       s.Play(3);
       EXPECT_EQ(s.game.steps[2].second, 0);
       s.Inputs(2, {0x0402});
       // Frame 2 was guessed as 0 and is put right with 0x0402. The frames after it guess that
       // word without the 0x0002 bit, so the last step sees 0x0400.
       s.Play(3);
       EXPECT_EQ(s.game.steps.back().second, 0x0400);
       EXPECT_EQ(s.match.Rollback().PeerInputCount(), 3u);
     }},
    {"an input equal to the guess rolls nothing back; one that differs re-steps a - i frames",
     [](Solo& s) {
       s.Play(10);
       s.Inputs(2, {0, 0, 0});
       s.Play(1);
       EXPECT_EQ(s.match.Rollback().Counts().rollbacks, 0u);
       EXPECT_EQ(s.game.calls.step, 11);
       // Frame 5 was guessed right and frame 6 wrong. Frame 11 is next, so frames 6 to 10 run
       // again, 11 - 6 = 5 of them, before 11 itself.
       s.Inputs(5, {0, 0x0100});
       s.Play(1);  // a = 11, the first wrong guess frame 6
       EXPECT_EQ(s.match.Rollback().Counts().rollbacks, 1u);
       EXPECT_EQ(s.match.Rollback().Counts().framesRunAgain, 5u);
       EXPECT_EQ(s.match.Rollback().Counts().mostAtOnce, 5);
       EXPECT_EQ(s.game.calls.step, 11 + 5 + 1);
       // Frames run again are not shown: 17 steps, 12 of them shown.
       EXPECT_EQ(s.game.calls.shownSteps, 12);
       EXPECT_EQ(s.game.calls.putBack, 1);
       EXPECT_EQ(s.game.endedReplay, s.game.replayToken);
       EXPECT_EQ(s.game.steps[11].second, 0x0100) << "frame 6 again, with the real input";
     }},
    {"with delay 2 the first two frames run with both pads 0",
     [](Solo& s) {
       s.Inputs(2, {0x0100, 0x0100});
       s.Play(4, 0x0800);
       EXPECT_EQ(s.game.steps[0], std::make_pair(uint16_t(0), uint16_t(0)));
       EXPECT_EQ(s.game.steps[1], std::make_pair(uint16_t(0), uint16_t(0)));
       // The pad given at frame 0 takes effect at frame 2, together with the peer's first word.
       EXPECT_EQ(s.game.steps[2], std::make_pair(uint16_t(0x0800), uint16_t(0x0100)));
     }},
    {"advantage 5 against 1 at frame 60 waits one tick on frames 60 and 61",
     [](Solo& s) {
       // Enough inputs that the limit on running ahead of the peer plays no part; what waits here
       // is the advantage alone.
       s.Inputs(2, std::vector<uint16_t>(98, 0));
       ASSERT_EQ(s.match.Rollback().PeerInputCount(), 100u);
       s.match.Rollback().AdvantageForTest(5.0, 1.0);
       // The calls in a braced list run from left to right, so the answers are in the order of the
       // ticks. The two waited ticks are spread over two frames rather than spent on one.
       const bool answers[] = {s.match.Ready(60), s.match.Ready(60), s.match.Ready(61), s.match.Ready(61),
                               s.match.Ready(62)};
       EXPECT_FALSE(answers[0]);
       EXPECT_TRUE(answers[1]);
       EXPECT_FALSE(answers[2]);
       EXPECT_TRUE(answers[3]);
       EXPECT_TRUE(answers[4]);
       EXPECT_EQ(s.match.Rollback().Counts().ticksWaited, 2u);
     }},
    {"a frame 8 past the peer's inputs waits every call",
     [](Solo& s) {
       // The peer's count is 2, so frame 9 is 7 past it and may run, while frame 10 is 8 past it.
       // Unlike the wait for advantage, this one is not used up by waiting.
       EXPECT_TRUE(s.match.Ready(9));
       for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.match.Ready(10));
       EXPECT_EQ(s.match.Rollback().Counts().ticksWaited, 3u);
     }},
    {"an own hash the peer never sends is dropped after 1200 frames, without a desync",
     [](Solo& s) {
       s.match.Rollback().OwnHashForTest(60, 1);
       // 1260 - 60 is exactly 1200 and the hash is still kept; one confirmed frame more drops it.
       s.match.Rollback().ConfirmedForTest(1260);
       s.match.Compare();
       EXPECT_EQ(s.match.Rollback().OwnHashes().count(60), 1u);
       s.match.Rollback().ConfirmedForTest(1261);
       s.match.Compare();
       EXPECT_TRUE(s.match.Rollback().OwnHashes().empty());
       EXPECT_FALSE(s.match.Stopped());
     }},
    {"equal hashes are checked once; different ones stop the match as a fault",
     [](Solo& s) {
       s.Play(62);
       // Sixty zeros equal the guesses for frames 2 to 61, so nothing is run again. The next frame
       // finds them settled and leaves the hash of frame 60 to be compared.
       s.Inputs(2, std::vector<uint16_t>(60, 0));
       s.Play(1);
       ASSERT_EQ(s.match.Rollback().OwnHashes().count(60), 1u);
       // The peer's hash for frame 60 is the same as the own one, so Compare takes the pair away
       // and the match goes on.
       s.Inputs(62, {}, 60, s.match.Rollback().OwnHashes().at(60));
       s.match.Compare();
       EXPECT_FALSE(s.match.Stopped());
       EXPECT_TRUE(s.match.Rollback().OwnHashes().empty());
       // Sets an own hash and a different peer hash for frame 120, as if the games had come apart.
       s.match.Rollback().HashesForTest(120, 5, 6);
       s.match.Compare();
       EXPECT_EQ(s.match.StopText(), "The two games came apart (a desync at frame 120): the match is stopped.");
       EXPECT_TRUE(s.match.Fault());
       const std::vector<uint8_t> stop = s.LastSent();
       ASSERT_GE(stop.size(), 7u);
       EXPECT_EQ(stop[4], 3) << "the peer is told";
     }},
    {"inputs past a gap wait for the gap; the rest of the datagram is taken",
     [](Solo& s) {
       s.Inputs(5, {0x0100, 0x0100});
       // Frames 2 to 4 are missing, so the count stays at 2, though the frame number in the same
       // datagram is used.
       EXPECT_EQ(s.match.Rollback().PeerInputCount(), 2u);
       EXPECT_EQ(s.match.Rollback().PeerFrame(), 5u);
       // The six words are for frames 2 to 7, which moves the count to 8 and makes 6 the word of
       // frame 7.
       s.Inputs(2, {1, 2, 3, 4, 5, 6});
       EXPECT_EQ(s.match.Rollback().PeerInputCount(), 8u);
       EXPECT_EQ(s.match.Rollback().PeerInput(7), 6);
     }},
    {"exactly 40 + 2n bytes are applied, one byte fewer is ignored whole",
     [](Solo& s) {
       InputsFields f;
       f.first = 2;
       f.inputs = {0x0100};
       std::vector<uint8_t> d = port::BuildInputs(f);
       // Time passes so that the two checks of LastHeard can tell the datagrams apart: one of the
       // wrong length is no sign of life from the peer.
       s.clock.Advance(50);
       s.match.Take(d.data(), d.size() - 1);
       EXPECT_EQ(s.match.Rollback().PeerInputCount(), 2u);
       EXPECT_EQ(s.match.Link().LastHeard(), s.clock.Milliseconds() - 50);
       s.match.Take(d.data(), d.size());
       EXPECT_EQ(s.match.Rollback().PeerInputCount(), 3u);
       EXPECT_EQ(s.match.Link().LastHeard(), s.clock.Milliseconds());
     }},
    {"no input at or past the confirmed frame + 128 is stored",
     [](Solo& s) {
       s.Inputs(2, std::vector<uint16_t>(124, 0));
       ASSERT_EQ(s.match.Rollback().PeerInputCount(), 126u);
       // Frames 126 to 129 are offered. No frame is confirmed yet, so the limit is 128: 126 and
       // 127 are stored, the other two are not.
       s.Inputs(126, {1, 2, 3, 4});
       EXPECT_EQ(s.match.Rollback().PeerInputCount(), 128u);
     }},
    {"round trips of 10000 ms or more, or negative, are not counted",
     [](Solo& s) {
       const uint32_t now = uint32_t(s.clock.Milliseconds());
       // A round trip is now less the echoed time less the hold. These two give 10000 and -5, and
       // both are left out.
       s.Inputs(2, {}, 0, 0, now - 10000, 0);
       s.Inputs(2, {}, 0, 0, now + 5, 0);
       EXPECT_EQ(s.match.Rollback().Counts().roundTrip, 0.0);
       // 60 - 10 = 50, and the first round trip that counts is taken as it is.
       s.Inputs(2, {}, 0, 0, now - 60, 10);
       EXPECT_EQ(s.match.Rollback().Counts().roundTrip, 50.0);
       // Later ones move the figure by a tenth of the difference: 50 + (150 - 50) / 10 = 60.
       s.Inputs(2, {}, 0, 0, now - 150, 0);
       EXPECT_DOUBLE_EQ(s.match.Rollback().Counts().roundTrip, 60.0);
       EXPECT_EQ(s.match.Ping(), 43);
     }},
    {"a Stop cut short changes nothing; a whole one is cleaned and capped",
     [](Solo& s) {
       std::vector<uint8_t> stop = port::NewDatagram(port::NetKind::kStop);
       port::PushString(stop, "Gone");
       s.match.Take(stop.data(), stop.size() - 1);
       EXPECT_FALSE(s.match.Stopped());
       EXPECT_FALSE(s.match.Fault());
       std::string reason = "\x1b[2J  Bye\n" + std::string(300, 'x');
       stop = port::NewDatagram(port::NetKind::kStop);
       port::PushString(stop, reason);
       s.match.Take(stop.data(), stop.size());
       // The escape and the newline are removed and the printable rest is kept: 8 characters and
       // 192 of the x make the limit of 200.
       EXPECT_EQ(s.match.StopText(), "[2J  Bye" + std::string(192, 'x'));
       EXPECT_TRUE(s.match.Fault());
     }},
    {"a held input is stored but not counted until it is sent; Amend with no delay steps the frame again",
     [](Solo& s) {
       // With no delay the held input belongs to the very frame that just ran. Changing it means
       // putting the game back and stepping frame 0 a second time, after which the game still
       // stands at frame 1.
       s.match.StartAt(0);
       s.match.Frame(s.game, 0x0100, true);
       EXPECT_EQ(s.match.Rollback().OwnInputCount(), 0u);
       s.match.Amend(s.game, 0x0400);
       EXPECT_EQ(s.match.Rollback().OwnInput(0), 0x0400);
       EXPECT_EQ(s.game.calls.putBack, 1);
       EXPECT_EQ(s.game.steps.back().first, 0x0400);
       EXPECT_EQ(s.game.frame, 1u);
       // Only now does the input count as given, since the peer may rely on it once it has been
       // sent.
       s.match.SendHeld();
       EXPECT_EQ(s.match.Rollback().OwnInputCount(), 1u);
       EXPECT_EQ(s.LastSent()[17], 1) << "the amended input went out";
     }},
    {"hash log lines, with both pad words under NEMRECOMP_INPUT_LOG",
     [](Solo& s) {
       char* text = nullptr;
       size_t size = 0;
       s.game.hashLog = open_memstream(&text, &size);
       s.match.Rollback().InputLogForTest(true);
       s.Inputs(2, {0x0100, 0x0100});
       s.Play(4, 0x0800);
       // open_memstream sets `text` and `size` for good when the stream is closed, so the log is
       // read after this. The buffer then belongs to the test, which frees it.
       std::fclose(s.game.hashLog);
       s.game.hashLog = nullptr;
       const std::string log(text, size);
       std::free(text);
       EXPECT_TRUE(std::regex_search(log, std::regex("^1 [0-9a-f]{8} 0000 0000\n2 "))) << log;
       // Frame 2 is the first with both pads pressed; the own word stands before the peer's.
       EXPECT_NE(log.find(" 0800 0100\n"), std::string::npos) << log;
       EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << "frames 0 to 2 settled";
     }},
    {"the statistics line",
     [](Solo& s) {
       // The first frame starts the ten seconds between reports, which are measured from here.
       s.Play(1);
       s.match.Rollback().FiguresForTest().rollbacks = 3;
       s.match.Rollback().FiguresForTest().framesRunAgain = 7;
       s.match.Rollback().FiguresForTest().mostAtOnce = 4;
       s.match.Rollback().FiguresForTest().roundTrip = 52.4;
       testing::internal::CaptureStderr();
       // One ms short of ten seconds prints nothing; the next ms brings the first line.
       // Report(true) does not wait for the time, and its count since the last report is back at
       // 0.
       s.clock.Advance(9999);
       s.match.Report(false);
       s.clock.Advance(1);
       s.match.Report(false);
       s.match.Report(true);
       const std::string err = testing::internal::GetCapturedStderr();
       const std::string line =
           "online: frame 0, ping 52 ms, 3 rollbacks (3 since the last report), 7 frames run again, at most 4 at once; 0 "
           "ticks waited; a frame at most 0.0 ms, 0 over a frame's time\n";
       EXPECT_EQ(err, line + "online: frame 0, ping 52 ms, 3 rollbacks (0 since the last report), 7 frames run again, "
                             "at most 4 at once; 0 ticks waited; a frame at most 0.0 ms, 0 over a frame's time\n");
     }},
    {"the first frame only notes the report time",
     [](Solo& s) {
       s.Play(1);
       EXPECT_EQ(s.match.Rollback().Counts().lastReport, s.clock.Milliseconds());
     }},
};

TEST(NetplayRollback, EdgeCases) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    Solo s;
    c.run(s);
  }
}

TEST(NetplaySendPath, SimulatedNetworkHoldsAndDrops) {
  // Each row gives the latency in ms, the loss in percent, how many datagrams are held right after
  // sending, and how many have arrived after 100 ms. Lost ones are dropped at once and never held.
  for (const auto& [latency, loss, heldAfter0, sentAfter100] :
       std::vector<std::tuple<int, int, size_t, size_t>>{{0, 0, 0, 3}, {100, 0, 3, 3}, {0, 100, 0, 0}}) {
    testsupport::ManualNetClock clock;
    port::RelaySocket socket(clock);
    port::SimulatedNetwork network(socket, clock, latency, 0, loss);
    port::UdpSocket listener;
    std::string error;
    ASSERT_TRUE(socket.Open(0, error));
    ASSERT_TRUE(listener.Open(0, error));
    const NetAddress to = NetAddress::FromIpv4(0x7F000001, listener.LocalPort());
    // The last byte numbers the datagram, so the order of arrival can be read from buffer[5].
    for (uint8_t i = 0; i < 3; ++i) network.SendTo(to, {'C', '2', 'N', 'P', 6, i});
    EXPECT_EQ(network.HeldCount(), heldAfter0);
    clock.Advance(99);
    // Held datagrams go out through Pump once their time has come; at 99 of 100 ms none is due.
    network.Pump();
    EXPECT_EQ(network.HeldCount(), heldAfter0);
    clock.Advance(1);
    network.Pump();
    EXPECT_EQ(network.HeldCount(), 0u);
    uint8_t buffer[64];
    NetAddress from;
    std::vector<uint8_t> order;
    for (long n; (n = listener.Receive(buffer, sizeof buffer, from)) >= 0;) order.push_back(buffer[5]);
    EXPECT_EQ(order.size(), sentAfter100);
    if (sentAfter100) {
      EXPECT_EQ(order, (std::vector<uint8_t>{0, 1, 2})) << "in the order sent";
    }
  }
}

TEST(NetplayMatch, TwoSidesOverABadNetworkAgree) {
  Netplay::Settings bad;
  bad.latency = 60;
  bad.jitter = 150;
  bad.loss = 10;
  testsupport::MatchPair pair(bad);
  pair.Play(1200);
  ASSERT_FALSE(pair.host.match->Stopped()) << pair.host.match->StopText();
  ASSERT_FALSE(pair.joiner.match->Stopped()) << pair.joiner.match->StopText();
  const auto a = pair.host.HashLog(), b = pair.joiner.HashLog();
  // The two sides may have settled a different number of frames when the play ends, so the logs
  // are compared over the length both have.
  const size_t both = std::min(a.size(), b.size());
  ASSERT_GT(both, 1100u);
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + long(both)),
            std::vector<std::string>(b.begin(), b.begin() + long(both)));
  // Without a rollback on each side, equal logs would say nothing about running frames again.
  EXPECT_GT(pair.host.match->Rollback().Counts().rollbacks, 0u);
  EXPECT_GT(pair.joiner.match->Rollback().Counts().rollbacks, 0u);
  // A side waits once it is 8 frames past the peer's inputs, so no more than 8 guessed frames can
  // need running again.
  EXPECT_LE(pair.host.match->Rollback().Counts().mostAtOnce, 8);
  EXPECT_EQ(a[599].substr(0, 4), "600 ");
}

TEST(NetplayMatch, ADriftingGameStopsBothSides) {
  Netplay::Settings bad;
  bad.latency = 60;
  bad.jitter = 150;
  bad.loss = 10;
  testsupport::MatchPair pair(bad);
  // The joiner's game goes wrong from frame 500 on, and the hashes show it at 540, the next
  // multiple of 60.
  pair.joiner.game.driftFrom = 500;
  pair.Play(1200);
  // The datagrams that tell of the desync can be lost or late, so the pair ticks on until both
  // sides know, with a limit so that a failure cannot hang the test.
  for (int i = 0; i < 2000 && !(pair.host.match->Stopped() && pair.joiner.match->Stopped()); ++i) pair.Tick(0);
  const std::string text = "The two games came apart (a desync at frame 540): the match is stopped.";
  for (testsupport::MatchSide* side : {&pair.host, &pair.joiner}) {
    EXPECT_EQ(side->match->StopText(), text);
    EXPECT_TRUE(side->match->Fault());
    EXPECT_LT(side->game.frame, 600u);
  }
}

TEST(NetplayMatch, TotalLossLosesTheConnectionAfter5001Ms) {
  Netplay::Settings lost;
  lost.loss = 100;
  testsupport::MatchPair pair(lost);
  const uint64_t start = pair.clock.Milliseconds();
  while (pair.clock.Milliseconds() - start < 5000) pair.Tick(1000);
  // Frames 0 and 1 need no input because of the delay, and eight guessed frames follow: 0 to 9
  // have run.
  EXPECT_EQ(pair.host.game.frame, 10u) << "up to eight frames past the peer's inputs, then waiting";
  // The silence has to be longer than 5000 ms: this tick still finds the match running, and the
  // one after it stops both sides.
  pair.Tick(1000);
  EXPECT_FALSE(pair.host.match->Stopped()) << "5000 ms of silence";
  pair.Tick(1000);
  for (testsupport::MatchSide* side : {&pair.host, &pair.joiner}) {
    EXPECT_EQ(side->match->StopText(), "Lost the connection to the other player.");
    EXPECT_TRUE(side->match->Fault());
  }
}

}  // namespace
