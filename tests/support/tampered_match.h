// Two match objects on loopback whose datagrams pass through a step in the middle that may change,
// drop, cut, repeat or invent them, as a hostile peer or a bad path would; one manual clock that
// every tick moves by a millisecond, fake games, and a watch on how long a side went without a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/netplay/netplay.h"
#include "port/netplay/udp_socket.h"
#include "tests/support/fake_net_game.h"
#include "tests/support/manual_net_clock.h"

namespace testsupport {

class TamperedMatch {
 public:
  // What the middle does with one datagram that `from` (0 host, 1 joiner) sent: it fills `out`
  // with what reaches the other side, in order. Left empty, every datagram passes as it is.
  using Tamper = std::function<void(int from, const std::vector<uint8_t>& datagram,
                                    std::vector<std::vector<uint8_t>>& out)>;

  explicit TamperedMatch(int delay = 2) {
    std::string error;
    for (int i = 0; i < 2; ++i) {
      port::Netplay::Settings s;
      s.host = i == 0;
      s.name = i == 0 ? "Host" : "Joiner";
      side_[i] = std::make_unique<port::Netplay>(s, clock);
      ok_ = side_[i]->Socket().Open(0, error) && ok_;
      ok_ = middle_[i].Open(0, error) && ok_;
    }
    for (int i = 0; i < 2; ++i) {
      port::Netplay& m = *side_[i];
      m.Seat(i);
      m.StartAt(delay);
      // Each side's peer is the middle's socket that faces it.
      m.SetPeer(port::NetAddress::FromIpv4(0x7F000001, middle_[i].LocalPort()));
      m.Link().Heard(clock.Milliseconds());
      towards_[i] = port::NetAddress::FromIpv4(0x7F000001, side_[i]->Socket().LocalPort());
      lastFrameAt_[i] = clock.Milliseconds();
    }
  }

  bool Opened() const { return ok_; }
  port::Netplay& Side(int i) { return *side_[i]; }
  FakeNetGame& Game(int i) { return game_[i]; }
  bool Stopped(int i) const { return side_[i]->Stopped(); }

  // One tick: each side's Ready and, when due, its frame with inputs that change; the middle
  // passes on what was sent; then the clock moves on.
  void Tick(uint64_t frames) {
    for (int i = 0; i < 2; ++i) {
      port::Netplay& m = *side_[i];
      const uint64_t f = game_[i].frame;
      if (m.Ready(f) && f < frames) {
        m.Frame(game_[i], Input(i, f), false);
        lastFrameAt_[i] = clock.Milliseconds();
      }
      Carry(i);
    }
    clock.Advance(1);
    const uint64_t now = clock.Milliseconds();
    for (int i = 0; i < 2; ++i) {
      const bool running = !side_[i]->Stopped() && game_[i].frame < frames;
      if (running && now - lastFrameAt_[i] > longestStill_) longestStill_ = now - lastFrameAt_[i];
    }
  }

  // Ticks until both sides ran `frames` frames or both stopped, at most `limit` ticks.
  void Play(uint64_t frames, uint64_t limit) {
    for (uint64_t t = 0; t < limit; ++t) {
      const bool done0 = Stopped(0) || game_[0].frame >= frames;
      const bool done1 = Stopped(1) || game_[1].frame >= frames;
      if (done0 && done1) return;
      Tick(frames);
    }
  }

  // The longest time in milliseconds that a side still running went without a frame.
  uint64_t LongestStill() const { return longestStill_; }

  Tamper tamper;
  ManualNetClock clock;

 private:
  static uint16_t Input(int side, uint64_t f) {
    return side == 0 ? uint16_t(((f / 7) % 3 == 0 ? 0x0400 : 0) | ((f / 13) % 2 ? 0x0002 : 0))
                     : uint16_t(((f / 5) % 4 == 1 ? 0x0100 : 0) | ((f / 11) % 3 == 0 ? 0x0002 : 0));
  }

  // What side `from` sent reaches the middle's socket that faces it, and leaves by the one that
  // faces the other side, so each side sees every datagram come from its peer's address.
  void Carry(int from) {
    uint8_t buffer[port::kDatagramBuffer];
    port::NetAddress sender;
    for (long n; (n = middle_[from].Receive(buffer, sizeof buffer, sender)) >= 0;) {
      const std::vector<uint8_t> datagram(buffer, buffer + n);
      std::vector<std::vector<uint8_t>> out;
      if (tamper) {
        tamper(from, datagram, out);
      } else {
        out.push_back(datagram);
      }
      for (const std::vector<uint8_t>& d : out) middle_[1 - from].Send(towards_[1 - from], d.data(), d.size());
    }
  }

  FakeNetGame game_[2];
  std::unique_ptr<port::Netplay> side_[2];
  port::UdpSocket middle_[2];
  port::NetAddress towards_[2];
  uint64_t lastFrameAt_[2] = {};
  uint64_t longestStill_ = 0;
  bool ok_ = true;
};

}  // namespace testsupport
