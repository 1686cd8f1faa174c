// The match interface: everything online play asks of a game goes through a NetGame, so the match
// runs the same over the port (NembraNetGame) and over a small deterministic game in the tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace port {

// The program's version as the two sides name it to each other; part of the build signature.
inline constexpr const char* kNetVersion = "0.4.0";

// One rollback record of a match: the state a frame starts from and what stepping it gave.
struct SavedFrame {
  static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
  std::vector<uint8_t> state;  // filled by NetGame::Keep
  uint16_t peerInput = 0;      // the other player's pad word the frame was last stepped with
  uint32_t hash = 0;           // the state hash after the step, when it was taken
  uint64_t frame = kNone;      // the frame whose starting state this holds
  // Written only while the match counts sets.
  int result = -1;
  int pointsNeeded = 1;
  uint8_t versus = 0;
};

class NetGame {
 public:
  // The hash log belongs to whoever set it; the game never closes it.
  virtual ~NetGame() = default;

  virtual uint64_t Frame() const = 0;
  virtual void Keep(std::vector<uint8_t>& out) = 0;
  virtual void PutBack(const std::vector<uint8_t>& state) = 0;
  // `shown`: the frame is seen (not a re-run); `current`: the frame reaches the present.
  virtual void Step(const uint16_t pads[2], bool shown, bool current) = 0;
  virtual uint32_t StateHash() = 0;
  // Around a rollback's re-run; the token from BeginReplay comes back to EndReplay.
  virtual uint64_t BeginReplay() { return 0; }
  virtual void EndReplay(uint64_t token) { (void)token; }
  // The save memory image the host sends, and the joiner's taking of it (false: it does not fit).
  virtual std::vector<uint8_t> BoardMemories() = 0;
  virtual bool TakeBoardMemories(const std::vector<uint8_t>& image) = 0;
  virtual std::string GameId() const = 0;
  virtual std::string GameName() const = 0;
  virtual std::string SetName() const = 0;
  // Both sides compare it before a match: equal builds from equal discs give equal values.
  virtual uint32_t BuildHash() const = 0;
  // Texts describing the loaded discs, for telling a player what differs.
  virtual std::vector<std::string> BuildParts() const = 0;
  // Why this side cannot play under the host's shared features; empty when it can.
  virtual std::string CannotFollow(const std::map<std::string, int>& hostFeatures) = 0;
  virtual int Feature(const std::string& key) const = 0;
  // For this match only: nothing is saved.
  virtual void SetFeatureForNow(const std::string& key, int value) = 0;
  // True to keep states also for frames whose inputs are both known.
  virtual bool KeepsConfirmedStates() { return false; }
  // Told once per settled frame; `saved` is the frame's record when it still holds that frame.
  virtual void FrameSettled(uint64_t frame, const uint16_t pads[2], bool sixtieth, uint32_t hash,
                            const SavedFrame* saved) {
    (void)frame, (void)pads, (void)sixtieth, (void)hash, (void)saved;
  }
  // Whether the game reports match results, so that sets can be counted.
  virtual bool CountsSets() const = 0;
  // -1 none, 0 a game in progress, 1 or 2 the player who won a game, 3 a draw.
  virtual int MatchResult() = 0;
  // 1 while a versus fight is on.
  virtual uint8_t Versus() = 0;

  FILE* hashLog = nullptr;
};

}  // namespace port
