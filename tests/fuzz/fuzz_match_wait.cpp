// Reads arbitrary bytes as the datagrams of a match's start: Hellos the host checks, and the
// Welcome and state chunks a joiner takes from its host, sent to the match objects over loopback
// as a peer would send them. Whatever they say, nothing is read past a datagram's end and no size a
// peer names is allocated before it is checked.
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/netplay.h"
#include "port/netplay/udp_socket.h"
#include "tests/support/fake_net_game.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/manual_net_clock.h"

namespace {

void Deliver(port::UdpSocket& from, uint16_t to, const uint8_t* data, size_t size) {
  from.Send(port::NetAddress::FromIpv4(0x7F000001, to), data, size);
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  std::vector<uint8_t> hello = port::NewDatagram(port::NetKind::kHello);
  port::PushU16(hello, 3);
  port::PushString(hello, "fake");
  port::PushU32(hello, 1);
  port::PushString(hello, "0.4.0");
  port::PushString(hello, "Joe");
  port::PushString(hello, "FAKE DISC (T-1 V1.000)\nX\n");
  seeds.push_back(hello);
  std::vector<uint8_t> welcome = port::NewDatagram(port::NetKind::kWelcome);
  port::PushU16(welcome, 3);
  port::PushU8(welcome, 2);
  port::PushString(welcome, "online_first_to=1,widescreen=1,");
  port::PushU32(welcome, 64);
  port::PushU32(welcome, 12);
  port::PushString(welcome, "Fake (Test)");
  port::PushString(welcome, "Host");
  seeds.push_back(welcome);
  std::vector<uint8_t> chunk = port::NewDatagram(port::NetKind::kStateChunk);
  port::PushU32(chunk, 0);
  port::PushU16(chunk, 12);
  chunk.insert(chunk.end(), {0x78, 0x9c, 0x63, 0x60, 0x18, 0x05, 0xa3, 0x60, 0x14, 0, 0, 0});
  seeds.push_back(welcome);
  seeds.back().insert(seeds.back().begin(), 0xFF);  // a marker: the joiner's side
  seeds.back().insert(seeds.back().end(), chunk.begin(), chunk.end());
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::ManualNetClock clock;
  FakeNetGame game;
  port::UdpSocket peer;
  std::string error;
  if (!peer.Open(0, error)) return 0;
  port::Netplay::Settings settings;
  settings.service = "off";
  const bool joiner = size > 0 && data[0] == 0xFF;
  if (joiner) {
    settings.join = "127.0.0.1:" + std::to_string(peer.LocalPort());
  } else {
    settings.host = true;
    settings.port = 0;
  }
  port::Netplay match(settings, clock);
  if (!match.Begin(game, error)) return 0;
  const uint16_t port = match.Socket().LocalPort();
  if (joiner) {
    // The rest as the host's datagrams, each cut where the next "C2NP" begins.
    std::vector<size_t> starts;
    for (size_t i = 1; i + 4 <= size; ++i)
      if (data[i] == 'C' && data[i + 1] == '2' && data[i + 2] == 'N' && data[i + 3] == 'P') starts.push_back(i);
    if (starts.empty() || starts[0] != 1) starts.insert(starts.begin(), 1);
    starts.push_back(size);
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
      Deliver(peer, port, data + starts[k], starts[k + 1] - starts[k]);
      if (match.Waiting(game, error) != 0) break;
    }
  } else {
    Deliver(peer, port, data, size);
    match.Waiting(game, error);
    clock.Advance(300);
    match.Waiting(game, error);
  }
  if (match.Start().PackedBoard().size() > (16u << 20)) __builtin_trap();
  return 0;
}
