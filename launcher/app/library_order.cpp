// The library's one order, owned by the player and kept in launcher.ini: series and a game's mods
// kept together, the units and sidebar rows made from it, the page list, and the open groups and
// favourites.
#include "launcher/app/library_order.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "launcher/app/data_folder.h"
#include "shared/settings/feature_list.h"

namespace launcher {

namespace {

// Keeps the games as one list of slot indexes and derives what the sidebar shows from it.
// load_order fills the list from launcher.ini and reorder writes a changed one back; both pass it
// through group_order, because units_of merges a series only where its games stand next to each
// other. rows builds the sidebar from the listed games, their units and their parents, and
// own_page counts the fixed tabs first and those rows after them. A page number is therefore a
// position, which shifts when a group opens, closes or moves.
std::vector<std::string> comma_pieces(const std::string& value) {
  std::vector<std::string> out;
  size_t start = 0;
  // With <= a trailing comma still yields its empty last piece, and an empty value yields one
  // empty piece; regrouped skips both.
  while (start <= value.size()) {
    const size_t end = std::min(value.find(',', start), value.size());
    out.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The group list without name and empty pieces, and with name last when opening.
std::string regrouped(const std::string& value, const std::string& name, bool open) {
  std::string out;
  for (const std::string& piece : comma_pieces(value)) {
    // Dropping the name before adding it keeps a reopened group listed once: opening a in a,b
    // gives b,a.
    if (piece.empty() || piece == name) continue;
    out += (out.empty() ? "" : ",") + piece;
  }
  if (open) out += (out.empty() ? "" : ",") + name;
  return out;
}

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

LibraryOrder::LibraryOrder(GameSettings& settings, const GameFiles& files) : settings_(settings), files_(files) {}

// Stored ids that match no slot are dropped, repeats are ignored, and games the setting does not
// name follow in slot order. With slots a, b, c and a stored c,x,c,a the order is c, a, b.
void LibraryOrder::load_order() {
  order.clear();
  for (const std::string& piece : recomp::SplitItems(settings_.ini.get("games", "order"), ',')) {
    for (size_t i = 0; i < settings_.slots.size(); ++i) {
      if (settings_.slots[i]->id == piece && !holds(order, i)) order.push_back(i);
    }
  }
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    if (!holds(order, i)) order.push_back(i);
  }
  const std::string sort = sort_by();
  if (sort == "name") order = by_name(order);
  if (sort == "released") order = by_release(order);
  // Grouping comes last, since a sort by name or release can pull a series or a game and its mods
  // apart.
  group_order();
}

// Works in two passes: the first gathers each series at the place of one of its games, the second
// puts mods right behind their base game.
void LibraryOrder::group_order() {
  const std::vector<size_t> listed = titled();
  std::vector<size_t> taken;
  for (size_t game : order) {
    const std::string& series = settings_.slots[game]->series;
    if (series.empty()) {
      taken.push_back(game);
      continue;
    }
    long first = -1;
    for (size_t g : listed) {
      if (settings_.slots[g]->series == series) {
        first = static_cast<long>(g);
        break;
      }
    }
    // A series with no listed game is gathered at its first game in the order instead.
    if (first == -1) {
      for (size_t g : order) {
        if (settings_.slots[g]->series == series) {
          first = static_cast<long>(g);
          break;
        }
      }
    }
    // The whole series is added at this one game and skipped at its others, so no member is added
    // twice. With order A1, X, A2 and A1 not listed, A2 is the anchor and the result is X, A1, A2.
    if (first != static_cast<long>(game)) continue;
    for (size_t g : order) {
      if (settings_.slots[g]->series == series) taken.push_back(g);
    }
  }

  // The base game of a mod among the taken games: the first with its base id.
  auto base_in_taken = [&](size_t game) -> long {
    if (settings_.slots[game]->base_id.empty()) return -1;
    for (size_t g : taken) {
      if (settings_.slots[g]->id == settings_.slots[game]->base_id) return static_cast<long>(g);
    }
    return -1;
  };
  std::vector<size_t> rebuilt;
  for (size_t game : taken) {
    const long base = base_in_taken(game);
    // This mod is added behind its base below. A mod whose base is absent, or is a mod itself,
    // keeps its own place.
    if (base != -1 && settings_.slots[static_cast<size_t>(base)]->base_id.empty()) continue;
    rebuilt.push_back(game);
    if (!settings_.slots[game]->base_id.empty()) continue;
    for (size_t mod : taken) {
      if (base_in_taken(mod) == static_cast<long>(game)) rebuilt.push_back(mod);
    }
  }
  order = std::move(rebuilt);
}

std::vector<long> LibraryOrder::mod_parents(const std::vector<size_t>& listed) const {
  // The first listed game of each id that is no mod itself, so that a frame asks once, not per row.
  std::unordered_map<std::string, long> bases;
  for (size_t g : listed) {
    // emplace leaves an existing entry alone, so the first listed game with an id wins, as in
    // mod_parent.
    if (settings_.slots[g]->base_id.empty()) bases.emplace(settings_.slots[g]->id, static_cast<long>(g));
  }
  // Sized by slots, not by listed, so callers index it with the game itself.
  std::vector<long> out(settings_.slots.size(), -1);
  for (size_t g = 0; g < settings_.slots.size(); ++g) {
    if (settings_.slots[g]->base_id.empty()) continue;
    const auto base = bases.find(settings_.slots[g]->base_id);
    if (base != bases.end()) out[g] = base->second;
  }
  return out;
}

long LibraryOrder::mod_parent(size_t game) const {
  if (game >= settings_.slots.size() || settings_.slots[game]->base_id.empty()) return -1;
  for (size_t g : titled()) {
    if (settings_.slots[g]->id == settings_.slots[game]->base_id && settings_.slots[g]->base_id.empty()) return static_cast<long>(g);
  }
  return -1;
}

std::vector<std::vector<size_t>> LibraryOrder::units() const {
  const std::vector<size_t> listed = titled();
  return units_of(listed, mod_parents(listed));
}

// Games with a listed parent are left out; a mod without one counts as a game of its own. Listed
// A1, a mod of A1, A2, X gives {A1, A2} and {X}, the skipped mod not breaking the run.
std::vector<std::vector<size_t>> LibraryOrder::units_of(const std::vector<size_t>& listed, const std::vector<long>& parents) const {
  std::vector<std::vector<size_t>> out;
  for (size_t game : listed) {
    if (parents[game] != -1) continue;
    const std::string& series = settings_.slots[game]->series;
    if (!series.empty() && !out.empty() && settings_.slots[out.back().front()]->series == series) {
      out.back().push_back(game);
    } else {
      out.push_back({game});
    }
  }
  return out;
}

// One game with a series name is enough, so a series of one still gets its own header row.
bool LibraryOrder::grouped(const std::vector<size_t>& unit) const {
  return !unit.empty() && !settings_.slots[unit.front()]->series.empty();
}

std::vector<size_t> LibraryOrder::mods_of(size_t game) const {
  const std::vector<size_t> listed = titled();
  const std::vector<long> parents = mod_parents(listed);
  std::vector<size_t> out;
  for (size_t g : listed) {
    if (parents[g] == static_cast<long>(game)) out.push_back(g);
  }
  return out;
}

// Turns games taken from units, which leave these mods out, back into the full list that reorder
// expects.
std::vector<size_t> LibraryOrder::with_mods(const std::vector<size_t>& games) const {
  std::vector<size_t> out;
  for (size_t game : games) {
    out.push_back(game);
    for (size_t mod : mods_of(game)) out.push_back(mod);
  }
  return out;
}

bool LibraryOrder::series_open(const std::string& series) const { return piece_of(settings_.ini.get("games", "open"), series); }

bool LibraryOrder::mods_open(const std::string& id) const { return piece_of(settings_.ini.get("games", "mods_open"), id); }

// An open series A with A1 and A2, where A1's mods are open too, gives the header, A1, its mod,
// then A2. The header row carries the unit's first game.
std::vector<LibraryRow> LibraryOrder::rows() const {
  const std::vector<size_t> listed = titled();
  const std::vector<long> parents = mod_parents(listed);
  // Both lists split once, not once for every row.
  const std::vector<std::string> open_series = recomp::SplitItems(settings_.ini.get("games", "open"), ',');
  const std::vector<std::string> open_mods = recomp::SplitItems(settings_.ini.get("games", "mods_open"), ',');
  auto listed_in = [](const std::vector<std::string>& pieces, const std::string& name) {
    return std::find(pieces.begin(), pieces.end(), name) != pieces.end();
  };
  std::vector<LibraryRow> out;
  auto add_mods = [&](size_t game) {
    if (!listed_in(open_mods, settings_.slots[game]->id)) return;
    for (size_t mod : listed) {
      if (parents[mod] == static_cast<long>(game)) out.push_back({mod, false, true, true});
    }
  };
  for (const auto& unit : units_of(listed, parents)) {
    if (grouped(unit)) {
      out.push_back({unit.front(), true, false, false});
      // A closed series hides its games' mods as well, even those whose own group is open.
      if (!listed_in(open_series, settings_.slots[unit.front()]->series)) continue;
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

// Entries from 0 up are indexes into the description's own pages; the launcher's pages are stored
// as ~Page, which is negative even for value 0 (~0 is -1). Two own pages in front and a needed
// file, without online, give 0, 1, ~game, ~features, ~controllers.
std::vector<int> LibraryOrder::single_layout() const {
  std::vector<int> own;
  for (size_t i = 0; i < settings_.description().pages.size(); ++i) own.push_back(static_cast<int>(i));
  std::vector<int> out;
  if (!settings_.description().pages_last) out = own;
  if (settings_.description().needs_file) out.push_back(~static_cast<int>(Page::game));
  if (settings_.description().online_offered && settings_.description().online.host_word && settings_.description().online.join_word) {
    out.push_back(~static_cast<int>(Page::online));
  }
  if (settings_.description().pages_last) out.insert(out.end(), own.begin(), own.end());
  out.push_back(~static_cast<int>(Page::features));
  out.push_back(~static_cast<int>(Page::controllers));
  return out;
}

int LibraryOrder::place_of(Page which) const {
  const std::vector<int> layout = single_layout();
  for (size_t i = 0; i < layout.size(); ++i) {
    if (layout[i] == ~static_cast<int>(which)) return static_cast<int>(i);
  }
  return 0;
}

int LibraryOrder::page_count() const {
  if (settings_.library()) return fixed_pages() + static_cast<int>(rows().size());
  return static_cast<int>(single_layout().size());
}

int LibraryOrder::fixed_pages() const {
  if (!settings_.library()) return 0;
  // The 3 are library, features and controllers. The sum must match the list own_page builds, and
  // set_page's numbers follow the same order: online and look 1 without multi modes make 5.
  return 3 + (settings_.library()->online ? 1 : 0) + (settings_.library()->multi_modes.empty() ? 0 : 1) + (settings_.description().look == 1 ? 1 : 0);
}

// Writes to game only for a series or title row; for other pages the caller's value stays as it
// was.
Page LibraryOrder::own_page(int index, size_t* game) const {
  if (!settings_.library()) {
    const std::vector<int> layout = single_layout();
    if (index < 0 || static_cast<size_t>(index) >= layout.size() || layout[index] >= 0) return Page::none;
    return static_cast<Page>(~layout[index]);
  }
  std::vector<Page> fixed{Page::library};
  if (settings_.library()->online) fixed.push_back(Page::online);
  fixed.push_back(Page::features);
  fixed.push_back(Page::controllers);
  if (!settings_.library()->multi_modes.empty()) fixed.push_back(Page::multi);
  if (settings_.description().look == 1) fixed.push_back(Page::tools);
  if (index < 0) return Page::none;
  if (static_cast<size_t>(index) < fixed.size()) return fixed[index];
  const std::vector<LibraryRow> all = rows();
  // With 5 fixed tabs, index 6 is the second row, k = 1.
  const size_t k = static_cast<size_t>(index) - fixed.size();
  if (k >= all.size()) return Page::none;
  if (game) *game = all[k].game;
  return all[k].series_row ? Page::series : Page::title;
}

// Expects each listed game exactly once, or a game could end up doubled or lost. With order a, h,
// b, c, where h is not listed, the games c, a, b give c, h, a, b.
void LibraryOrder::reorder(const std::vector<size_t>& games) {
  const std::vector<size_t> listed = titled();
  size_t next = 0;
  for (size_t& place : order) {
    if (next >= games.size()) break;
    if (holds(listed, place)) place = games[next++];
  }
  // Regrouped before saving, so that a move which split a series is not stored that way.
  group_order();
  std::vector<std::string> ids;
  for (size_t game : order) ids.push_back(settings_.slots[game]->id);
  settings_.ini.set("games", "order", recomp::JoinItems(ids, ','));
  // The sort choice is overwritten too, because load_order lets a sort by name or release replace
  // the stored order.
  settings_.ini.set("games", "sort", "");
  save_settings(settings_.ini);
}

void LibraryOrder::open_to(size_t game) {
  const std::string& series = settings_.slots[game]->series;
  // A group already open is left alone; opening it again would move its name to the end of the
  // list, change last_opened and save again.
  if (!series.empty() && !series_open(series)) open_series(series, true);
  const long parent = mod_parent(game);
  if (parent != -1 && !mods_open(settings_.slots[static_cast<size_t>(parent)]->id)) {
    open_mods(settings_.slots[static_cast<size_t>(parent)]->id, true);
  }
}

void LibraryOrder::open_series(const std::string& series, bool open) {
  settings_.ini.set("games", "open", regrouped(settings_.ini.get("games", "open"), series, open));
  if (open) last_opened = series;
  save_settings(settings_.ini);
}

void LibraryOrder::open_mods(const std::string& id, bool open) {
  settings_.ini.set("games", "mods_open", regrouped(settings_.ini.get("games", "mods_open"), id, open));
  // The prefix tells a base game's id from a series name, as both share last_opened.
  if (open) last_opened = "mods:" + id;
  save_settings(settings_.ini);
}

// Favourites are separated by spaces, unlike the comma lists of open groups. The id is taken out
// first, so switching it on twice stores it once, at the end.
void LibraryOrder::set_favorite(size_t game, bool on) {
  const std::string id = favorite_id(game);
  std::istringstream words(settings_.ini.get("games", "favorites"));
  std::string word, out;
  while (words >> word) {
    if (word != id) out += (out.empty() ? "" : " ") + word;
  }
  if (on) out += (out.empty() ? "" : " ") + id;
  settings_.ini.set("games", "favorites", out);
  save_settings(settings_.ini);
}

std::string LibraryOrder::short_name(size_t game) const {
  const std::string& title = settings_.slots[game]->title;
  const long b = mod_base(game);
  if (b == -1) return title;
  const std::string& base = settings_.slots[static_cast<size_t>(b)]->title;
  size_t cut = 0;
  // The cut moves only past a shared space, so words stay whole: Star Quest Night with base Star
  // Quest Day becomes Night.
  for (size_t i = 0; i < title.size() && i < base.size() && title[i] == base[i]; ++i) {
    if (title[i] == ' ') cut = i + 1;
  }
  // The loop stops at the end of the base title, before the space that follows it. For Star Quest
  // Plus with base Star Quest it leaves cut at 5, and this raises it to 11, giving Plus.
  if (title.size() > base.size() && title.compare(0, base.size(), base) == 0 && title[base.size()] == ' ') {
    cut = base.size() + 1;
  }
  // With no shared leading word, or nothing left behind the cut, the full title is shown.
  if (cut == 0 || cut >= title.size()) return title;
  return title.substr(cut);
}

}  // namespace launcher
