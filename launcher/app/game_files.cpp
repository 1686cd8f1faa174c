/*
 * Keeps each game's chosen file, its check result and its launcher.ini entry in step, and finds
 * files for games that have none usable. Checks and searches run on worker threads that leave
 * their results behind result_mutex; take_results, called repeatedly by the owner, collects them
 * and applies them through use_game_file and adopt_file. Paths go through storable_path on the way
 * into the settings and through stored_path on the way out, so a portable install can be moved
 * together with its files. The destructor stops and joins the workers, so the settings must
 * outlive this object.
 */
#include "launcher/app/game_files.h"

#include <algorithm>
#include <cstdlib>

#include "launcher/app/data_folder.h"
#include "launcher/library/file_workers.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

std::string file_key_of(const Slot& slot) {
  return slot.description->file_key ? slot.description->file_key : "";
}

// "A", "A and B", "A, B and C".
std::string joined_names(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

// A reported 0, 1 or 2 gives 2; never more than 8.
int clamped_workers() {
  const unsigned reported = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(reported, 2u, 8u));
}

}  // namespace

fs::path install_folder_from(const fs::path& executable_folder, const char* appimage) {
  // An AppImage runs from a temporary mount, so the folder holding the image file counts, not the
  // executable's.
  if (appimage && *appimage) return fs::path(appimage).parent_path();
  fs::path folder = executable_folder.lexically_normal();
  // A trailing slash leaves an empty last part: "/a/b/" becomes "/a/b". The root has no relative
  // path and stays as it is.
  if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
  for (fs::path up = folder;; up = up.parent_path()) {
    // Inside a macOS bundle the install folder is the one holding the bundle:
    // "/Games/X.app/Contents/MacOS" gives "/Games".
    if (up.filename() == "Contents" && up.parent_path().extension() == ".app") return up.parent_path().parent_path();
    // The root is its own parent, and a relative path ends up empty; either ends the climb.
    if (up == up.parent_path() || up.empty()) break;
  }
  return folder;
}

std::string storable_path_from(const fs::path& executable_folder, const std::string& path) {
  // Without a portable folder the path is kept as given, so only portable installs get relative
  // entries.
  if (path.empty() || portable_folder(executable_folder).empty()) return path;
  const fs::path p(path);
  if (!p.is_absolute()) return path;
  const fs::path install = install_folder_from(executable_folder, std::getenv("APPIMAGE")).lexically_normal();
  const fs::path relative = p.lexically_normal().lexically_relative(install);
  // With the install in "/g", "/g/roms/a.iso" is stored as "roms/a.iso", while "/h/a.iso" would
  // become "../h/a.iso" and stays absolute. An empty result means that no relative path exists, as
  // between two Windows drives; it is tested first because begin() must not be dereferenced then.
  if (relative.empty() || relative.has_root_path() || *relative.begin() == "..") return path;
  return relative.string();
}

GameFiles::GameFiles(GameSettings& settings, const fs::path& launcher_folder)
    : settings_(settings), launcher_folder_(launcher_folder) {}

GameFiles::~GameFiles() { join_workers(); }

void GameFiles::size_workers() {
  workers = clamped_workers();
  std::lock_guard<std::mutex> lock(worker_mutex);
  // This resets the count to full, so it belongs before any worker has taken a place.
  free_places = workers;
}

// The order matters: stop is set first, then the sleepers are woken, then the threads are joined,
// with worker_mutex released so they can still take it to finish. A second call finds nothing
// joinable and does no harm.
void GameFiles::join_workers() {
  stop.store(true);
  {
    // Taken so a check that is about to wait for a place cannot miss the stop.
    std::lock_guard<std::mutex> lock(worker_mutex);
  }
  worker_wake.notify_all();
  for (auto& slot : settings_.slots) {
    if (slot->check_thread.joinable()) slot->check_thread.join();
  }
  if (find_worker.joinable()) find_worker.join();
  if (beside_worker.joinable()) beside_worker.join();
}

// Empty while a check runs and whenever the last result's state is not 0, so a caller cannot tell
// those cases from having no file.
std::string GameFiles::judged_file(const Slot& slot) const {
  std::lock_guard<std::mutex> lock(result_mutex);
  if (slot.checking.load() || slot.check.state != 0) return {};
  return slot.file;
}

// Counts file checks and the folder search, but not the look beside the launcher, which has its
// own flag.
bool GameFiles::busy() const {
  for (const auto& slot : settings_.slots) {
    if (slot->checking.load()) return true;
  }
  return finding.load();
}

fs::path GameFiles::install_folder() const { return install_folder_from(launcher_folder_, std::getenv("APPIMAGE")); }

std::string GameFiles::storable_path(const std::string& path) const { return storable_path_from(launcher_folder_, path); }

