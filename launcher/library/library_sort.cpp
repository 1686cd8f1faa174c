/*
 * Orders the library's list by title or last-played time without parting a game from its mods. The
 * list is cut into groups, the groups are sorted, and the result is written back flat, so mods
 * must already follow their game when it comes in. Played times come from the logs' write times
 * and stay in the listing between reads, so comparisons never touch the disk.
 */
#include "launcher/library/library_sort.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "launcher/app/library_order.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// The played times are read from the disk at most this often while the grid sorts by them.
constexpr double kReadPlayedEvery = 3.0;

// Only A to Z change: the bytes of accented UTF-8 letters stay as they are, and the locale plays
// no part.
std::string lowered(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// -1, 0 or 1 as a's lower-cased title sorts before, with or after b's (bytes unsigned).
int title_order(const LibraryOrder& listing, size_t a, size_t b) {
  const std::string x = lowered(listing.settings().slots[a]->title), y = lowered(listing.settings().slots[b]->title);
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// An id without an entry reads as 0, the same as never played.
int64_t played_of(const LibraryOrder& listing, size_t game, const std::map<std::string, int64_t>& played) {
  const auto found = played.find(listing.settings().slots[game]->id);
  return found == played.end() ? 0 : found->second;
}

int64_t log_time(const fs::path& folder) {
  std::error_code ec;
  const auto written = fs::last_write_time(folder / "logs" / "game.log", ec);
  if (ec) return 0;
  // Milliseconds since 1970: the file clock's own epoch may lie after today, which would give
  // negative times that read as never played.
  const auto since = written - fs::file_time_type::clock::now() + std::chrono::system_clock::now();
  // At least 1, since 0 is kept for a game without a log.
  return std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch()).count());
}

}  // namespace

// Folded, mods outside the group count too: a game played at 100 with a mod played at 300 gives
// 300.
int64_t group_played_time(const LibraryOrder& listing, const std::vector<size_t>& group, bool folded,
                          const std::map<std::string, int64_t>& played) {
  int64_t latest = 0;
  for (size_t game : group) {
    latest = std::max(latest, played_of(listing, game, played));
    if (!folded) continue;
    for (size_t mod : listing.mods_in_library(game)) latest = std::max(latest, played_of(listing, mod, played));
  }
  return latest;
}

// Both groups must hold at least one game, as the first one's title stands for the group. Equal
// groups give false both ways, which std::stable_sort needs from its comparison.
bool library_group_less(const LibraryOrder& listing, const std::string& key, bool down, bool folded,
                        const std::vector<size_t>& a, const std::vector<size_t>& b,
                        const std::map<std::string, int64_t>& played) {
  const int titles = title_order(listing, a.front(), b.front());
  if (key == "played") {
    const int64_t x = group_played_time(listing, a, folded, played);
    const int64_t y = group_played_time(listing, b, folded, played);
    // A game never played stays behind the played ones in both directions.
    if ((x == 0) != (y == 0)) return y == 0;
    // Downwards 300 goes before 100, upwards after it; equal times fall back to titles from A to Z
    // in either direction.
    if (x != y) return down ? x > y : x < y;
    return titles < 0;
  }
  if (titles == 0) return false;
  return down ? titles > 0 : titles < 0;
}

// With 5 and 6 based on 4, the list 4, 5, 6, 9 becomes {4, 5, 6} and {9}. A mod is compared with
// the group's first game only, so one whose base isn't there starts its own group.
std::vector<std::vector<size_t>> library_groups(const LibraryOrder& listing, const std::vector<size_t>& list) {
  std::vector<std::vector<size_t>> groups;
  for (size_t game : list) {
    const long base = listing.mod_base(game);
    if (base != -1 && !groups.empty() && static_cast<long>(groups.back().front()) == base) {
      groups.back().push_back(game);
    } else {
      groups.push_back({game});
    }
  }
  return groups;
}

// Any other stored value counts as no sort, and library_sort then leaves the list alone.
std::string LibraryOrder::library_sort_by() const {
  const std::string key = settings_.ini.get("games", "library_sort");
  return key == "name" || key == "played" ? key : std::string();
}

bool LibraryOrder::library_sort_down() const {
  const std::string down = settings_.ini.get("games", "library_sort_down");
  // With no direction chosen, played times start with the latest and names with A.
  if (down.empty()) return library_sort_by() == "played";
  return down == "1";
}

void LibraryOrder::library_sort(std::vector<size_t>& list) {
  const std::string key = library_sort_by();
  if (key.empty()) return;
  const bool down = library_sort_down();
  if (key == "played") {
    const double now = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
    if (now >= played_read_at) {
      // After a read at 10.0 seconds, the next comes at 13.0 or later.
      played_read_at = now + kReadPlayedEvery;
      for (const auto& slot : settings_.slots) played_times[slot->id] = log_time(slot->folder);
    }
  }
  const bool folded = fold_versions();
  std::vector<std::vector<size_t>> groups = library_groups(*this, list);
  // Stable, so groups that compare equal keep the order the list came in.
  std::stable_sort(groups.begin(), groups.end(), [&](const std::vector<size_t>& a, const std::vector<size_t>& b) {
    return library_group_less(*this, key, down, folded, a, b, played_times);
  });
  list.clear();
  for (const auto& group : groups) list.insert(list.end(), group.begin(), group.end());
}

}  // namespace launcher
