/*
 * Builds a ten-game library, half in memory and half as files in a scratch tree, and opens an App
 * over it. The constructor fills the library record and takes the standard games; setup() then
 * turns fake_games into targets and files, and make_app() adds launcher.ini, creates the App and
 * lets its checks finish. Changes to fake_games therefore have to come before setup() or
 * make_app(), which read the list once per call. The App gets pointers to the library and the
 * description, so the FakeLibrary has to outlive it.
 */
#include "tests/launcher/fake_library.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "shared/png/png.h"
#include "tests/support/fake_game.h"

namespace launchertest {
namespace fs = std::filesystem;

namespace {

// A small picture of one colour, so that each game's tiles can be told apart.
void write_picture(const fs::path& path, uint32_t colour, uint32_t width, uint32_t height) {
  fs::create_directories(path.parent_path());
  // The cast makes the product a size_t, so it is not cut to 32 bits. The loop below whitens the
  // first width entries, which needs a height of at least 1.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  for (uint32_t x = 0; x < width; ++x) pixels[x] = 0xffffffffu;  // a white top row
  port::WritePng(path.string(), pixels.data(), width, height);
}

// Kept matches are ".rep" files whose first line is the match's text; a file whose first line is
// empty is kept but cannot be played.
std::vector<launcher::KeptMatch> find_replays(const fs::path& folder) {
  // The list comes in directory order, which is unspecified. A folder that is missing or cannot be
  // opened sets ec and gives an empty list instead of an exception.
  std::vector<launcher::KeptMatch> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".rep") continue;
    launcher::KeptMatch match;
    match.file = it->path().string();
    std::ifstream in(it->path());
    std::getline(in, match.text);
    match.playable = !match.text.empty();
    // A failure here leaves the match in the list with its initial time. It does not end the loop
    // either: increment(ec) resets the code before the loop condition looks at it.
    const auto written = fs::last_write_time(it->path(), ec);
    if (!ec) {
      // The file clock may count from another epoch than the system clock, so the file's age is
      // carried over instead: a file written 60 seconds ago becomes the system's now minus 60
      // seconds. The two clocks are read one after the other, so the result can be off by a
      // moment.
      const auto since = written - fs::file_time_type::clock::now() + std::chrono::system_clock::now();
      match.time = std::chrono::duration_cast<std::chrono::seconds>(since.time_since_epoch()).count();
    }
    out.push_back(std::move(match));
  }
  return out;
}

}  // namespace

