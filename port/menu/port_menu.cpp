// The normal menu's configuration: the game's features and pages, the port's standard pages, the
// plain layout's groups, the ten tabs, the bar and the port's action rows; and what a chosen row
// becomes for the port.
#include "port/menu/port_menu.h"

#include <algorithm>
#include <array>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "port/menu/slot_info.h"
#include "port/pictures/picture_export.h"
#include "shared/settings/feature_settings.h"
#include "shared/settings/ini.h"

namespace port {

namespace {

using recomp::MenuItem;
using recomp::MenuPage;

// How far the menu looks up a page's parents; deeper chains count as placed nowhere.
constexpr int kAncestorLooks = 7;
// Limits the climb in Topmost, so that pages naming each other as parents cannot loop for ever.
constexpr int kTopmostSteps = 8;

const char* const kResetGameNote = "Starts the game again, as when it was switched on. Your saves are kept.";

MenuItem Kind(int kind, std::string text = {}, std::string note = {}) {
  MenuItem item;
  item.kind = kind;
  item.text = std::move(text);
  item.note = std::move(note);
  return item;
}

MenuItem PageItem(const std::string& name) { return Kind(MenuItem::Page, name); }

// The pointer goes into the vector and is good only until a page is added, so callers use it at
// once.
const MenuPage* Find(const std::vector<MenuPage>& pages, const std::string& name) {
  for (const MenuPage& p : pages)
    if (p.name == name) return &p;
  return nullptr;
}

// A page the game already has is moved under the port's parent but keeps its own note if it has
// one, and its top rows unless `tops` gives others. A missing page is added at the end.
void EnsurePage(std::vector<MenuPage>& pages, const std::string& name, const std::string& parent,
                const std::string& note, const std::vector<int>& tops) {
  for (MenuPage& p : pages) {
    if (p.name != name) continue;
    p.parent = parent;
    if (p.note.empty()) p.note = note;
    if (!tops.empty()) p.tops = tops;
    return;
  }
  pages.push_back({name, parent, note, true, tops});
}

// True when the page or one of its parents is on a tab or among the game's top pages. The walk
// looks at the page itself and up to seven parents; an unknown page ends it as not placed.
bool Placed(const recomp::MenuConfig& config, const std::vector<std::string>& topPages, const std::string& page) {
  std::string p = page;
  for (int look = 0; look <= kAncestorLooks && !p.empty(); ++look) {
    for (const recomp::MenuTab& t : config.tabs)
      if (std::find(t.pages.begin(), t.pages.end(), p) != t.pages.end()) return true;
    if (std::find(topPages.begin(), topPages.end(), p) != topPages.end()) return true;
    const MenuPage* record = Find(config.pages, p);
    if (!record) return false;
    p = record->parent;
  }
  return false;
}

// Climbs to the page with no parent: "Dummy" leads to "Training mode" and then to "Alternative
// modes". A page with no record is returned as it came.
std::string Topmost(const std::vector<MenuPage>& pages, std::string p) {
  for (int step = 0; step < kTopmostSteps; ++step) {
    const MenuPage* record = Find(pages, p);
    if (!record || record->parent.empty()) break;
    p = record->parent;
  }
  return p;
}

// The enhanced preset is applied to a temporary settings object and read back, so the player's own
// settings are not changed. The values come in FeatureList's order, which Configure indexes with
// the game's feature numbers.
std::vector<int> EnhancedValues() {
  recomp::Ini none{std::string()};
  const std::vector<recomp::FeatureInfo> list = nemrecomp::FeatureList();
  recomp::SetPreset(none, list, "enhanced");
  return recomp::FeatureValues(none, list);
}

}  // namespace

// Both the normal menu and the match page pass each feature through this test, so a key added here
// disappears from both.
bool Menu::Shown(const std::string& key, const std::string& page) {
  static const std::array<const char*, 7> kHidden = {"skip_intro",      "export_svg",      "video_size",
                                                     "window_size",     "display_vsync",   "display_picture",
                                                     "display_borderless"};
  if (page == "Arcade monitor") return false;
  return std::none_of(kHidden.begin(), kHidden.end(), [&](const char* k) { return key == k; });
}

// Listed keys come first, in this order: "widescreen" gives 7. Every other key gives 11, so these
// tie, and the callers' stable sort leaves them in the game's own order.
int Menu::FeatureOrder(const std::string& key) {
  static const std::array<const char*, 11> kOrder = {"run_ahead",       "rewind",          "music_carries_on",
                                                     "quick_rounds",    "display_shader",  "display_shape",
                                                     "display_scaling", "widescreen",      "free_camera",
                                                     "custom_soundtrack", "touch_controls"};
  for (size_t i = 0; i < kOrder.size(); ++i)
    if (key == kOrder[i]) return int(i);
  return int(kOrder.size());
}

bool Menu::FeatureOrderLess(const std::string& a, const std::string& b) { return FeatureOrder(a) < FeatureOrder(b); }

// True for a key that ends in "_best" with something before it: "lap_best" is fixed, "_best" alone
// is not.
bool Menu::Fixed(const std::string& key) {
  static const std::string kBest = "_best";
  return key.size() > kBest.size() && key.compare(key.size() - kBest.size(), kBest.size(), kBest) == 0;
}

// False in this program, so Configure leaves out the CRT picture row and MenuAct answers that
// action with a message.
bool Menu::CrtSetupReachable() { return false; }

// A locked feature stays visible, but FeatureCallables drops changes to it and `offered` refuses
// its choices.
bool Menu::Locked(const std::string& key) { return Fixed(key) || !nemrecomp::FeatureUnavailable(key).empty(); }

// The configuration is rebuilt at each opening, which also takes the menu out of match mode and
// picks up features whose availability has changed.
void Menu::Open(bool states) {
  matchMode = false;
  Configure(states);
  menu.Open();
}

// Shared by the normal menu and the match page. The index is a row in `featureKeys`, not the
// game's feature number, so that list must be filled in the same order as `config.features`. The
// lambdas hold `this`, so the Menu must stay where it is while the configuration is in use.
void Menu::FeatureCallables(recomp::MenuConfig& config) {
  config.value = [this](size_t i) { return i < featureKeys.size() ? nemrecomp::FeatureSetting(featureKeys[i]) : 0; };
  config.setValue = [this](size_t i, int v) {
    if (i < featureKeys.size() && !Locked(featureKeys[i])) nemrecomp::SetFeatureValue(featureKeys[i], v);
  };
  config.muted = [this] { return muted; };
  config.setMuted = [this](bool b) { muted = b; };
}

// Builds the whole configuration anew and hands it over at the end. The order matters: pages come
// before the tabs and groups that name them, and the search for unplaced pages needs both.
// `states` decides whether the save, load, slot and reset point rows exist.
void Menu::Configure(bool states) {
  matchMode = false;
  configured = true;
  withStates = states;
  recomp::MenuConfig config;
  const nemrecomp::Game& game = *nemrecomp::TheGame();

  if (statePath) config.slotInfo = [this](int n) { return ReadSlotInfo(statePath(n)); };

  for (const nemrecomp::GamePage& p : game.pages) config.pages.push_back({p.name, p.parent, p.note, false, {}});
  std::vector<std::string> topPages;
  // Pages without a parent get a row of their own among the modes. "Alternative modes" is left out
  // because its row is added separately.
  for (const nemrecomp::GamePage& p : game.pages)
    if (std::string(p.parent).empty() && std::string(p.name) != "Alternative modes") topPages.push_back(p.name);

  bool addedModes = false;
  const bool gameHasModes = Find(config.pages, "Modes") != nullptr;
  const bool featureOnModes = std::any_of(game.features.begin(), game.features.end(),
                                          [](const nemrecomp::Feature& f) { return std::string(f.page) == "Modes"; });
  // A game may put features on "Modes" without declaring the page. It is made here, after the top
  // pages were gathered, so it is not one of them; the Modes tab takes it near the end.
  if (!gameHasModes && featureOnModes) {
    config.pages.push_back({"Modes", "", "Options for the game's modes.", false, {}});
    addedModes = true;
  }

  // These rows are used twice, in the plain layout and on the Game tab. ActionOf tells them apart
  // by their ids, 1 and 2, so the two places must agree.
  std::vector<MenuItem> resetPointItems;
  if (states) {
    MenuItem set = Kind(MenuItem::Item, "Set reset point", "Keeps the game as it is now as the point to practise from (F2).");
    set.id = 1;
    MenuItem go = Kind(MenuItem::Item, "Go to reset point", "Goes back to the reset point (F3, or the right stick's click).");
    go.id = 2;
    resetPointItems = {set, go};
  }

  // `featureIndex` gives the game's feature number for each menu row and `featureKeys` its key.
  // Both are cleared here, since a configuration made earlier has filled them.
  featureIndex.clear();
  featureKeys.clear();
  for (size_t i = 0; i < game.features.size(); ++i)
    if (Shown(game.features[i].key, game.features[i].page)) featureIndex.push_back(i);
  // The sort must be stable: all keys without a place in the order compare equal and keep the
  // game's order.
  std::stable_sort(featureIndex.begin(), featureIndex.end(),
                   [&](size_t a, size_t b) { return FeatureOrderLess(game.features[a].key, game.features[b].key); });
  for (size_t i : featureIndex) {
    const nemrecomp::Feature& f = game.features[i];
    featureKeys.push_back(f.key);
    // A feature this disc cannot give stays on its page, locked, its reason in place of its help.
    const std::string unavailable = nemrecomp::FeatureUnavailable(f.key);
    config.features.push_back({f.page, f.title, unavailable.empty() ? std::string(f.help) : unavailable, f.choices, false});
  }

  FeatureCallables(config);
  config.remark = [this](size_t i) {
    const auto it = i < featureKeys.size() ? remarks.find(featureKeys[i]) : remarks.end();
    return it == remarks.end() ? std::string() : it->second;
  };
  // Locked rows offer none of their choices. A row past the list counts as offered.
  config.offered = [this](size_t i, int) { return i >= featureKeys.size() || !Locked(featureKeys[i]); };
  const std::vector<int> enhanced = EnhancedValues();
  // The lists are copied into the lambda. The row is first turned into the game's feature number:
  // if row 0 shows feature 4, its default is enhanced[4]. Anything out of range gives 0.
  config.defaultValue = [index = featureIndex, enhanced](size_t i) {
    return i < index.size() && index[i] < enhanced.size() ? enhanced[index[i]] : 0;
  };

  config.speeds.clear();
  // Labels go in kSpeeds order, because Rate uses the menu's speed as an index into that same
  // table.
  for (const Speed& s : kSpeeds) config.speeds.push_back(s.label);
  config.defaultSpeed = kFullSpeed;
  config.speedNote =
      "Left/Right: slow motion, or faster than the Nembra. While playing, P (or F4) stops the game and starts it "
      "again; O (or F8) goes on by one frame; - and = change the speed.";

  config.confirmLegend = "Enter or A";
  config.closeLegend = "Esc";
  config.tabLegend = "Q/E or LB/RB";
  config.backLegend = "Backspace or B";

  LoadHotkeys();

  // The port's standard pages.
  EnsurePage(config.pages, "Game", "", "", {MenuItem::Speed, MenuItem::Mute});
  EnsurePage(config.pages, "Board", "Game", "", {});
  EnsurePage(config.pages, "Sound", "Game", "", {});
  EnsurePage(config.pages, "Cheats", "Game", "", {});
  EnsurePage(config.pages, "Alternative modes", "", "Other ways to play: training, and the game's other modes.", {});
  EnsurePage(config.pages, "Training mode", "Alternative modes", "A fight or a stage to practise in, and the aids for it.",
             {});
  EnsurePage(config.pages, "Dummy", "Training mode", "What player 2 does in a training session.", {});
  // Puts the reset row first on these two pages, once, even if the game's page already has it. It
  // runs after EnsurePage, so both pages are sure to exist.
  for (MenuPage& p : config.pages)
    if ((p.name == "Training mode" || p.name == "Cheats") &&
        std::find(p.tops.begin(), p.tops.end(), int(MenuItem::ResetPage)) == p.tops.end())
      p.tops.insert(p.tops.begin(), MenuItem::ResetPage);

  // The plain layout's groups.
  config.groups.push_back({PageItem("Online"), PageItem("Display"), PageItem("Game")});
  // "Alternative modes" leads the group, then the game's own top pages in the order it lists them.
  std::vector<MenuItem> modes = {PageItem("Alternative modes")};
  for (const std::string& p : topPages) modes.push_back(PageItem(p));
  config.groups.push_back(modes);
  if (states) config.groups.push_back({Kind(MenuItem::SaveState), Kind(MenuItem::LoadState), Kind(MenuItem::Slot)});
  std::vector<MenuItem> actions = {Kind(MenuItem::Actions)};
  actions.insert(actions.end(), resetPointItems.begin(), resetPointItems.end());
  config.groups.push_back(actions);
  config.groups.push_back({Kind(MenuItem::ResetAll), Kind(MenuItem::ResetGame, "", kResetGameNote), Kind(MenuItem::Quit),
                           Kind(MenuItem::Resume)});
  config.groups.push_back({Kind(MenuItem::Restart), Kind(MenuItem::ShutDown)});

  // The ten tabs; the Game tab's items wait for the pages no tab places.
  config.tabs = {{"Game", {"Game", "Board"}, {}},
                 {"Display", {"Display"}, {}},
                 {"Sound", {"Sound"}, {}},
                 {"Online", {"Online"}, {}},
                 {"Training", {"Training mode"}, {}},
                 {"Modes", {"Alternative modes"}, {}},
                 {"Stage", {"Stage"}, {}},
                 {"Cheats", {"Cheats"}, {}},
                 {"Capture", {"Video", "Scene export"}, {}},
                 {"System", {}, {Kind(MenuItem::Restart), Kind(MenuItem::ShutDown)}}};
  // Index 5 is the Modes tab in the list above, as 0 below is the Game tab; reordering the tabs
  // means changing both.
  for (const std::string& p : topPages) config.tabs[5].items.push_back(PageItem(p));
  // A feature whose page no tab leads to would be out of reach in the tab layout. If two features
  // name a page "Extras" that has no record, Placed fails for both, Topmost gives "Extras", and
  // the Game tab gets one row for it.
  std::vector<std::string> unplaced;
  for (const recomp::MenuFeature& f : config.features) {
    if (f.page.empty() || Placed(config, topPages, f.page)) continue;
    const std::string top = Topmost(config.pages, f.page);
    if (std::find(unplaced.begin(), unplaced.end(), top) == unplaced.end()) unplaced.push_back(top);
  }
  std::vector<MenuItem>& gameItems = config.tabs[0].items;
  gameItems = resetPointItems;
  gameItems.push_back(Kind(MenuItem::Actions));
  for (const std::string& p : unplaced) gameItems.push_back(PageItem(p));
  gameItems.push_back(Kind(MenuItem::ResetAll));

  if (states) config.bar = {Kind(MenuItem::SaveState), Kind(MenuItem::LoadState), Kind(MenuItem::Slot)};
  config.bar.push_back(Kind(MenuItem::ResetGame, "", kResetGameNote));
  config.bar.push_back(Kind(MenuItem::Quit));

  if (addedModes)
    for (recomp::MenuTab& t : config.tabs)
      if (t.name == "Modes") t.pages.push_back("Modes");

  // `actionTable` and `config.actions` must match entry for entry, since ActionOf looks a chosen
  // row up by its index. Rows are therefore added only through this lambda, which fills both.
  actionTable.clear();
  auto addAction = [&](const std::string& page, const std::string& label, const std::string& note, Action action) {
    config.actions.push_back({page, label, note});
    actionTable.push_back(action);
  };
  if (touchEditing)
    addAction("Controls", "Edit touch layout",
              "Move and resize the touch buttons and set how strong they show: drag a button, pinch it or use Size - "
              "and +, then Done. Reset puts them back. Saved on this device.",
              kActEditTouchControls);
  // Shown keeps the game's features off this page, so without the CRT picture row it holds only
  // its note.
  config.pages.push_back({"Arcade monitor", "Display",
                          "A CRT in a mode of 240 lines at the Nembra's own rate: set on the launcher.", false, {}});
  if (CrtSetupReachable())
    addAction("Arcade monitor", "CRT picture",
              "The picture's size and place on the CRT, set on the CRT itself: a test grid in place of the game, the "
              "d-pad or the arrows moving it, the shoulders or Q and E making it narrower or wider (the mode's own "
              "timings, never scaled). Kept for every game on this computer. Only with the CRT output on, on Windows.",
              kActCrtPicture);
  // The page and its two rows exist only for a game that can export pictures. The folder's name is
  // worked out here and becomes part of the notes.
  if (game.exportPictures) {
    const std::string folder = PicturesFolder();
    config.pages.push_back(
        {"Pictures", "Game", "Export the game's pictures as PNG files, and show the folder they go to.", false, {}});
    addAction("Pictures", "Export pictures",
              "Writes the game's pictures (its gallery and the like) as PNG files to " + folder +
                  " (the pictures folder in your files: the launcher's Game page, YOUR FILES, Show). Files already "
                  "there are written over.",
              kActExportPictures);
    addAction("Pictures", "Show pictures folder", "Opens " + folder + " (where Export pictures writes) in your file manager.",
              kActShowPicturesFolder);
  }

  // Handed over last, when pages, tabs, rows and callables are complete.
  menu.Configure(config);
}

// Turns the row the menu model reports into the action MenuAct carries out. Kinds not listed give
// kActNone, which does nothing.
Menu::Action Menu::ActionOf(const recomp::Menu::Chosen& chosen) const {
  using Chosen = recomp::Menu::Chosen;
  switch (chosen.kind) {
    case Chosen::SaveState: return kActSaveState;
    case Chosen::LoadState: return kActLoadState;
    case Chosen::Quit: return kActQuit;
    case Chosen::Item:
      // Ids are 1 for setting the reset point, 2 for going to it and 3 for "Leave match" on the
      // match page, which quits the program.
      if (chosen.index == 1) return kActSetResetPoint;
      if (chosen.index == 3) return kActQuit;
      return kActGoToResetPoint;
    case Chosen::Action:
      // The index is checked because the match page clears the table.
      return chosen.index >= 0 && size_t(chosen.index) < actionTable.size() ? actionTable[size_t(chosen.index)]
                                                                             : kActNone;
    case Chosen::ResetGame: return kActResetGame;
    case Chosen::ResetAll: return kActOptionsBack;
    default: return kActNone;
  }
}

Menu::Action Menu::Press(uint32_t buttons) { return ActionOf(menu.Buttons(buttons)); }

// Any of the four bits in 0x0F00 confirms: 0x1400 gives up (1) together with confirm. The lower
// eight bits give no flag.
uint32_t Menu::PadFlags(uint16_t pad) {
  // The pad's directions sit in its top four bits in the frame's order: up, down, left, right.
  uint32_t flags = uint32_t(pad) >> 12;
  if (pad & 0x0F00) flags |= recomp::kMenuConfirm;
  return flags;
}

// A button that means nothing to the menu, such as 0x0040, still clears the message while the menu
// is open. The empty press is then passed on like any other.
Menu::Action Menu::Buttons(uint16_t pad) {
  const uint32_t flags = PadFlags(pad);
  if (pad != 0 && flags == 0 && menu.open) menu.message.clear();
  return Press(flags);
}

}  // namespace port
