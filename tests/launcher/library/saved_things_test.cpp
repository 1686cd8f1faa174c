// Saved scenes and kept matches: the description reader's quirks, one exports folder's list and its
// order, and the look the App runs over every game's folders.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "launcher/library/saved_things.h"
#include "tests/launcher/fake_library.h"
#include "tests/support/special_files.h"

namespace fs = std::filesystem;
using launchertest::FakeLibrary;
using launchertest::write_text;
using recomp::scenes::json_field;

namespace {

// Gives a description file a modification time, whole seconds since 1970.
void set_time(const fs::path& file, int64_t seconds) {
  const auto system = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
  const auto file_time = fs::file_time_type::clock::now() + (system - std::chrono::system_clock::now());
  fs::last_write_time(file, std::chrono::time_point_cast<fs::file_time_type::duration>(file_time));
}

fs::path scene(const fs::path& exports, const char* word, const char* name, const char* file, const std::string& text,
               int64_t time) {
  const fs::path folder = exports / word / name;
  write_text(folder / file, text);
  set_time(folder / file, time);
  return folder;
}

}  // namespace

TEST(saved_things, JsonFieldIsASearchWithItsQuirks) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {R"({"kind": "clip", "frames": 90})", "kind", "clip"},
      {R"({"kind": "clip", "frames": 90})", "frames", "90"},
      {R"({"kind" : "clip"})", "kind", ""},                        // a space before the colon
      {"{\"kind\":\n\t \"stage\"}", "kind", "stage"},             // white space after it
      {R"({"stage": "Roof \"Top\""})", "stage", "Roof \"Top\""},  // an escaped quote stays in
      {R"({"stage": "a\nb"})", "stage", "anb"},                    // no escape is translated
      {R"({"stage": "open)", "stage", "open"},                     // the text ends first
      {"{\"stage\": \"end\\", "stage", "end\\"},                   // a last backslash is kept
      {R"({"fps": 30 })", "fps", "30 "},                           // a raw value keeps its spaces
      {"{\"fps\":25\r\n}", "fps", "25"},
      {R"({"fps":)", "fps", ""},
      {R"({"frames": 1, "fps": 2})", "fps", "2"},
      {R"({"xkind": "a", "kind": "b"})", "kind", "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_field(c.text, c.key), c.value) << c.text;
  EXPECT_DOUBLE_EQ(std::atof(json_field(R"({"fps": 30 })", "fps").c_str()), 30.0);
}

// A description that is no file, or a clip too long to be real, describes nothing: the folder is
// left out (or described by its stage.json), and the look never waits on a FIFO.
TEST(saved_things, DescriptionsThatDescribeNothing) {
  launchertest::Scratch scratch("saved-things-special");
  const fs::path exports = scratch / "exports";
  fs::create_directories(exports / "scenes");
  for (const SpecialFile& special : SpecialFiles()) {
    if (special.what == "socket") continue;  // its name would pass the 108 bytes a socket's name may have
    const fs::path folder = exports / "scenes" / special.what;
    fs::create_directories(folder);
    ASSERT_TRUE(MakeSpecialFile(special.what, folder / "scene.json")) << special.what;
  }
  scene(exports, "scenes", "endless", "scene.json", R"({"kind": "clip", "frames": "1e999"})", 5);
  scene(exports, "scenes", "endless-fps", "scene.json", R"({"kind": "clip", "frames": 60, "fps": 1e999})", 4);
  const fs::path stage = exports / "scenes" / "folder" / "stage.json";
  write_text(stage, R"({"kind": "stage", "stage": "Harbor"})");
  const auto items = recomp::scenes::list_saved(exports);
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.folder.filename().string() + " " + std::to_string(item.kind));
  EXPECT_EQ(names, (std::vector<std::string>{"folder 2", "endless-fps 1"}));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_DOUBLE_EQ(items[1].seconds, 1.0);
}

