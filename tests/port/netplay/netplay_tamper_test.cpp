// Two match objects over loopback with a tampering step between them: counts pushed far ahead,
// bits flipped, datagrams cut short, played again or invented. However the middle lies, no side
// freezes: each keeps running, or ends with a message within the silence time.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/netplay.h"
#include "tests/support/tampered_match.h"

namespace {

using Datagrams = std::vector<std::vector<uint8_t>>;

constexpr uint64_t kFrames = 1200;
constexpr uint64_t kTickLimit = 30000;

// An Inputs datagram with one field changed; any other datagram as it was.
std::vector<uint8_t> WithInputs(const std::vector<uint8_t>& d, const std::function<void(port::InputsFields&)>& change) {
  port::InputsFields f;
  if (d.size() < 5 || d[4] != uint8_t(port::NetKind::kInputs) || !port::ReadInputs(d.data(), d.size(), f)) return d;
  change(f);
  return port::BuildInputs(f);
}

struct TamperCase {
  const char* name;
  // Whether both sides must still be playing at the end (else ending with a message is allowed).
  bool keepsPlaying;
  std::function<testsupport::TamperedMatch::Tamper(std::mt19937&)> make;
};

const TamperCase kCases[] = {
    {"an acknowledgement far ahead in every tenth Inputs", true,
     [](std::mt19937&) {
       auto count = std::make_shared<int>(0);
       return [count](int, const std::vector<uint8_t>& d, Datagrams& out) {
         out.push_back(++*count % 10 ? d : WithInputs(d, [](port::InputsFields& f) { f.peerInputCount = 0x7FFFFFF0; }));
       };
     }},
    {"an acknowledgement 1000 past the truth in every tenth Inputs", true,
     [](std::mt19937&) {
       auto count = std::make_shared<int>(0);
       return [count](int, const std::vector<uint8_t>& d, Datagrams& out) {
         out.push_back(++*count % 10 ? d : WithInputs(d, [](port::InputsFields& f) { f.peerInputCount += 1000; }));
       };
     }},
    {"a first input and a frame far ahead in every tenth Inputs", true,
     [](std::mt19937&) {
       auto count = std::make_shared<int>(0);
       return [count](int, const std::vector<uint8_t>& d, Datagrams& out) {
         out.push_back(++*count % 10 ? d : WithInputs(d, [](port::InputsFields& f) {
           f.first += 100000;
           f.frame += 200000;
         }));
       };
     }},
    {"a fifth of the datagrams cut short", true,
     [](std::mt19937& rng) {
       return [&rng](int, const std::vector<uint8_t>& d, Datagrams& out) {
         std::vector<uint8_t> cut = d;
         if (rng() % 5 == 0) cut.resize(rng() % d.size());
         out.push_back(cut);
       };
     }},
    {"datagrams played again, late and in bursts", true,
     [](std::mt19937& rng) {
       auto old = std::make_shared<std::deque<std::vector<uint8_t>>>();
       return [&rng, old](int, const std::vector<uint8_t>& d, Datagrams& out) {
         out.push_back(d);
         old->push_back(d);
         if (old->size() > 60) old->pop_front();
         if (rng() % 3 == 0) out.push_back(old->front());
         if (rng() % 7 == 0) out.insert(out.end(), 3, d);
       };
     }},
    {"one bit flipped in a fifth of the datagrams", false,
     [](std::mt19937& rng) {
       return [&rng](int, const std::vector<uint8_t>& d, Datagrams& out) {
         std::vector<uint8_t> flipped = d;
         if (rng() % 5 == 0) flipped[5 + rng() % (d.size() - 5)] ^= uint8_t(1u << (rng() % 8));
         out.push_back(flipped);
       };
     }},
    {"Inputs of random bytes invented beside the real ones", false,
     [](std::mt19937& rng) {
       return [&rng](int, const std::vector<uint8_t>& d, Datagrams& out) {
         out.push_back(d);
         if (rng() % 4) return;
         std::vector<uint8_t> junk = port::NewDatagram(port::NetKind::kInputs);
         const size_t n = rng() % 8;
         junk.resize(40 + 2 * n);
         for (size_t i = 5; i < junk.size(); ++i) junk[i] = uint8_t(rng());
         junk[17] = uint8_t(n);
         out.push_back(junk);
       };
     }},
};

TEST(NetplayTampered, NoSideFreezes) {
  for (const TamperCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(77);
    testsupport::TamperedMatch match;
    ASSERT_TRUE(match.Opened());
    match.tamper = c.make(rng);
    match.Play(kFrames, kTickLimit);
    EXPECT_LE(match.LongestStill(), port::Netplay::kSilenceMs + 200) << "a side went that long without a frame";
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i == 0 ? "host" : "joiner");
      port::Netplay& side = match.Side(i);
      if (c.keepsPlaying) {
        EXPECT_FALSE(side.Stopped()) << side.StopText();
        EXPECT_EQ(match.Game(i).frame, kFrames);
      } else {
        EXPECT_TRUE(side.Stopped() || match.Game(i).frame == kFrames);
      }
      EXPECT_LE(side.Rollback().PeerInputCount(), side.Rollback().Confirmed() + port::Netplay::kRing);
    }
  }
}

// The counts a lying peer sends are dropped and counted, while the true datagrams still pass.
TEST(NetplayTampered, ImpossibleCountsAreCounted) {
  testsupport::TamperedMatch match;
  ASSERT_TRUE(match.Opened());
  match.tamper = [](int from, const std::vector<uint8_t>& d, Datagrams& out) {
    out.push_back(d);
    if (from == 0) out.push_back(WithInputs(d, [](port::InputsFields& f) { f.peerInputCount += 1000; }));
  };
  match.Play(300, kTickLimit);
  EXPECT_GT(match.Side(1).Link().RefusedCount(), 200u);
  EXPECT_EQ(match.Side(0).Link().RefusedCount(), 0u);
  EXPECT_EQ(match.Game(1).frame, 300u);
}

// A middle that, from frame 100 on, hands the joiner the same Inputs of the host again and again: the
// joiner hears the host all the time, but no new input ever comes. It gives up as on silence.
TEST(NetplayTampered, AStreamOfDatagramsWithoutNewInputsIsNoConnection) {
  testsupport::TamperedMatch match;
  ASSERT_TRUE(match.Opened());
  auto frozen = std::make_shared<std::vector<uint8_t>>();
  match.tamper = [&match, frozen](int from, const std::vector<uint8_t>& d, Datagrams& out) {
    const bool inputs = d.size() > 4 && d[4] == uint8_t(port::NetKind::kInputs);
    if (from == 0 && inputs && match.Game(0).frame >= 100) {
      if (frozen->empty()) *frozen = d;
      out.push_back(*frozen);
      return;
    }
    out.push_back(d);
  };
  match.Play(100000, 20000);
  EXPECT_EQ(match.Side(1).StopText(), "Lost the connection to the other player.");
  EXPECT_TRUE(match.Stopped(0)) << "the host hears the joiner give up";
  EXPECT_LE(match.LongestStill(), port::Netplay::kSilenceMs + 200);
}

}  // namespace
