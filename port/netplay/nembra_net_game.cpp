/*
 * Connects a netplay match to the running game: snapshots, steps and hashes pass straight to the
 * Port, while feature settings and match results come from the game definition. The rest condenses
 * the loaded discs into a checksum and readable descriptions. The constructor accepts a null port,
 * so it must be set before any call that reaches through it.
 */
#include "port/netplay/nembra_net_game.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/video/renderer.h"
#include "port/port.h"

namespace port {

namespace {

constexpr const char* kGameId = "kestrune";

// Continues a running checksum, so several ranges fed in turn hash like one joined stream. An
// empty range returns crc unchanged.
uLong Crc(uLong crc, const void* data, size_t size) {
  const Bytef* bytes = static_cast<const Bytef*>(data);
  // zlib takes at most a uInt at a time.
  while (size > 0) {
    // Pieces of at most 2^30 bytes fit a uInt; a range of 2.5 GiB takes three passes.
    const uInt part = uInt(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, bytes, part);
    bytes += part;
    size -= part;
  }
  return crc;
}

uLong CrcOfDisc(uLong crc, const DiscFiles& disc) {
  crc = Crc(crc, disc.systemArea.data(), disc.systemArea.size());
  std::vector<uint8_t> first;
  // A first file that can't be read adds nothing, and the checksum goes on with the names.
  if (disc.ReadFirstFile(first)) crc = Crc(crc, first.data(), first.size());
  // The extra byte is the string's terminating zero. It keeps the names "ab", "c" apart from "a",
  // "bc", which would otherwise feed the same bytes.
  for (const auto& [name, file] : disc.files) crc = Crc(crc, name.c_str(), name.size() + 1);
  return crc;
}

}  // namespace

std::string HeaderText(const std::vector<uint8_t>& systemArea, size_t offset, size_t length) {
  std::string text;
  // i starts at offset, so i - offset can't wrap, and no offset + length sum is formed that could
  // overflow. An offset past the end gives an empty text.
  for (size_t i = offset; i < systemArea.size() && i - offset < length; ++i) {
    const uint8_t c = systemArea[i];
    text.push_back(c >= 32 && c <= 126 ? char(c) : ' ');
  }
  const size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return {};
  text.erase(end + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string DiscPartText(const std::vector<uint8_t>& systemArea) {
  std::string title;
  // A space is dropped when the last kept character is one too, so "A   B" becomes "A B".
  for (char c : HeaderText(systemArea, 96, 112))
    if (c != ' ' || title.empty() || title.back() != ' ') title.push_back(c);
  std::string text = title + " (" + HeaderText(systemArea, 32, 10) + " " + HeaderText(systemArea, 42, 6);
  const std::string areas = HeaderText(systemArea, 64, 10);
  if (!areas.empty()) text += ", region " + areas;
  return text + ")";
}

uint64_t NembraNetGame::Frame() const { return port->frame; }

void NembraNetGame::Keep(std::vector<uint8_t>& out) { port->KeepGame(out); }

void NembraNetGame::PutBack(const std::vector<uint8_t>& state) { port->PutGameBack(state); }

void NembraNetGame::Step(const uint16_t pads[2], bool shown, bool current) {
  port->NetStep(pads[0], pads[1], shown, current);
}

uint32_t NembraNetGame::StateHash() { return port->GameHash(); }

std::vector<uint8_t> NembraNetGame::BoardMemories() { return port->SaveMemory(); }

bool NembraNetGame::TakeBoardMemories(const std::vector<uint8_t>& image) { return port->TakeSaveMemory(image); }

std::string NembraNetGame::GameId() const { return kGameId; }

std::string NembraNetGame::GameName() const { return "Kestrune"; }

std::string NembraNetGame::SetName() const { return "Kestrune (USA)"; }

uint32_t NembraNetGame::BuildHash() const {
  uLong crc = 0;
  // The order of these steps is part of the result: moving one changes the checksum for the same
  // discs and version.
  crc = Crc(crc, kGameId, std::strlen(kGameId));
  crc = Crc(crc, kNetVersion, std::strlen(kNetVersion));
  crc = CrcOfDisc(crc, port->discFiles);
  if (port->extraDiscOpen) {
    crc = CrcOfDisc(crc, port->extraDiscFiles);
  } else {
    crc = Crc(crc, "-", 1);
  }
  return uint32_t(crc);
}

std::vector<std::string> NembraNetGame::BuildParts() const {
  return {DiscPartText(port->discFiles.systemArea),
          port->extraDiscOpen ? DiscPartText(port->extraDiscFiles.systemArea) : std::string()};
}

std::string NembraNetGame::CannotFollow(const std::map<std::string, int>& hostFeatures) {
  const auto wide = hostFeatures.find("widescreen");
  // Having no renderer counts as having no GPU video.
  const bool gpuVideo = port->renderer && port->renderer->gpu;
  // A host that doesn't list the feature is treated as having it off. The empty text returned
  // below means there is no objection.
  if (wide != hostFeatures.end() && wide->second != 0 && !gpuVideo)
    return "The host plays in widescreen, which changes how the game lays out its fights, and this game has no "
           "widescreen with its software video. Start it with the GPU video (the launcher's Display page), or ask "
           "the host to turn widescreen off.";
  return {};
}

int NembraNetGame::Feature(const std::string& key) const { return nemrecomp::FeatureSetting(key); }

void NembraNetGame::SetFeatureForNow(const std::string& key, int value) { nemrecomp::SetFeatureForNow(key, value); }

// Both hooks are needed; a game definition with just one of them doesn't count sets.
bool NembraNetGame::CountsSets() const {
  const nemrecomp::Game* game = nemrecomp::TheGame();
  return game->matchResult && game->versus;
}

// Without the hook the answer is -1.
int NembraNetGame::MatchResult() {
  const auto hook = nemrecomp::TheGame()->matchResult;
  return hook ? hook() : -1;
}

// The hook's value is narrowed to its low 8 bits; without a hook the answer is 0.
uint8_t NembraNetGame::Versus() {
  const auto hook = nemrecomp::TheGame()->versus;
  return hook ? uint8_t(hook()) : 0;
}

}  // namespace port
