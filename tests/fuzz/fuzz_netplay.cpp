// Reads arbitrary bytes as a stretch of a match: in-match datagrams of every kind from the peer,
// taken as the match takes them, between frames run with the bytes' inputs. However the datagrams
// lie, the peer's inputs never reach past the confirmed frame + 128 and the hash maps stay small.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/netplay.h"
#include "tests/support/fake_net_game.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/manual_net_clock.h"

namespace {

constexpr port::NetKind kKinds[] = {
    port::NetKind::kHello, port::NetKind::kWelcome,    port::NetKind::kStop,     port::NetKind::kInputs,
    port::NetKind::kLeave, port::NetKind::kProbe,      port::NetKind::kStateChunk, port::NetKind::kChunkAck,
    port::NetKind::kChat,  port::NetKind::kChatAck,    port::NetKind::kSetScore, port::NetKind::kReached,
    port::NetKind(0),      port::NetKind(12)};

// One step of the stretch: an op byte, a length byte and that many body bytes.
void Step(std::vector<uint8_t>& out, uint8_t op, const std::vector<uint8_t>& body) {
  out.push_back(op);
  out.push_back(uint8_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  port::InputsFields f;
  f.first = 2;
  f.inputs = {0x0100, 0x0400, 0x0002};
  f.hashFrame = 60;
  const std::vector<uint8_t> inputs = port::BuildInputs(f);
  std::vector<uint8_t> seed = {0x01};
  Step(seed, 0x80, {0x00, 0x04});
  Step(seed, 3, std::vector<uint8_t>(inputs.begin() + 5, inputs.end()));
  Step(seed, 0x80, {0x00, 0x01});
  Step(seed, 10, {3, 3, 1, 1});
  Step(seed, 8, {0, 0, 0, 0, 5, 0, 'h', 'e', 'l', 'l', 'o'});
  Step(seed, 2, {4, 0, 'g', 'o', 'n', 'e'});
  Step(seed, 4, {});
  seeds.push_back(seed);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  testsupport::ManualNetClock clock;
  FakeNetGame game;
  port::Netplay match(port::Netplay::Settings{}, clock);
  std::string error;
  if (!match.Socket().Open(0, error)) return 0;
  // Sent to itself, where nothing reads it: the fuzzed peer's answers go nowhere.
  match.SetPeer(port::NetAddress::FromIpv4(0x7F000001, match.Socket().LocalPort()));
  match.StartAt(data[0] & 7);
  match.Seat((data[0] & 8) ? 1 : 0);
  port::SetTally& tally = match.Sets().TallyForTest();
  tally.counting = (data[0] & 0x10) != 0;
  tally.firstTo = (data[0] & 0x20) ? 3 : 0;
  if (data[0] & 0x40) tally.winner = 0, tally.games[0] = 3;
  match.Link().Heard(clock.Milliseconds());
  for (size_t at = 1; at + 2 <= size;) {
    const uint8_t op = data[at];
    const size_t length = data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    if (op & 0x80) {
      const uint16_t input = take >= 2 ? uint16_t(data[at] << 8 | data[at + 1]) : 0;
      if (match.Ready(game.frame)) match.Frame(game, input, false);
      clock.Advance(op & 0x3F);
    } else {
      std::vector<uint8_t> datagram = port::NewDatagram(kKinds[op % std::size(kKinds)]);
      datagram.insert(datagram.end(), data + at, data + at + take);
      match.Take(datagram.data(), datagram.size());
    }
    at += take;
    if (match.Rollback().PeerInputCount() > match.Rollback().Confirmed() + port::Netplay::kRing) __builtin_trap();
    if (match.Rollback().PeerHashes().size() > 1400 || match.Chat().HeardCount() > port::Netplay::kHeardLimit)
      __builtin_trap();
    if (match.StopText().size() > 200) __builtin_trap();
  }
  return 0;
}