FakeLibrary::FakeLibrary(const std::string& name, int style) : AppTree(name), fake_games(standard_games()) {
  description.library_style = style;
  // The one program the other games share is placed by AppTree; blade has a copy of its own, so a
  // test can take it away alone.
  testsupport::PlaceFakeGame(bin().string());
  std::error_code ec;
  // Needs the "kestrune" placed just above. An error is dropped here and would show later as blade
  // having no program.
  fs::copy_file(bin() / "kestrune", bin() / "blade-kestrune", fs::copy_options::overwrite_existing, ec);

  library.subtitle = "Ten fighting games";
  library.online = true;
  library.multi_intro = "Play your games one after another.";
  library.community_link = "https://community.invalid/";
  library.community_title = "Join the players";
  library.community_text = "Matches every evening.";
  library.community_button = "Open the forum";
  library.source_link = "https://source.invalid/";

  launcher::MultiMode versus;
  versus.key = kVersusMode;
  versus.label = "Versus run";
  versus.about = "Each game plays one match, then the next game starts.";
  // Mixes games that are set up with two that are not: lost has no program and rivals no disc.
  versus.games = {"storm", "storm2", "kestrune", "blade", "lost", "rivals"};
  versus.settings = {
      {"rounds", "Rounds", "How many rounds a match lasts.", {"One", "Two", "Three"}, 1, "", 0},
      {"cpu", "Opponent", "", {"A player", "The computer"}, 0, "", 0},
      {"level", "Computer level", "Only against the computer.", {"Easy", "Normal", "Hard"}, 1, "cpu", 1},
  };
  versus.help = {{"Next game", "Ends this game's match at once.", {"F6"}},
                 {"Stop the run", "", {"Esc", "Q"}}};
  // Puts the values behind "--multi" in the order given: {2, 0, 1} becomes --multi 2 0 1.
  versus.arguments = [](const std::vector<int>& values) {
    std::vector<std::string> words{"--multi"};
    for (int v : values) words.push_back(std::to_string(v));
    return words;
  };
  versus.next_code = kNextCode;
  launcher::MultiMode training;
  training.key = kTrainingMode;
  training.label = "Training run";
  training.about = "One game, again and again.";
  training.games = {"kestrune"};
  training.next_code = kNextCode;
  // The list holds copies, so a mode has to be complete before this line; a later change to versus
  // or training would not reach the library.
  library.multi_modes = {versus, training};

  launcher::Tool check;
  check.name = "Check every game";
  check.description = "Runs each game's self-check.";
  check.button = "Check";
  check.arguments = {"--self-check"};
  check.parallel = 2;
  check.expected_code = kToolNothingToDo;
  launcher::Tool manual;
  manual.name = "Manual";
  manual.description = "The fighting games' manual.";
  manual.button = "Open";
  // This tool names a file where the one above has arguments and an exit code.
  manual.file = "manual.html";
  library.tools = {check, manual};

  library.scene_viewer = "scene-viewer-page.html";
  library.scenes_help = "Save a scene from the in-game menu.";
  library.replay_finder = find_replays;
  library.replay_option = "--replay";
  library.export_option = "--export-video";
  library.matches_help = "Matches are kept after each online game.";
  // Port 9 (discard) on loopback: a download fails at once unless a test serves covers.
  library.cover_source = "http://127.0.0.1:9/covers/";
  library.cover_source_name = "Test covers";
  // Has to be the name build_tree() gives the second picture in a game's saves folder.
  library.title_screen = "title.png";
  library.find_message = "Choose the folder that holds your games.";
  library.find_note = "Folders inside it are looked through too.";
}

// The position in this list becomes the game's slot index, and the assignments below and the tests
// use fixed positions, such as 4 for kestrune. Inserting or reordering games shifts them.
std::vector<FakeGame> FakeLibrary::standard_games() {
  auto game = [](const char* id, const char* title, const char* series, const char* base, bool version,
                 const char* released, const char* hardware, const char* disc) {
    // Fields not set here keep FakeGame's defaults: the shared program "kestrune", no pictures, no
    // author, patch or covers.
    FakeGame g;
    g.id = id;
    g.title = title;
    g.series = series;
    g.base_id = base;
    g.is_version = version;
    g.released = released;
    g.hardware = hardware;
    g.disc = disc;
    return g;
  };
  const char* storm = "Storm Fighters";
  std::vector<FakeGame> out{
      game("storm", "Storm Fighters", storm, "", false, "1994", "Nembra", "storm.cue"),
      game("storm2", "Storm Fighters 2", storm, "", false, "1996", "Nembra", "storm2.cue"),
      game("storm2-turbo", "Storm Fighters 2 Turbo", storm, "storm2", true, "1997", "Nembra", "storm2-turbo.cue"),
      game("storm3", "Storm Fighters 3", storm, "", false, "1998", "Nembra", "storm3.cue"),
      game("kestrune", "Kestrune", "", "", false, "1995", "Nembra", "kestrune.cue"),
      game("kestrune-hd", "Kestrune Redrawn", "", "kestrune", false, "2003", "Nembra", "kestrune-hd.cue"),
      game("blade", "Blade Circuit", "", "", false, "1997", "KV-2 board", "blade.cue"),
      game("lost", "Lost Tower", "", "", false, "1999", "Nembra", "lost.cue"),
      game("rivals", "Rivals", "", "", false, "2001", "KV-2 board", ""),
      game("broken", "Broken Disc", "", "", false, "2000", "Nembra", "broken.bad"),
  };
  // Storm, storm2, kestrune and blade, in that order.
  out[0].pictures = out[1].pictures = out[4].pictures = out[6].pictures = true;
  // Two cover names parted by "||", so this game alone can account for two downloads.
  out[0].covers = "Storm Fighters (Japan)||Storm Fighters (Europe)";
  out[4].covers = "Kestrune (USA)";
  out[5].author = "A fan";
  out[5].patch = "https://127.0.0.1:9/patches/kestrune-redrawn";
  out[6].program = "blade-kestrune";
  // No file of this name is placed in the tree, which is what leaves lost without a program.
  out[7].program = "lost-kestrune";
  return out;
}

