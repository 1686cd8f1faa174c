// The grid's sort: by name without regard to case, by last played with never-played games last
// and ties by title, the direction's defaults, and mods moving with the game they follow.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "launcher/library/library_sort.h"
#include "tests/launcher/fake_library.h"

namespace {

namespace fs = std::filesystem;
using launchertest::FakeLibrary;

// The sort works on slot indices; turning them back into ids lets a failure print game names
// instead of numbers that depend on the slots' order.
std::vector<std::string> ids(const launcher::App& app, const std::vector<size_t>& list) {
  std::vector<std::string> out;
  for (size_t i : list) out.push_back(app.settings.slots[i]->id);
  return out;
}

// Each id must be one the library holds: the result is cast to size_t here, and later used
// unchecked as an index into the slots.
std::vector<size_t> indices(const launcher::App& app, const std::vector<std::string>& names) {
  std::vector<size_t> out;
  for (const std::string& n : names) out.push_back(static_cast<size_t>(FakeLibrary::index_of(app, n)));
  return out;
}

// The log is written first and dated back afterwards, because writing sets the file's time to now.
// A larger seconds_ago means an older play.
void played(const FakeLibrary& lib, const std::string& id, int seconds_ago) {
  const fs::path log = lib.game_folder(id) / "logs" / "game.log";
  launchertest::write_text(log, "played\n");
  fs::last_write_time(log, fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

// Only "1" and "0" state a direction. A missing or empty value takes the sort's own default, which
// is down for played and up for name, while another word such as "yes" means up even for played. A
// sort that isn't known, such as "released", gives the empty key and up.
TEST(library_sort, DirectionDefaults) {
  struct Case {
    const char* sort;
    const char* down;  // null: the key is missing
    const char* key;
    bool sorts_down;
  };
  const Case cases[] = {
      {"", nullptr, "", false},          {"name", nullptr, "name", false},  {"played", nullptr, "played", true},
      {"played", "", "played", true},    {"played", "0", "played", false},  {"name", "1", "name", true},
      {"name", "yes", "name", false},    {"played", "yes", "played", false}, {"released", nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sort) + " / " + (c.down ? c.down : "(missing)"));
    FakeLibrary lib("sort-defaults");
    std::string ini = std::string("[games]\nlibrary_sort = ") + c.sort + "\n";
    // The line is left out altogether for null, so a missing key and a key with an empty value are
    // two separate cases.
    if (c.down) ini += std::string("library_sort_down = ") + c.down + "\n";
    auto app = lib.make_app(ini);
    EXPECT_EQ(app->library_sort_by(), c.key);
    EXPECT_EQ(app->library_sort_down(), c.sorts_down);
  }
}

TEST(library_sort, ByNameIgnoresCaseAndKeepsEqualTitlesInOrder) {
  FakeLibrary lib("sort-name");
  lib.fake_games[3].title = "storm fighters";  // storm3 now equals storm's title but for case
  auto app = lib.make_app("[games]\nlibrary_sort = name\nversions_as_tiles = 1\n");
  // storm3 stands ahead of storm here and behind it in the next list. Both orders must survive the
  // sort, which a hidden tie-break by id or slot number would fail in one of the two.
  std::vector<size_t> list = indices(*app, {"storm3", "rivals", "storm", "blade", "kestrune"});
  app->library_sort(list);
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"blade", "kestrune", "rivals", "storm3", "storm"}));
  list = indices(*app, {"storm", "storm3", "blade"});
  app->library_sort(list);
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"blade", "storm", "storm3"}));
  app->settings.ini.set("games", "library_sort_down", "1");
  app->library_sort(list);
  // Down turns the comparison round, not the finished list: storm stays ahead of storm3 as it came
  // in. Reversing the ascending result would give storm3, storm, blade.
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"storm", "storm3", "blade"}));
}

TEST(library_sort, ByPlayedPutsUnplayedLastAndTiesByTitle) {
  FakeLibrary lib("sort-played");
  auto app = lib.make_app("[games]\nlibrary_sort = played\nversions_as_tiles = 1\n");
  std::vector<size_t> list = indices(*app, {"storm3", "rivals", "storm", "blade", "kestrune"});
  // Nothing played: by title both ways.
  app->library_sort(list);
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"blade", "kestrune", "rivals", "storm", "storm3"}));

  played(lib, "storm3", 100);
  played(lib, "rivals", 10);
  // The sort above has already read the times and would not read them again for three seconds.
  // Zero makes the next read due at once, so the two new logs count.
  app->listing.played_read_at = 0;
  app->library_sort(list);
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"rivals", "storm3", "blade", "kestrune", "storm"}));
  app->settings.ini.set("games", "library_sort_down", "0");
  app->library_sort(list);
  // Up puts the oldest play first, 100 seconds before 10. The three games without a play stay last
  // and stay in title order, so the direction acts on the played ones alone.
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"storm3", "rivals", "blade", "kestrune", "storm"}));
}

TEST(library_sort, ModsMoveWithTheirGameAndFoldedModsBringItForward) {
  FakeLibrary lib("sort-groups");
  auto app = lib.make_app("[games]\nlibrary_sort = played\nversions_as_tiles = 1\n");
  played(lib, "blade", 50);
  played(lib, "kestrune", 100);
  played(lib, "kestrune-hd", 5);
  // As tiles: the mod right after its base moves with it; one elsewhere is a group of its own.
  std::vector<size_t> list = indices(*app, {"blade", "kestrune", "kestrune-hd", "storm"});
  app->library_sort(list);
  // The group counts with its latest play, the mod's 5 seconds ago, and so passes blade at 50; by
  // the base's own 100 it would fall behind. Inside the group the base still comes first, though
  // its mod was played later.
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"kestrune", "kestrune-hd", "blade", "storm"}));
  list = indices(*app, {"kestrune", "blade", "kestrune-hd"});
  app->library_sort(list);
  // With blade between them the two are no longer a group, so each goes by its own time: 5, 50,
  // 100.
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"kestrune-hd", "blade", "kestrune"}));
  // Folded: the mod's recent play counts for its base's tile.
  app->settings.ini.set("games", "versions_as_tiles", "");
  // The mod is not in the list, yet kestrune leads blade: 5 seconds counts for its tile instead of
  // its own 100.
  list = indices(*app, {"blade", "kestrune"});
  app->library_sort(list);
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"kestrune", "blade"}));
}

TEST(library_sort, PlayedTimesAreReadAtMostEveryThreeSeconds) {
  FakeLibrary lib("sort-cache");
  auto app = lib.make_app("[games]\nlibrary_sort = played\n");
  app->listing.played_read_at = 1e18;  // GUI time has not reached the next read
  played(lib, "storm", 10);
  // storm comes first in the list and is the one with a play, so blade can lead only if the log's
  // time was not read.
  std::vector<size_t> list = indices(*app, {"storm", "blade"});
  app->library_sort(list);
  EXPECT_EQ(ids(*app, list), (std::vector<std::string>{"blade", "storm"})) << "no times read: by title";
  EXPECT_TRUE(app->listing.played_times.empty());
}

}  // namespace