TEST(saved_things, OneExportsFolderDescribedAndOrdered) {
  launchertest::Scratch scratch("saved-things-list");
  const fs::path exports = scratch / "exports";
  EXPECT_TRUE(recomp::scenes::list_saved(exports).empty());
  fs::create_directories(exports);
  EXPECT_TRUE(recomp::scenes::list_saved(exports).empty());

  scene(exports, "scenes", "clip-nofps", "scene.json", R"({"kind": "clip", "frames": 120})", 1000);
  scene(exports, "scenes", "clip-zero", "scene.json", R"({"kind": "clip", "frames": 120, "fps": 0})", 999);
  scene(exports, "scenes", "clip-30", "scene.json", R"({"kind":"clip","frames":120,"fps":30})", 998);
  // No frames: stage.json describes the folder; without one the folder is left out.
  const fs::path both = scene(exports, "scenes", "both", "scene.json", R"({"kind": "clip", "frames": 0})", 997);
  write_text(both / "stage.json", R"({"kind": "stage", "stage": "Harbor"})");
  set_time(both / "stage.json", 2000);
  scene(exports, "scenes", "empty-clip", "scene.json", R"({"kind": "clip", "frames": 0.5})", 3000);
  // A key only past the first 4096 bytes is not seen.
  scene(exports, "scenes", "long", "scene.json", "{" + std::string(4100, ' ') + R"("kind": "stage"})", 996);
  // Equal times keep the scan's order: scenes before stages.
  const fs::path tied = scene(exports, "stages", "tied", "stage.json", R"({"kind": "stage"})", 1000);
  fs::create_directories(tied / "picture.png");
  write_text(tied / "picture" / "0001.png", "p");
  const fs::path spaced = scene(exports, "scenes", "spaced", "scene.json", R"({"kind" : "clip", "frames": 9})", 1);
  write_text(spaced / "stage.png", "p");
  fs::create_directories(exports / "scenes" / "nothing");

  const auto items = recomp::scenes::list_saved(exports);
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.folder.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"both", "clip-nofps", "tied", "clip-zero", "clip-30", "long", "spaced"}));
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].kind, 2);
  EXPECT_EQ(items[0].stage, "Harbor");
  EXPECT_EQ(items[0].time, 2000);
  EXPECT_DOUBLE_EQ(items[1].seconds, 2.0);
  EXPECT_EQ(items[1].kind, 1);
  EXPECT_EQ(items[2].stage, "");
  EXPECT_EQ(items[2].picture, tied / "picture" / "0001.png");
  EXPECT_DOUBLE_EQ(items[3].seconds, 2.0);
  EXPECT_DOUBLE_EQ(items[4].seconds, 4.0);
  EXPECT_EQ(items[5].kind, 0);
  EXPECT_EQ(items[6].kind, 0);
  EXPECT_EQ(items[6].picture, spaced / "stage.png");
  EXPECT_TRUE(items[1].picture.empty());
}

