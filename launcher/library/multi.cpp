/*
 * Plays a run of several games one after another. start_multi gathers the chosen games into
 * multi_queue, shuffles them if the mode asks for it and hands over to multi_play_next, which
 * starts the game at multi_position. When that game has ended, multi_after moves on to the next
 * place or ends the run. The player's choices are kept as text in the launcher's ini, one section
 * a mode, and multi_mode is below zero while no run is on.
 */
#include "launcher/library/multi.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "launcher/app/game_runs.h"
#include "launcher/app/library_order.h"
#include "launcher/app/data_folder.h"
#include "shared/settings/feature_list.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

std::string section_of(const MultiMode& mode) { return "multi." + mode.key; }

// A stored index: digits with an optional sign, else nothing.
bool read_index(const std::string& text, long* value) {
  // Empty text leaves the value as it was, so multi_value's default choice survives a setting that
  // was never stored. Text with anything after the digits, such as "2x", counts as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const long read = std::strtol(text.c_str(), &end, 10);
  *value = end && *end == '\0' ? read : 0;
  return true;
}

}  // namespace

std::mt19937 multi_generator() {
  std::random_device device("/dev/urandom");
  return std::mt19937(static_cast<std::mt19937::result_type>(device()));
}

void multi_shuffle(std::vector<size_t>& queue, std::mt19937& generator) {
  const size_t n = queue.size();
  if (n < 2) return;
  // With four games the first place draws from all four, the next from the remaining three, and
  // the last has nothing left to swap with.
  for (size_t i = 0; i + 1 < n; ++i) {
    std::uniform_int_distribution<size_t> pick(0, n - 1 - i);
    const size_t k = pick(generator);
    if (k != 0) std::swap(queue[i], queue[i + k]);
  }
}


int GameRuns::multi_value(size_t mode, size_t setting) const {
  const MultiSetting& option = settings_.library()->multi_modes[mode].settings[setting];
  long value = option.default_choice;
  read_index(settings_.ini.get(section_of(settings_.library()->multi_modes[mode]), option.key), &value);
  if (option.choices.size() < 2) return 0;
  // The ini may hold any number, so it is clamped to a real choice: with three choices a stored 7
  // gives 2 and -1 gives 0.
  return static_cast<int>(std::clamp<long>(value, 0, static_cast<long>(option.choices.size()) - 1));
}

std::vector<size_t> GameRuns::multi_games(size_t mode) const {
  const std::vector<std::string>& listed = settings_.library()->multi_modes[mode].games;
  std::vector<size_t> out;
  // The order is the listing's, not that of the mode's own list, and ids without a titled game
  // here drop out.
  for (size_t game : listing_.titled()) {
    if (std::find(listed.begin(), listed.end(), settings_.slots[game]->id) != listed.end()) out.push_back(game);
  }
  return out;
}

bool GameRuns::multi_chosen(size_t mode, size_t game) const {
  // The ini lists the games switched off, so a game it doesn't mention takes part.
  for (const std::string& id : recomp::SplitItems(settings_.ini.get(section_of(settings_.library()->multi_modes[mode]), "off"), ',')) {
    if (id == settings_.slots[game]->id) return false;
  }
  return true;
}

void GameRuns::set_multi_chosen(size_t mode, size_t game, bool on) {
  const std::string section = section_of(settings_.library()->multi_modes[mode]);
  std::vector<std::string> off;
  for (const std::string& id : recomp::SplitItems(settings_.ini.get(section, "off"), ',')) {
    // Leaving the game's own id out first keeps it from being listed twice when it is switched off
    // again.
    if (!id.empty() && id != settings_.slots[game]->id) off.push_back(id);
  }
  if (!on) off.push_back(settings_.slots[game]->id);
  settings_.ini.set(section, "off", recomp::JoinItems(off, ','));
  save_settings(settings_.ini);
}

bool GameRuns::multi_shuffled(size_t mode) const { return settings_.ini.get(section_of(settings_.library()->multi_modes[mode]), "order") == "1"; }

bool GameRuns::multi_next_code(int32_t code) const {
  if (!settings_.library()) return false;
  for (const MultiMode& mode : settings_.library()->multi_modes) {
    if (mode.next_code == code) return true;
  }
  return false;
}

void GameRuns::start_multi(size_t mode) {
  multi_mode = -1;
  multi_queue.clear();
  multi_position = 0;
  multi_started = 0;
  multi_message.clear();
  for (size_t game : multi_games(mode)) {
    if (multi_chosen(mode, game)) multi_queue.push_back(game);
  }
  if (multi_queue.empty()) return;
  if (multi_shuffled(mode)) {
    std::mt19937 generator = multi_generator();
    multi_shuffle(multi_queue, generator);
  }
  multi_mode = static_cast<int>(mode);
  multi_play_next();
}

bool GameRuns::multi_play_next() {
  if (multi_mode < 0) return false;
  const MultiMode& mode = settings_.library()->multi_modes[static_cast<size_t>(multi_mode)];
  // The options are read afresh for each start, so a change made during a run reaches the next
  // game.
  std::vector<int> values;
  for (size_t i = 0; i < mode.settings.size(); ++i) values.push_back(multi_value(static_cast<size_t>(multi_mode), i));
  const std::vector<std::string> extra = mode.arguments ? mode.arguments(values) : std::vector<std::string>();
  // Each place is tried once at most. The position stays on the game that started, because
  // multi_after looks there for the one that ended.
  for (size_t tries = 0; tries < multi_queue.size(); ++tries) {
    Slot& slot = *settings_.slots[multi_queue[multi_position]];
    if (!slot.process.running()) {
      if (start_(multi_queue[multi_position], extra, false)) {
        ++multi_started;
        return true;
      }
    }
    multi_position = (multi_position + 1) % multi_queue.size();
  }
  multi_message = recomp::i18n::Tr("None of the games would start.");
  multi_mode = -1;
  return false;
}

void GameRuns::multi_after(bool as_expected) {
  if (multi_mode < 0 || multi_queue.empty()) return;
  const Slot& ended = *settings_.slots[multi_queue[multi_position]];
  if (!as_expected) {
    const int32_t code = ended.process.exit_code();
    multi_message = code == 0 ? recomp::i18n::TrFormat("{} was quit: the run is over.", {ended.title})
                              : recomp::i18n::TrFormat("{} stopped with code {}: the run is over.",
                                                       {ended.title, std::to_string(code)});
    multi_mode = -1;
    return;
  }
  if (++multi_position >= multi_queue.size()) {
    multi_position = 0;
    // With a single game no shuffle could put another one first, and the loop below would not end.
    // With two, A then B, only A then B is accepted again.
    if (multi_shuffled(static_cast<size_t>(multi_mode)) && multi_queue.size() > 1) {
      // A new round never opens with the game that closed the last one.
      const size_t last = multi_queue.back();
      std::mt19937 generator = multi_generator();
      do {
        multi_shuffle(multi_queue, generator);
      } while (multi_queue.front() == last);
    }
  }
  multi_play_next();
}

}  // namespace launcher
