/*
 * Exercises the launcher's background file work: listing a folder tree, checking game files with a
 * limited number of places, searching a folder for games and looking beside the program. Checks
 * can be held at a gate, which lets a test look at the state while they are still running. The
 * search and look-beside functions are mostly called directly on the test's own thread, so their
 * results are complete when the call returns. Results and places are shared with the workers and
 * are read under their mutexes.
 */
#include "launcher/library/file_workers.h"

#include <gtest/gtest.h>

#include "tests/launcher/app/app_fixture.h"

namespace fs = std::filesystem;
using launcher::folder_tree;
using launchertest::AppTree;
using launchertest::Scratch;
using launchertest::write_text;

namespace {

// The comparison is on the text of the paths alone, so the root itself becomes "." and a link
// would appear under its own name, not its target's.
std::vector<std::string> names_below(const fs::path& root, const std::vector<fs::path>& tree) {
  std::vector<std::string> out;
  for (const fs::path& p : tree) out.push_back(p.lexically_relative(root).string());
  return out;
}

}  // namespace

TEST(file_workers, TreeOfSixHundredFoldersStopsAtFiveHundred) {
  Scratch s("tree-600");
  const fs::path root = s / "library";
  for (int i = 0; i < 600; ++i) {
    char name[16];
    // Three digits with leading zeros make the order by name the same as the order by number,
    // which the positions checked below rely on.
    std::snprintf(name, sizeof name, "d%03d", i);
    fs::create_directories(root / name);
  }
  const std::vector<fs::path> tree = folder_tree(root, 3, 500);
  ASSERT_EQ(tree.size(), 500u);
  EXPECT_EQ(tree.front(), root);
  EXPECT_EQ(tree[1], root / "d000");
  // The limit counts the root too: one root plus d000 to d498 makes 500, so tree[k] is folder k -
  // 1.
  EXPECT_EQ(tree.back(), root / "d498");
}

TEST(file_workers, TreeSkipsHiddenFoldersAndBundlesAndListsALinkedFolderOnce) {
  Scratch s("tree-rules");
  const fs::path root = s / "library";
  for (const char* folder : {"b/inner/deeper/deepest", "a", ".git/objects", "Tools.app/Contents", "tools.APP/x", "c"}) {
    fs::create_directories(root / folder);
  }
  write_text(root / "file.cue", "");
  fs::create_directory_symlink("..", root / "a" / "up");  // a loop back to the root
  fs::create_directory_symlink(root / "c", root / "link-to-c");
  // The tree is listed level by level and by name within a level. The folder "deepest" is at level
  // 4, past the limit of 3. Only the exact ending ".app" marks a bundle, so "tools.APP" is
  // entered. The link to c is dropped because c is already listed, and a/up because it leads back
  // to the root.
  const std::vector<std::string> expected{".", "a", "b", "c", "tools.APP", "b/inner", "tools.APP/x", "b/inner/deeper"};
  EXPECT_EQ(names_below(root, folder_tree(root, 3, 500)), expected);
  EXPECT_EQ(names_below(root, folder_tree(root, 1, 3)), (std::vector<std::string>{".", "a", "b"}));
  EXPECT_TRUE(folder_tree(root / "file.cue", 3, 500).empty());
  EXPECT_TRUE(folder_tree(s / "missing", 3, 500).empty());
}

TEST(file_workers, WithTwoPlacesAThirdCheckWaits) {
  AppTree tree("workers-places");
  tree.games({"a", "b", "c"});
  tree.gated = true;
  auto app = tree.make();
  {
    std::lock_guard<std::mutex> lock(app->files.worker_mutex);
    app->files.free_places = 2;
  }
  // With true as the third argument a check takes one of the places; the test for chosen files
  // passes false, and its check runs with none free.
  for (size_t i = 0; i < 3; ++i) app->files.use_game_file(i, "/discs/" + std::to_string(i) + ".cue", true, nullptr);
  tree.gate.wait_for(2, 0);
  {
    std::lock_guard<std::mutex> lock(app->files.worker_mutex);
    EXPECT_EQ(app->files.free_places, 0);
  }
  // The third game counts as checking as well, although its check is still waiting for a place.
  for (const auto& slot : app->settings.slots) EXPECT_TRUE(slot->checking.load());
  tree.gate.pass_one();
  tree.gate.wait_for(2, 1);  // the waiting check took the place given back
  tree.gate.open();
  tree.gate.wait_for(0, 3);
  AppTree::settle(*app);
  // The highest number of checks running at once, which shows that the limit held throughout and
  // not just at the moments looked at.
  EXPECT_EQ(tree.gate.most(), 2);
  std::lock_guard<std::mutex> lock(app->files.worker_mutex);
  EXPECT_EQ(app->files.free_places, 2);
}

