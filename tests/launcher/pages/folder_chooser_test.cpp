// The launcher's own chooser: which entries a folder lists and in what order, where it starts, and
// the popup's rows that go up, go in, pick a file for the game or pick a folder for an option.
#include "launcher/pages/folder_chooser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/app/app.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;
using launcher::FolderEntry;

// Checks the chooser in two layers: first the plain functions that read the list of kinds, order
// entries and list a folder, then the popup that browser() draws from the state in files.chooser.
// The popup tests call open_browser() and draw two frames before they look for rows. Clicks and
// keys change the chooser's folder or make the pick, so the tests compare the drawn rows with that
// state and, after a pick, with the game's slot or the settings. A slash is added to folder names
// here, so one list of strings shows both order and type.
std::vector<std::string> names(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> out;
  for (const FolderEntry& e : entries) out.push_back(e.folder ? e.name + "/" : e.name);
  return out;
}

void touch(const fs::path& path) { launchertest::write_text(path, ""); }

}  // namespace

TEST(folder_chooser, KindsTakeTheWildcardOnlyAsAWholeEntry) {
  // The list is split at semicolons and lower-cased, which is why a file ending in .CHD is still
  // found further down. A null list stands for every file.
  EXPECT_EQ(launcher::accepted_kinds("CHD;cue;iso"), (std::vector<std::string>{"chd", "cue", "iso"}));
  EXPECT_EQ(launcher::accepted_kinds(nullptr), (std::vector<std::string>{"*"}));
  EXPECT_TRUE(launcher::accepts_every_file(launcher::accepted_kinds("chd;*")));
  EXPECT_FALSE(launcher::accepts_every_file(launcher::accepted_kinds("*.chd")));
  EXPECT_FALSE(launcher::accepts_every_file(launcher::accepted_kinds("chd")));
}

TEST(folder_chooser, OrderIsFoldersFirstThenNamesWithoutCase) {
  // Names are compared byte by byte once lower-cased. "Game 10.chd" and "Game 2.chd" first differ
  // at index 5, where '1' comes before '2', so 10 goes first. The byte 0xc3 has to count as 195,
  // above the 122 of 'z'; taken as a signed char it would be negative and sort to the front.
  const struct {
    FolderEntry a, b;
    bool a_first;
  } cases[] = {
      {{"b", true}, {"a.chd", false}, true},           // a folder before any file
      {{"A", true}, {"b", true}, true},                // case does not count
      {{"Game 10.chd", false}, {"Game 2.chd", false}, true},  // numbers are text
      {{"alpha", false}, {"Zeta", false}, true},
      {{"disc", false}, {"disc.chd", false}, true},    // a prefix first
      {{"zz", false}, {"\xc3\xa9", false}, true},       // a UTF-8 byte after ASCII
      {{"Same", false}, {"same", false}, false},       // equal once lower-cased
  };
  for (const auto& c : cases) {
    EXPECT_EQ(launcher::shown_before(c.a, c.b), c.a_first) << c.a.name << " / " << c.b.name;
    // A strict order may not hold both ways, since std::sort has undefined behaviour with a
    // comparison that does.
    if (c.a_first) {
      EXPECT_FALSE(launcher::shown_before(c.b, c.a)) << c.a.name << " / " << c.b.name;
    }
  }
}

TEST(folder_chooser, ListingLeavesOutHiddenAndOtherKinds) {
  launchertest::Scratch s("chooser-listing");
  for (const char* folder : {"b", "A", ".hidden", "linked-target"}) fs::create_directories(s / folder);
  for (const char* file : {"a.chd", "Game 2.chd", "Game 10.CHD", "track.bin", "notes", ".secret.chd", "x.cue"}) {
    touch(s / file);
  }
  // A link to a folder is listed as a folder, so the link is followed. One whose target is missing
  // still appears, as a file judged by its own name.
  fs::create_directory_symlink(s / "linked-target", s / "link");
  fs::create_symlink(s / "missing", s / "dangling.chd");
  const auto kinds = launcher::accepted_kinds("chd;cue;iso");
  EXPECT_EQ(names(launcher::list_entries(s.dir(), kinds)),
            (std::vector<std::string>{"A/", "b/", "link/", "linked-target/", "a.chd", "dangling.chd", "Game 10.CHD",
                                      "Game 2.chd", "x.cue"}));
  // Every file under "*"; still no hidden one.
  EXPECT_EQ(names(launcher::list_entries(s.dir(), {"*"})).size(), 11u);
  // A folder that is not there lists as empty.
  EXPECT_TRUE(launcher::list_entries(s / "gone", kinds).empty());
}

