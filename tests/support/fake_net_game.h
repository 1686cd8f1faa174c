// A small deterministic game behind the match interface, for online play's tests: a few bytes of
// state that each frame mixes both pads and the frame number into, an FNV hash of them, snapshots
// that are plain copies, match results and versus values scripted by frame, counts of every call,
// and a switch that makes its state drift from a chosen frame (a desync on one side).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/fnv1a.h"
#include "port/netplay/net_game.h"

class FakeNetGame : public port::NetGame {
 public:
  struct Calls {
    int keep = 0, putBack = 0, step = 0, shownSteps = 0, stateHash = 0, beginReplay = 0, endReplay = 0;
    int takeBoardMemories = 0, cannotFollow = 0, setFeature = 0, frameSettled = 0, matchResult = 0, versus = 0;
  };

  uint64_t Frame() const override { return frame; }

  void Keep(std::vector<uint8_t>& out) override {
    ++calls.keep;
    out.resize(sizeof frame + state.size());
    std::memcpy(out.data(), &frame, sizeof frame);
    std::memcpy(out.data() + sizeof frame, state.data(), state.size());
  }

  void PutBack(const std::vector<uint8_t>& kept) override {
    ++calls.putBack;
    if (kept.size() != sizeof frame + state.size()) return;
    std::memcpy(&frame, kept.data(), sizeof frame);
    std::memcpy(state.data(), kept.data() + sizeof frame, state.size());
  }

  void Step(const uint16_t pads[2], bool shown, bool current) override {
    (void)current;
    ++calls.step;
    if (shown) ++calls.shownSteps;
    uint64_t mix = nemrecomp::FnvMix(nemrecomp::FnvMix(nemrecomp::FnvMix(nemrecomp::kFnvOffset, frame), pads[0]), pads[1]);
    if (frame >= driftFrom) mix ^= 0x5A5A5A5A5A5A5A5Aull;
    for (size_t i = 0; i < state.size(); ++i) {
      state[i] = uint8_t(state[i] * 31 + uint8_t(mix >> (8 * (i % 8))) + 1);
      mix = nemrecomp::FnvMix(mix, state[i]);
    }
    ++frame;
    steps.push_back({pads[0], pads[1]});
  }

  uint32_t StateHash() override {
    ++calls.stateHash;
    const uint64_t h = nemrecomp::Fnv1a(state.data(), state.size(), nemrecomp::FnvMix(nemrecomp::kFnvOffset, frame));
    return uint32_t(h >> 32) ^ uint32_t(h);
  }

  uint64_t BeginReplay() override {
    ++calls.beginReplay;
    return ++replayToken;
  }
  void EndReplay(uint64_t token) override {
    ++calls.endReplay;
    endedReplay = token;
  }

  std::vector<uint8_t> BoardMemories() override { return boardMemories; }
  bool TakeBoardMemories(const std::vector<uint8_t>& image) override {
    ++calls.takeBoardMemories;
    if (refusesBoardMemories || image.size() != boardMemories.size()) return false;
    boardMemories = image;
    return true;
  }

  std::string GameId() const override { return gameId; }
  std::string GameName() const override { return gameName; }
  std::string SetName() const override { return setName; }
  uint32_t BuildHash() const override { return buildHash; }
  std::vector<std::string> BuildParts() const override { return buildParts; }

  std::string CannotFollow(const std::map<std::string, int>& hostFeatures) override {
    ++calls.cannotFollow;
    followedFeatures = hostFeatures;
    return cannotFollow;
  }

  int Feature(const std::string& key) const override {
    const auto it = features.find(key);
    return it == features.end() ? 0 : it->second;
  }
  void SetFeatureForNow(const std::string& key, int value) override {
    ++calls.setFeature;
    features[key] = value;
    featuresSet.emplace_back(key, value);
  }

  bool KeepsConfirmedStates() override { return keepsConfirmedStates; }

  void FrameSettled(uint64_t settledFrame, const uint16_t pads[2], bool sixtieth, uint32_t hash,
                    const port::SavedFrame* saved) override {
    ++calls.frameSettled;
    settled.push_back({settledFrame, {pads[0], pads[1]}, sixtieth, hash, saved != nullptr});
  }

  bool CountsSets() const override { return countsSets; }
  // The scripted value of the latest entry at or before the game's frame (MatchResult is read
  // after a step, Versus before one).
  int MatchResult() override {
    ++calls.matchResult;
    return Scripted(results, -1);
  }
  uint8_t Versus() override {
    ++calls.versus;
    return uint8_t(Scripted(versusByFrame, 0));
  }

  struct Settled {
    uint64_t frame;
    std::array<uint16_t, 2> pads;
    bool sixtieth;
    uint32_t hash;
    bool withRecord;
  };

  // The game.
  uint64_t frame = 0;
  std::array<uint8_t, 16> state{};
  uint64_t driftFrom = UINT64_MAX;  // from this frame on, Step mixes in something the other side lacks

  // What it answers.
  std::string gameId = "fake", gameName = "Fake", setName = "Fake (Test)";
  uint32_t buildHash = 0x12345678;
  std::vector<std::string> buildParts = {"FAKE DISC (T-1 V1.000)", ""};
  std::string cannotFollow;
  std::vector<uint8_t> boardMemories = std::vector<uint8_t>(64, 0);
  // A game that takes no board memories at all, however they fit.
  bool refusesBoardMemories = false;
  std::map<std::string, int> features;
  bool keepsConfirmedStates = false;
  bool countsSets = false;
  std::map<uint64_t, int> results;        // frame -> match result from that frame on
  std::map<uint64_t, int> versusByFrame;  // frame -> versus value from that frame on

  // What it was asked.
  Calls calls;
  std::vector<std::pair<uint16_t, uint16_t>> steps;
  std::vector<std::pair<std::string, int>> featuresSet;
  std::map<std::string, int> followedFeatures;
  std::vector<Settled> settled;
  uint64_t replayToken = 0, endedReplay = 0;

 private:
  int Scripted(const std::map<uint64_t, int>& script, int none) const {
    const auto it = script.upper_bound(frame);
    return it == script.begin() ? none : std::prev(it)->second;
  }
};
