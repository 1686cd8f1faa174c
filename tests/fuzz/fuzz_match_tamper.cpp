// Two match objects play over loopback while the bytes decide what the step between them does to
// each datagram: pass it, drop it, flip a bit, cut it, play an old one again, or push an Inputs
// count far ahead. However it goes, the peer's inputs stay within the ring and no side still
// playing goes longer than the silence time without a frame.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/netplay.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/tampered_match.h"

namespace {

constexpr uint64_t kFrames = 150;
constexpr uint64_t kTickLimit = 12000;

// The bytes, one a datagram; once they run out everything passes.
struct Script {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool Done() const { return at >= size; }
};

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  return {{0x00, 0x00, 0x01, 0x00, 0x02, 0x11, 0x00, 0x03, 0x40, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x22},
          {0x05, 0x05, 0x05, 0x05, 0x03, 0x17, 0x03, 0x21, 0x00, 0x00, 0x04, 0x04, 0x04, 0x04}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script{data, size};
  testsupport::TamperedMatch match;
  if (!match.Opened()) return 0;
  std::deque<std::vector<uint8_t>> old;
  match.tamper = [&](int, const std::vector<uint8_t>& d, std::vector<std::vector<uint8_t>>& out) {
    old.push_back(d);
    if (old.size() > 40) old.pop_front();
    if (script.Done()) return out.push_back(d);
    const uint8_t op = script.Next();
    std::vector<uint8_t> changed = d;
    switch (op % 8) {
      case 0:
      case 1:
        break;
      case 2:
        return;
      case 3:
        changed[script.Next() % changed.size()] ^= uint8_t(1u << (op >> 5));
        break;
      case 4:
        changed.resize(script.Next() % changed.size());
        break;
      case 5:
        out.push_back(old[script.Next() % old.size()]);
        break;
      case 6: {
        port::InputsFields f;
        if (d[4] == uint8_t(port::NetKind::kInputs) && port::ReadInputs(d.data(), d.size(), f)) {
          const uint32_t by = uint32_t(script.Next()) << (op >> 3 & 0x18);
          if (op & 0x08) f.peerInputCount += by;
          if (op & 0x10) f.first += by;
          if (op & 0x20) f.frame += by;
          if (op & 0x40) f.hashFrame += by;
          changed = port::BuildInputs(f);
        }
        break;
      }
      default:
        out.push_back(changed);
        break;
    }
    out.push_back(changed);
  };
  for (uint64_t t = 0; t < kTickLimit; ++t) {
    const bool done0 = match.Stopped(0) || match.Game(0).frame >= kFrames;
    const bool done1 = match.Stopped(1) || match.Game(1).frame >= kFrames;
    if (done0 && done1) break;
    match.Tick(kFrames);
    for (int i = 0; i < 2; ++i) {
      const port::MatchRollback& r = match.Side(i).Rollback();
      if (r.PeerInputCount() > r.Confirmed() + port::Netplay::kRing) __builtin_trap();
      if (r.PeerHashes().size() > 1400) __builtin_trap();
    }
  }
  // A side still running at the end that froze, or one that ran out of ticks, is the fault.
  if (match.LongestStill() > port::Netplay::kSilenceMs + 200) __builtin_trap();
  for (int i = 0; i < 2; ++i)
    if (!match.Stopped(i) && match.Game(i).frame < kFrames) __builtin_trap();
  return 0;
}
