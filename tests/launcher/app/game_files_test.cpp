/*
 * An App chooses, checks, clears, adopts and searches for game files, and each step is compared
 * both in the slot in memory and in the stored launcher.ini. AppTree supplies the folders, the
 * targets with their description, and a count of the quick checks made. Dialog choices and search
 * results are handed over by take_results, so nothing may be expected of them before that call. A
 * search runs in the background and must have finished first.
 */
#include "launcher/app/game_files.h"

#include <gtest/gtest.h>

#include "launcher/app/app.h"
#include "tests/launcher/app/app_fixture.h"

namespace fs = std::filesystem;
using launchertest::AppTree;
using launchertest::write_text;

namespace {

// The file is loaded anew on each call, so the expectations see what the app has written to disk,
// not what it holds in memory.
recomp::Ini launcher_ini(const AppTree& tree) {
  recomp::Ini ini(tree.home() / "launcher.ini");
  ini.load();
  return ini;
}

}  // namespace

TEST(game_files, TheSameFileKeepsItsVersionAndIsCheckedAgain) {
  AppTree tree("files-same");
  // This must be written before make, because the app reads its stored choice at the start. The
  // relative disc path is resolved against the bin folder.
  write_text(tree.home() / "launcher.ini", "[game]\ndisc = discs/kestrune.cue\ndisc_version = jp\n");
  auto app = tree.make();
  AppTree::settle(*app);
  const std::string resolved = (tree.bin() / "discs" / "kestrune.cue").string();
  EXPECT_EQ(app->settings.slots[0]->file, resolved);
  EXPECT_EQ(launcher_ini(tree).get("game", "disc_version"), "jp");
  // The count is taken after settling, so that checks made at the start are not mistaken for the
  // one below.
  const int checks = tree.quick_checks;

  // Without a given check the file is examined again, hence one more quick check. As the resolved
  // path equals the current one, the stored relative form and the version both stay.
  app->use_game_file(0, resolved, false, nullptr);
  EXPECT_EQ(tree.quick_checks, checks + 1);
  EXPECT_EQ(launcher_ini(tree).get("game", "disc"), "discs/kestrune.cue");
  EXPECT_EQ(launcher_ini(tree).get("game", "disc_version"), "jp");

  app->use_game_file(0, "/elsewhere/other.chd", false, nullptr);
  EXPECT_EQ(launcher_ini(tree).get("game", "disc"), "/elsewhere/other.chd");
  // has and get are both needed: the key stays in the file with an empty value, which get alone
  // may not tell from a missing key.
  EXPECT_TRUE(launcher_ini(tree).has("game", "disc_version"));
  EXPECT_EQ(launcher_ini(tree).get("game", "disc_version"), "");
  EXPECT_EQ(app->settings.slots[0]->check.message, "checked /elsewhere/other.chd");
}

TEST(game_files, AGivenCheckIsTakenAndClearingRestoresTheEmptyState) {
  AppTree tree("files-given");
  auto app = tree.make();
  launcher::FileCheck found;
  found.state = 1;
  found.message = "another release";
  found.versions = {{"us", "US", "fine"}};
  app->use_game_file(0, "/found/kestrune.chd", false, &found);
  // The caller's check replaces the quick check completely, so none is made.
  EXPECT_EQ(tree.quick_checks, 0);
  EXPECT_EQ(app->settings.slots[0]->check.state, 1);
  EXPECT_EQ(app->settings.slots[0]->check.versions.size(), 1u);

  app->clear_game_file(0);
  const launcher::App::Slot& slot = *app->settings.slots[0];
  EXPECT_TRUE(slot.file.empty());
  // State 2 is what a slot without a usable file holds. It lets adopt_file fill the slot later.
  EXPECT_EQ(slot.check.state, 2);
  EXPECT_TRUE(slot.check.message.empty());
  EXPECT_TRUE(slot.check.versions.empty());
  EXPECT_EQ(slot.check.default_version, 0u);
  EXPECT_TRUE(launcher_ini(tree).has("game", "disc"));
  EXPECT_EQ(launcher_ini(tree).get("game", "disc"), "");
}

TEST(game_files, AFoundFileNeverReplacesAUsableChoice) {
  AppTree tree("files-adopt");
  auto app = tree.make();
  launcher::FileCheck good;
  good.state = 0;
  app->use_game_file(0, "/chosen/kestrune.cue", false, nullptr);
  // The version is set so that the next step can show a declined adoption leaving it alone too.
  app->set_file_version(0, "us");
  app->adopt_file(0, "/found/kestrune.chd", good);
  EXPECT_EQ(app->settings.slots[0]->file, "/chosen/kestrune.cue");
  EXPECT_EQ(launcher_ini(tree).get("game", "disc_version"), "us");

  app->use_game_file(0, "/chosen/refused.bad", false, nullptr);
  // The adoption below depends on this state: a found file is taken only when the current one is
  // refused. An assertion keeps the test from going on with the wrong premise.
  ASSERT_EQ(app->settings.slots[0]->check.state, 2);
  app->adopt_file(0, "/found/kestrune.chd", good);
  EXPECT_EQ(app->settings.slots[0]->file, "/found/kestrune.chd");
  EXPECT_EQ(app->settings.slots[0]->check.state, 0);
  EXPECT_EQ(launcher_ini(tree).get("game", "disc"), "/found/kestrune.chd");
  // A version belongs to the file it was chosen for, so a newly adopted file starts without one.
  EXPECT_EQ(launcher_ini(tree).get("game", "disc_version"), "");
}

