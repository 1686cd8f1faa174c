// A library of made-up games for the library layout's tests: series, versions, mods, two kinds of
// hardware and release dates, games without a program or without a disc, Multi modes, tools, a
// replay lister, a scene viewer's name, a cover source on 127.0.0.1 and an online part. The App
// takes it the way it takes a test description: through AppSetup, over a scratch tree with the
// stand-in game program beside the launcher.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/app.h"
#include "tests/launcher/app/app_fixture.h"

namespace launchertest {

// One game of the fake library. The disc is a file made in the tree: "" none chosen, a name ending
// in ".bad" is refused by the check, any other is verified.
struct FakeGame {
  std::string id;
  std::string title;
  std::string series;
  std::string base_id;
  bool is_version = false;
  std::string released;
  std::string hardware;
  std::string disc;
  std::string program = "kestrune";  // a name never placed in the tree makes a game without a program
  bool pictures = false;             // a kept picture, a title screen and screenshots in its folders
  std::string author;
  std::string patch;
  std::string covers;
};

class FakeLibrary : public AppTree {
 public:
  // The mode keys, their games' next-game exit code and the tools' names, for the tests to use.
  static constexpr const char* kVersusMode = "versus";
  static constexpr const char* kTrainingMode = "training";
  static constexpr int kNextCode = 40;
  static constexpr int kToolNothingToDo = 3;

  // style is the description's library style (1 the grid of tiles, 0 the list).
  explicit FakeLibrary(const std::string& name, int style = 0);

  // The games every test starts from (ten, in this slot order):
  //   storm, storm2, storm2-turbo (version of storm2), storm3: series "Storm Fighters", "Nembra"
  //   kestrune, kestrune-hd (mod of kestrune): no series, "Nembra"
  //   blade: "KV-2 board", its own program "blade-kestrune"
  //   lost: no program; rivals: "KV-2 board", no disc chosen; broken: a refused disc
  static std::vector<FakeGame> standard_games();

  // The App over games (standard_games() unless changed), with launcher.ini holding ini_text and
  // each game's disc, every check finished and the order read.
  std::unique_ptr<launcher::App> make_app(const std::string& ini_text = "");

  // What make_app hands the App, for a test that builds it itself.
  launcher::AppSetup setup();

  // The slot index of a game by id; -1 when there is none.
  static long index_of(const launcher::App& app, const std::string& id);
  // The folder of a game's data, below the data home.
  std::filesystem::path game_folder(const std::string& id) const { return home() / "games" / id; }
  std::filesystem::path disc_path(const std::string& disc) const { return scratch / "discs" / disc; }
  // The cover source's address: nothing listens there unless a test serves it (serve_covers_at).
  void serve_covers_at(const std::string& address) { library.cover_source = address; }

  std::vector<FakeGame> fake_games;
  launcher::Library library;

 private:
  void build_tree();
};

}  // namespace launchertest
