// The game file card's views: no image, a check under way, a refused image and a verified one
// with two versions to choose from; which version is played and which message is shown; and a
// chosen path the settings file could not keep.
#include "launcher/pages/file_card.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

constexpr float kX = 40, kWidth = 640;

class file_card : public ::testing::Test {
 protected:
  file_card() : tree("file-card", true), harness(800, 400), input(harness) {
    tree.games({""});
    app = tree.make();
  }

  std::function<void()> body() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 30));
      ImGui::BeginGroup();
      app->file_card(0, kWidth);
      ImGui::EndGroup();
    };
  }
  void draw() { harness.frame(body()); }
  const ui::DrawnItem* button(const std::string& label) const {
    for (const ui::DrawnItem& i : harness.items()) {
      if (i.type == ui::DrawnItem::Type::button && i.label == label) return &i;
    }
    return nullptr;
  }
  // Within the edge smoothing of a thin line.
  static bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
      if (d > 24 || d < -24) return false;
    }
    return true;
  }
  // Whether the status mark beside the card's first row has pixels of colour.
  bool mark_in(uint32_t color) const {
    const std::vector<uint32_t> pixels = harness.pixels();
    const ui::DrawnItem* heading = harness.item("GAME DISC");
    if (pixels.empty() || !heading) return false;
    // The card opens 10 below its heading; the mark stands 24 below its top, inside the card's left
    // edge (kX) in the padding before the row's text.
    const int top = static_cast<int>(heading->y + heading->h) + 10;
    for (int y = top + 24 - 6; y <= top + 24 + 6; ++y) {
      for (int x = static_cast<int>(kX); x <= static_cast<int>(kX) + 9 + 6; ++x) {
        if (near(harness.pixel(pixels, x, y), color)) return true;
      }
    }
    return false;
  }
  void set_check(const launcher::FileCheck& check, const std::string& path) {
    std::lock_guard<std::mutex> lock(app->files.result_mutex);
    app->settings.slots[0]->check = check;
    app->settings.slots[0]->file = path;
  }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  std::unique_ptr<launcher::App> app;
};

launcher::FileCheck two_versions() {
  launcher::FileCheck check;
  check.state = 0;
  check.message = "The verified release.";
  check.versions = {{"us", "US release", ""}, {"jp", "Japanese release", "Plays the Japanese release."}};
  check.default_version = 0;
  return check;
}

}  // namespace

TEST_F(file_card, NoImageShowsTheHelpAndOnlyChoose) {
  ASSERT_TRUE(harness.ok());
  draw();
  const launcher::Description& d = tree.description;
  EXPECT_TRUE(harness.item("GAME DISC"));
  EXPECT_TRUE(harness.item(d.file_missing));
  const ui::DrawnItem* choose = button("Choose…");
  ASSERT_TRUE(choose);
  EXPECT_TRUE(choose->enabled);
  EXPECT_EQ(choose->w, 130);
  EXPECT_FALSE(button("Clear"));
  EXPECT_FALSE(harness.item("Version"));
  EXPECT_FALSE(mark_in(ui::palette()->danger));
  EXPECT_FALSE(mark_in(ui::palette()->success));
  // Choose opens the launcher's own chooser for a file.
  input.click(choose->x + choose->w / 2, choose->y + choose->h / 2, body());
  EXPECT_FALSE(app->files.chooser.folders);
  EXPECT_EQ(app->files.chooser.slot, 0u);
}

TEST_F(file_card, ACheckUnderWayShowsCheckingAndHoldsChoose) {
  ASSERT_TRUE(harness.ok());
  set_check(two_versions(), "/discs/kestrune.chd");
  app->settings.slots[0]->checking = true;
  draw();
  EXPECT_TRUE(harness.item("/discs/kestrune.chd"));
  EXPECT_TRUE(harness.item("Checking…"));
  ASSERT_TRUE(button("Choose…"));
  EXPECT_FALSE(button("Choose…")->enabled);
  EXPECT_FALSE(button("Clear"));
  EXPECT_FALSE(harness.item("Version"));
  EXPECT_FALSE(mark_in(ui::palette()->success));
  app->settings.slots[0]->checking = false;
}

