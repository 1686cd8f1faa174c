// The first-to set both sides count from the settled frames: its start, the score exchange that
// must agree before the match ends, and the end by a finished set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/netplay/match_end.h"
#include "port/netplay/match_link.h"
#include "port/netplay/net_game.h"
#include "port/netplay/set_tally.h"

namespace port {

class SetExchange {
 public:
  // Reads NEMRECOMP_SET_LOG as it is now.
  SetExchange(MatchLink& link, MatchEnd& end);

  // The host is player 1; only the host's scores confirm a set.
  void SetHostSide(bool host) { host_ = host; }

  // The set format from the game's online_first_to feature, once the match is on.
  void Begin(NetGame& game);
  bool Counting() const { return tally_.counting; }
  // One settled frame's result, counted (and logged under NEMRECOMP_SET_LOG).
  void Settle(uint64_t frame, const SavedFrame& record);

  // The other side's SetScore datagram (magic and sender already checked).
  void Take(const uint8_t* data, size_t size, uint64_t now);
  // Once per tick: sends this side's score of a won set. False while both sides agree on it: no
  // frame runs then, and the caller keeps its inputs going until the set ends.
  bool Exchange(uint64_t now);
  // Both sides count the same won set, and the joiner has the host's word for it.
  bool Agrees() const;
  // Ends the match with the set's result.
  void Finish();

  const SetTally& Tally() const { return tally_; }
  int PeerFirstTo() const { return peerFirstTo_; }
  int PeerGames(int player) const { return peerGames_[player]; }
  bool HostConfirmed() const { return hostConfirmed_; }
  // When both sides began to agree; 0 until they do.
  uint64_t AgreedSince() const { return agreedSince_; }

  // For tests and fuzzing: a tally in a state that whole games would take long to reach.
  SetTally& TallyForTest() { return tally_; }

 private:
  MatchLink& link_;
  MatchEnd& end_;
  bool host_ = true;
  SetTally tally_;
  int peerFirstTo_ = 0;
  int peerGames_[2] = {0, 0};
  bool hostConfirmed_ = false;
  uint64_t lastScoreSend_ = 0;
  bool scoreSent_ = false;
  uint64_t agreedSince_ = 0;
  bool setLog_ = false;
  int loggedResult_ = -2, loggedVersus_ = -1;
};

}  // namespace port
