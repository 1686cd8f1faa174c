// The library's one order, owned by the player and kept in launcher.ini: series and a game's mods
// kept together, the units and sidebar rows made from it, moving a game or a unit, and keeping the
// selected page on the same game when the order changes.
#include <algorithm>
#include <unordered_map>

#include "launcher/app/app.h"
#include "launcher/app/data_folder.h"
#include "shared/settings/feature_list.h"

namespace launcher {

namespace {

bool holds(const std::vector<size_t>& list, size_t game) {
  return std::find(list.begin(), list.end(), game) != list.end();
}

bool piece_of(const std::string& value, const std::string& name) {
  for (const std::string& piece : recomp::SplitItems(value, ',')) {
    if (piece == name) return true;
  }
  return false;
}

}  // namespace

void App::load_order() {
  order.clear();
  for (const std::string& piece : recomp::SplitItems(ini.get("games", "order"), ',')) {
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i]->id == piece && !holds(order, i)) order.push_back(i);
    }
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!holds(order, i)) order.push_back(i);
  }
  const std::string sort = sort_by();
  if (sort == "name") order = by_name(order);
  if (sort == "released") order = by_release(order);
  group_order();
}

void App::group_order() {
  const std::vector<size_t> listed = titled();
  std::vector<size_t> taken;
  for (size_t game : order) {
    const std::string& series = slots[game]->series;
    if (series.empty()) {
      taken.push_back(game);
      continue;
    }
    long first = -1;
    for (size_t g : listed) {
      if (slots[g]->series == series) {
        first = static_cast<long>(g);
        break;
      }
    }
    if (first == -1) {
      for (size_t g : order) {
        if (slots[g]->series == series) {
          first = static_cast<long>(g);
          break;
        }
      }
    }
    if (first != static_cast<long>(game)) continue;
    for (size_t g : order) {
      if (slots[g]->series == series) taken.push_back(g);
    }
  }

  // The base game of a mod among the taken games: the first with its base id.
  auto base_in_taken = [&](size_t game) -> long {
    if (slots[game]->base_id.empty()) return -1;
    for (size_t g : taken) {
      if (slots[g]->id == slots[game]->base_id) return static_cast<long>(g);
    }
    return -1;
  };
  std::vector<size_t> rebuilt;
  for (size_t game : taken) {
    const long base = base_in_taken(game);
    if (base != -1 && slots[static_cast<size_t>(base)]->base_id.empty()) continue;
    rebuilt.push_back(game);
    if (!slots[game]->base_id.empty()) continue;
    for (size_t mod : taken) {
      if (base_in_taken(mod) == static_cast<long>(game)) rebuilt.push_back(mod);
    }
  }
  order = std::move(rebuilt);
}

std::vector<long> App::mod_parents(const std::vector<size_t>& listed) const {
  // The first listed game of each id that is no mod itself, so that a frame asks once, not per row.
  std::unordered_map<std::string, long> bases;
  for (size_t g : listed) {
    if (slots[g]->base_id.empty()) bases.emplace(slots[g]->id, static_cast<long>(g));
  }
  std::vector<long> out(slots.size(), -1);
  for (size_t g = 0; g < slots.size(); ++g) {
    if (slots[g]->base_id.empty()) continue;
    const auto base = bases.find(slots[g]->base_id);
    if (base != bases.end()) out[g] = base->second;
  }
  return out;
}

long App::mod_parent(size_t game) const {
  if (game >= slots.size() || slots[game]->base_id.empty()) return -1;
  for (size_t g : titled()) {
    if (slots[g]->id == slots[game]->base_id && slots[g]->base_id.empty()) return static_cast<long>(g);
  }
  return -1;
}

std::vector<std::vector<size_t>> App::units() const {
  const std::vector<size_t> listed = titled();
  return units_of(listed, mod_parents(listed));
}

std::vector<std::vector<size_t>> App::units_of(const std::vector<size_t>& listed, const std::vector<long>& parents) const {
  std::vector<std::vector<size_t>> out;
  for (size_t game : listed) {
    if (parents[game] != -1) continue;
    const std::string& series = slots[game]->series;
    if (!series.empty() && !out.empty() && slots[out.back().front()]->series == series) {
      out.back().push_back(game);
    } else {
      out.push_back({game});
    }
  }
  return out;
}

bool App::grouped(const std::vector<size_t>& unit) const {
  return !unit.empty() && !slots[unit.front()]->series.empty();
}

std::vector<size_t> App::mods_of(size_t game) const {
  const std::vector<size_t> listed = titled();
  const std::vector<long> parents = mod_parents(listed);
  std::vector<size_t> out;
  for (size_t g : listed) {
    if (parents[g] == static_cast<long>(game)) out.push_back(g);
  }
  return out;
}

std::vector<size_t> App::with_mods(const std::vector<size_t>& games) const {
  std::vector<size_t> out;
  for (size_t game : games) {
    out.push_back(game);
    for (size_t mod : mods_of(game)) out.push_back(mod);
  }
  return out;
}

bool App::series_open(const std::string& series) const { return piece_of(ini.get("games", "open"), series); }

bool App::mods_open(const std::string& id) const { return piece_of(ini.get("games", "mods_open"), id); }

