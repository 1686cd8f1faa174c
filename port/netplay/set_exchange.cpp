/*
 * Turns settled frames into a score and, once that score has a winner, trades it with the other
 * side until both hold the same one. Settle feeds the tally, Take stores what the peer reported,
 * and Exchange compares the two on each tick, so Begin has to set the format first. A casual match
 * has first-to 0 and never gets a winner, so Exchange returns at its first check.
 */
#include "port/netplay/set_exchange.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "port/netplay/datagrams.h"

namespace port {

namespace {

constexpr uint64_t kScoreEveryMs = 100;
constexpr uint64_t kAgreedHoldMs = 2000;

}  // namespace

SetExchange::SetExchange(MatchLink& link, MatchEnd& end)
    : link_(link), end_(end), setLog_(std::getenv("NEMRECOMP_SET_LOG") != nullptr) {}

void SetExchange::Begin(NetGame& game) {
  const bool counts = game.CountsSets();
  const int n = counts ? game.Feature("online_first_to") : 0;
  tally_ = SetTally{};
  tally_.firstTo = FirstToOf(n);
  tally_.counting = counts;
  if (tally_.firstTo) {
    std::fprintf(stderr, "online: set format FT%d\n", tally_.firstTo);
  } else {
    std::fprintf(stderr, "online: set format Casual\n");
  }
}

void SetExchange::Settle(uint64_t f, const SavedFrame& record) {
  if (!tally_.counting) return;
  if (setLog_ && (record.result != loggedResult_ || record.versus != loggedVersus_)) {
    std::fprintf(stderr, "set %" PRIu64 ": result %d, versus %d\n", f, record.result, int(record.versus));
    loggedResult_ = record.result;
    loggedVersus_ = record.versus;
  }
  if (TallyFrame(tally_, f, record.result, record.pointsNeeded, record.versus) >= 0) {
    const std::string format = tally_.firstTo ? "FT" + std::to_string(tally_.firstTo) : std::string("Casual");
    std::fprintf(stderr, "online: set %s frame %" PRIu64 " score %d-%d%s\n", format.c_str(), f + 1, tally_.games[0],
                 tally_.games[1], tally_.winner >= 0 ? " complete" : "");
  }
}

void SetExchange::Take(const uint8_t* data, size_t size, uint64_t now) {
  // Bytes 5 to 8 are the four that Exchange pushes: first-to, both game counts and the
  // confirmation.
  if (size < 9) return;
  const int firstTo = data[5], games1 = data[6], games2 = data[7];
  const bool confirmation = data[8] != 0;
  if (firstTo != tally_.firstTo) return;
  // Exactly one side must stand at the target: in an FT3, 3-1 passes, while 2-1, 3-3 and 4-1 are
  // dropped before they can touch the stored score.
  const bool decided = (games1 == firstTo && games2 < firstTo) || (games2 == firstTo && games1 < firstTo);
  if (!decided) return;
  if (host_) {
    hostConfirmed_ = false;
  } else if (confirmation) {
    hostConfirmed_ = true;
  } else {
    // A late datagram without the flag must not withdraw a confirmation already given for the same
    // score; a different score does.
    hostConfirmed_ = hostConfirmed_ && peerFirstTo_ == firstTo && peerGames_[0] == games1 && peerGames_[1] == games2;
  }
  peerFirstTo_ = firstTo;
  peerGames_[0] = games1;
  peerGames_[1] = games2;
  link_.Heard(now);
}

bool SetExchange::Agrees() const {
  return tally_.firstTo != 0 && tally_.winner >= 0 && peerFirstTo_ == tally_.firstTo &&
         peerGames_[0] == tally_.games[0] && peerGames_[1] == tally_.games[1] && (host_ || hostConfirmed_);
}

void SetExchange::Finish() {
  end_.Finish("Player " + std::to_string(tally_.winner + 1) + " wins the FT" + std::to_string(tally_.firstTo) +
              " set (" + std::to_string(tally_.games[0]) + "-" + std::to_string(tally_.games[1]) + ").");
}

bool SetExchange::Exchange(uint64_t now) {
  if (end_.Stopped() || tally_.winner < 0) return true;
  if (!scoreSent_ || now - lastScoreSend_ >= kScoreEveryMs) {
    const bool agree = host_ && tally_.firstTo != 0 && peerFirstTo_ == tally_.firstTo &&
                       peerGames_[0] == tally_.games[0] && peerGames_[1] == tally_.games[1];
    std::vector<uint8_t> score = NewDatagram(NetKind::kSetScore);
    PushU8(score, uint8_t(tally_.firstTo));
    PushU8(score, uint8_t(tally_.games[0]));
    PushU8(score, uint8_t(tally_.games[1]));
    PushU8(score, agree ? 1 : 0);
    link_.Send(score);
    scoreSent_ = true;
    lastScoreSend_ = now;
  }
  // Until a score was taken, peerFirstTo_ is 0 and cannot match a won set, so silence does not
  // count as disagreement.
  if (peerFirstTo_ == tally_.firstTo && (peerGames_[0] != tally_.games[0] || peerGames_[1] != tally_.games[1])) {
    end_.StopWith("The two games disagree on the set's score.", true);
    return true;
  }
  if (Agrees()) {
    if (agreedSince_ == 0) agreedSince_ = now;
    // During the hold this side keeps sending about every 100 ms, so the joiner can still get the
    // host's confirmation when some datagrams are lost.
    if (now - agreedSince_ >= kAgreedHoldMs) Finish();
    return false;
  }
  return true;
}

}  // namespace port