TEST(folder_chooser, TrailingSeparatorsAndTheRoot) {
  // The trailing slash has to go because std::filesystem gives /a/b as the parent of "/a/b/", so a
  // step up from there would stay in the same folder. The root keeps its slash, being nothing
  // else.
  EXPECT_EQ(launcher::listed_folder("/a/b/"), fs::path("/a/b"));
  EXPECT_EQ(launcher::listed_folder("/a/./c/../b"), fs::path("/a/b"));
  EXPECT_EQ(launcher::listed_folder("/"), fs::path("/"));
}

class folder_chooser_popup : public ::testing::Test {
 protected:
  folder_chooser_popup() : tree("chooser-popup", true), harness(800, 600) {
    tree.games({""});
    app = tree.make();
  }

  void draw() {
    harness.frame([this] { app->browser(); });
  }
  // Clicks what the last frame drew; the pointer goes to the popup's list or the popup itself,
  // which lie over the harness's window.
  void click(const std::string& label) {
    const ui::DrawnItem* item = harness.item(label);
    ASSERT_TRUE(item) << label;
    const ImVec2 at(item->x + item->w / 2, item->y + item->h / 2);
    widgettest::Input(harness).click(at.x, at.y, [this] { app->browser(); }, [at] { return top_window_at(at); });
  }
  // Chooses the window under the point by score instead of stacking order: 2 for a child window
  // and 1 more for standing in a popup. The popup's list thus gets 3, the popup itself 1 and a
  // plain window 0, and the start at -1 lets even a 0 be chosen. On equal scores the earlier
  // window stays.
  static ImGuiWindow* top_window_at(ImVec2 at) {
    ImGuiWindow* best = nullptr;
    int best_score = -1;
    for (ImGuiWindow* w : GImGui->Windows) {
      // Dear ImGui keeps windows in this list after they stop being drawn, so those not active in
      // the last frame are passed over.
      if (!w->WasActive || w->Hidden || !w->Rect().Contains(at)) continue;
      const int score = ((w->Flags & ImGuiWindowFlags_ChildWindow) ? 2 : 0) +
                        ((w->RootWindow->Flags & ImGuiWindowFlags_Popup) ? 1 : 0);
      if (score > best_score) best = w, best_score = score;
    }
    return best;
  }
  // With AnyPopupId Dear ImGui ignores the name and reports whichever popup is open at the current
  // level. That also suits a call between frames, as no current window is needed to turn the name
  // into an id.
  bool open() const { return ImGui::IsPopupOpen("##browse", ImGuiPopupFlags_AnyPopupId); }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
};

TEST_F(folder_chooser_popup, StartsAtHomeGoesInAndUpAndPicksAFileForTheGame) {
  ASSERT_TRUE(harness.ok());
  const fs::path home = tree.scratch / "user";
  fs::create_directories(home / "Games" / "Kestrune");
  touch(home / "Games" / "Kestrune" / "disc.chd");
  touch(home / "Games" / "Kestrune" / "readme.txt");
  // HOME points into the scratch folder, so the start does not depend on who runs the test.
  launchertest::Variables env(launchertest::Variables::List{{"HOME", home.c_str()}});

  app->open_browser(0, false);
  EXPECT_EQ(app->files.chooser.folder, home);
  // Two frames, because Dear ImGui can keep a new window hidden for its first one while it
  // measures the contents.
  draw();
  draw();
  ASSERT_TRUE(open());
  EXPECT_TRUE(harness.item("Choose the file"));
  EXPECT_TRUE(harness.item(".."));
  EXPECT_FALSE(harness.item("Use this folder"));
  click("Games/");
  // The click has already changed the folder, but its rows exist only after another frame, and the
  // next click looks its label up among them.
  draw();
  EXPECT_EQ(app->files.chooser.folder, home / "Games");
  click("Kestrune/");
  draw();
  EXPECT_TRUE(harness.item("disc.chd"));
  // A picture of the popup for a look by eye, in the test's scratch folder.
  const char* tmp = std::getenv("TEST_TMPDIR");
  EXPECT_TRUE(harness.save_png(std::string(tmp && *tmp ? tmp : "/tmp/") + "folder-chooser.png"));
  EXPECT_FALSE(harness.item("readme.txt"));
  click("..");
  draw();
  EXPECT_EQ(app->files.chooser.folder, home / "Games");
  click("Kestrune/");
  draw();
  click("disc.chd");
  draw();
  EXPECT_FALSE(open());
  {
    // The slot's file is read under result_mutex, and the braces release it before the chooser is
    // opened again below.
    std::lock_guard<std::mutex> lock(app->files.result_mutex);
    EXPECT_EQ(app->settings.slots[0]->file, (home / "Games" / "Kestrune" / "disc.chd").string());
  }
  EXPECT_EQ(app->settings.ini.get("game", "disc"), (home / "Games" / "Kestrune" / "disc.chd").string());

  // Opened again, it starts in the chosen file's folder.
  app->open_browser(0, false);
  EXPECT_EQ(app->files.chooser.folder, home / "Games" / "Kestrune");
}

