// The port's menu over a small game definition of its own: what it configures, how a chosen row
// becomes an action, the pad words, the speeds, the hotkeys line and the match page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "port/menu/port_menu.h"
#include "shared/settings/ini.h"

namespace {

using Chosen = recomp::Menu::Chosen;
using port::Menu;
using recomp::MenuItem;

// Runs the port's menu against a small game definition that the fixture puts in place of the
// shared one, with settings in a temporary folder. Opening the menu builds its configuration from
// the definition and the loaded feature values; the tests then read that configuration, call its
// callbacks, or send pad words and chosen rows through it. A normal menu and a match menu share
// one Menu object, and opening one replaces the other's configuration. Because the definition and
// the feature values are global, what a test needs in the configuration must be set before the
// menu is opened, and the fixture restores both at the end.
void NoPictures(nemrecomp::PictureExport&) {}

class PortMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    // A whole copy by value, since the next steps overwrite the shared definition in place.
    kept = *nemrecomp::TheGame();
    // The process id and the test's name keep runs at the same time out of each other's settings
    // files.
    dir = testing::TempDir() + "port-menu-" + std::to_string(::getpid()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    settings = dir + "/settings.ini";
    nemrecomp::Game& g = *nemrecomp::TheGame();
    // Starting from an empty definition drops the real game's hooks too, which is why no Pictures
    // page exists until a test sets exportPictures.
    g = nemrecomp::Game{};
    // The positions matter: featureIndex is checked against them, so a feature put in the middle
    // shifts the expected numbers. Tests that need more features append them at the end.
    g.features = {
        {"stage_pick", "Stage", "Stage", "Which stage.", 0, {"First", "Second"}},
        {"quick_rounds", "Game", "Quick rounds", "Shorter rounds.", nemrecomp::kFeatureEnhanced, {}},
        {"window_size", "Display", "Window size", "Hidden from the menu.", 0, {}},
        {"scanlines", "Arcade monitor", "Scanlines", "Hidden with its page.", 0, {}},
        {"run_ahead", "Display", "Run-ahead", "Frames ahead.", 0, {"Off", "1", "2"}},
        {"boss_mode", "Modes", "Boss mode", "A mode's option.", 0, {}},
        {"score_best", "Game", "Best score", "Shown, never changed.", 0, {}},
        {"hud_look", "Display", "HUD look", "A display setting.", 0, {}},
    };
    // Modes is left out on purpose although boss_mode names it, so that the port has to add the
    // page itself.
    g.pages = {{"Display", "", ""}, {"Stage", "", "The stage."}, {"Extras", "", "The game's extras."}};
    // The second argument gives score_best the value 1, which the tests of fixed features later
    // expect to find unchanged.
    nemrecomp::LoadFeatures(settings, "score_best=1");
    menu.settingsPath = settings;
  }
  void TearDown() override {
    *nemrecomp::TheGame() = kept;
    // The definition goes back first, so this load works on the kept features and not on the
    // test's own.
    nemrecomp::LoadFeatures("", "");
    std::filesystem::remove_all(dir);
  }

  const recomp::MenuConfig& Config() const { return menu.menu.config; }
  const std::vector<std::string>& Keys() const { return menu.featureKeys; }
  std::vector<std::string> ActionLabels() const {
    std::vector<std::string> labels;
    for (const recomp::MenuAction& a : Config().actions) labels.push_back(a.label);
    return labels;
  }
  const recomp::MenuTab& Tab(const std::string& name) const {
    for (const recomp::MenuTab& t : Config().tabs)
      if (t.name == name) return t;
    // An unknown name gives an empty tab, so a missing tab shows up as a failed list comparison.
    // It is static because the function returns a reference.
    static const recomp::MenuTab none;
    return none;
  }

  nemrecomp::Game kept;
  std::string dir, settings;
  Menu menu;
};

// Reduces items to their kinds, so one comparison checks both which rows there are and their
// order.
std::vector<int> Kinds(const std::vector<MenuItem>& items) {
  std::vector<int> kinds;
  for (const MenuItem& i : items) kinds.push_back(i.kind);
  return kinds;
}

