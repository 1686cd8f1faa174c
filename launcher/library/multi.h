// Multi game runs: the modes a library offers, each playing its games one after another round after
// round, and the shuffle that orders a round. The run itself lives in the game runs part.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace launcher {

// One option of a mode, stored as the chosen index under its key.
struct MultiSetting {
  std::string key;
  std::string label;
  std::string note;
  std::vector<std::string> choices;
  int default_choice = 0;
  std::string shown_if;  // another setting's key, or empty: shown only while that one is shown_value
  int shown_value = 0;
};

// What to press while a mode's run plays.
struct MultiHelp {
  std::string label;
  std::string note;
  std::vector<std::string> keys;
};

struct MultiMode {
  std::string key;  // its settings live in section "multi." + key
  std::string label;
  std::string about;
  std::vector<std::string> games;  // the ids of the games that have the mode
  std::vector<MultiSetting> settings;
  std::vector<MultiHelp> help;
  // The game program's extra arguments for the option values (one a setting, in order); may be empty.
  std::function<std::vector<std::string>(const std::vector<int>&)> arguments;
  int32_t next_code = 0;  // the exit code with which a game says it is time for the next one
};

// A generator seeded from the system's random device; one is made for each run and each round.
std::mt19937 multi_generator();
// Reorders a queue: each place but the last swaps with one of the places from it on.
void multi_shuffle(std::vector<size_t>& queue, std::mt19937& generator);

}  // namespace launcher