std::vector<App::Row> App::rows() const {
  const std::vector<size_t> listed = titled();
  const std::vector<long> parents = mod_parents(listed);
  // Both lists read once: each lookup of launcher.ini reads through the whole file.
  const std::vector<std::string> open_series = recomp::SplitItems(ini.get("games", "open"), ',');
  const std::vector<std::string> open_mods = recomp::SplitItems(ini.get("games", "mods_open"), ',');
  auto listed_in = [](const std::vector<std::string>& pieces, const std::string& name) {
    return std::find(pieces.begin(), pieces.end(), name) != pieces.end();
  };
  std::vector<Row> out;
  auto add_mods = [&](size_t game) {
    if (!listed_in(open_mods, slots[game]->id)) return;
    for (size_t mod : listed) {
      if (parents[mod] == static_cast<long>(game)) out.push_back({mod, false, true, true});
    }
  };
  for (const auto& unit : units_of(listed, parents)) {
    if (grouped(unit)) {
      out.push_back({unit.front(), true, false, false});
      if (!listed_in(open_series, slots[unit.front()]->series)) continue;
      for (size_t game : unit) {
        out.push_back({game, false, true, false});
        add_mods(game);
      }
    } else {
      out.push_back({unit.front(), false, false, false});
      add_mods(unit.front());
    }
  }
  return out;
}

std::vector<int> App::single_layout() const {
  std::vector<int> own;
  for (size_t i = 0; i < description->pages.size(); ++i) own.push_back(static_cast<int>(i));
  std::vector<int> out;
  if (!description->pages_last) out = own;
  if (description->needs_file) out.push_back(~static_cast<int>(Page::game));
  if (description->online_offered && description->online.host_word && description->online.join_word) {
    out.push_back(~static_cast<int>(Page::online));
  }
  if (description->pages_last) out.insert(out.end(), own.begin(), own.end());
  out.push_back(~static_cast<int>(Page::features));
  out.push_back(~static_cast<int>(Page::controllers));
  return out;
}

int App::fixed_pages() const {
  if (!library) return 0;
  return 3 + (library->online ? 1 : 0) + (library->multi_modes.empty() ? 0 : 1) + (description->look == 1 ? 1 : 0);
}

Page App::own_page(int index, size_t* game) const {
  if (!library) {
    const std::vector<int> layout = single_layout();
    if (index < 0 || static_cast<size_t>(index) >= layout.size() || layout[index] >= 0) return Page::none;
    return static_cast<Page>(~layout[index]);
  }
  std::vector<Page> fixed{Page::library};
  if (library->online) fixed.push_back(Page::online);
  fixed.push_back(Page::features);
  fixed.push_back(Page::controllers);
  if (!library->multi_modes.empty()) fixed.push_back(Page::multi);
  if (description->look == 1) fixed.push_back(Page::tools);
  if (index < 0) return Page::none;
  if (static_cast<size_t>(index) < fixed.size()) return fixed[index];
  const std::vector<Row> all = rows();
  const size_t k = static_cast<size_t>(index) - fixed.size();
  if (k >= all.size()) return Page::none;
  if (game) *game = all[k].game;
  return all[k].series_row ? Page::series : Page::title;
}

void App::keep_page(const std::function<void()>& action) {
  size_t game = 0;
  const Page before = own_page(page, &game);
  const std::string series = before == Page::series ? slots[game]->series : std::string();
  if (action) action();
  if (before != Page::title && before != Page::series) return;
  const std::vector<Row> all = rows();
  const int fixed = fixed_pages();
  for (size_t k = 0; k < all.size(); ++k) {
    const Row& row = all[k];
    const Slot& shown = *slots[row.game];
    if (before == Page::series) {
      if (row.series_row && shown.series == series) {
        page = fixed + static_cast<int>(k);
        return;
      }
      continue;
    }
    const Slot& kept = *slots[game];
    bool match = false;
    if (row.series_row) {
      match = !kept.series.empty() && shown.series == kept.series;
    } else {
      match = row.game == game || (!row.mod && !kept.base_id.empty() && shown.id == kept.base_id);
    }
    if (match) page = fixed + static_cast<int>(k);
    if (!row.series_row && row.game == game) break;
  }
}

void App::reorder(const std::vector<size_t>& games) {
  const std::vector<size_t> listed = titled();
  size_t next = 0;
  for (size_t& place : order) {
    if (next >= games.size()) break;
    if (holds(listed, place)) place = games[next++];
  }
  group_order();
  std::vector<std::string> ids;
  for (size_t game : order) ids.push_back(slots[game]->id);
  ini.set("games", "order", recomp::JoinItems(ids, ','));
  ini.set("games", "sort", "");
  save_settings(ini);
}

void App::move_unit(size_t unit, int position) {
  std::vector<std::vector<size_t>> all = units();
  if (unit >= all.size() || all.size() < 2) return;
  const size_t to = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(all.size()) - 1));
  if (to == unit) return;
  std::vector<size_t> moved = std::move(all[unit]);
  all.erase(all.begin() + static_cast<long>(unit));
  all.insert(all.begin() + static_cast<long>(to), std::move(moved));
  std::vector<size_t> flat;
  for (const auto& u : all) flat.insert(flat.end(), u.begin(), u.end());
  const std::vector<size_t> games = with_mods(flat);
  keep_page([&] { reorder(games); });
}

void App::move_game(size_t game, int position) {
  std::vector<std::vector<size_t>> all = units();
  for (size_t u = 0; u < all.size(); ++u) {
    auto& members = all[u];
    const auto at = std::find(members.begin(), members.end(), game);
    if (at == members.end()) continue;
    if (members.size() == 1) {
      move_unit(u, position);
      return;
    }
    const size_t from = static_cast<size_t>(at - members.begin());
    const size_t to = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(members.size()) - 1));
    if (from == to) return;
    members.erase(at);
    members.insert(members.begin() + static_cast<long>(to), game);
    std::vector<size_t> flat;
    for (const auto& un : all) flat.insert(flat.end(), un.begin(), un.end());
    const std::vector<size_t> games = with_mods(flat);
    keep_page([&] { reorder(games); });
    return;
  }
}

}  // namespace launcher