TEST(PortMenuRules, FilterOrderAndFixedFeatures) {
  // The page alone is enough to hide a feature, whatever its key.
  EXPECT_FALSE(Menu::Shown("anything", "Arcade monitor"));
  for (const char* hidden : {"skip_intro", "export_svg", "video_size", "window_size", "display_vsync",
                             "display_picture", "display_borderless"})
    EXPECT_FALSE(Menu::Shown(hidden, "Display")) << hidden;
  EXPECT_TRUE(Menu::Shown("widescreen", "Display"));

  // Named features have places from 0 up, with touch_controls at 10, and a key that is not named
  // gets 11, which puts it after them.
  EXPECT_EQ(Menu::FeatureOrder("run_ahead"), 0);
  EXPECT_EQ(Menu::FeatureOrder("touch_controls"), 10);
  EXPECT_EQ(Menu::FeatureOrder("anything_else"), 11);
  EXPECT_TRUE(Menu::FeatureOrderLess("widescreen", "free_camera"));
  // Two unnamed keys tie at 11, so neither is less than the other, and their names do not decide
  // the order.
  EXPECT_FALSE(Menu::FeatureOrderLess("a", "b"));

  // A key is fixed when it ends in "_best" with at least one character before it, and case counts:
  // "x_best" is fixed, while "_best" alone, "_bestx" and "a_Best" are not.
  const struct {
    const char* key;
    bool fixed;
  } kCases[] = {{"score_best", true}, {"x_best", true}, {"_best", false}, {"best", false}, {"_bestx", false}, {"a_Best", false}};
  for (const auto& c : kCases) EXPECT_EQ(Menu::Fixed(c.key), c.fixed) << c.key;
}

TEST_F(PortMenuTest, ConfiguresFeaturesPagesTabsAndBar) {
  menu.Open(true);
  EXPECT_TRUE(menu.menu.open);
  EXPECT_TRUE(menu.configured);
  // The filter drops window_size and the Arcade monitor's feature; run_ahead and quick_rounds lead.
  EXPECT_EQ(Keys(), (std::vector<std::string>{"run_ahead", "quick_rounds", "stage_pick", "boss_mode", "score_best",
                                              "hud_look"}));
  // Maps each menu feature to its place in the game's definition: run_ahead is fifth there, so the
  // first entry is 4. Places 2 and 3 are missing because those two features are filtered out.
  EXPECT_EQ(menu.featureIndex, (std::vector<size_t>{4, 1, 0, 5, 6, 7}));
  ASSERT_EQ(Config().features.size(), 6u);
  EXPECT_EQ(Config().features[0].label, "Run-ahead");
  EXPECT_EQ(Config().features[0].choices, (std::vector<std::string>{"Off", "1", "2"}));

  // The game has no "Modes" page but a feature on it: the port adds it and the Modes tab lists it.
  const recomp::MenuPage* modes = menu.menu.PageOf("Modes");
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->note, "Options for the game's modes.");
  // The built-in page comes first and the page added for boss_mode follows it.
  EXPECT_EQ(Tab("Modes").pages, (std::vector<std::string>{"Alternative modes", "Modes"}));
  // Top pages of the game (not "Alternative modes") are offered on the Modes tab.
  std::vector<std::string> modeLinks;
  for (const MenuItem& i : Tab("Modes").items) modeLinks.push_back(i.text);
  EXPECT_EQ(modeLinks, (std::vector<std::string>{"Display", "Stage", "Extras"}));

  ASSERT_EQ(Config().tabs.size(), 10u);
  EXPECT_EQ(Config().tabs[9].name, "System");
  EXPECT_EQ(Kinds(Config().tabs[9].items), (std::vector<int>{MenuItem::Restart, MenuItem::ShutDown}));
  // The Game tab: the reset-point items, the actions, the pages no tab places ("Modes"), reset all.
  const recomp::MenuTab& game = Tab("Game");
  EXPECT_EQ(Kinds(game.items), (std::vector<int>{MenuItem::Item, MenuItem::Item, MenuItem::Actions, MenuItem::Page,
                                                 MenuItem::ResetAll}));
  // The id is what a chosen item hands to ActionOf, where 1 sets the reset point.
  EXPECT_EQ(game.items[0].id, 1);
  EXPECT_EQ(game.items[1].text, "Go to reset point");
  EXPECT_EQ(game.items[3].text, "Modes");

  const recomp::MenuPage* gamePage = menu.menu.PageOf("Game");
  ASSERT_NE(gamePage, nullptr);
  EXPECT_EQ(gamePage->tops, (std::vector<int>{MenuItem::Speed, MenuItem::Mute}));
  EXPECT_EQ(menu.menu.PageOf("Training mode")->tops, std::vector<int>{MenuItem::ResetPage});
  EXPECT_EQ(menu.menu.PageOf("Dummy")->parent, "Training mode");
  EXPECT_EQ(menu.menu.PageOf("Display")->parent, "");

  EXPECT_EQ(Kinds(Config().bar), (std::vector<int>{MenuItem::SaveState, MenuItem::LoadState, MenuItem::Slot,
                                                   MenuItem::ResetGame, MenuItem::Quit}));
  EXPECT_EQ(Config().groups.size(), 6u);
  EXPECT_EQ(Config().confirmLegend, "Enter or A");
  EXPECT_EQ(Config().backLegend, "Backspace or B");
  // Slot descriptions need statePath, which this test never sets.
  EXPECT_TRUE(Config().slotInfo == nullptr) << "no state path installed";

  // Without touch editing or a pictures export there is no action row: the CRT picture set-up needs
  // the CRT output, which this build lacks, so its row is left out rather than shown doing nothing.
  ASSERT_FALSE(Menu::CrtSetupReachable());
  EXPECT_EQ(ActionLabels(), std::vector<std::string>{});
  EXPECT_EQ(menu.menu.PageOf("Arcade monitor")->parent, "Display");
  EXPECT_EQ(menu.menu.PageOf("Pictures"), nullptr);

  // With false, all that depends on saved states goes: the save, load and slot buttons, and both
  // reset-point items on the Game tab. Reset game and Quit stay.
  menu.Configure(false);
  EXPECT_EQ(Kinds(Config().bar), (std::vector<int>{MenuItem::ResetGame, MenuItem::Quit}));
  EXPECT_EQ(Kinds(Tab("Game").items), (std::vector<int>{MenuItem::Actions, MenuItem::Page, MenuItem::ResetAll}));
  EXPECT_EQ(Config().groups.size(), 5u) << "no save, load and slot group";
}

