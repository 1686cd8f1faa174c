// The match interface over the port: online play's snapshots, frames and hashes go to the Port's
// rollback side, its questions about the game to the game definition, and the build signature and
// the discs' descriptions come from the loaded discs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/net_game.h"

namespace port {

class Port;

class NembraNetGame : public NetGame {
 public:
  explicit NembraNetGame(Port* port = nullptr) : port(port) {}

  uint64_t Frame() const override;
  void Keep(std::vector<uint8_t>& out) override;
  void PutBack(const std::vector<uint8_t>& state) override;
  void Step(const uint16_t pads[2], bool shown, bool current) override;
  uint32_t StateHash() override;
  std::vector<uint8_t> BoardMemories() override;
  bool TakeBoardMemories(const std::vector<uint8_t>& image) override;
  std::string GameId() const override;
  std::string GameName() const override;
  std::string SetName() const override;
  // CRC-32 over the game id, the version and, per disc, its system area, its first file and its
  // file names (each ended by a zero byte); a lone "-" stands for a missing second disc.
  uint32_t BuildHash() const override;
  // One text per disc slot, the second empty without an extra disc.
  std::vector<std::string> BuildParts() const override;
  // The host's widescreen changes how fights are laid out, which only the GPU video can follow.
  std::string CannotFollow(const std::map<std::string, int>& hostFeatures) override;
  int Feature(const std::string& key) const override;
  void SetFeatureForNow(const std::string& key, int value) override;
  // From the game definition's match-result and versus hooks.
  bool CountsSets() const override;
  int MatchResult() override;
  uint8_t Versus() override;

  Port* port;  // not owned
};

// A field of a disc's system area: the bytes from `offset` (stopping at the area's end), every byte
// outside printable ASCII as a space, spaces trimmed at both ends.
std::string HeaderText(const std::vector<uint8_t>& systemArea, size_t offset, size_t length);

// "TITLE (PRODUCT VERSION, region AREAS)": the title with each run of spaces cut to one, the
// region part only when the disc names its areas.
std::string DiscPartText(const std::vector<uint8_t>& systemArea);

}  // namespace port
