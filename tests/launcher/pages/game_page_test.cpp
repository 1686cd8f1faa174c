// The game page: its cards in order from the title to the files card, the DISPLAY card's toggles
// that keep Widescreen and High resolution together, the SOUND card's Muted switch and soundtrack
// folder, and pictures of the whole page at two scales for a look by eye.
#include "launcher/pages/game_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/app/app.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/pages/card_probe.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

// Draws the whole game page in a tall window and works it by clicking at positions taken from the
// items of the last frame. Drawing and clicking share body(), so a click meets the layout that was
// measured. A click changes the app's settings, which the tests read back directly and in places
// from the ini text as well; another draw then shows the result, such as the Clear button of a
// stored folder. The second fixture repeats the page at scale 2, with window, position and width
// all multiplied.
constexpr float kX = 40, kWidth = 720;

// A picture's place in the test's scratch folder, the same each run.
std::string shot(const char* name) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp/") + name;
}

class game_page : public ::testing::Test {
 protected:
  explicit game_page(float scale = 1.0f)
      : env(launchertest::quiet_game()),
        tree("game-page", true),
        harness(static_cast<int>(800 * scale), static_cast<int>(2600 * scale), scale),
        input(harness) {
    tree.games({""});
    app = tree.make();
  }

  std::function<void()> body() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(kX * ui::scale(), 20 * ui::scale()));
      ImGui::BeginGroup();
      app->game_page(kWidth * ui::scale());
      ImGui::EndGroup();
    };
  }
  void draw() { harness.frame(body()); }
  // The place of the switch comes from the last frame, and the draw at the end refreshes the items
  // for the next lookup. kX and kWidth are passed unscaled, which fits the tests that call this,
  // all at scale 1.
  void click_switch(const std::string& label) {
    const ImVec2 at = cardtest::switch_of(harness, label, kX, kWidth);
    ASSERT_GE(at.x, 0) << label;
    input.click(at.x, at.y, body());
    draw();
  }
  // More than one row can have a Choose… or Clear button, so matching starts only once the row's
  // own label has gone by in drawing order. The first button with the label after that point is
  // returned, wherever it stands.
  const ui::DrawnItem* button_in_row(const std::string& row, const std::string& label) const {
    const ui::DrawnItem* found = nullptr;
    for (const ui::DrawnItem& i : harness.items()) {
      if (i.label == row) found = &i;
      if (found && i.type == ui::DrawnItem::Type::button && i.label == label) return &i;
    }
    return nullptr;
  }
  // A missing label gives -1. The order test starts from -1 and asks for strictly greater values,
  // so a card that was not drawn fails there too, even the first.
  float y_of(const std::string& label) const {
    const ui::DrawnItem* item = harness.item(label);
    return item ? item->y : -1;
  }

  // Members are built in the order they are declared, so the variables from quiet_game() are in
  // place before the tree and the app are made.
  launchertest::Variables env;
  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  std::unique_ptr<launcher::App> app;
};

}  // namespace

TEST_F(game_page, CardsStandInTheirOrder) {
  ASSERT_TRUE(harness.ok());
  draw();
  const std::vector<std::string> order{"Kestrune", tree.description.file_help, "Play", "UPDATES", "GAME DISC",
                                       "DISPLAY",  "Full screen", "High resolution", "Widescreen", "SOUND", "Muted",
                                       "Custom soundtrack", "LANGUAGE", "START UP", "YOUR FILES", "SEND A LOG"};
  float last = -1;
  for (const std::string& label : order) {
    const float y = y_of(label);
    EXPECT_GT(y, last) << label;
    last = y;
  }
  // This game's description puts online play on a tab of its own and has no notice.
  EXPECT_FALSE(harness.item("Join us on Discord"));
}

