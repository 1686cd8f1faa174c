/*
 * Runs one online match for the rest of the program and turns its state into lines to show. Start
 * makes the match and begins it, then Wait is polled while waitState is 0 and moves it to 1 or -1.
 * WaitingText serves the time before the match and Readout the match itself, so Readout stays
 * empty until waitState is 1.
 */
#include "port/netplay/online.h"

#include <iterator>

#include "console/game_side/features.h"
#include "port/netplay/service_introduction.h"

namespace port {

bool Online::Start() {
  auto made = std::make_unique<Netplay>(settings, clock_);
  // The old match is destroyed before Begin runs, so its socket no longer holds the UDP port that
  // the new one may bind.
  match.swap(made);
  made.reset();
  error.clear();
  const bool begun = match->Begin(Played(), error);
  waitState = begun ? 0 : -1;
  return begun;
}

void Online::Wait() {
  if (waitState != 0 || !match) return;
  waitState = match->Waiting(Played(), error);
  strictNetwork = match->Start().NatVerdict() == StunClient::kStrict;
  // Asked until an answer comes, then kept.
  if (match->Start().Introduction() && invitationState.empty())
    invitationState = match->Start().Introduction()->InvitationState();
}

std::vector<std::string> Online::WaitingText() const {
  std::vector<std::string> lines;
  lines.push_back(match ? match->Start().StatusText() : std::string());
  if (match) {
    if (!match->Start().MatchCode().empty()) lines.push_back("The match's code: " + match->Start().MatchCode());
    if (!settings.invitedName.empty())
      lines.push_back(invitationState == "declined" ? settings.invitedName + " declined."
                                                    : "Invited: " + settings.invitedName);
    if (strictNetwork) lines.push_back("This network looks strict: the relay is used if nothing else works");
  }
  lines.push_back("Esc to stop");
  return lines;
}

std::vector<nemrecomp::HudLine> Online::Readout() const {
  std::vector<nemrecomp::HudLine> lines;
  if (!match || waitState != 1) return lines;
  if (!Played().Feature("online_hide_names")) {
    const std::string one = match->Name(0), two = match->Name(1);
    lines.push_back({0.01f, 0.95f, -1, one.empty() ? "PLAYER 1" : one});
    lines.push_back({0.99f, 0.95f, 1, two.empty() ? "PLAYER 2" : two});
  }
  std::string status;
  if (Played().Feature("online_ping")) status = "PING " + std::to_string(match->Ping()) + " MS";
  if (Played().Feature("online_delay"))
    status += (status.empty() ? "DELAY " : "  DELAY ") + std::to_string(match->Delay());
  if (match->Relayed()) status += status.empty() ? "RELAY" : "  RELAY";
  if (!status.empty()) lines.push_back({0.5f, 0.95f, 0, status});
  const SetTally& tally = match->Sets().Tally();
  if (tally.counting) {
    const std::string format = tally.firstTo ? "FT" + std::to_string(tally.firstTo) : std::string("-");
    // Two games to one in a first-to-three reads "2  FT3  1"; a casual match has "-" in the
    // middle.
    lines.push_back(
        {0.5f, 0.08f, 0, std::to_string(tally.games[0]) + "  " + format + "  " + std::to_string(tally.games[1])});
  }
  return lines;
}

uint16_t MovieInput(const Movie& movie, uint64_t frame, bool secondPlayer) {
  // Finds the first entry after the frame, then steps back one. With entries at 10 and 20, frame
  // 15 takes the one at 10 and frame 20 its own.
  const auto it = movie.entries.upper_bound(frame);
  if (it == movie.entries.begin()) return 0;
  const Movie::Pads pads = std::prev(it)->second;
  return secondPlayer ? pads.second : pads.first;
}

}  // namespace port