TEST(game_files, StorablePathInPortableMode) {
  AppTree tree("files-portable");
  auto app = tree.make();
  const std::string inside = (tree.bin() / "discs" / "kestrune.cue").string();
  const std::string outside = (tree.scratch / "kestrune.cue").string();
  EXPECT_EQ(app->storable_path(inside), inside);  // not portable: as given
  // The marker file is looked for at each call, so the same running app changes its answer as soon
  // as it exists.
  write_text(tree.bin() / "portable.txt", "");
  EXPECT_EQ(app->storable_path(inside), "discs/kestrune.cue");
  EXPECT_EQ(app->storable_path(outside), outside);
  EXPECT_EQ(app->storable_path("relative/kestrune.cue"), "relative/kestrune.cue");
  EXPECT_EQ(app->storable_path(""), "");

  app->use_game_file(0, inside, false, nullptr);
  EXPECT_EQ(launcher_ini(tree).get("game", "disc"), "discs/kestrune.cue");
  // stored_path undoes the shortening, so the choice survives when the whole folder is moved.
  EXPECT_EQ(app->stored_path("discs/kestrune.cue"), fs::path(inside));
}

TEST(game_files, InstallFolder) {
  // A non-empty AppImage path wins and gives its own folder, while an empty one counts as unset.
  // Contents/MacOS is cut off only below an .app folder, so the bare "/Contents/MacOS" stays
  // whole.
  const struct {
    const char* executable;
    const char* appimage;
    const char* expected;
  } cases[] = {
      {"/Applications/Kestrune.app/Contents/MacOS", nullptr, "/Applications"},
      {"/opt/kestrune/bin", nullptr, "/opt/kestrune/bin"},
      {"/opt/kestrune/bin/", nullptr, "/opt/kestrune/bin"},
      {"/opt/./kestrune/../kestrune/bin", nullptr, "/opt/kestrune/bin"},
      {"/tmp/.mount_x/usr/bin", "/home/me/Kestrune.AppImage", "/home/me"},
      {"/opt/kestrune/bin", "", "/opt/kestrune/bin"},
      {"/Contents/MacOS", nullptr, "/Contents/MacOS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(launcher::install_folder_from(c.executable, c.appimage), fs::path(c.expected)) << c.executable;
  }
}

TEST(game_files, ChosenFilesAndFoldersAreTakenOverByTheFrame) {
  AppTree tree("files-choices");
  tree.description.options = {{"soundtrack", "Soundtrack", "", "--soundtrack"}};
  auto app = tree.make();
  // The second argument selects what the choice is for: -1 is the game file itself, and 0 is the
  // first option.
  app->choose_for(0, -1);
  app->choose("/picked/kestrune.cue", false);
  app->take_results();
  EXPECT_EQ(app->settings.slots[0]->file, "/picked/kestrune.cue");

  app->choose_for(0, 0);
  app->choose("/music", true);
  app->take_results();
  EXPECT_EQ(launcher_ini(tree).get("game", "soundtrack"), "/music");
  // The index must fall back to -1, or a later choice would still go to the option.
  EXPECT_EQ(app->files.option_index, -1);

  // A cancelled option dialog leaves the option as it was.
  app->choose_for(0, 0);
  // No choose call stands between the two requests, so the option is left without an answer and
  // must not be overwritten with an empty one.
  app->choose_for(0, -1);
  app->take_results();
  EXPECT_EQ(launcher_ini(tree).get("game", "soundtrack"), "/music");
}

TEST(game_files, SearchNotesWhatWasFound) {
  AppTree tree("files-search");
  tree.games({"a", "b", "c"});
  const fs::path library = tree.scratch / "library";
  write_text(library / "a" / "a.cue", "");
  write_text(library / "deep" / "b.cue", "");
  // Only files directly in the given folder are named, so a hit in "a" or "deep" proves that the
  // search goes down into subfolders.
  tree.description.files_in_folder = [](const fs::path& folder) {
    std::vector<std::string> out;
    for (const char* name : {"a.cue", "b.cue"}) {
      if (fs::exists(folder / name)) out.push_back((folder / name).string());
    }
    return out;
  };
  auto app = tree.make();
  app->settings.slots[0]->title = "Alpha";
  app->settings.slots[1]->title = "Beta";
  // The wait relies on finding being raised before find_in returns. It has no time limit.
  app->find_in(library.string());
  while (app->files.finding.load()) std::this_thread::yield();
  app->take_results();
  EXPECT_EQ(app->files.find_note, "Found Alpha, Beta and c (3 of 3).");
  // All three games share one description, so the third accepts the first file found, a.cue,
  // although it has another name.
  EXPECT_EQ(app->settings.slots[2]->file, (library / "a" / "a.cue").string());

  // The targets point to this description, so the running app sees the change. It is made only
  // while no search is running, and a game without the function finds nothing.
  tree.description.files_in_folder = nullptr;
  app->find_in(library.string());
  while (app->files.finding.load()) std::this_thread::yield();
  app->take_results();
  EXPECT_EQ(app->files.find_note, "None of the games was found there.");
}

TEST(game_files, TheDefaultFileIsAskedOnceForAGameWithoutAUsableFile) {
  AppTree tree("files-default");
  int asked = 0;
  tree.description.needs_file = true;
  tree.description.default_file = [&](const fs::path& folder) {
    ++asked;
    return (folder / "kestrune.cue").string();
  };
  auto app = tree.make();
  app->take_results();
  app->take_results();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(app->settings.slots[0]->file, (tree.bin() / "kestrune.cue").string());
  EXPECT_EQ(launcher_ini(tree).get("game", "disc"), (tree.bin() / "kestrune.cue").string());
}