fs::path GameFiles::stored_path(const std::string& value) const { return stored_path_from(install_folder(), value); }

void GameFiles::use_game_file(size_t game, const std::string& path, bool limit, const FileCheck* check) {
  if (game >= settings_.slots.size()) return;
  Slot& slot = *settings_.slots[game];
  // Returning here also means that the join further down meets only a thread that is done or about
  // to end, so the caller is not held up for a whole check.
  if (slot.checking.load()) return;
  // launcher.ini cannot keep a line break: the card would show a choice that is never stored.
  if (path.find_first_of("\r\n") != std::string::npos) {
    slot.file_note = "That file's name has a line break, which the launcher can't keep. Rename the file and choose "
                     "it again.";
    return;
  }
  slot.file_note.clear();
  // A std::thread must be joined before it is assigned again; assigning over a joinable one ends
  // the program.
  if (slot.check_thread.joinable()) slot.check_thread.join();

  const std::string key = file_key_of(slot);
  const std::string stored = settings_.ini.get(slot.section, key);
  // The setting may hold the short form, so the path is compared with both the raw text and the
  // resolved one. Choosing the same file again keeps its stored version; another file drops it,
  // since it belonged to the old one.
  const bool same = stored == path || (!stored.empty() && stored_path(stored).string() == path);
  if (!same) set_file_version(game, "");
  {
    std::lock_guard<std::mutex> lock(result_mutex);
    slot.file = path;
  }
  if (!same) settings_.ini.set(slot.section, key, storable_path(path));
  save_settings(settings_.ini);

  // The folder search has already checked its files and hands the result in, which saves a second
  // check.
  if (check) {
    std::lock_guard<std::mutex> lock(result_mutex);
    slot.check = *check;
    return;
  }
  if (!slot.description->check_in_background && !limit) {
    // Runs on the calling thread without the lock, which is taken only to store the result. With
    // limit set, even a description that checks in the foreground goes to the thread below.
    FileCheck result = slot.description->check(path);
    std::lock_guard<std::mutex> lock(result_mutex);
    slot.check = std::move(result);
    return;
  }
  // Set before the thread exists, so another call right after this one already sees the check as
  // running.
  slot.checking.exchange(true);
  slot.check_thread = std::thread(check_thread, std::ref(*this), std::ref(slot), path, limit);
}

void GameFiles::set_folder_choice(size_t game, size_t option, const std::string& text) {
  if (game >= settings_.slots.size() || option >= settings_.slots[game]->description->options.size()) return;
  // The text is stored as picked, without storable_path, because arguments_for passes it to the
  // game unresolved.
  settings_.ini.set(settings_.slots[game]->section, settings_.slots[game]->description->options[option].key, text);
  save_settings(settings_.ini);
}

void GameFiles::set_file_version(size_t index, const std::string& version) {
  if (index >= settings_.slots.size()) return;
  const Slot& slot = *settings_.slots[index];
  const std::string key = file_key_of(slot) + "_version";
  if (settings_.ini.get(slot.section, key) == version) return;
  settings_.ini.set(slot.section, key, version);
  save_settings(settings_.ini);
}

void GameFiles::clear_game_file(size_t game) {
  if (game >= settings_.slots.size()) return;
  Slot& slot = *settings_.slots[game];
  // Clearing is refused during a check, whose result would otherwise land on an emptied slot.
  if (slot.checking.load()) return;
  if (slot.check_thread.joinable()) slot.check_thread.join();
  {
    std::lock_guard<std::mutex> lock(result_mutex);
    slot.file.clear();
    slot.check = FileCheck{};
  }
  settings_.ini.set(slot.section, file_key_of(slot), "");
  set_file_version(game, "");
  save_settings(settings_.ini);
}

void GameFiles::adopt_file(size_t game, const std::string& path, const FileCheck& check) {
  if (game >= settings_.slots.size()) return;
  Slot& slot = *settings_.slots[game];
  if (slot.checking.load()) return;
  {
    std::lock_guard<std::mutex> lock(result_mutex);
    // A usable choice is never replaced by a found one.
    if (!slot.file.empty() && slot.check.state != 2) return;
    slot.file = path;
    slot.check = check;
  }
  set_file_version(game, "");
  settings_.ini.set(slot.section, file_key_of(slot), storable_path(path));
  save_settings(settings_.ini);
}

void GameFiles::find_in(const std::string& folder) {
  if (finding.load()) return;
  if (find_worker.joinable()) find_worker.join();
  finding.exchange(true);
  find_note.clear();
  // The list is built here, so the worker gets its own copy of slot numbers and descriptions and
  // need not walk the slots for it.
  std::vector<SlotToSearch> games;
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    if (settings_.slots[i]->has_program()) games.emplace_back(i, settings_.slots[i]->description);
  }
  find_worker = std::thread(find_thread, std::ref(*this), folder, std::move(games));
}

