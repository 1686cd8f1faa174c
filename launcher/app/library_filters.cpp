// Which games the library lists and how they compare: the hardware and installed-only filters, the
// games with a page of their own, favourites, a mod's base game, and the title and release orders.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "launcher/app/game_files.h"
#include "launcher/app/library_order.h"

namespace launcher {

namespace {

// Lower-cased bytes compared as unsigned over the shorter length; the shorter first when equal.
bool title_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, which it does not
    // accept.
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

// Case counts here, unlike in title_before; "1996" comes before "1996-11" because the shorter text
// wins once the common part is equal.
bool bytes_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

}  // namespace

std::vector<std::string> LibraryOrder::hardwares() const {
  std::vector<std::string> names;
  for (const auto& slot : settings_.slots) {
    if (slot->hardware.empty() || !slot->has_program()) continue;
    if (std::find(names.begin(), names.end(), slot->hardware) == names.end()) names.push_back(slot->hardware);
  }
  return names;
}

void LibraryOrder::know_filters() const {
  const std::string chosen = settings_.ini.get("games", "hardware");
  const auto known = hardwares();
  // A saved hardware that no game with a program has any more counts as no filter.
  hardware_filter_ = std::find(known.begin(), known.end(), chosen) != known.end() ? chosen : std::string();
  // Set before titled() is called, with the hardware filter already in place: titled() asks
  // on_hardware(), which would otherwise come back here without end.
  filters_known_ = true;
  // The filter never empties the library.
  installed_only_ = settings_.library() && settings_.ini.get("games", "installed_only") == "1" && !titled().empty();
}

std::string LibraryOrder::hardware_chosen() const {
  if (!filters_known_) know_filters();
  return hardware_filter_;
}

bool LibraryOrder::installed_only() const {
  if (!filters_known_) know_filters();
  return installed_only_;
}

bool LibraryOrder::on_hardware(size_t game) const {
  const std::string filter = hardware_chosen();
  return filter.empty() || settings_.slots[game]->hardware == filter;
}

std::vector<size_t> LibraryOrder::titled() const {
  std::vector<size_t> out;
  for (size_t game : order) {
    if (game >= settings_.slots.size() || !settings_.slots[game]->has_program() || !on_hardware(game)) continue;
    const Slot& slot = *settings_.slots[game];
    bool usable;
    {
      std::lock_guard<std::mutex> lock(files_.result_mutex);
      // Stricter than shown(): a file still being checked does not count yet.
      usable = !slot.file.empty() && !slot.checking.load() && slot.check.state != 2;
    }
    if (usable) out.push_back(game);
  }
  return out;
}

bool LibraryOrder::shown(size_t game) const {
  if (game >= settings_.slots.size() || !settings_.slots[game]->has_program() || !on_hardware(game)) return false;
  // Asked before the lock is taken, since the first call may run titled(), which locks the same
  // non-recursive mutex and would deadlock.
  if (!installed_only()) return true;
  const Slot& slot = *settings_.slots[game];
  std::lock_guard<std::mutex> lock(files_.result_mutex);
  return !slot.file.empty() && (slot.checking.load() || slot.check.state != 2);
}

// Only a game without a base of its own qualifies, so a mod of a mod gets -1, as does a base_id
// that matches no slot.
long LibraryOrder::mod_base(size_t game) const {
  if (game >= settings_.slots.size() || settings_.slots[game]->base_id.empty()) return -1;
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    if (settings_.slots[i]->id == settings_.slots[game]->base_id && settings_.slots[i]->base_id.empty()) return static_cast<long>(i);
  }
  return -1;
}

// A mod goes by its base game's identifier, so the two are favourites together. The game must be a
// valid slot index.
std::string LibraryOrder::favorite_id(size_t game) const {
  const long base = mod_base(game);
  return settings_.slots[base == -1 ? game : static_cast<size_t>(base)]->id;
}

bool LibraryOrder::favorite(size_t game) const {
  const std::string id = favorite_id(game);
  std::istringstream in(settings_.ini.get("games", "favorites"));
  std::string word;
  // Identifiers are separated by white space and compared whole, so "ab" does not match "abc".
  while (in >> word) {
    if (word == id) return true;
  }
  return false;
}

std::string LibraryOrder::sort_by() const {
  const std::string sort = settings_.ini.get("games", "sort");
  // Any other saved value, misspelt or missing, gives the empty string.
  return sort == "name" || sort == "released" ? sort : std::string();
}

std::vector<size_t> LibraryOrder::by_name(std::vector<size_t> games) const {
  // Stable, so games whose titles differ only in case keep the order they came in.
  std::stable_sort(games.begin(), games.end(),
                   [this](size_t a, size_t b) { return title_before(settings_.slots[a]->title, settings_.slots[b]->title); });
  return games;
}

std::vector<size_t> LibraryOrder::by_release(std::vector<size_t> games) const {
  std::stable_sort(games.begin(), games.end(), [this](size_t a, size_t b) {
    const Slot& x = *settings_.slots[a];
    const Slot& y = *settings_.slots[b];
    // When just one of the two is empty, the game with a release goes first: "", "1996", "1993"
    // sorts to "1993", "1996", "".
    if (x.released.empty() != y.released.empty()) return y.released.empty();
    if (x.released == y.released) return title_before(x.title, y.title);
    return bytes_before(x.released, y.released);
  });
  return games;
}

}  // namespace launcher