// Keyboard only: arrows to a row, Enter or Space to open a folder, Enter to pick the disc; every
// kind of image the disc check takes is offered.
TEST_F(folder_chooser_popup, TheKeyboardAloneOpensFoldersAndPicksAnyKindOfDiscImage) {
  ASSERT_TRUE(harness.ok());
  const fs::path home = tree.scratch / "user";
  fs::create_directories(home / "Games" / "Kestrune");
  for (const char* name : {"disc.chd", "disc.cue", "disc.iso", "notes.txt"}) touch(home / "Games" / "Kestrune" / name);
  launchertest::Variables env(launchertest::Variables::List{{"HOME", home.c_str()}});
  widgettest::Input input(harness);
  auto body = [this] { app->browser(); };
  // The extra frame after each key lets the moved focus or the newly opened folder take effect
  // before the next key arrives.
  auto tap = [&](SDL_Scancode scancode, SDL_Keycode keycode) {
    input.tap(scancode, keycode, body);
    draw();
  };

  app->open_browser(0, false);
  draw();
  draw();
  ASSERT_TRUE(open());
  tap(SDL_SCANCODE_DOWN, SDLK_DOWN);  // from ".." to "Games/"
  tap(SDL_SCANCODE_RETURN, SDLK_RETURN);
  EXPECT_EQ(app->files.chooser.folder, home / "Games");
  tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
  tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
  ASSERT_EQ(app->files.chooser.folder, home / "Games" / "Kestrune");
  EXPECT_EQ(names(app->files.chooser.entries), (std::vector<std::string>{"disc.chd", "disc.cue", "disc.iso"}));
  // In the new folder the focus is back on "..", so three steps down pass disc.chd and disc.cue
  // and stop on disc.iso.
  for (int i = 0; i < 3; ++i) tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
  tap(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
  EXPECT_FALSE(open());
  std::lock_guard<std::mutex> lock(app->files.result_mutex);
  EXPECT_EQ(app->settings.slots[0]->file, (home / "Games" / "Kestrune" / "disc.iso").string());
}

TEST_F(folder_chooser_popup, RootHasNoUpRowAndAnEmptyFolderSaysSo) {
  ASSERT_TRUE(harness.ok());
  app->open_browser(0, false);
  // Replaces the listing of the start folder before anything is drawn, so the popup opens straight
  // on the root. The root's parent is the root itself, so a row for going up would lead nowhere.
  app->list_folder("/");
  draw();
  draw();
  EXPECT_FALSE(harness.item(".."));
  const fs::path empty = tree.scratch / "empty";
  // The folder is not empty on disk: it holds a hidden folder and a file of a kind not accepted,
  // and neither counts as something to choose.
  fs::create_directories(empty / ".hidden");
  touch(empty / "other.txt");
  app->list_folder(empty.string() + "/");
  EXPECT_EQ(app->files.chooser.folder, empty);
  draw();
  EXPECT_TRUE(harness.item("Nothing here to choose."));
  EXPECT_TRUE(harness.item(".."));
  click("Cancel");
  draw();
  EXPECT_FALSE(open());
}

TEST_F(folder_chooser_popup, AFolderOptionTakesTheFolderAndIgnoresFiles) {
  ASSERT_TRUE(harness.ok());
  const fs::path music = tree.scratch / "music";
  touch(music / "song.chd");
  // True asks for a folder instead of a file. The option index set next decides where the choice
  // is stored, so it has to be in place before "Use this folder" is clicked; here it leads to the
  // soundtrack key.
  app->open_browser(0, true);
  app->files.chooser.option = 0;
  app->list_folder(music);
  draw();
  draw();
  EXPECT_TRUE(harness.item("Choose the folder"));
  // Files are still listed while a folder is chosen, so this click lands on a real row.
  click("song.chd");
  draw();
  EXPECT_TRUE(open()) << "a file row does nothing while a folder is chosen";
  click("Use this folder");
  draw();
  EXPECT_FALSE(open());
  EXPECT_EQ(app->settings.ini.get("game", "soundtrack"), music.string());
  EXPECT_NE(tree.launcher_ini().find("soundtrack=" + music.string()), std::string::npos);
}
