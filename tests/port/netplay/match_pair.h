// Two match objects on loopback sockets, set up as the match start leaves them (slots, input delay,
// each other's address, the set begun), each over a fake game with its own hash log in memory, on
// one manual clock that every tick moves by a millisecond.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "port/netplay/netplay.h"
#include "tests/support/fake_net_game.h"
#include "tests/support/manual_net_clock.h"

namespace testsupport {

// What a side plays at a frame: changing words, so wrong guesses happen.
inline uint16_t HostInput(uint64_t f) {
  return uint16_t(((f / 7) % 3 == 0 ? 0x0400 : 0) | ((f / 13) % 2 ? 0x0002 : 0) | ((f / 29) % 2 ? 0x8000 : 0));
}
inline uint16_t JoinerInput(uint64_t f) {
  return uint16_t(((f / 5) % 4 == 1 ? 0x0100 : 0) | ((f / 17) % 2 ? 0x4000 : 0) | ((f / 11) % 3 == 0 ? 0x0002 : 0));
}

struct MatchSide {
  std::unique_ptr<port::Netplay> match;
  FakeNetGame game;
  char* logText = nullptr;
  size_t logSize = 0;

  ~MatchSide() {
    match.reset();
    if (game.hashLog) std::fclose(game.hashLog);
    std::free(logText);
  }
  std::vector<std::string> HashLog() {
    std::fflush(game.hashLog);
    std::vector<std::string> lines;
    std::istringstream in(std::string(logText, logSize));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

class MatchPair {
 public:
  explicit MatchPair(const port::Netplay::Settings& settings = {}, int delay = 2) {
    MatchSide* sides[2] = {&host, &joiner};
    for (int i = 0; i < 2; ++i) {
      port::Netplay::Settings s = settings;
      s.host = i == 0;
      s.name = i == 0 ? "Host" : "Joiner";
      sides[i]->match = std::make_unique<port::Netplay>(s, clock);
      std::string error;
      EXPECT_TRUE(sides[i]->match->Socket().Open(0, error)) << error;
      sides[i]->game.hashLog = open_memstream(&sides[i]->logText, &sides[i]->logSize);
    }
    for (int i = 0; i < 2; ++i) {
      port::Netplay& m = *sides[i]->match;
      m.Seat(i);
      m.StartAt(delay);
      m.SetPeer(port::NetAddress::FromIpv4(0x7F000001, sides[1 - i]->match->Socket().LocalPort()));
      m.Chat().SetPeerName(i == 0 ? "Joiner" : "Host");
      m.Link().Heard(clock.Milliseconds());
    }
  }

  // Begins both sides' sets, as the wait does once the match is on.
  void BeginSets() {
    host.match->BeginSet(host.game);
    joiner.match->BeginSet(joiner.game);
  }

  // One tick on each side: Ready, and the frame when it is due. Then the clock moves on.
  void Tick(uint64_t frames) {
    for (MatchSide* side : {&host, &joiner}) {
      port::Netplay& m = *side->match;
      const uint64_t f = side->game.frame;
      if (f < frames && m.Ready(f)) {
        m.Frame(side->game, side == &host ? HostInput(f) : JoinerInput(f), false);
      } else if (f >= frames) {
        m.Ready(f);
      }
    }
    clock.Advance(1);
  }

  // Ticks until both sides ran `frames` frames or one stopped, at most `limit` ticks; the ticks.
  uint64_t Play(uint64_t frames, uint64_t limit = 200000) {
    uint64_t ticks = 0;
    while (ticks < limit && !host.match->Stopped() && !joiner.match->Stopped() &&
           (host.game.frame < frames || joiner.game.frame < frames)) {
      Tick(frames);
      ++ticks;
    }
    return ticks;
  }

  ManualNetClock clock;
  MatchSide host, joiner;
};

}  // namespace testsupport
