// What the rest of the game program sees of online play: the settings the command line filled,
// the match it starts and polls, the lines shown while it waits and the readout during the match.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/game_side/hud.h"
#include "port/netplay/nembra_net_game.h"
#include "port/netplay/netplay.h"
#include "port/states/movie.h"

namespace port {

class Online {
 public:
  explicit Online(const NetClock& clock = SteadyNetClock()) : clock_(clock) {}

  // A new match from a copy of the settings (an earlier one ends after it is made), then its Begin.
  bool Start();
  // While waiting, one pass of the match's wait.
  void Wait();
  // Ends the match object now, as the program's end must (its exit skips destructors): what the
  // simulated network holds goes out and the router forward is taken away.
  void End() { match.reset(); }
  std::vector<std::string> WaitingText() const;
  std::vector<nemrecomp::HudLine> Readout() const;
  // The game the match plays: `game` over the port, or the stand-in a test put in its place.
  NetGame& Played() { return standIn ? *standIn : static_cast<NetGame&>(game); }
  const NetGame& Played() const { return standIn ? *standIn : static_cast<const NetGame&>(game); }

  Netplay::Settings settings;
  std::unique_ptr<Netplay> match;
  NembraNetGame game;
  NetGame* standIn = nullptr;  // not owned
  std::string title;
  int waitState = 0;  // 0 waiting, 1 playing, -1 failed
  std::string error;
  // The online service's answer about the invitation; "declined" shows as such.
  std::string invitationState;
  bool strictNetwork = false;

 private:
  const NetClock& clock_;
};

// This side's pad word at a frame of a played movie: the latest entry not after the frame, its
// second pad for the second player (0 before the first entry).
uint16_t MovieInput(const Movie& movie, uint64_t frame, bool secondPlayer);

}  // namespace port