TEST(file_workers, ChecksOfChosenFilesTakeNoPlace) {
  AppTree tree("workers-chosen");
  tree.description.check_in_background = true;
  tree.gated = true;
  auto app = tree.make();
  {
    std::lock_guard<std::mutex> lock(app->files.worker_mutex);
    // With no place free, a check that needed one would never reach the gate and the wait below
    // would not end.
    app->files.free_places = 0;
  }
  app->files.use_game_file(0, "/discs/chosen.cue", false, nullptr);
  tree.gate.wait_for(1, 0);
  // A second choice while the check runs does nothing.
  app->files.use_game_file(0, "/discs/other.cue", false, nullptr);
  EXPECT_EQ(app->settings.slots[0]->file, "/discs/chosen.cue");
  tree.gate.open();
  tree.gate.wait_for(0, 1);
}

TEST(file_workers, SearchWithoutFolderCandidatesFindsNothing) {
  AppTree tree("workers-find-none");
  auto app = tree.make();
  launcher::find_thread(app->files, tree.scratch.dir().string(), {{0, &tree.description}});
  std::lock_guard<std::mutex> lock(app->files.result_mutex);
  // The ready flag is set even when nothing was found, which is how an empty result differs from a
  // search still under way.
  EXPECT_TRUE(app->files.found_ready);
  EXPECT_TRUE(app->files.found.empty());
}

TEST(file_workers, SearchTakesCandidatesByRankAcrossTheTree) {
  AppTree tree("workers-find-rank");
  const fs::path root = tree.scratch / "library";
  write_text(root / "x" / "first.bad", "");
  write_text(root / "y" / "first.bad", "");
  write_text(root / "x" / "second.cue", "");
  write_text(root / "y" / "second.cue", "");
  tree.description.files_in_folder = [](const fs::path& folder) {
    std::vector<std::string> out;
    for (const char* name : {"first.bad", "second.cue", "missing.cue"}) out.push_back((folder / name).string());
    return out;
  };
  auto app = tree.make();
  launcher::find_thread(app->files, root.string(), {{0, &tree.description}});
  std::lock_guard<std::mutex> lock(app->files.result_mutex);
  // Both first.bad files exist but are refused, and missing.cue was never written. Two second.cue
  // files would do, but one game gets one find, and folder x comes before y.
  ASSERT_EQ(app->files.found.size(), 1u);
  EXPECT_EQ(app->files.found[0].path, (root / "x" / "second.cue").string());
  EXPECT_EQ(app->files.found[0].check.state, 0);
}

TEST(file_workers, LookBesideStopsAtTheStopFlagAndStillPublishes) {
  AppTree tree("workers-beside");
  tree.games({"a", "b"});
  write_text(tree.bin() / "a.cue", "");
  write_text(tree.bin() / "b.cue", "");
  tree.description.files_beside = [](const fs::path& folder) {
    return std::vector<std::string>{(folder / "a.cue").string(), (folder / "b.cue").string()};
  };
  auto app = tree.make();
  // A plain pointer is captured because a unique_ptr can't be copied into the std::function. It
  // stays valid since app lives to the end of the test.
  launcher::App* seen = app.get();
  // The first check asks the App to stop, so the second game is never looked for.
  tree.description.check = [seen](const std::string& path) {
    seen->files.stop.store(true);
    return launchertest::CheckGate::judged(path);
  };
  launcher::beside_thread(app->files, tree.bin(), tree.bin() / "roms", false, {{0, &tree.description}, {1, &tree.description}});
  std::lock_guard<std::mutex> lock(app->files.result_mutex);
  EXPECT_TRUE(app->files.beside_ready);
  // The check that raised the flag still counts, so its own file is published; only the game after
  // it is skipped.
  ASSERT_EQ(app->files.beside_files.size(), 1u);
  EXPECT_EQ(app->files.beside_files[0].slot, 0u);
  EXPECT_EQ(app->files.beside_files[0].path, (tree.bin() / "a.cue").string());
}

TEST(file_workers, LookBesideRunsOnceAndItsFindsAreAdopted) {
  AppTree tree("workers-beside-once");
  write_text(tree.bin() / "roms" / "kestrune.cue", "");
  tree.description.needs_file = true;
  // With no function for files beside the program, the find has to come from files_in_folder,
  // called for the roms folder.
  tree.description.files_beside = nullptr;
  tree.description.files_in_folder = [](const fs::path& folder) {
    return std::vector<std::string>{(folder / "kestrune.cue").string()};
  };
  auto app = tree.make();
  app->files.look_beside();
  EXPECT_TRUE(app->files.looking_beside.load());
  // The worker must have ended before take_results runs, otherwise there might be nothing to adopt
  // yet. Joining also leaves the thread object unjoinable, so the last line can tell that no
  // second worker was started.
  app->files.beside_worker.join();
  app->files.take_results();
  EXPECT_FALSE(app->files.looking_beside.load());
  EXPECT_EQ(app->settings.slots[0]->file, (tree.bin() / "roms" / "kestrune.cue").string());
  // Empties the slot so that a second look would again have a game to search for; that it doesn't
  // start is then due to the first look alone.
  app->clear_game_file(0);
  app->files.look_beside();  // one look a launch
  EXPECT_FALSE(app->files.looking_beside.load());
  EXPECT_FALSE(app->files.beside_worker.joinable());
}
