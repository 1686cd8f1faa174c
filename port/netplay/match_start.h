// The start of a match: the --join text, the online service's introduction, the Hello and its check,
// the Welcome with the host's shared features and the host's board memories sent in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/netplay/match_link.h"
#include "port/netplay/net_address.h"
#include "port/netplay/net_game.h"
#include "port/netplay/netplay_settings.h"
#include "port/netplay/portmap.h"
#include "port/netplay/relay_notes.h"

namespace port {

class ServiceIntroduction;

// A text of exactly six characters as its first three, "-" and its last three; any other unchanged.
std::string ShownCode(const std::string& code);

class MatchStart {
 public:
  // What the start sets up in the match it starts.
  class Match {
   public:
    // Which pad is this side's: 0 for the host, 1 for the joiner.
    virtual void Seat(int ownSlot) = 0;
    virtual void StartAt(int delay) = 0;
    virtual int Delay() const = 0;
    virtual void PeerNamed(const std::string& name) = 0;
    // The joiner's first Inputs, which puts the host's match on.
    virtual void TakeInMatch(const uint8_t* data, size_t size) = 0;

   protected:
    ~Match() = default;
  };

  MatchStart(MatchLink& link, const NetplaySettings& settings, Match& match);
  ~MatchStart();
  MatchStart(const MatchStart&) = delete;
  MatchStart& operator=(const MatchStart&) = delete;

  // False with the reason when the match cannot begin.
  bool Begin(NetGame& game, std::string& error);
  // Once per tick, after the send path's pump: 0 still waiting, 1 the match is on, -1 the wait
  // failed (the reason in `error`).
  int Waiting(NetGame& game, uint64_t now, std::string& error);
  // The host's Welcome and the compressed board memories that follow it.
  void Welcome(NetGame& game);
  // Asks the service for the held code again (the introduction's renewal).
  void Renew();
  // The online service's step of the wait, and what it learned, as the wait reads it.
  bool Introduce(uint64_t now, std::string& error);
  // A STUN answer to the introduction's current batch, consumed.
  bool TakeStun(const uint8_t* data, size_t size, const NetAddress& from);
  // The joiner heard a Probe: an address the service did not give may become a candidate.
  void Punched(const NetAddress& from);
  // Waits for the router's forward and removes it; the introduction's jobs end with it.
  void FinishForward();

  // What the start learned of the ways to the peer, for the relay notes.
  RelayNotes::Ways Ways() const;

  const std::string& StatusText() const { return statusText_; }
  const std::string& MatchCode() const { return matchCode_; }
  int IntroStep() const { return introStep_; }
  // The introduction through the online service, its jobs and the router's forward; made by Begin.
  ServiceIntroduction* Introduction() const { return intro_.get(); }
  const std::vector<NetAddress>& Candidates() const { return candidates_; }
  int NatVerdict() const { return natVerdict_; }
  uint64_t StartedAt() const { return startedAt_; }
  bool PeerHeard() const { return peerHeard_; }
  bool WelcomeTaken() const { return welcomeTaken_; }
  uint32_t ChunkCount() const { return chunkCount_; }
  const std::vector<uint8_t>& PackedBoard() const { return packedBoard_; }
  // Where Begin asks the router for a forward; tests name a router of their own.
  portmap::Options& ForwardOptions() { return forwardOptions_; }

  // For tests of the waiting lines: a status and a code as the introduction would leave them.
  void ShowForTest(const std::string& status, const std::string& code) { statusText_ = status, matchCode_ = code; }

 private:
  int HostPass(NetGame& game, uint64_t now, std::string& error);
  int JoinerPass(NetGame& game, uint64_t now, std::string& error);
  std::string CheckHello(NetGame& game, const uint8_t* data, size_t size, std::string& name) const;
  bool TakeWelcome(NetGame& game, const uint8_t* data, size_t size, const NetAddress& from, uint64_t now,
                   std::string& error);
  int TakeStateChunk(NetGame& game, const uint8_t* data, size_t size, uint64_t now, std::string& error);
  std::string Way(const NetAddress& from) const;
  void FollowIntroduction();

  MatchLink& link_;
  const NetplaySettings& settings_;
  Match& match_;
  std::string statusText_;
  uint32_t buildSignature_ = 0;
  std::string gameId_, title_;
  uint64_t startedAt_ = 0;
  std::vector<uint8_t> repeatDatagram_;
  uint64_t lastSent_ = 0;
  std::string joinCode_, matchCode_;
  int typedPort_ = 0;
  int introStep_ = 0;
  bool peerHeard_ = false;
  // The last player turned away and why, so that its repeats are not logged again.
  NetAddress turnedAway_;
  std::string turnedAwayReason_;
  std::vector<uint8_t> packedBoard_;  // host: made by Welcome; joiner: filled by the chunks
  uint64_t boardSize_ = 0;
  uint32_t chunkCount_ = 0;
  uint32_t chunksInOrder_ = 0;
  std::vector<bool> chunkBits_;
  uint64_t lastChunkSend_ = 0;
  bool welcomeTaken_ = false;
  std::vector<NetAddress> candidates_;
  uint64_t lastProbe_ = 0;
  uint64_t joinedAt_ = 0;
  int natVerdict_ = -1;
  std::vector<NetAddress> serviceAddresses_;  // the peer's addresses as the online service gave them
  portmap::Options forwardOptions_;
  std::unique_ptr<ServiceIntroduction> intro_;
  std::vector<uint8_t> buffer_;
};

}  // namespace port
