// The library's order and filters: the one order the player keeps in launcher.ini with its series
// and mods held together, the sidebar's rows and the page list made from it, the hardware and
// installed-only filters, favourites, open groups, and the grid's search and drawer filters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "launcher/app/game_settings.h"
#include "launcher/library/library.h"

namespace launcher {

class GameFiles;

// One row of the library's sidebar.
struct LibraryRow {
  size_t game = 0;
  bool series_row = false;
  bool indented = false;
  bool mod = false;
};

class LibraryOrder {
 public:
  // The files part is read for which games have a usable file.
  LibraryOrder(GameSettings& settings, const GameFiles& files);
  LibraryOrder(const LibraryOrder&) = delete;
  LibraryOrder& operator=(const LibraryOrder&) = delete;

  // Filters (library_filters.cpp).
  std::vector<std::string> hardwares() const;
  void know_filters() const;
  std::string hardware_chosen() const;
  bool installed_only() const;
  bool on_hardware(size_t game) const;
  std::vector<size_t> titled() const;
  bool shown(size_t game) const;
  long mod_base(size_t game) const;
  std::string favorite_id(size_t game) const;
  bool favorite(size_t game) const;
  std::string sort_by() const;
  std::vector<size_t> by_name(std::vector<size_t> games) const;
  std::vector<size_t> by_release(std::vector<size_t> games) const;
  void forget_filters() { filters_known_ = false; }

  // The order (library_order.cpp).
  void load_order();
  void group_order();
  std::vector<std::vector<size_t>> units() const;
  bool grouped(const std::vector<size_t>& unit) const;
  long mod_parent(size_t game) const;
  // mod_parent of every game at once, over the listed games (titled()); -1 for a game that is none.
  std::vector<long> mod_parents(const std::vector<size_t>& listed) const;
  std::vector<std::vector<size_t>> units_of(const std::vector<size_t>& listed, const std::vector<long>& parents) const;
  std::vector<size_t> mods_of(size_t game) const;
  std::vector<size_t> with_mods(const std::vector<size_t>& games) const;
  bool series_open(const std::string& series) const;
  bool mods_open(const std::string& id) const;
  std::vector<LibraryRow> rows() const;
  std::vector<int> single_layout() const;
  int fixed_pages() const;
  Page own_page(int index, size_t* game) const;
  // The fixed tabs and the sidebar's rows in the library layout; the one-game layout's tabs.
  int page_count() const;
  // Where the one-game layout shows one of the launcher's own pages; 0 when it shows none.
  int place_of(Page which) const;
  // Puts the listed games in the places the listed games held, and stores the order.
  void reorder(const std::vector<size_t>& games);
  // Opens the game's series and its base game's mods, so that its row is listed.
  void open_to(size_t game);
  void open_series(const std::string& series, bool open);
  void open_mods(const std::string& id, bool open);
  void set_favorite(size_t game, bool on);
  std::string short_name(size_t game) const;

  // The grid's tiles (launcher/library/tiles.cpp): whether versions fold into their game's tile,
  // a game's mods and versions listed, and the one a folded tile plays.
  bool fold_versions() const;
  std::vector<size_t> mods_in_library(size_t game) const;
  size_t tile_choice(size_t game) const;
  // The same with the game's mods_in_library already at hand.
  size_t tile_choice(size_t game, const std::vector<size_t>& mods) const;
  std::string pictures_choice() const;
  bool title_pictures() const;
  int cover_choice(const std::string& id) const;
  // The library page's controls (launcher/library/grid_logic.cpp), each storing its choice in
  // launcher.ini at once.
  void installed_only_switch();
  void sort_choice_action(int item);
  void hardware_choice_action(int item, const std::vector<std::string>& names);
  // The grid's sort (launcher/library/library_sort.cpp).
  std::string library_sort_by() const;
  bool library_sort_down() const;
  void library_sort(std::vector<size_t>& list);

  const GameSettings& settings() const { return settings_; }
  GameSettings& settings() { return settings_; }

  std::vector<size_t> order;
  std::string last_opened;

  // The grid's drawers, the search and the filters that live only in memory.
  char library_search[96] = {};
  bool filter_drawer_open = false;
  std::string series_filter;  // empty, a series, or kOtherSeries
  std::vector<std::string> listed_series;
  bool favorites_filter = false;
  bool mods_filter = false;
  // The mod that the search matched, by base game id; rebuilt every grid pass.
  std::map<std::string, std::string> search_choices;
  // The last-played times by game id, and when to read them again.
  std::map<std::string, int64_t> played_times;
  double played_read_at = 0;

 private:
  GameSettings& settings_;
  const GameFiles& files_;
  mutable bool filters_known_ = false;
  mutable std::string hardware_filter_;
  mutable bool installed_only_ = false;
};

}  // namespace launcher