// A fresh start (no settings file) is on the menu's defaults: nothing shows as changed, an option on
// by default starts on, and changing another option keeps it on. A file that chose Pure keeps it.
TEST_F(PortMenuTest, FreshStartShowsNothingChanged) {
  // quick_rounds carries the enhanced flag, so it is 1 unless the file says otherwise. Naming
  // another feature does not count as choosing a preset: the second case still gives 1 and no
  // changes. On Pure it is 0, which differs from the default and so counts as one change on the
  // Game page.
  const struct {
    const char* name;
    std::string fileText;  // empty: no file
    int quickRounds;
    int gameChanges;
  } cases[] = {
      {"no settings file", "", 1, 0},
      {"a file that names no preset", "[features]\nstage_pick=0\n", 1, 0},
      {"a file on Pure", "[features]\npreset=pure\n", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(settings);
    if (!c.fileText.empty()) std::ofstream(settings) << c.fileText;
    nemrecomp::LoadFeatures(settings, "");
    menu.configured = false;
    menu.Open(true);
    EXPECT_EQ(nemrecomp::FeatureValue("quick_rounds"), c.quickRounds);
    EXPECT_EQ(menu.menu.PageChanges("Game"), c.gameChanges);
    for (size_t i = 0; i < Config().features.size(); ++i) {
      // quick_rounds is left out because the Pure case does change it; every other feature must be
      // at its default in all three cases.
      if (Keys()[i] != "quick_rounds") {
        EXPECT_FALSE(menu.menu.Changed(i)) << Keys()[i];
      }
    }
    EXPECT_EQ(std::filesystem::exists(settings), !c.fileText.empty()) << "a run on its own makes no file";
    // Another option changed: the one on by default keeps the value the player saw.
    nemrecomp::SetFeatureValue("stage_pick", 1);
    // Loading again makes the values come from the file. By now it names stage_pick in every case,
    // and that must not turn quick_rounds off for a player who had it on.
    nemrecomp::LoadFeatures(settings, "");
    EXPECT_EQ(nemrecomp::FeatureValue("quick_rounds"), c.quickRounds);
    EXPECT_EQ(nemrecomp::FeatureValue("stage_pick"), 1);
  }
}

TEST_F(PortMenuTest, ChosenRowsBecomeActions) {
  // The action rows are built when the menu opens, so touch editing and the export hook are set
  // before that.
  menu.touchEditing = true;
  nemrecomp::TheGame()->exportPictures = NoPictures;
  menu.Open(true);
  EXPECT_EQ(ActionLabels(), (std::vector<std::string>{"Edit touch layout", "Export pictures", "Show pictures folder"}));
  EXPECT_EQ(menu.menu.PageOf("Pictures")->parent, "Game");

  // For an Action the index is a place in the list checked above, so 3 is one past its end and
  // gives nothing, as does -1. For an Item it is an id: 1 sets the reset point, 3 quits, and 2
  // goes to the point, as does the unlisted 7. An unknown kind such as 99 gives nothing.
  const struct {
    uint32_t kind;
    int32_t index;
    Menu::Action action;
  } kCases[] = {
      {Chosen::None, 0, Menu::kActNone},
      {Chosen::SaveState, 0, Menu::kActSaveState},
      {Chosen::LoadState, 0, Menu::kActLoadState},
      {Chosen::Quit, 0, Menu::kActQuit},
      {Chosen::Item, 1, Menu::kActSetResetPoint},
      {Chosen::Item, 2, Menu::kActGoToResetPoint},
      {Chosen::Item, 3, Menu::kActQuit},
      {Chosen::Item, 7, Menu::kActGoToResetPoint},
      {Chosen::Action, 0, Menu::kActEditTouchControls},
      {Chosen::Action, 1, Menu::kActExportPictures},
      {Chosen::Action, 2, Menu::kActShowPicturesFolder},
      {Chosen::Action, 3, Menu::kActNone},
      {Chosen::Action, -1, Menu::kActNone},
      {Chosen::ResetGame, 0, Menu::kActResetGame},
      {Chosen::ResetAll, 0, Menu::kActOptionsBack},
      {99, 0, Menu::kActNone},
  };
  for (const auto& c : kCases) EXPECT_EQ(menu.ActionOf({c.kind, c.index}), c.action) << c.kind << " " << c.index;
}

TEST_F(PortMenuTest, PadWordsDriveTheFrame) {
  // The top four bits are the directions, and three different buttons all confirm. Bits combine,
  // so 0x1400 is 0x1000 with 0x0400, up and confirm together. A button without a meaning gives 0.
  const struct {
    uint16_t pad;
    unsigned flags;
  } kCases[] = {
      {0x1000, recomp::kMenuUp},   {0x2000, recomp::kMenuDown},        {0x4000, recomp::kMenuLeft},
      {0x8000, recomp::kMenuRight}, {0xF000, 0xF},                      {0x0400, recomp::kMenuConfirm},
      {0x0100, recomp::kMenuConfirm}, {0x0800, recomp::kMenuConfirm},   {0x0080, 0},
      {0x0000, 0},                 {0x1400, recomp::kMenuUp | recomp::kMenuConfirm},
  };
  for (const auto& c : kCases) EXPECT_EQ(Menu::PadFlags(c.pad), c.flags) << std::hex << c.pad;

  menu.Open(true);
  menu.menu.message = "Shown";
  EXPECT_EQ(menu.Buttons(0x0080), Menu::kActNone);
  EXPECT_EQ(menu.menu.message, "") << "a pad button the menu does not use still clears the message";
  // From the first row, up twice reaches the bar, whose cursor starts on Save state.
  EXPECT_EQ(menu.Buttons(0x1000), Menu::kActNone);
  EXPECT_EQ(menu.Buttons(0x1000), Menu::kActNone);
  EXPECT_EQ(menu.Buttons(0x0400), Menu::kActSaveState);
  // Right moves the bar's cursor from Save state to its neighbour, so the same confirm button now
  // loads.
  EXPECT_EQ(menu.Buttons(0x8000), Menu::kActNone);
  EXPECT_EQ(menu.Buttons(0x0400), Menu::kActLoadState);
  // Back is sent as a flag through Press, as none of the pad words in the table above gives it.
  EXPECT_EQ(menu.Press(recomp::kMenuBack), Menu::kActNone);
  EXPECT_FALSE(menu.menu.open);
}

TEST_F(PortMenuTest, FixedFeaturesCannotBeChanged) {
  menu.Open(true);
  const size_t best = size_t(std::find(Keys().begin(), Keys().end(), "score_best") - Keys().begin());
  const size_t hud = size_t(std::find(Keys().begin(), Keys().end(), "hud_look") - Keys().begin());
  ASSERT_LT(best, Keys().size());
  // A reference to the live configuration, so after the menu is opened again below it reads the
  // rebuilt one.
  const recomp::MenuConfig& c = Config();
  EXPECT_EQ(c.value(best), 1);
  // No choice of a fixed feature is offered, not even its current value 1, nor 5, which is beyond
  // its choices.
  for (int choice : {0, 1, 5}) EXPECT_FALSE(c.offered(best, choice));
  // The callback itself ignores the change too, so the lock does not depend on the caller asking
  // offered first.
  c.setValue(best, 0);
  EXPECT_EQ(nemrecomp::FeatureSetting("score_best"), 1);
  EXPECT_TRUE(c.offered(hud, 1));
  c.setValue(hud, 1);
  EXPECT_EQ(nemrecomp::FeatureSetting("hud_look"), 1);
  // Beyond the list: the stated answers, no change.
  EXPECT_EQ(c.value(99), 0);
  EXPECT_TRUE(c.offered(99, 0));
  c.setValue(99, 1);
  // A feature this disc cannot give is locked the same way and tells why in place of its help.
  nemrecomp::SetFeatureUnavailable("hud_look", "Off on this disc.");
  // The reason reaches the feature's note only when the configuration is built again.
  menu.Open(true);
  EXPECT_FALSE(c.offered(hud, 0));
  c.setValue(hud, 0);
  EXPECT_EQ(nemrecomp::FeatureSetting("hud_look"), 1);
  EXPECT_EQ(Config().features[hud].note, "Off on this disc.");
  nemrecomp::SetFeatureUnavailable("hud_look", "");
  menu.Open(true);
  EXPECT_EQ(Config().features[hud].note, "A display setting.");
  // The default is the "enhanced" preset's value.
  const size_t quick = size_t(std::find(Keys().begin(), Keys().end(), "quick_rounds") - Keys().begin());
  EXPECT_EQ(c.defaultValue(quick), 1);
  // The default is separate from the current value: hud_look was set to 1 above and still has 0 as
  // its default.
  EXPECT_EQ(c.defaultValue(hud), 0);
  EXPECT_EQ(c.defaultValue(99), 0);
}

TEST_F(PortMenuTest, TheWindowsRemarkFollowsAFeaturesDescription) {
  menu.remarks["hud_look"] = "Not on this computer.";
  menu.Open(true);
  const size_t hud = size_t(std::find(Keys().begin(), Keys().end(), "hud_look") - Keys().begin());
  ASSERT_LT(hud, Keys().size());
  std::string label, value, note;
  int state = 0;
  // The row is built by hand, with the feature's place in the menu's list as its index, so the
  // cursor need not be moved there. Describe puts the remark after the feature's own note, with a
  // space between.
  menu.menu.Describe({recomp::Menu::kRowFeature, hud, {}, false, {}}, label, value, state, note);
  EXPECT_EQ(note, "A display setting. Not on this computer.");
}

TEST_F(PortMenuTest, SpeedsAndRates) {
  // The label goes with a fraction of full speed, so 1.5x is 3 over 2. Speed 6 is full, and -1,
  // not chosen yet, is read as full too. The last valid speed is 12, and a larger one such as 25
  // is held at 8x.
  const struct {
    int speed;
    const char* label;
    int numerator, denominator;
  } kCases[] = {{-1, "Full", 1, 1}, {0, "1/8", 1, 8}, {1, "1/6", 1, 6}, {2, "1/4", 1, 4}, {3, "1/3", 1, 3},
                {4, "1/2", 1, 2},   {5, "3/4", 3, 4}, {6, "Full", 1, 1}, {7, "1.5x", 3, 2}, {8, "2x", 2, 1},
                {9, "3x", 3, 1},    {10, "4x", 4, 1}, {11, "6x", 6, 1}, {12, "8x", 8, 1},  {25, "8x", 8, 1}};
  for (const auto& c : kCases) {
    menu.menu.speed = c.speed;
    const Menu::Speed r = menu.Rate();
    EXPECT_STREQ(r.label, c.label) << c.speed;
    EXPECT_EQ(r.numerator, c.numerator) << c.speed;
    EXPECT_EQ(r.denominator, c.denominator) << c.speed;
  }

  menu.menu.speed = -1;
  menu.Faster(+1);  // configures the normal menu first: the speed starts at full
  EXPECT_TRUE(menu.configured);
  EXPECT_EQ(menu.menu.config.speeds.size(), 13u);
  EXPECT_STREQ(menu.Rate().label, "1.5x");
  // Twenty steps are more than the thirteen speeds, so this runs into the end of the list and must
  // stop there instead of wrapping round.
  for (int i = 0; i < 20; ++i) menu.Faster(+1);
  EXPECT_STREQ(menu.Rate().label, "8x");
  for (int i = 0; i < 20; ++i) menu.Faster(-1);
  EXPECT_STREQ(menu.Rate().label, "1/8");
  menu.SetFullSpeed();
  EXPECT_STREQ(menu.Rate().label, "Full");
  // Two steps down from full, 6 to 4, leaves 1/2 as the choice that must outlast the match below.
  menu.Faster(-2);

  menu.OpenMatch();
  EXPECT_STREQ(menu.Rate().label, "Full") << "a match always runs at full speed";
  menu.Faster(+3);
  // Outside a match Faster configures the normal menu when needed, so a false here shows it
  // returned before doing that.
  EXPECT_FALSE(menu.configured) << "Faster does nothing during a match";
  menu.ConfigureSpeeds();
  EXPECT_TRUE(menu.configured);
  EXPECT_FALSE(menu.matchMode);
  EXPECT_STREQ(menu.Rate().label, "1/2") << "the speed chosen before the match comes back";
}

TEST_F(PortMenuTest, SlotLineConfiguresTheNormalMenu) {
  std::filesystem::create_directories(dir + "/states");
  menu.statePath = [&](int slot) { return dir + "/states/state" + std::to_string(slot) + ".bin"; };
  // Four bytes are enough here: the slot must only count as used, so the test checks how the line
  // begins and that it does not say empty.
  std::ofstream(dir + "/states/state2.bin") << "TSRS";
  // Starting from the match menu shows that asking for a slot line brings the normal configuration
  // back by itself.
  menu.OpenMatch();
  EXPECT_EQ(menu.SlotLine(1), "Slot 1: empty");
  EXPECT_TRUE(menu.configured);
  EXPECT_FALSE(menu.matchMode);
  const std::string used = menu.SlotLine(2);
  EXPECT_EQ(used.rfind("Slot 2: ", 0), 0u);
  EXPECT_EQ(used.find("empty"), std::string::npos) << used;
}

TEST_F(PortMenuTest, HotkeysLine) {
  using Bindings = std::map<std::string, recomp::Hotkey>;
  // A binding holds a key's scancode and a pad button. A key binding has -1 as its button, and a
  // button binding has 0 as its key. A name given twice keeps the last entry, so "a" ends at F3.
  // Entries with an unknown key, button or device, a missing part or an empty name are dropped
  // without spoiling the rest. Spaces are not trimmed: " a" is a name of its own, and " key" is
  // not a known device.
  const struct {
    const char* line;
    Bindings bindings;
  } kCases[] = {
      {"", {}},
      {"reset:key:F2", {{"reset", {59, -1}}}},
      {"pause:button:start,shot:key:F12", {{"pause", {0, 6}}, {"shot", {69, -1}}}},
      {"a:key:F2,a:key:F3", {{"a", {60, -1}}}},
      {"a:key:NoSuchKey,b:mouse:left,c:key,d::,:key:F2,,e:button:nosuch", {}},
      {" a:key:F2", {{" a", {59, -1}}}},
      {"a: key:F2", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(Menu::ParseHotkeys(c.line), c.bindings) << c.line;

  // An entry put in beforehand tells the two cases apart: it stays when there is no settings path
  // and goes when there is one.
  menu.hotkeys = {{"old", {59, -1}}};
  menu.settingsPath.clear();
  menu.LoadHotkeys();
  EXPECT_TRUE(menu.hotkeysLoaded);
  EXPECT_EQ(menu.hotkeys.size(), 1u) << "without a settings file the map keeps what it holds";

  menu.settingsPath = settings;
  menu.LoadHotkeys();
  EXPECT_TRUE(menu.hotkeys.empty()) << "a missing line empties the map";
  recomp::Ini file{settings};
  file.load();
  file.set("menu", "hotkeys", "speed:key:F4");
  ASSERT_TRUE(file.save());
  menu.Open(true);
  EXPECT_EQ(menu.hotkeys, (Bindings{{"speed", {61, -1}}})) << "configuring reads the line again";
}

TEST_F(PortMenuTest, MatchPageKeepsOnlyEachSidesOwnSettings) {
  // Settings of the kinds a match treats apart: the picture's shape and the ping readout are each
  // side's own, widescreen is the host's, a hidden display setting stays hidden.
  nemrecomp::TheGame()->features.push_back({"online_ping", "Online", "Ping", "The readout's ping.", 0, {}});
  nemrecomp::TheGame()->features.push_back({"widescreen", "Display", "Widescreen", "The host's.", 0, {}});
  nemrecomp::TheGame()->features.push_back({"display_shape", "Display", "Shape", "A display setting.", 0, {}});
  nemrecomp::TheGame()->features.push_back({"display_borderless", "Display", "Borderless", "Hidden.", 0, {}});
  // The normal menu is opened first, so the checks below also show that OpenMatch clears what it
  // had set up.
  menu.Open(true);
  menu.OpenMatch();
  EXPECT_TRUE(menu.menu.open);
  EXPECT_TRUE(menu.matchMode);
  EXPECT_FALSE(menu.configured);
  // Hidden and fixed features stay off the page, as do those the host decides (quick_rounds,
  // boss_mode, widescreen) and those off for the match (run_ahead, stage_pick, hud_look).
  EXPECT_EQ(Keys(), (std::vector<std::string>{"display_shape", "online_ping"}));
  for (const recomp::MenuFeature& f : Config().features) EXPECT_EQ(f.page, "Match");
  EXPECT_EQ(Config().tabs.size(), 1u);
  EXPECT_EQ(Kinds(Config().bar), (std::vector<int>{MenuItem::Mute, MenuItem::Item}));
  EXPECT_EQ(Config().bar[1].text, "Leave match");
  // The id is taken from the bar itself, so the check follows the button whatever number it
  // carries.
  EXPECT_EQ(menu.ActionOf({Chosen::Item, Config().bar[1].id}), Menu::kActQuit);
  EXPECT_TRUE(Config().actions.empty());
  EXPECT_TRUE(Config().speeds.empty());
  EXPECT_TRUE(Config().slotInfo == nullptr);
  // An emptied table keeps an action index from the normal menu from still leading to an action
  // during the match.
  EXPECT_TRUE(menu.actionTable.empty());
  // Whatever a group holds besides the way back to the game is a page, so no save, load, speed or
  // reset can be reached through one.
  for (const std::vector<MenuItem>& group : Config().groups)
    for (const MenuItem& item : group) EXPECT_TRUE(item.kind == MenuItem::Page || item.kind == MenuItem::Resume);

  // A change is stored in the settings file at once.
  Config().setValue(1, 1);
  // A second reader of the file shows that the value was written and not only kept in memory.
  // Index 1 is online_ping, the second of the two keys on the page.
  recomp::Ini file{settings};
  file.load();
  EXPECT_EQ(file.get("features", "online_ping"), "1");
  EXPECT_FALSE(Config().muted());
  Config().setMuted(true);
  EXPECT_TRUE(menu.muted);
}

TEST_F(PortMenuTest, HotkeyHooksTakeNoEvent) {
  recomp::sdl::Event event;
  event.type = recomp::sdl::kEventKeyDown;
  event.key.scancode = SDL_SCANCODE_F3;
  event.key.down = true;
  // The binding matches the event exactly, so the empty results below cannot come from a key that
  // was simply not bound.
  menu.hotkeys = {{"reset", {SDL_SCANCODE_F3, -1}}};
  // Set only if the listener is called, which shows that the event is not passed on to it either.
  bool named = false;
  EXPECT_FALSE(menu.HotkeyListen(event, [&](recomp::Hotkey) {
    named = true;
    return std::string();
  }));
  EXPECT_FALSE(named);
  EXPECT_EQ(menu.HotkeyPress(event), "");
}

}  // namespace
