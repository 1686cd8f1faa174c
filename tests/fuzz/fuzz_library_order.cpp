// Reads arbitrary bytes as launcher.ini and runs the library's order, filters, rows and moves over
// a fixed list of games with series and mods.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/app.h"
#include "tests/support/fuzz_seeds.h"

namespace {

namespace fs = std::filesystem;

// The scratch tree, removed at exit after the App that lives in it.
struct Tree {
  Tree() {
    // Moves save launcher.ini, which syncs it to the disc: in memory that costs next to nothing.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
    // The process id keeps fuzzers running side by side out of each other's files.
    root = base / ("fuzz_library_order_" + std::to_string(::getpid()));
  }
  ~Tree() {
    std::error_code ec;
    // The error_code form reports failure without a filesystem exception, which would end the
    // process if it left a destructor.
    fs::remove_all(root, ec);
  }
  fs::path root;
};

launcher::App& TheApp() {
  // Statics are destroyed in reverse order of construction, so the tree has to be declared before
  // the App.
  static Tree tree;
  static std::unique_ptr<launcher::App> app = [] {
    const fs::path& root = tree.root;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "home");
    if (FILE* f = std::fopen((root / "bin" / "kestrune").c_str(), "wb")) std::fclose(f);
    launcher::AppSetup setup;
    setup.launcher_folder = root / "bin";
    setup.data_home = root / "home";
    // A clock that stands still keeps time from making two runs of one input differ.
    setup.clock = [] { return 0.0; };
    const char* ids[] = {"a", "s1", "m", "s2", "b", "m2"};
    for (const char* id : ids) {
      launcher::Target t;
      t.id = id;
      t.title = id;
      t.program = "kestrune";
      t.section = std::string("game.") + id;
      t.folder = root / "home" / id;
      setup.games.push_back(t);
    }
    auto made = std::make_unique<launcher::App>(std::move(setup));
    // These tables run parallel to ids: s1 and s2 share series S, m is based on a, and m2 on m,
    // which has a base itself. The loop below indexes them by slot, so a game added to ids needs
    // an entry in each.
    const char* series[] = {"", "S", "", "S", "", ""};
    const char* bases[] = {"", "", "a", "", "", "m"};
    const char* hardware[] = {"N", "N", "", "A", "A", ""};
    for (size_t i = 0; i < made->settings.slots.size(); ++i) {
      made->settings.slots[i]->series = series[i];
      made->settings.slots[i]->base_id = bases[i];
      made->settings.slots[i]->hardware = hardware[i];
      made->settings.slots[i]->released = i % 2 ? "1995" : "";
      made->settings.slots[i]->file = "/discs/x.cue";
      // Only slot 4, b, gets another check state than the rest.
      made->settings.slots[i]->check.state = i == 4 ? 2 : 0;
    }
    return made;
  }();
  return *app;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  // The order has an empty name, an unknown one (zz) and a twice, and leaves out m2.
  const std::string a = "[games]\norder = m,b,s2,,a,s1,zz,a\nsort = released\nopen = S,,x\nmods_open = a,m\n"
                        "favorites = a m  b\nhardware = N\n";
  const std::string b = "[games]\nsort = name\norder=s1,s2\ninstalled_only = 1\n";
  return {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  launcher::App& app = TheApp();
  if (FILE* f = std::fopen(app.settings.ini.path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // The App outlives each input, so the new file is loaded and the filters forgotten before the
  // order is built from it.
  app.settings.ini.load();
  app.forget_filters();
  app.load_order();
  for (size_t i = 0; i < app.settings.slots.size(); ++i) {
    (void)app.favorite(i);
    (void)app.shown(i);
    (void)app.mods_of(i);
  }
  const auto rows = app.rows();
  // The added 1 allows a page just past the last row: with 3 fixed pages and 6 rows, pages is 10
  // and the page runs from 0 to 9.
  const int pages = app.fixed_pages() + static_cast<int>(rows.size()) + 1;
  app.ui.page = size ? data[0] % pages : 0;
  size_t game = 0;
  // Also asks for page -1 and for the page numbered pages, both outside the range.
  for (int i = -1; i <= pages; ++i) (void)app.own_page(i, &game);
  const auto units = app.units();
  // The remainder needs at least one unit. The second argument runs from -1 to 3: byte 0 gives -1,
  // byte 4 gives 3, and a missing byte gives 0.
  if (size > 1 && !units.empty()) app.move_unit(data[1] % units.size(), size > 2 ? data[2] % 5 - 1 : 0);
  // Runs on whatever order the unit move has left.
  if (size > 3) app.move_game(data[3] % app.settings.slots.size(), size > 4 ? data[4] % 5 - 1 : 0);
  return 0;
}
