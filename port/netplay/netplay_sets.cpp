// The first-to set both sides count from the settled frames: its start, the score exchange that
// must agree before the match ends, and the end by a finished set.
#include <cstdio>

#include "port/netplay/netplay.h"

namespace port {

namespace {

constexpr uint64_t kScoreEveryMs = 100;
constexpr uint64_t kAgreedHoldMs = 2000;

}  // namespace

void Netplay::BeginSet(NetGame& game) {
  const bool counts = game.CountsSets();
  const int n = counts ? game.Feature("online_first_to") : 0;
  tally = SetTally{};
  tally.firstTo = FirstToOf(n);
  tally.counting = counts;
  if (tally.firstTo) {
    std::fprintf(stderr, "online: set format FT%d\n", tally.firstTo);
  } else {
    std::fprintf(stderr, "online: set format Casual\n");
  }
}

bool Netplay::SetAgrees() const {
  return tally.firstTo != 0 && tally.winner >= 0 && peerFirstTo == tally.firstTo &&
         peerGames[0] == tally.games[0] && peerGames[1] == tally.games[1] && (ownSlot == 0 || hostConfirmed);
}

void Netplay::FinishSet() {
  if (Stopped()) return;
  // The fault flag keeps its value: a finished set is no failure.
  stopText = "Player " + std::to_string(tally.winner + 1) + " wins the FT" + std::to_string(tally.firstTo) + " set (" +
             std::to_string(tally.games[0]) + "-" + std::to_string(tally.games[1]) + ").";
}

bool Netplay::SetExchange(uint64_t now) {
  if (Stopped() || tally.winner < 0) return true;
  if (!scoreSent || now - lastScoreSend >= kScoreEveryMs) {
    const bool agree = ownSlot == 0 && tally.firstTo != 0 && peerFirstTo == tally.firstTo &&
                       peerGames[0] == tally.games[0] && peerGames[1] == tally.games[1];
    std::vector<uint8_t> score = NewDatagram(NetKind::kSetScore);
    PushU8(score, uint8_t(tally.firstTo));
    PushU8(score, uint8_t(tally.games[0]));
    PushU8(score, uint8_t(tally.games[1]));
    PushU8(score, agree ? 1 : 0);
    Send(score);
    scoreSent = true;
    lastScoreSend = now;
  }
  if (peerFirstTo == tally.firstTo && (peerGames[0] != tally.games[0] || peerGames[1] != tally.games[1])) {
    StopWith("The two games disagree on the set's score.", true);
    return true;
  }
  if (SetAgrees()) {
    if (agreedSince == 0) agreedSince = now;
    SendInputs();
    if (now - agreedSince >= kAgreedHoldMs) FinishSet();
    return false;
  }
  return true;
}

}  // namespace port