TEST_F(game_page, WidescreenNeedsHighResolution) {
  ASSERT_TRUE(harness.ok());
  const std::vector<launcher::Toggle>& toggles = tree.description.toggles;
  // Finds the toggle by its key and asks the app for its state; a key that the description lacks
  // reads as off.
  auto on = [&](const char* key) {
    for (const launcher::Toggle& t : toggles) {
      if (std::string(t.key) == key) return app->toggle_on(0, t);
    }
    return false;
  };
  draw();
  // High resolution starts on, so this first click turns it off. That way the click on Widescreen
  // has something to switch back on.
  click_switch("High resolution");
  EXPECT_FALSE(on("high_resolution"));
  click_switch("Widescreen");
  EXPECT_TRUE(on("widescreen"));
  EXPECT_TRUE(on("high_resolution")) << "Widescreen switched High resolution on";
  click_switch("High resolution");
  EXPECT_FALSE(on("widescreen")) << "High resolution off takes Widescreen with it";
  EXPECT_FALSE(on("high_resolution"));
  EXPECT_NE(tree.launcher_ini().find("widescreen=0"), std::string::npos);
}

TEST_F(game_page, MutedAndTheSoundtrackFolder) {
  ASSERT_TRUE(harness.ok());
  draw();
  click_switch("Muted");
  EXPECT_EQ(app->settings.ini.get("audio", "muted"), "1");
  // The key is matched together with its header, so it has to be the first one under [audio].
  EXPECT_NE(tree.launcher_ini().find("[audio]\nmuted=1"), std::string::npos) << tree.launcher_ini();
  click_switch("Muted");
  EXPECT_EQ(app->settings.ini.get("audio", "muted"), "0");

  const launcher::FolderOption& option = tree.description.options[0];
  EXPECT_TRUE(harness.item(option.help));
  // Without a folder the row has the help text and a single button. Once one is stored, Clear (90
  // wide) joins it on the left, 10 away from Choose….
  const ui::DrawnItem* only = button_in_row("Custom soundtrack", "Choose…");
  ASSERT_TRUE(only);
  EXPECT_EQ(only->w, 130);
  EXPECT_FALSE(button_in_row("Custom soundtrack", "Clear"));

  const std::string folder = (tree.scratch / "music").string();
  app->set_folder_choice(0, 0, folder);
  draw();
  EXPECT_TRUE(harness.path_item(folder));
  const ui::DrawnItem* clear = button_in_row("Custom soundtrack", "Clear");
  const ui::DrawnItem* choose = button_in_row("Custom soundtrack", "Choose…");
  ASSERT_TRUE(clear && choose);
  EXPECT_EQ(clear->w, 90);
  EXPECT_EQ(choose->w, 130);
  EXPECT_EQ(choose->x - (clear->x + clear->w), 10);
  // Choose opens the launcher's chooser for folders, at the stored folder, for this option.
  launchertest::write_text(tree.scratch / "music" / "song.ogg", "");
  // Copied by value, because the pointer leads into the harness's item list, which the frames
  // drawn during the click can replace.
  const ui::DrawnItem at = *choose;
  input.click(at.x + at.w / 2, at.y + at.h / 2, body());
  EXPECT_TRUE(app->files.chooser.folders);
  EXPECT_EQ(app->files.chooser.option, 0);
  EXPECT_EQ(app->files.chooser.folder.string(), folder);

  const ui::DrawnItem gone = *button_in_row("Custom soundtrack", "Clear");
  input.click(gone.x + gone.w / 2, gone.y + gone.h / 2, body());
  draw();
  EXPECT_EQ(app->settings.ini.get("game", "soundtrack"), "");
  EXPECT_TRUE(harness.item(option.help));
  EXPECT_FALSE(button_in_row("Custom soundtrack", "Clear"));
}

// Pictures of the whole page for a look by eye; the order itself is checked above.
class game_page_at_two : public game_page {
 protected:
  game_page_at_two() : game_page(2.0f) {}
};

TEST_F(game_page, PictureAtScaleOne) {
  ASSERT_TRUE(harness.ok());
  // Three frames give sizes that Dear ImGui takes from the frame before time to settle.
  for (int i = 0; i < 3; ++i) draw();
  EXPECT_TRUE(harness.save_png(shot("game-page-scale1.png")));
}

TEST_F(game_page_at_two, PictureAtScaleTwo) {
  ASSERT_TRUE(harness.ok());
  for (int i = 0; i < 3; ++i) draw();
  const ui::DrawnItem* play = harness.item("Play");
  ASSERT_TRUE(play);
  // Widths are reported in pixels with the scale applied, so 400 here is 200 before scaling.
  EXPECT_EQ(play->w, 400);
  EXPECT_TRUE(harness.save_png(shot("game-page-scale2.png")));
}