TEST_F(file_card, ARefusedImageShowsItsMessageAndARedCross) {
  ASSERT_TRUE(harness.ok());
  const std::string path = (tree.scratch / "other.bad").string();
  launchertest::write_text(path, "");
  app->use_game_file(0, path, false, nullptr);
  draw();
  EXPECT_TRUE(harness.item("checked " + path));
  EXPECT_TRUE(mark_in(ui::palette()->danger));
  EXPECT_FALSE(harness.item("Version"));
  ASSERT_TRUE(button("Clear"));
  EXPECT_EQ(button("Clear")->w, 90);
  // Clear forgets it: back to the help text.
  const ui::DrawnItem clear = *button("Clear");
  input.click(clear.x + clear.w / 2, clear.y + clear.h / 2, body());
  draw();
  EXPECT_TRUE(harness.item(tree.description.file_missing));
  EXPECT_EQ(app->settings.ini.get("game", "disc"), "");
}

TEST_F(file_card, TwoVersionsGetAVersionRowThatStoresTheChoice) {
  ASSERT_TRUE(harness.ok());
  set_check(two_versions(), "/discs/kestrune.chd");
  draw();
  EXPECT_TRUE(mark_in(ui::palette()->success));
  EXPECT_TRUE(harness.item("The verified release."));
  EXPECT_TRUE(harness.item("Version"));
  EXPECT_TRUE(harness.item("Which of those found is played."));
  ASSERT_TRUE(harness.item("US release"));
  // By keyboard: from the first button down to the list, open it, one row down, take it.
  auto frame = body();
  ui::focus_next_item();
  draw();
  input.tap(SDL_SCANCODE_DOWN, SDLK_DOWN, frame);
  input.tap(SDL_SCANCODE_SPACE, SDLK_SPACE, frame);
  for (int i = 0; i < 3; ++i) draw();
  input.tap(SDL_SCANCODE_DOWN, SDLK_DOWN, frame);
  input.tap(SDL_SCANCODE_SPACE, SDLK_SPACE, frame);
  draw();
  EXPECT_EQ(app->settings.ini.get("game", "disc_version"), "jp");
  EXPECT_NE(tree.launcher_ini().find("disc_version=jp"), std::string::npos);
  draw();
  EXPECT_TRUE(harness.item("Japanese release"));
  EXPECT_TRUE(harness.item("Plays the Japanese release."));

  // One entry only: no version row.
  launcher::FileCheck one = two_versions();
  one.versions.resize(1);
  set_check(one, "/discs/kestrune.chd");
  draw();
  EXPECT_FALSE(harness.item("Version"));
}

TEST_F(file_card, PlayedVersionAndItsMessage) {
  const launcher::FileCheck check = two_versions();
  const struct {
    const char* stored;
    size_t played;
    const char* message;
  } cases[] = {
      {"", 0, "The verified release."},
      {"jp", 1, "Plays the Japanese release."},
      {"gone", 0, "The verified release."},  // a key no entry has any more
      {"us", 0, "The verified release."},
  };
  for (const auto& c : cases) {
    app->settings.ini.set("game", "disc_version", c.stored);
    EXPECT_EQ(app->file_version(0, check), c.played) << c.stored;
    EXPECT_EQ(app->file_message(0, check), c.message) << c.stored;
  }
  // A played entry without a message of its own shows the check's.
  launcher::FileCheck quiet = check;
  quiet.versions[1].message.clear();
  app->settings.ini.set("game", "disc_version", "jp");
  EXPECT_EQ(app->file_message(0, quiet), "The verified release.");
  EXPECT_EQ(launcher::file_version_key(*app->settings.slots[0]), "disc_version");
}

TEST_F(file_card, APathWithALineBreakIsRefusedWithAMessage) {
  ASSERT_TRUE(harness.ok());
  const std::string good = (tree.scratch / "kestrune.chd").string();
  launchertest::write_text(good, "");
  app->use_game_file(0, good, false, nullptr);
  app->use_game_file(0, (tree.scratch / "two\nlines.chd").string(), false, nullptr);
  {
    std::lock_guard<std::mutex> lock(app->files.result_mutex);
    EXPECT_EQ(app->settings.slots[0]->file, good) << "the kept choice stays";
  }
  EXPECT_EQ(app->settings.ini.get("game", "disc"), good);
  draw();
  EXPECT_TRUE(harness.path_item(good));
  EXPECT_TRUE(harness.item(
      "That file's name has a line break, which the launcher can't keep. Rename the file and choose it again."));
  // A good choice afterwards clears the message.
  app->use_game_file(0, good, false, nullptr);
  draw();
  EXPECT_FALSE(harness.item(
      "That file's name has a line break, which the launcher can't keep. Rename the file and choose it again."));
}
