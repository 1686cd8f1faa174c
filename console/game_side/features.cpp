/*
 * Keeps one integer per feature key in a single process-wide state and carries changes to the
 * settings file and launcher.ini. LoadFeatures fills it from the file and then lays the run's
 * overrides on top, so it must come before the setters that write, which do nothing to files while
 * the settings path is empty. Reads for play go through FeatureValue, which holds back training
 * aids, while the menu's raw value comes from the same map. Rules about presets and file layout
 * are left to the shared settings code, which works on the list FeatureList builds.
 */
#include "console/game_side/features.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "shared/settings/feature_settings.h"
#include "shared/settings/ini.h"

namespace nemrecomp {

namespace {

// The transparent comparators let a string_view be looked up without building a string, which
// keeps the frequent reads cheap. trainingAids repeats the keys flagged in the game definition for
// the same reason.
struct Switches {
  std::map<std::string, int, std::less<>> values;
  std::set<std::string, std::less<>> trainingAids;
  std::string settingsPath;
  bool runningAhead = false;
  std::map<std::string, std::string, std::less<>> unavailable;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Switches& State() {
  static Switches s;
  return s;
}

// The game definition's flag word and the feature list's share their bits: enhanced, exclusive,
// fixed and launcher.ini (0x10) mean the same on both sides, the training-aid bit passes through
// with no meaning to the list, and 0x80 and 0x100000 come from the definitions as they are. This is
// the one place where one word becomes the other.
u32 InfoFlags(u32 featureFlags) { return featureFlags; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Leading blanks skipped, an optional sign, the digits; no digits give 0.
int ReadInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  // Clamping after every digit keeps v from overflowing however long the number is: 99999999999
  // gives 2147483647, and with a minus sign -2147483647. Reading stops at the first character that
  // is not a digit.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), 2147483647LL);
  return int(negative ? -v : v);
}

// Accepts keys the game definition does not list, so an override with an unknown name is stored as
// well.
void Store(std::string_view key, int value) {
  auto& values = State().values;
  auto it = values.find(key);
  if (it == values.end()) {
    values.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
}

void SaveLauncherFeature(std::string_view key, int value) {
  const std::string& settings = State().settingsPath;
  if (settings.empty()) return;
  for (const Feature& f : TheGame()->features) {
    // Only features flagged for launcher.ini go further. The file gets 1 or 0 whatever the number,
    // so a value of 3 is written as 1.
    if (key != f.key || !(f.flags & kFeatureLauncherIni)) continue;
    const std::filesystem::path launcher = std::filesystem::path(settings).parent_path() / "launcher.ini";
    std::error_code ec;
    // The launcher makes this file; a game run on its own must not create one.
    if (!std::filesystem::exists(launcher, ec)) continue;
    recomp::Ini ini(launcher);
    ini.load();
    ini.set("video", f.key, value != 0 ? "1" : "0");
    ini.save();
  }
}

// A settings file that names no preset (none at all on a fresh start) is on Enhanced, as the
// launcher's first run makes every game's file: the menu's defaults are that preset's values, so the
// options start at them and none shows as changed. Only in memory: a run on its own makes no file.
void TakeFirstRunPreset(recomp::Ini& ini) {
  if (ini.get(recomp::kFeaturesSection, recomp::kPresetKey).empty())
    ini.set(recomp::kFeaturesSection, recomp::kPresetKey, "enhanced");
}

}  // namespace

// Keeps the order and length of the game's feature list. LoadFeatures and the setters match values
// to features by index and depend on that.
std::vector<recomp::FeatureInfo> FeatureList() {
  std::vector<recomp::FeatureInfo> list;
  const Game* game = TheGame();
  list.reserve(game->features.size());
  for (const Feature& f : game->features) {
    recomp::FeatureInfo info;
    info.key = f.key;
    info.section = f.page;
    info.label = f.title;
    info.note = f.help;
    info.flags = InfoFlags(f.flags);
    info.choices = f.choices;
    list.push_back(std::move(info));
  }
  return list;
}

// Entries are left out here, so an index into this list does not fit the game's features or the
// values computed from FeatureList.
std::vector<recomp::FeatureInfo> ListedFeatures() {
  std::vector<recomp::FeatureInfo> out;
  for (recomp::FeatureInfo& f : FeatureList()) {
    if (f.flags & recomp::kFeatureLauncherSwitch) continue;
    if (f.key == "window_size" || f.key == "display_borderless" || f.key == "crt_output" || f.key == "crt_display") {
      f.flags |= recomp::kFeatureLauncherWide;
    }
    out.push_back(std::move(f));
  }
  return out;
}

void LoadFeatures(const std::string& settingsPath, const std::string& overrides) {
  Switches& s = State();
  s.settingsPath = settingsPath;
  // Values and training aids start afresh on each load, but reasons for unavailable features and
  // the running-ahead mark stay.
  s.values.clear();
  s.trainingAids.clear();
  const Game* game = TheGame();
  for (const Feature& f : game->features) {
    if (f.flags & kFeatureTrainingAid) s.trainingAids.emplace(f.key);
  }

  recomp::Ini ini(settingsPath);
  ini.load();
  // Must come before the values are computed, or a file without a preset would not start from
  // Enhanced.
  TakeFirstRunPreset(ini);
  const std::vector<int> values = recomp::FeatureValues(ini, FeatureList());
  for (size_t i = 0; i < values.size() && i < game->features.size(); ++i) Store(game->features[i].key, values[i]);

  std::string_view rest = overrides;
  // Overrides are applied left to right, so the last mention of a key wins: "a=3,-b,,c" stores a
  // as 3, b as 0 and c as 1, and the empty piece is skipped.
  while (true) {
    const size_t comma = rest.find(',');
    const std::string piece = Trim(rest.substr(0, comma));
    if (!piece.empty()) {
      // An equals sign is looked for first, so a piece such as "-a=2" sets the key "-a" and does
      // not switch a off.
      const size_t eq = piece.find('=');
      if (eq != std::string::npos) {
        Store(std::string_view(piece).substr(0, eq), ReadInt(std::string_view(piece).substr(eq + 1)));
      } else if (piece[0] == '-') {
        Store(std::string_view(piece).substr(1), 0);
      } else {
        Store(piece, 1);
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

int FeatureValue(std::string_view key) {
  const Switches& s = State();
  const auto it = s.values.find(key);
  if (it == s.values.end() || it->second == 0) return 0;
  const Game* game = TheGame();
  // Asked on every read, so the gate follows the game's answer as it changes. The stored value
  // survives and counts again once aids are allowed; a game without this hook has no gate.
  if (game->trainingAidsAllowed && s.trainingAids.count(key) && !game->trainingAidsAllowed()) return 0;
  return it->second;
}

bool FeatureOn(std::string_view key) { return FeatureValue(key) != 0; }

void SetFeatureUnavailable(std::string_view key, const std::string& reason) {
  auto& unavailable = State().unavailable;
  if (reason.empty()) {
    const auto it = unavailable.find(key);
    if (it != unavailable.end()) unavailable.erase(it);
    return;
  }
  unavailable[std::string(key)] = reason;
}

std::string FeatureUnavailable(std::string_view key) {
  const auto& unavailable = State().unavailable;
  const auto it = unavailable.find(key);
  return it == unavailable.end() ? std::string() : it->second;
}

int FeatureSetting(std::string_view key) {
  const auto& values = State().values;
  const auto it = values.find(key);
  return it == values.end() ? 0 : it->second;
}

void SetFeatureValue(std::string_view key, int value) {
  Store(key, value);
  const Game* game = TheGame();
  // Only switching on affects the others: setting an exclusive feature to 0 leaves its page-mates
  // as they are.
  if (value != 0) {
    for (const Feature& f : game->features) {
      if (key != f.key || !(f.flags & kFeatureExclusive)) continue;
      for (const Feature& other : game->features) {
        if ((other.flags & kFeatureExclusive) && std::string_view(other.page) == f.page && key != other.key) {
          Store(other.key, 0);
        }
      }
    }
  }
  const std::string path = State().settingsPath;
  if (path.empty()) return;
  const std::vector<recomp::FeatureInfo> list = FeatureList();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].key != key) continue;
    recomp::Ini ini(path);
    // The file is read again before the change, so edits made to it since start-up are not
    // replaced by what this run holds in memory. That also keeps overrides and values set for this
    // run out of it.
    ini.load();
    TakeFirstRunPreset(ini);
    recomp::SetFeature(ini, list, i, value);
    ini.save();
  }
  SaveLauncherFeature(key, value);
}

void SetFeature(std::string_view key, bool on) { SetFeatureValue(key, on ? 1 : 0); }

// Exclusive page-mates are not switched off here, so the caller must set them too.
void SetFeatureForNow(std::string_view key, int value) { Store(key, value); }

void ResetFeatures() {
  const std::string path = State().settingsPath;
  const std::vector<recomp::FeatureInfo> list = FeatureList();
  // Without a settings path this object is neither loaded nor saved and serves only to work out
  // the preset's values.
  recomp::Ini ini(path);
  if (!path.empty()) ini.load();
  recomp::SetPreset(ini, list, "enhanced");
  const std::vector<int> values = recomp::FeatureValues(ini, list);
  for (size_t i = 0; i < list.size(); ++i) Store(list[i].key, values[i]);
  if (path.empty()) return;
  ini.save();
  for (size_t i = 0; i < list.size(); ++i) SaveLauncherFeature(list[i].key, values[i]);
}

void TrainingAids(const std::vector<std::string>& keys) {
  Game* game = TheGame();
  for (const std::string& key : keys) {
    bool found = false;
    for (Feature& f : game->features) {
      if (key == f.key) {
        // Marked in the definition as well as in the set, because LoadFeatures clears the set and
        // rebuilds it from these flags. Keys the game does not have are ignored.
        f.flags |= kFeatureTrainingAid;
        found = true;
      }
    }
    if (found) State().trainingAids.insert(key);
  }
}

std::string DataFilePath(const std::string& name) {
  const std::string& settings = State().settingsPath;
  if (settings.empty()) return {};
  // Accepts both separators: "game/settings.ini" gives "game/" plus the name, and a bare file name
  // gives the name alone.
  const size_t slash = settings.find_last_of("/\\");
  return slash == std::string::npos ? name : settings.substr(0, slash + 1) + name;
}

bool RunningAhead() { return State().runningAhead; }
void SetRunningAhead(bool on) { State().runningAhead = on; }

}  // namespace nemrecomp
