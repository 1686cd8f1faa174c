// The launcher's settings and its game slots: launcher.ini, each game's own settings with its
// features and their values, and the features several games of a library keep in step.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher/app/game_args.h"
#include "launcher/app/game_process.h"
#include "launcher/library/description.h"
#include "launcher/library/disc_check.h"
#include "launcher/library/library.h"
#include "shared/settings/feature_list.h"
#include "shared/settings/ini.h"

namespace launcher {

// One game of the list, with everything the pages and the workers keep of it.
struct Slot {
  Slot(const Target& target, const std::filesystem::path& launcher_folder, const std::function<double()>& clock);
  ~Slot();
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  std::filesystem::path program() const;
  // Whether the program file exists; the answer is kept for 2 seconds.
  bool has_program() const;
  Target target() const;

  const Description* description = nullptr;
  std::string id;
  std::string title;
  std::string series;
  std::string released;
  std::string hardware;
  std::string base_id;
  // The library layout.
  bool is_version = false;
  std::string author;
  std::string patch;
  std::string covers;
  std::string program_name;
  std::string section;
  std::string video_section;
  std::filesystem::path folder;
  recomp::Ini settings;

  std::vector<recomp::FeatureInfo> features;
  std::string feature_note;
  std::string feature_error;

  GameProcess process;
  // The started flag: the last start went ahead; the frame sees a stop as this set while the
  // process no longer runs, and the after-game steps clear it.
  bool counted_running = false;
  std::string stopped_log;
  std::string stopped_reason;

  // What the last start left for the game page: its text, and whether it is an error.
  std::string message;
  bool message_flag = false;
  int online_kind = 0;  // of the run: 0 none, 1 hosting, 2 joining
  // This run may carry out a power request: it was started with the request file exported.
  bool power_armed = false;
  // The feature values and own shader preset the run started with, and what other games' runs
  // queued for this one while it ran (key and value).
  std::vector<int> values_at_start;
  std::string own_preset_at_start;
  std::vector<std::pair<std::string, std::string>> queued;
  std::string queued_preset;

  // The chosen file and its check are written by check workers under the result mutex.
  std::string file;
  FileCheck check;
  std::atomic<bool> checking{false};
  std::thread check_thread;
  bool default_file_tried = false;
  std::string file_note;

 private:
  std::filesystem::path launcher_folder_;
  const std::function<double()>* clock_;
  mutable double program_seen_ = -1;
  mutable bool program_found_ = false;
};


// A feature that several games carry with the same key and choices.
struct SharedFeature {
  recomp::FeatureInfo info;
  std::vector<std::pair<size_t, size_t>> games;  // (slot, feature index)
};

class GameSettings {
 public:
  // The chosen file the description's filters judge by, from the part that keeps the files.
  using JudgedFile = std::function<std::string(const Slot&)>;

  GameSettings(const Description* description, const Library* library, const std::filesystem::path& data_home);
  GameSettings(const GameSettings&) = delete;
  GameSettings& operator=(const GameSettings&) = delete;

  // Makes the slots of the games, each given the app's clock and the folder of the game programs.
  void add_games(const std::vector<Target>& games, const std::filesystem::path& launcher_folder,
                 const std::function<double()>& clock);
  void judge_files_by(JudgedFile judged) { judged_file_ = std::move(judged); }

  size_t count() const { return slots.size(); }
  Slot& slot(size_t index) { return *slots[index]; }
  const Slot& slot(size_t index) const { return *slots[index]; }
  const Description& description() const { return *description_; }
  const Library* library() const { return library_; }

  // The feature lists of every game with a program, run once for each distinct program.
  void prefetch_features();
  // A game new to launcher.ini starts on the enhanced preset, unless it has chosen one already.
  void choose_first_preset(Slot& slot);
  // The launcher.ini key that marks the slot's first preset as chosen; the one game of a one-game
  // launcher has no identifier and goes by its program's name.
  static std::string preset_chosen_key(const Slot& slot);
  void load_features(size_t slot);
  // Whether a prefetched feature list still waits for the slot's first load.
  bool list_waiting(size_t slot) const { return slot < prefetched_.size() && !prefetched_[slot].empty(); }
  void migrate_global_display();
  void find_shared();
  void give_shared();
  Controls shared_table() const;
  bool own_layout(size_t slot) const;
  bool own_controls(size_t slot, const std::string& key) const;
  bool controller_feature(const std::string& key) const;
  // The launcher-wide toggles of every game, each key once.
  std::vector<Toggle> global_toggles() const;

  bool toggle_on(size_t slot, const Toggle& toggle) const;
  void set_toggle(size_t slot, const Toggle& toggle, bool on);
  bool in_launcher(const recomp::FeatureInfo& feature) const;
  bool feature_shown(size_t slot, size_t feature) const;
  std::vector<bool> hidden_choices(size_t slot, size_t feature) const;
  void set_own_controls(size_t slot, bool on);
  void set_feature(size_t slot, size_t feature, int value);
  void set_preset(const std::string& name);
  void set_menu_choices(size_t slot, size_t feature, const std::vector<bool>& choices);
  void set_shared(size_t entry, int value);
  // Whether any game's process runs.
  bool any_running() const;
  // The first other game whose run is online, or -1.
  long online_elsewhere(size_t slot) const;
  std::string online_busy(size_t slot) const;

  recomp::Ini ini;
  std::vector<std::unique_ptr<Slot>> slots;
  std::vector<SharedFeature> shared;

 private:
  const Description* description_;
  const Library* library_;
  JudgedFile judged_file_;
  std::vector<std::string> prefetched_;  // feature-list texts, one a slot, empty once taken
};

}  // namespace launcher
