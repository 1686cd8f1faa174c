/*
 * Checks and finds game files on worker threads, so that the interface loop doesn't wait for the
 * disk. check_thread judges one path for one slot, while find_thread and beside_thread try
 * candidate paths for several games and keep the first that a game's check doesn't refuse. Results
 * are stored under result_mutex before the loop is woken by a user event. The shared stop flag is
 * polled between candidates, so a check already running is finished. folder_tree supplies the
 * folders to both searches.
 */
#include "launcher/library/file_workers.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "shared/sdl/compat.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// Resolves links and dots, so one folder reached by two routes gives one key. When that fails, the
// path itself serves as the key.
fs::path visit_key(const fs::path& path) {
  std::error_code ec;
  fs::path key = fs::weakly_canonical(path, ec);
  return ec ? path : key;
}

// The picked folder first, then each folder's candidates interleaved by rank: every folder's first
// path in tree order, then every folder's second, and so on.
void add_folder_candidates(const Description& d, const std::vector<fs::path>& tree, std::vector<std::string>& out) {
  if (!d.files_in_folder) return;
  std::vector<std::vector<std::string>> lists;
  size_t longest = 0;
  for (const fs::path& folder : tree) {
    lists.push_back(d.files_in_folder(folder));
    longest = std::max(longest, lists.back().size());
  }
  // With folder A holding a1 and a2 and folder B holding b1, the order is a1, b1, a2. Lists
  // shorter than the current rank are skipped.
  for (size_t rank = 0; rank < longest; ++rank) {
    for (const auto& list : lists) {
      if (rank < list.size()) out.push_back(list[rank]);
    }
  }
}

}  // namespace

void check_thread(GameFiles& files, Slot& slot, std::string path, bool limited) {
  bool took_place = false;
  if (limited) {
    std::unique_lock<std::mutex> lock(files.worker_mutex);
    // Setting stop must be followed by a notify on worker_wake, or a waiting thread sleeps on. If
    // a place is free when stop is set, the place is still taken and the check runs.
    files.worker_wake.wait(lock, [&] { return files.free_places > 0 || files.stop.load(); });
    if (files.free_places > 0) {
      --files.free_places;
      took_place = true;
    }
  }
  // A launcher that is closing still lets a check it had started finish, but starts none.
  FileCheck result;
  // When the check is skipped, result keeps its defaults: state 2 and an empty message.
  if (!files.stop.load() || took_place) result = slot.description->check(path);
  if (took_place) {
    {
      std::lock_guard<std::mutex> lock(files.worker_mutex);
      ++files.free_places;
    }
    // One place was given back, so one waiter is enough to wake.
    files.worker_wake.notify_one();
  }
  {
    std::lock_guard<std::mutex> lock(files.result_mutex);
    slot.check = std::move(result);
  }
  // Cleared after the result is stored, so a reader that sees checking as false finds the new
  // verdict in the slot.
  slot.checking.exchange(false);
  recomp::sdl::PushUserEvent();
}

void find_thread(GameFiles& files, std::string folder, std::vector<SlotToSearch> games) {
  const std::vector<fs::path> tree = folder_tree(folder, 3, 500);
  std::vector<FoundFile> results;
  for (const auto& [index, d] : games) {
    // The picked folder is itself a candidate, for games whose check accepts a folder.
    std::vector<std::string> candidates{folder};
    add_folder_candidates(*d, tree, candidates);
    for (const std::string& candidate : candidates) {
      if (files.stop.load()) break;
      std::error_code ec;
      const fs::file_status status = fs::status(candidate, ec);
      // Anything that exists goes on to the check, folders included; beside_thread is stricter and
      // takes regular files.
      if (status.type() == fs::file_type::none || status.type() == fs::file_type::not_found) continue;
      FileCheck check = d->check(candidate);
      if (check.state != 2) {
        results.push_back({index, candidate, std::move(check)});
        break;
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(files.result_mutex);
    files.found = std::move(results);
    // Tells a finished search that found nothing from one still running, since found may be empty
    // in both cases.
    files.found_ready = true;
  }
  files.finding.exchange(false);
  recomp::sdl::PushUserEvent();
}

void beside_thread(GameFiles& files, fs::path launcher_folder, fs::path roms, bool roms_is_folder,
                   std::vector<SlotToSearch> games) {
  std::vector<fs::path> tree;
  if (roms_is_folder) tree = folder_tree(roms, 3, 500);
  std::vector<FoundFile> results;
  for (const auto& [index, d] : games) {
    if (files.stop.load()) break;
    std::vector<std::string> candidates;
    if (d->files_beside) candidates = d->files_beside(launcher_folder);
    // Paths beside the launcher are already in the list, so they are tried before those from the
    // roms folder.
    if (!tree.empty()) add_folder_candidates(*d, tree, candidates);
    for (const std::string& candidate : candidates) {
      if (files.stop.load()) break;
      std::error_code ec;
      if (!fs::is_regular_file(candidate, ec)) continue;
      FileCheck check = d->check(candidate);
      if (check.state != 2) {
        results.push_back({index, candidate, std::move(check)});
        break;
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(files.result_mutex);
    files.beside_files = std::move(results);
    files.beside_ready = true;
  }
  recomp::sdl::PushUserEvent();
}

// An empty result means the root isn't a folder or limit is 0; a depth of 0 gives the root alone.
std::vector<fs::path> folder_tree(const fs::path& root, int depth, size_t limit) {
  std::vector<fs::path> result;
  std::error_code ec;
  if (!fs::is_directory(root, ec) || limit == 0) return result;
  result.push_back(root);
  std::set<fs::path> visited{visit_key(root)};
  size_t level_begin = 0;
  for (int level = 1; level <= depth; ++level) {
    // Fixed before anything is appended, so folders found now wait for the next level. With a root
    // holding A and B, level 1 reads index 0 and level 2 reads indexes 1 and 2.
    const size_t level_end = result.size();
    for (size_t i = level_begin; i < level_end && result.size() < limit; ++i) {
      std::vector<fs::path> kept;
      fs::directory_iterator it(result[i], fs::directory_options::skip_permission_denied, ec);
      for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.empty() || name[0] == '.' || path.extension() == ".app") continue;
        std::error_code type_ec;
        // is_directory follows links, so a linked folder is entered too; the visited set stops a
        // link that points back up from looping.
        if (!it->is_directory(type_ec) || type_ec) continue;
        kept.push_back(path);
      }
      ec.clear();
      // Sorted before the limit is applied, so which folders are cut off doesn't depend on
      // directory order.
      std::sort(kept.begin(), kept.end());
      for (const fs::path& path : kept) {
        if (result.size() >= limit) break;
        if (visited.insert(visit_key(path)).second) result.push_back(path);
      }
    }
    level_begin = level_end;
    // The level added no folder, so deeper levels would have nothing to read.
    if (level_begin == result.size()) break;
  }
  return result;
}

}  // namespace launcher