void GameFiles::look_beside() {
  if (looked_beside) return;
  // Set before the early return below, so a look with nothing to search for is not repeated
  // either.
  looked_beside = true;
  if (beside_worker.joinable()) beside_worker.join();
  const fs::path install = install_folder();
  const fs::path roms = install / "roms";
  // With an error code, a missing or unreadable folder gives false instead of an exception.
  std::error_code ec;
  const bool roms_is_folder = fs::is_directory(roms, ec);
  std::vector<SlotToSearch> games;
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    const Slot& slot = *settings_.slots[i];
    const Description& d = *slot.description;
    if (!d.needs_file || !(d.files_beside || (d.files_in_folder && roms_is_folder))) continue;
    if (!slot.has_program()) continue;
    bool usable;
    {
      std::lock_guard<std::mutex> lock(result_mutex);
      usable = !slot.file.empty() && slot.check.state != 2;
    }
    if (!usable) games.emplace_back(i, &d);
  }
  // No worker means no result to take, and taking the result is what clears looking_beside; the
  // flag must therefore stay unset here.
  if (games.empty()) return;
  looking_beside.exchange(true);
  beside_worker = std::thread(beside_thread, std::ref(*this), install, roms, roms_is_folder, std::move(games));
}

void GameFiles::choose(const std::string& path, bool is_folder) {
  // Only leaves the choice for the next take_results, so no settings are touched here.
  std::lock_guard<std::mutex> lock(result_mutex);
  chosen_path = path;
  chosen_is_folder = is_folder;
}

void GameFiles::choose_for(int game, int option) {
  dialog_game = game;
  std::lock_guard<std::mutex> lock(result_mutex);
  option_index = option;
}

void GameFiles::take_results() {
  std::string path;
  bool is_folder = false;
  int option = -1;
  std::vector<FoundFile> searched, beside;
  bool searched_ready = false, beside_taken = false;
  {
    // Everything is moved out under one short lock and handled after its release: use_game_file
    // and adopt_file take the same mutex, which is not recursive, and would deadlock.
    std::lock_guard<std::mutex> lock(result_mutex);
    path.swap(chosen_path);
    is_folder = chosen_is_folder;
    chosen_is_folder = false;
    option = option_index;
    option_index = -1;
    // The flag, not the list, tells that a search has ended, so an empty result still gets its
    // note.
    if (found_ready) {
      searched = std::move(found);
      found.clear();
      found_ready = false;
      searched_ready = true;
    }
    if (beside_ready) {
      beside = std::move(beside_files);
      beside_files.clear();
      beside_ready = false;
      beside_taken = true;
    }
  }
  if (!path.empty()) {
    if (option >= 0 && dialog_game >= 0) {
      set_folder_choice(static_cast<size_t>(dialog_game), static_cast<size_t>(option), path);
    } else if (is_folder || dialog_game < 0) {
      find_in(path);
    } else {
      use_game_file(static_cast<size_t>(dialog_game), path, false, nullptr);
    }
  }
  if (searched_ready) {
    std::vector<std::string> names;
    for (const FoundFile& f : searched) {
      use_game_file(f.slot, f.path, false, &f.check);
      names.push_back(recomp::i18n::Tr(settings_.slots[f.slot]->title.c_str()));
    }
    // The total counts the games that were searched for: two finds among five such games read
    // "Found A and B (2 of 5)."
    size_t with_program = 0;
    for (const auto& slot : settings_.slots) with_program += slot->has_program() ? 1 : 0;
    find_note = searched.empty() ? std::string(recomp::i18n::Tr("None of the games was found there."))
                                 : recomp::i18n::TrFormat("Found {} ({} of {}).",
                                                          {joined_names(names), std::to_string(searched.size()),
                                                           std::to_string(with_program)});
  }
  if (beside_taken) {
    looking_beside.exchange(false);
    // adopt_file is used rather than use_game_file, so these finds give way to a usable choice.
    for (const FoundFile& f : beside) adopt_file(f.slot, f.path, f.check);
  }
  // A description may know where its file usually lies; that is asked once a launch.
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    Slot& slot = *settings_.slots[i];
    const Description& d = *slot.description;
    if (slot.default_file_tried || !d.needs_file || !d.default_file || slot.checking.load()) continue;
    bool usable;
    {
      std::lock_guard<std::mutex> lock(result_mutex);
      usable = !slot.file.empty() && slot.check.state != 2;
    }
    if (usable) continue;
    // Marked only once the slot is idle and without a usable file; until then later calls look
    // again.
    slot.default_file_tried = true;
    const std::string found_path = d.default_file(launcher_folder_);
    if (!found_path.empty()) use_game_file(i, found_path, false, nullptr);
  }
}

}  // namespace launcher
