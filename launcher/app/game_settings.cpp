// The settings part: the game slots, each game's feature list learnt from its program, and in the
// library layout the display choices and features that several games keep in step.
#include "launcher/app/game_settings.h"

#include <sstream>
#include <thread>

#include "launcher/app/data_folder.h"
#include "shared/settings/feature_settings.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// How long has_program trusts its last look at the disk before it asks again.
constexpr double kProgramCacheSeconds = 2.0;

// Compares whole words, so "ab" is not found in a list that holds only "abc".
bool is_word_of(const std::string& words, const std::string& word) {
  std::istringstream in(words);
  std::string w;
  while (in >> w) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

// Only the address of `clock` is kept, so the function object passed in must outlive the slot.
Slot::Slot(const Target& target, const fs::path& launcher_folder, const std::function<double()>& clock)
    : description(target.description),
      id(target.id),
      title(target.title),
      series(target.series),
      released(target.released),
      hardware(target.hardware),
      base_id(target.base_id),
      is_version(target.is_version),
      author(target.author),
      patch(target.patch),
      covers(target.covers),
      program_name(target.program),
      section(target.section),
      video_section(target.video_section),
      folder(target.folder),
      settings(target.folder / "settings.ini"),
      launcher_folder_(launcher_folder),
      clock_(&clock) {}

// A check still running is waited for, since destroying a joinable thread would terminate the
// launcher.
Slot::~Slot() {
  if (check_thread.joinable()) check_thread.join();
}

fs::path Slot::program() const { return program_path_in(launcher_folder_, program_name); }

// Caches the file lookup, whether it found the program or not, so a program that appears or
// vanishes may be noticed up to two seconds late. A negative `program_seen_` means nobody has
// looked yet.
bool Slot::has_program() const {
  const double now = (*clock_)();
  if (program_seen_ >= 0 && now - program_seen_ <= kProgramCacheSeconds) return program_found_;
  std::error_code ec;
  program_found_ = fs::exists(program(), ec);
  program_seen_ = now;
  return program_found_;
}

// The reverse of the constructor: a field added to Target has to be copied in both places, or it
// is lost on the way back.
Target Slot::target() const {
  Target t;
  t.description = description;
  t.id = id;
  t.title = title;
  t.program = program_name;
  t.section = section;
  t.video_section = video_section;
  t.folder = folder;
  t.series = series;
  t.released = released;
  t.hardware = hardware;
  t.base_id = base_id;
  t.is_version = is_version;
  t.author = author;
  t.patch = patch;
  t.covers = covers;
  return t;
}

GameSettings::GameSettings(const Description* description, const Library* library, const fs::path& data_home)
    : ini(data_home / "launcher.ini"), description_(description), library_(library) {}

// Slots are held by pointer, so a Slot stays at the same address while the vector grows.
void GameSettings::add_games(const std::vector<Target>& games, const fs::path& launcher_folder,
                             const std::function<double()>& clock) {
  for (const Target& game : games) slots.push_back(std::make_unique<Slot>(game, launcher_folder, clock));
}

// A preset that is already stored is kept; only an empty one becomes "enhanced". Either way the
// game is marked in the launcher's settings as having had its first choice.
void GameSettings::choose_first_preset(Slot& slot) {
  if (recomp::TrimIni(slot.settings.get(recomp::kFeaturesSection, recomp::kPresetKey)).empty()) {
    slot.settings.set(recomp::kFeaturesSection, recomp::kPresetKey, "enhanced");
    save_settings(slot.settings);
  }
  ini.set("launcher", preset_chosen_key(slot), "1");
}

std::string GameSettings::preset_chosen_key(const Slot& slot) {
  return "preset_chosen." + (slot.id.empty() ? slot.program_name : slot.id);
}

// Asks every distinct program for its feature list at the same time, so the wait is about that of
// the slowest one and not the sum. Slots that share a program share one run: with programs A, B,
// A, `source` becomes -1, -1, 0.
void GameSettings::prefetch_features() {
  prefetched_.assign(slots.size(), {});
  std::vector<long> source(slots.size(), -1);  // the slot whose run a slot shares, or -1 for its own
  std::vector<std::thread> runs;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]->has_program()) continue;
    for (size_t j = 0; j < i; ++j) {
      // Only a slot with a run of its own can be a source, so the copy below never has to follow a
      // chain.
      if (source[j] == -1 && slots[j]->has_program() && slots[j]->program() == slots[i]->program()) {
        source[i] = static_cast<long>(j);
        break;
      }
    }
    if (source[i] != -1) continue;
    // Each thread writes only its own element, and the vector was sized beforehand and does not
    // grow. That is why no lock is needed until the joins below.
    runs.emplace_back([this, i, program = slots[i]->program()] {
      prefetched_[i] = GameProcess::output_of(program, {"--list-features"});
    });
  }
  for (std::thread& run : runs) run.join();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (source[i] != -1) prefetched_[i] = prefetched_[static_cast<size_t>(source[i])];
  }
}

// Rebuilds a game's feature list from its program's output. Entries of `shared` hold indexes into
// these lists, so find_shared has to run again after a list changes.
void GameSettings::load_features(size_t index) {
  Slot& slot = *slots[index];
  slot.features.clear();
  slot.feature_note.clear();
  slot.feature_error.clear();
  if (!slot.has_program()) {
    slot.feature_error = "The game program wasn't found next to the launcher.";
    return;
  }
  std::string text;
  if (index < prefetched_.size() && !prefetched_[index].empty()) {
    // The swap empties the prefetched text, so it serves one load; a later load runs the program
    // again and sees a replaced one.
    text.swap(prefetched_[index]);
  } else {
    text = GameProcess::output_of(slot.program(), {"--list-features"});
  }
  slot.features = recomp::ParseFeatureList(text);
  slot.feature_note = recomp::ParseFeatureListNote(text);
  if (recomp::MigrateFeatures(slot.settings, slot.features)) save_settings(slot.settings);
}

