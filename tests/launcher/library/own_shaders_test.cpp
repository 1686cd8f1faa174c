// The player's own shader presets: which files of the shaders folder are presets and in what
// order, how deep the scan looks, the drop-down's choices, and the two rows that follow the
// own-shader feature's row, writing one choice into every game they act on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/library/own_shaders.h"
#include "launcher/pages/feature_rows.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/pages/dropdown_pick.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;
using launcher::OwnPreset;
using launchertest::write_text;

std::vector<std::string> names(const std::vector<OwnPreset>& presets) {
  std::vector<std::string> out;
  for (const OwnPreset& p : presets) out.push_back(p.name);
  return out;
}

class own_shaders : public ::testing::Test {
 protected:
  // The scratch folder is declared before the folder inside it, whose path is made from it.
  own_shaders() : scratch("own-shaders"), folder(scratch / "shaders") { fs::create_directories(folder); }
  launchertest::Scratch scratch;
  fs::path folder;
};

TEST_F(own_shaders, PresetsSortByFoldedNameThenBytes) {
  // Sorted by bytes alone, B would come before a. Folding puts both forms of a first, and their
  // tie falls to the bytes, where the capital is smaller. The dot sorts before b, so a.slangp
  // stays ahead of ab.slangp.
  for (const char* name : {"B.slangp", "a.slangp", "A.slangp", "ab.slangp"}) write_text(folder / name, "");
  EXPECT_EQ(names(launcher::find_own_presets(folder)),
            (std::vector<std::string>{"A.slangp", "a.slangp", "ab.slangp", "B.slangp"}));
}

TEST_F(own_shaders, OnlyRegularFilesEndingInSlangpOfAnyCase) {
  write_text(folder / "x.SlangP", "");
  write_text(folder / "x.slangp.txt", "");
  write_text(folder / "mine" / "soft.slangp", "");
  // A folder does not count, whatever its name ends in.
  fs::create_directories(folder / "y.slangp");
  // A linked folder is not entered, or the preset in mine would show up again under linked.slangp.
  // The link to a file below does count, under its own name.
  fs::create_directory_symlink(folder / "mine", folder / "linked.slangp");
  fs::create_symlink(folder / "mine" / "soft.slangp", folder / "alias.slangp");
  // A name a settings line could never hold.
  write_text(folder / "two\nlines.slangp", "");
  // Names are relative to the shaders folder with forward slashes, and keep the case they have on
  // disk.
  EXPECT_EQ(names(launcher::find_own_presets(folder)),
            (std::vector<std::string>{"alias.slangp", "mine/soft.slangp", "x.SlangP"}));
  EXPECT_EQ(launcher::own_shader_label({"x.SlangP"}), "x");
  EXPECT_EQ(launcher::own_shader_label({"mine/soft.SLANGP"}), "mine/soft");
  // The ending is cut in any case, even when it is the whole name. A name shorter than the ending,
  // like the next one, comes back unchanged.
  EXPECT_EQ(launcher::own_shader_label({".slangp"}), "");
  EXPECT_EQ(launcher::own_shader_label({"short"}), "short");
}

TEST_F(own_shaders, NineFoldersDownIsFoundTenIsNot) {
  fs::path nine = folder, ten;
  // Builds d1/d2 and so on down to d9, the deepest folder the scan still reads; the one made below
  // it lies just past the limit.
  for (int depth = 1; depth <= 9; ++depth) nine /= "d" + std::to_string(depth);
  ten = nine / "d10";
  write_text(nine / "deep.slangp", "");
  write_text(ten / "deeper.slangp", "");
  const std::vector<OwnPreset> found = launcher::find_own_presets(folder);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "d1/d2/d3/d4/d5/d6/d7/d8/d9/deep.slangp");
}

TEST_F(own_shaders, AMissingFolderHasNoPresets) {
  EXPECT_TRUE(launcher::find_own_presets(folder / "missing").empty());
  // An empty path means no folder and must not be taken for the current one.
  EXPECT_TRUE(launcher::find_own_presets("").empty());
  write_text(scratch / "file.slangp", "");
  // A file passed as the folder gives an empty list, even when it is named like a preset itself.
  EXPECT_TRUE(launcher::find_own_presets(scratch / "file.slangp").empty());
}

TEST_F(own_shaders, ChoicesStartWithTheFirstFoundAndKeepAStoredOneThatWent) {
  // The first choice has the empty id, the same as nothing stored, so an empty stored value adds
  // no entry of its own.
  launcher::OwnPresetChoices none = launcher::own_preset_choices({}, "");
  EXPECT_EQ(none.labels, std::vector<std::string>{"The first one found"});
  EXPECT_EQ(none.ids, std::vector<std::string>{""});
  // A stored preset that has gone keeps an entry with its full name, so the drop-down can still
  // show what the setting says. One that was found is not listed twice, hence the two ids below.
  launcher::OwnPresetChoices gone = launcher::own_preset_choices({{"mine/soft.slangp"}}, "old/gone.slangp");
  EXPECT_EQ(gone.labels, (std::vector<std::string>{"The first one found", "mine/soft", "old/gone.slangp (not found)"}));
  EXPECT_EQ(gone.ids, (std::vector<std::string>{"", "mine/soft.slangp", "old/gone.slangp"}));
  EXPECT_EQ(launcher::own_preset_choices({{"mine/soft.slangp"}}, "mine/soft.slangp").ids.size(), 2u);
}