TEST(saved_things, TheLookGoesThroughEveryGameOnItsOwnThread) {
  FakeLibrary fake("saved-things-look");
  auto app = fake.make_app();
  const fs::path storm = fake.game_folder("storm");
  scene(storm / "saves" / "exports", "scenes", "a", "scene.json", "{}", 500);
  scene(storm / "exports", "scenes", "b", "scene.json", "{}", 500);
  scene(fake.game_folder("kestrune") / "exports", "stages", "c", "stage.json", R"({"kind":"stage"})", 600);
  // lost has no program: its folder is not looked through.
  scene(fake.game_folder("lost") / "exports", "scenes", "d", "scene.json", "{}", 700);

  uint64_t now = 10000;
  app->ticks = [&] { return now; };
  app->saved_look();
  ASSERT_TRUE(app->keepsakes.look_job.valid());
  EXPECT_EQ(app->keepsakes.last_look, 10000u);
  app->keepsakes.look_job.wait();
  app->saved_step();
  EXPECT_TRUE(app->keepsakes.looked);
  EXPECT_FALSE(app->keepsakes.look_job.valid());
  ASSERT_EQ(app->keepsakes.scenes.size(), 3u);
  EXPECT_EQ(app->keepsakes.scenes[0].saved.folder.filename(), "c");
  EXPECT_EQ(app->settings.slots[app->keepsakes.scenes[0].slot]->id, "kestrune");
  // The same second: the game's saves come before its own folder.
  EXPECT_EQ(app->keepsakes.scenes[1].saved.folder.filename(), "a");
  EXPECT_EQ(app->keepsakes.scenes[2].saved.folder.filename(), "b");
  // The test library keeps one match in the saves of storm, storm2, kestrune and blade.
  ASSERT_EQ(app->keepsakes.matches.size(), 4u);
  for (const auto& match : app->keepsakes.matches) {
    EXPECT_EQ(match.path.filename(), "match-1.rep");
    EXPECT_TRUE(match.watchable);
  }

  // A look is due only 5 seconds after the last one started.
  now += 4999;
  app->saved_look();
  EXPECT_FALSE(app->keepsakes.look_job.valid());
  now += 1;
  app->saved_look();
  EXPECT_TRUE(app->keepsakes.look_job.valid());
  app->keepsakes.look_job.wait();
  app->saved_step();

  // Without a viewer's name no scene is looked for; the matches still are.
  fake.library.scene_viewer.clear();
  now += 5000;
  app->saved_look();
  app->keepsakes.look_job.wait();
  app->saved_step();
  EXPECT_TRUE(app->keepsakes.scenes.empty());
  EXPECT_EQ(app->keepsakes.matches.size(), 4u);
}

TEST(saved_things, GamesSharingAFolderAreLookedThroughOnce) {
  using launcher::App;
  App::SavedThings things = App::saved_look_job({{0, "/none/a"}, {1, "/none/b"}}, false,
                                                [](const fs::path& folder) {
                                                  launcher::KeptMatch m;
                                                  m.file = (folder / "m.rep").string();
                                                  m.time = folder.filename() == "a" ? 5 : 9;
                                                  return std::vector<launcher::KeptMatch>{m, m};
                                                },
                                                nullptr);
  ASSERT_EQ(things.replays.size(), 4u);
  EXPECT_EQ(things.replays[0].slot, 1u);
  EXPECT_EQ(things.replays[2].slot, 0u);
  EXPECT_TRUE(things.scenes.empty());

  FakeLibrary fake("saved-things-shared");
  fake.fake_games[1].id = "storm";  // the second game's folder is the first's
  auto app = fake.make_app();
  app->saved_look();
  app->keepsakes.look_job.wait();
  app->saved_step();
  size_t storm_matches = 0;
  for (const auto& match : app->keepsakes.matches) storm_matches += match.path.parent_path() == fake.game_folder("storm") / "saves";
  EXPECT_EQ(storm_matches, 1u);
}

TEST(saved_things, NoJobWakesTheLoopOnceTheAppCloses) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  launcher::JobWake wake;
  wake.post();
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  wake.close();
  wake.post();
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 0);

  // An App closed while its look runs waits for the look, which then posts nothing.
  FakeLibrary fake("saved-things-closing");
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  fake.library.replay_finder = [&](const fs::path&) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return release; });
    return std::vector<launcher::KeptMatch>{};
  };
  auto app = fake.make_app();
  // The disc checks and file searches the App starts wake the loop on their own: they end first.
  for (auto& slot : app->settings.slots) {
    if (slot->check_thread.joinable()) slot->check_thread.join();
  }
  if (app->files.find_worker.joinable()) app->files.find_worker.join();
  if (app->files.beside_worker.joinable()) app->files.beside_worker.join();
  app->saved_look();
  ASSERT_TRUE(app->keepsakes.look_job.valid());
  // The App's closing flag stays readable until it has waited for its jobs.
  const launcher::App* closing = app.get();
  std::thread releaser([&] {
    while (!closing->stopping()) std::this_thread::yield();
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    changed.notify_all();
  });
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  app.reset();
  releaser.join();
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 0);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
