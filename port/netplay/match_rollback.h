// The input exchange and rollback of a match: the present frame runs at once on a guess of the other
// player's input and runs again unseen when the guess was wrong; settled frames are hashed and compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "port/netplay/datagrams.h"
#include "port/netplay/match_end.h"
#include "port/netplay/match_link.h"
#include "port/netplay/net_game.h"
#include "port/netplay/set_exchange.h"

namespace port {

class MatchRollback {
 public:
  static constexpr size_t kRing = 128;       // inputs kept per player, by frame mod 128
  static constexpr size_t kSaved = 16;       // rollback records, by frame mod 16
  static constexpr uint64_t kMostAhead = 8;  // frames a side may run past the other's inputs
  static constexpr uint64_t kStalledMs = 5000;  // waiting this long on end for the peer's inputs ends the match

  // What the statistics line reports.
  struct Figures {
    double roundTrip = 0;  // milliseconds, smoothed
    uint64_t rollbacks = 0, framesRunAgain = 0, ticksWaited = 0;
    int mostAtOnce = 0;
    double longestFrame = 0;  // seconds
    uint64_t slowFrames = 0;
    uint64_t lastReport = 0, rollbacksAtReport = 0;
  };

  // Reads NEMRECOMP_INPUT_LOG as it is now. Settled frames are counted by `sets`.
  MatchRollback(MatchLink& link, MatchEnd& end, SetExchange& sets);

  // Which pad is this side's: 0 for the host, 1 for the joiner.
  void Seat(int ownSlot);
  int OwnSlot() const { return ownSlot_; }
  int PeerSlot() const { return peerSlot_; }
  // The input delay, 0 to 8 frames; both sides' first inputs are the blank ones it leaves.
  void StartAt(int delay);
  int Delay() const { return delay_; }

  // The rest of a tick's Ready once the match goes on: true to run frame `u` now, false while this
  // side waits for the other's inputs or lets it catch up.
  bool Pace(uint64_t u);
  void Frame(NetGame& game, uint16_t input, bool held);
  void Run(NetGame& game, uint64_t frame, bool shown, bool current);
  // With no frame to run: frames whose inputs have both come since are run again where the guess
  // was wrong and settled, so that two sides that stopped at the same frame settle the same ones.
  void CatchUp(NetGame& game);
  // A held input changed before it went out; with no delay the present frame runs again.
  void Amend(NetGame& game, uint16_t input);
  bool Holding() const { return held_; }
  void SendHeld();
  void SendInputs();
  // The other side's Inputs datagram (magic and sender already checked). One whose counts cannot
  // be is dropped and counted by the link; an old one come late is dropped.
  void TakeInputs(const uint8_t* data, size_t size, uint64_t now);
  // Own hashes against the peer's: a difference stops the match and tells the peer.
  void Compare();
  int Ping() const;
  // The statistics line, every 10 s, or now.
  void Report(bool now);

  uint64_t OwnInputCount() const { return ownInputCount_; }
  uint64_t PeerInputCount() const { return peerInputCount_; }
  uint16_t OwnInput(uint64_t frame) const { return ownInputs_[frame % kRing]; }
  uint16_t PeerInput(uint64_t frame) const { return peerInputs_[frame % kRing]; }
  uint64_t PeerFrame() const { return peerFrame_; }
  uint64_t Confirmed() const { return confirmed_; }
  const std::map<uint64_t, uint32_t>& OwnHashes() const { return ownHashes_; }
  const std::map<uint64_t, uint32_t>& PeerHashes() const { return peerHashes_; }
  const Figures& Counts() const { return figures_; }

  // For tests and benchmarks: states that play reaches only slowly, or not on a fake game.
  Figures& FiguresForTest() { return figures_; }
  void AdvantageForTest(double own, double peer) { advantage_ = own, peerAdvantage_ = peer; }
  void HashesForTest(uint64_t frame, uint32_t own, uint32_t peer) {
    ownHashes_[frame] = own, peerHashes_[frame] = peer;
  }
  void OwnHashForTest(uint64_t frame, uint32_t hash) { ownHashes_[frame] = hash; }
  void ConfirmedForTest(uint64_t frame) { confirmed_ = frame; }
  void InputLogForTest(bool on) { inputLog_ = on; }
  // Both sides' inputs known and settled up to `frame`, as after a long run.
  void ResumeAtForTest(uint64_t frame) { confirmed_ = ownInputCount_ = peerInputCount_ = frame; }

 private:
  void Settle(NetGame& game, uint64_t frame);
  // Frames from the confirmed one up to `a` (the game's frame) whose inputs both came: a rollback
  // where a guess was wrong, then settling them. Whether the game keeps every state.
  bool Reconcile(NetGame& game, uint64_t a);

  MatchLink& link_;
  MatchEnd& end_;
  SetExchange& sets_;
  int ownSlot_ = 0, peerSlot_ = 1;
  int delay_ = 2;
  uint16_t ownInputs_[kRing] = {};
  uint16_t peerInputs_[kRing] = {};
  uint64_t ownInputCount_ = 0;
  uint64_t peerInputCount_ = 0;
  uint64_t peerAck_ = 0;
  uint64_t peerFrame_ = 0;
  uint64_t waitingSince_ = 0;  // when this side began to wait for the peer's inputs; 0: not waiting
  bool held_ = false;
  SavedFrame saved_[kSaved];
  uint64_t confirmed_ = 0;
  uint64_t ownFrame_ = 0;
  std::map<uint64_t, uint32_t> ownHashes_, peerHashes_;
  uint64_t lastHashFrame_ = 0;
  uint32_t lastHash_ = 0;
  double advantage_ = 0, peerAdvantage_ = 0;
  int waitFrames_ = 0;
  uint64_t lastWaitedFrame_ = ~0ull;
  uint32_t peerSendTime_ = 0;
  uint64_t peerSendArrival_ = 0;
  bool peerSendArrived_ = false;
  Figures figures_;
  bool inputLog_ = false;  // NEMRECOMP_INPUT_LOG: hash log lines carry both pad words
  InputsFields received_;
};

}  // namespace port
