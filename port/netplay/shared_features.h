// How each feature is treated in an online match: kept by each player, dictated by the host, or
// off for both, and the step that applies that rule to a game for the match.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace port {

class NetGame;

// 0: each player keeps their own; 1: the host's value holds; 2: off for the match.
int NetShared(std::string_view key, std::string_view section);

// For every feature of the game's list, in order: on the host's side the class-2 features go to 0;
// on the joiner's side the class-1 features take the host's value (0 when it sent none) and the
// class-2 features go to 0. Through the game's SetFeatureForNow, so nothing is saved.
void ApplySharedFeatures(NetGame& game, bool hostSide, const std::map<std::string, int>& hostValues);

}  // namespace port