// The rows, for a description that names an own-shader feature ("Your own" is its third choice).
TEST_F(own_shaders, TheRowsFollowTheFeatureAndWriteEveryGame) {
  launchertest::AppTree tree("own-shader-rows", false);
  tree.description.shader_feature = "shader";
  // Choices count from 0, so 2 is the third one.
  tree.description.own_shader_choice = 2;
  tree.games({"a", "b"});
  auto app = tree.make();
  recomp::FeatureInfo shader;
  shader.key = "shader";
  shader.section = "Picture";
  shader.label = "Shader";
  shader.note = "How the picture is drawn.";
  shader.choices = {"None", "CRT", "Your own"};
  EXPECT_FALSE(app->own_shader_feature(shader)) << "no shaders folder yet";
  app->feature_rows.shaders_folder = folder;
  EXPECT_TRUE(app->own_shader_feature(shader));
  recomp::FeatureInfo short_list = shader;
  // Two choices leave 0 and 1, so the description's 2 points past the end and the feature gets no
  // preset rows.
  short_list.choices.resize(2);
  EXPECT_FALSE(app->own_shader_feature(short_list)) << "the choice number must be one of its choices";

  testsupport::LauncherHarness harness(800, 900);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  std::vector<int> changes;
  const launcher::App::FeatureRow row{&shader, 1, "", 0, {}};
  // Draws the card anew for each frame and captures by reference, so what the test changes in the
  // App between frames shows in the next one.
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    const launcher::Card card = launcher::open_card(600, false);
    // The first callback notes the value the row asks for instead of storing it; the other two do
    // nothing.
    app->feature_row(
        600, row, [&](const launcher::App::FeatureRow&, int v) { changes.push_back(v); },
        [](const launcher::App::FeatureRow&) { return std::vector<bool>{}; },
        [](const launcher::App::FeatureRow&, const std::vector<bool>&) {});
    launcher::end_card(card);
  };
  // The games the preset row reads from and writes to; the first one decides what it shows.
  app->feature_rows.shader_games = {app->settings.slots[0].get(), app->settings.slots[1].get()};
  harness.frame(body);
  // The row adds its pointer to the shaders folder to the feature's own note.
  EXPECT_TRUE(harness.item("How the picture is drawn. Your own presets: see Shaders folder below."));
  EXPECT_TRUE(harness.item("Your own preset"));
  EXPECT_TRUE(harness.item("Shaders folder"));
  EXPECT_TRUE(harness.item(folder.string() + ". One folder for every game, left alone by updates."));
  bool none_yet = false;
  for (const ui::DrawnItem& item : harness.items()) none_yet = none_yet || item.label.rfind("None yet.", 0) == 0;
  EXPECT_TRUE(none_yet);

  // The games differ: the first one's choice shows, gone from the folder.
  app->settings.slots[0]->settings.set("shader", "own", "old/gone.slangp");
  write_text(folder / "mine.slangp", "");
  // The first frame found the folder empty. Clearing the time of that scan makes the next frame
  // look again and find the new file.
  app->feature_rows.own_presets_scanned = {};
  harness.frame(body);
  bool mixed = false;
  for (const ui::DrawnItem& item : harness.items()) {
    const std::string end = "Not the same in every game yet: what you choose here is.";
    // Tests how the label ends, since other text may stand in front. The size check comes first,
    // as the subtraction would wrap round for a shorter label.
    mixed = mixed || (item.label.size() > end.size() && item.label.compare(item.label.size() - end.size(), end.size(), end) == 0);
  }
  EXPECT_TRUE(mixed);
  ASSERT_TRUE(cardtest::pick(harness, input, "old/gone.slangp (not found)", "The first one found", body));
  // The first choice is stored as an empty value, in both games, which also ends the difference
  // between them.
  EXPECT_EQ(app->settings.slots[0]->settings.get("shader", "own"), "");
  EXPECT_EQ(app->settings.slots[1]->settings.get("shader", "own"), "");
  EXPECT_EQ(changes, std::vector<int>{2}) << "choosing a preset chooses Your own";

  // The drop-down is looked up by the label it shows now, so this also proves that the pick before
  // it reached the row.
  ASSERT_TRUE(cardtest::pick(harness, input, "The first one found", "mine", body));
  EXPECT_EQ(app->settings.slots[0]->settings.get("shader", "own"), "mine.slangp");
  EXPECT_EQ(app->settings.slots[1]->settings.get("shader", "own"), "mine.slangp");
  // A second Ini reads the file from disk, so the value can't come from the App's copy in memory.
  recomp::Ini disk(app->settings.slots[1]->settings.path());
  disk.load();
  EXPECT_EQ(disk.get("shader", "own"), "mine.slangp") << "saved at once";
}

}  // namespace