void FakeLibrary::build_tree() {
  // setup() can run more than once on the same object; without this the games would be listed
  // twice.
  targets.clear();
  uint32_t colour = 0xff3060c0u;
  for (const FakeGame& game : fake_games) {
    launcher::Target t;
    t.description = &description;
    t.id = game.id;
    t.title = game.title;
    t.program = game.program;
    // Has to match the "[game.ID]" heading that make_app() writes, or the game would not find its
    // disc setting.
    t.section = "game." + game.id;
    t.folder = game_folder(game.id);
    t.series = game.series;
    t.released = game.released;
    t.hardware = game.hardware;
    t.base_id = game.base_id;
    t.is_version = game.is_version;
    t.author = game.author;
    t.patch = game.patch;
    t.covers = game.covers;
    targets.push_back(t);
    fs::create_directories(t.folder);
    // The refused disc "broken.bad" is written as well, so it is turned down as a file that
    // exists. Rivals, with an empty name, gets none.
    if (!game.disc.empty()) write_text(disc_path(game.disc), "a disc image of " + game.id + "\n");
    if (game.pictures) {
      write_picture(t.folder / "saves" / "picture.png", colour, 64, 36);
      // Flipping some of the colour's bits keeps a game's three pictures apart: storm has
      // 0xff3060c0 for the picture, 0xffcf9fc0 for the title and 0xff309fc0 for the screenshot.
      write_picture(t.folder / "saves" / "title.png", colour ^ 0x00ffff00u, 64, 48);
      write_picture(t.folder / "saves" / "screenshots" / "shot-1.png", colour ^ 0x0000ff00u, 64, 36);
      write_text(t.folder / "saves" / "match-1.rep", game.title + " match\n");
    }
    // Unsigned multiplication wraps, and the OR sets the top byte back to 0xff: 0xff3060c0 for
    // storm is followed by 0xff6da4c0 for storm2. The step is taken for games without pictures
    // too, so switching one game's pictures on or off leaves the others' colours alone.
    colour = (colour * 2654435761u) | 0xff000000u;
  }
}

launcher::AppSetup FakeLibrary::setup() {
  build_tree();
  launcher::AppSetup setup;
  setup.description = &description;
  setup.library = &library;
  setup.games = targets;
  setup.launcher_folder = bin();
  setup.data_home = home();
  // Reads now at every call, so a test can move the App's time by storing a new value.
  setup.clock = [this] { return now.load(); };
  setup.releases_repository = "owner/name";
  setup.feed_address = "https://feed.invalid/feed.json";
  return setup;
}

std::unique_ptr<launcher::App> FakeLibrary::make_app(const std::string& ini_text) {
  launcher::AppSetup made = setup();
  // The generated sections follow the caller's text, and each begins with a line break, so
  // ini_text may end without one.
  std::string text = ini_text;
  for (const FakeGame& game : fake_games) {
    // No section is written for rivals, so its disc stays unchosen.
    if (game.disc.empty()) continue;
    text += "\n[game." + game.id + "]\ndisc = " + disc_path(game.disc).string() + "\n";
  }
  write_text(home() / "launcher.ini", text);
  auto app = std::make_unique<launcher::App>(std::move(made));
  gate.watch(app.get());
  settle(*app);
  // The order was read before the checks had said which games are set up.
  app->forget_filters();
  app->load_order();
  return app;
}

// The result is signed to make room for -1, so check it before indexing slots unless the id is
// known to be there.
long FakeLibrary::index_of(const launcher::App& app, const std::string& id) {
  for (size_t i = 0; i < app.settings.slots.size(); ++i) {
    if (app.settings.slots[i]->id == id) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace launchertest
