// What the rest of the game program sees of online play: the settings the command line filled,
// the match it starts and polls, the lines shown while it waits and the readout during the match.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/game_side/hud.h"
#include "port/netplay/nembra_net_game.h"
#include "port/netplay/netplay.h"

namespace port {

class Online {
 public:
  explicit Online(const NetClock& clock = SteadyNetClock()) : clock_(clock) {}

  // A new match from a copy of the settings (an earlier one ends after it is made), then its Begin.
  bool Start();
  // While waiting, one pass of the match's wait.
  void Wait();
  std::vector<std::string> WaitingText() const;
  std::vector<nemrecomp::HudLine> Readout() const;

  Netplay::Settings settings;
  std::unique_ptr<Netplay> match;
  NembraNetGame game;
  std::string title;
  int waitState = 0;  // 0 waiting, 1 playing, -1 failed
  std::string error;
  // The online service's answer about the invitation; "declined" shows as such.
  std::string invitationState;
  bool strictNetwork = false;

 private:
  const NetClock& clock_;
};

}  // namespace port
