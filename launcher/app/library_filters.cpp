// Which games the library lists and how they compare: the hardware and installed-only filters, the
// games with a page of their own, favourites, a mod's base game, and the title and release orders.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "launcher/app/app.h"

namespace launcher {

namespace {

// Lower-cased bytes compared as unsigned over the shorter length; the shorter first when equal.
bool title_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

bool bytes_before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

}  // namespace

std::vector<std::string> App::hardwares() const {
  std::vector<std::string> names;
  for (const auto& slot : slots) {
    if (slot->hardware.empty() || !slot->has_program()) continue;
    if (std::find(names.begin(), names.end(), slot->hardware) == names.end()) names.push_back(slot->hardware);
  }
  return names;
}

void App::know_filters() const {
  const std::string chosen = ini.get("games", "hardware");
  const auto known = hardwares();
  hardware_filter_ = std::find(known.begin(), known.end(), chosen) != known.end() ? chosen : std::string();
  filters_known_ = true;
  // The filter never empties the library.
  installed_only_ = library && ini.get("games", "installed_only") == "1" && !titled().empty();
}

std::string App::hardware_chosen() const {
  if (!filters_known_) know_filters();
  return hardware_filter_;
}

bool App::installed_only() const {
  if (!filters_known_) know_filters();
  return installed_only_;
}

bool App::on_hardware(size_t game) const {
  const std::string filter = hardware_chosen();
  return filter.empty() || slots[game]->hardware == filter;
}

std::vector<size_t> App::titled() const {
  std::vector<size_t> out;
  for (size_t game : order) {
    if (game >= slots.size() || !slots[game]->has_program() || !on_hardware(game)) continue;
    const Slot& slot = *slots[game];
    bool usable;
    {
      std::lock_guard<std::mutex> lock(result_mutex);
      usable = !slot.file.empty() && !slot.checking.load() && slot.check.state != 2;
    }
    if (usable) out.push_back(game);
  }
  return out;
}

bool App::shown(size_t game) const {
  if (game >= slots.size() || !slots[game]->has_program() || !on_hardware(game)) return false;
  if (!installed_only()) return true;
  const Slot& slot = *slots[game];
  std::lock_guard<std::mutex> lock(result_mutex);
  return !slot.file.empty() && (slot.checking.load() || slot.check.state != 2);
}

long App::mod_base(size_t game) const {
  if (game >= slots.size() || slots[game]->base_id.empty()) return -1;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i]->id == slots[game]->base_id && slots[i]->base_id.empty()) return static_cast<long>(i);
  }
  return -1;
}

std::string App::favorite_id(size_t game) const {
  const long base = mod_base(game);
  return slots[base == -1 ? game : static_cast<size_t>(base)]->id;
}

bool App::favorite(size_t game) const {
  const std::string id = favorite_id(game);
  std::istringstream in(ini.get("games", "favorites"));
  std::string word;
  while (in >> word) {
    if (word == id) return true;
  }
  return false;
}

std::string App::sort_by() const {
  const std::string sort = ini.get("games", "sort");
  return sort == "name" || sort == "released" ? sort : std::string();
}

std::vector<size_t> App::by_name(std::vector<size_t> games) const {
  std::stable_sort(games.begin(), games.end(),
                   [this](size_t a, size_t b) { return title_before(slots[a]->title, slots[b]->title); });
  return games;
}

std::vector<size_t> App::by_release(std::vector<size_t> games) const {
  std::stable_sort(games.begin(), games.end(), [this](size_t a, size_t b) {
    const Slot& x = *slots[a];
    const Slot& y = *slots[b];
    if (x.released.empty() != y.released.empty()) return y.released.empty();
    if (x.released == y.released) return title_before(x.title, y.title);
    return bytes_before(x.released, y.released);
  });
  return games;
}

}  // namespace launcher