// Lists each launcher-wide toggle once, by key; the first slot that declares it supplies the
// entry.
std::vector<Toggle> GameSettings::global_toggles() const {
  std::vector<Toggle> out;
  for (const auto& slot : slots) {
    for (const Toggle& t : slot->description->toggles) {
      if (!t.global) continue;
      bool known = false;
      for (const Toggle& o : out) known = known || std::string(o.key) == t.key;
      if (!known) out.push_back(t);
    }
  }
  return out;
}

// Gives launcher-wide toggles a first value in "video" from the values the games held in their own
// sections. Where games differ, the one with the most recently written log wins. A toggle that
// already has a shared value is skipped, so later runs change nothing for it.
void GameSettings::migrate_global_display() {
  if (!library_) return;
  bool changed = false;
  for (const Toggle& toggle : global_toggles()) {
    if (!ini.get("video", toggle.key).empty()) continue;
    std::string value;
    bool have = false;
    fs::file_time_type newest = fs::file_time_type::min();
    for (const auto& slot : slots) {
      for (const Toggle& t : slot->description->toggles) {
        if (!t.global || std::string(t.key) != toggle.key) continue;
        const std::string own = ini.get(slot->video_section, t.key);
        if (own.empty()) continue;
        std::error_code ec;
        fs::file_time_type when = fs::last_write_time(slot->folder / "logs" / "game.log", ec);
        // A game without a readable log counts as the oldest. `have` still lets its value in when
        // it is the first one found, and a later game replaces it only with a strictly newer log.
        if (ec) when = fs::file_time_type::min();
        if (!have || when > newest) {
          have = true;
          newest = when;
          value = own;
        }
      }
    }
    if (have) {
      ini.set("video", toggle.key, value);
      changed = true;
    }
  }
  if (changed) save_settings(ini);
}

bool GameSettings::controller_feature(const std::string& key) const {
  for (const char* k : description_->controller_features) {
    if (k && key == k) return true;
  }
  return false;
}

// An empty key asks about the game as a whole; any other key must also be a controller feature, as
// the remaining features cannot be kept apart this way.
bool GameSettings::own_controls(size_t index, const std::string& key) const {
  if (!library_ || index >= slots.size()) return false;
  if (!key.empty() && !controller_feature(key)) return false;
  return is_word_of(ini.get("games", "own_controls"), slots[index]->id);
}

bool GameSettings::own_layout(size_t index) const {
  if (!library_ || index >= slots.size()) return false;
  const Slot& slot = *slots[index];
  return slot.description->controls.count > 0 && ini.get("controls", slot.section) == "own";
}

// Groups the same feature across games, so one control can set it for all of them. Games that keep
// their own controller settings are left out of those features.
void GameSettings::find_shared() {
  shared.clear();
  if (!library_) return;
  for (size_t s = 0; s < slots.size(); ++s) {
    const auto& features = slots[s]->features;
    for (size_t f = 0; f < features.size(); ++f) {
      const recomp::FeatureInfo& feature = features[f];
      if ((feature.flags & 0x40) != 0 || own_controls(s, feature.key)) continue;
      SharedFeature* match = nullptr;
      for (SharedFeature& known : shared) {
        // The same key with different choices makes a separate entry, because one stored value
        // would mean different things in the two games.
        if (known.info.key == feature.key && known.info.choices == feature.choices) {
          match = &known;
          break;
        }
      }
      if (!match) {
        shared.push_back({feature, {}});
        // Taken after the push, which may move the elements and leave older pointers dangling.
        match = &shared.back();
      }
      match->games.emplace_back(s, f);
    }
  }
  std::vector<SharedFeature> kept;
  for (SharedFeature& feature : shared) {
    // A feature of a single game is not shared and is dropped. A controller feature stays even
    // then, so set_own_controls can still find a value for a game that rejoins.
    if (feature.games.size() >= 2 || (!feature.games.empty() && controller_feature(feature.info.key))) {
      kept.push_back(std::move(feature));
    }
  }
  shared = std::move(kept);
}

// Brings games that never chose a value into line with those that did, provided the latter agree.
// If two games chose 2 and a third chose nothing, the third gets 2; if the two chose 2 and 3,
// nothing is written.
void GameSettings::give_shared() {
  for (const SharedFeature& feature : shared) {
    bool have = false, differ = false;
    int value = 0;
    for (const auto& [s, f] : feature.games) {
      const Slot& slot = *slots[s];
      if (!recomp::FeatureChosen(slot.settings, slot.features[f])) continue;
      const int own = recomp::FeatureValues(slot.settings, slot.features)[f];
      if (have && own != value) differ = true;
      have = true;
      value = own;
    }
    if (!have || differ) continue;
    for (const auto& [s, f] : feature.games) {
      Slot& slot = *slots[s];
      if (recomp::FeatureChosen(slot.settings, slot.features[f])) continue;
      // The game already has this value by default, so its file is left alone.
      if (recomp::FeatureValues(slot.settings, slot.features)[f] == value) continue;
      recomp::SetFeature(slot.settings, slot.features, f, value);
      save_settings(slot.settings);
    }
  }
}

// A library's own rows replace those of the description, while the other fields stay. The result
// points into the library's table without copying it, so it is valid only while that table is
// unchanged.
Controls GameSettings::shared_table() const {
  if (library_ && !library_->table.empty()) {
    Controls table = description_->controls;
    table.rows = library_->table.data();
    table.count = static_cast<int32_t>(library_->table.size());
    return table;
  }
  return description_->controls;
}

}  // namespace launcher
