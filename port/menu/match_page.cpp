// The page the menu shows during an online match: the settings each side keeps for itself, mute,
// and leaving the match. The game goes on while it is shown.
#include <algorithm>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "port/menu/port_menu.h"
#include "port/netplay/shared_features.h"

namespace port {

void Menu::OpenMatch() {
  matchMode = true;
  configured = false;
  recomp::MenuConfig config;

  recomp::MenuItem mute;
  mute.kind = recomp::MenuItem::Mute;
  recomp::MenuItem leave;
  leave.kind = recomp::MenuItem::Item;
  leave.id = 3;
  leave.text = "Leave match";
  leave.note = "Ends the match for both players and quits the game (the other player is told).";
  config.bar = {mute, leave};
  recomp::MenuItem page;
  page.kind = recomp::MenuItem::Page;
  page.text = "Match";
  recomp::MenuItem resume;
  resume.kind = recomp::MenuItem::Resume;
  config.groups = {{page}, {resume}};
  config.pages = {{"Match", "",
                   "Your own settings: how the picture looks to you, and what the match shows you. The game goes on "
                   "meanwhile; the rest is the host's, set before hosting.",
                   false,
                   {}}};
  config.tabs = {{"Match", {"Match"}, {}}};

  const nemrecomp::Game& game = *nemrecomp::TheGame();
  featureKeys.clear();
  featureIndex.clear();
  for (size_t i = 0; i < game.features.size(); ++i) {
    const nemrecomp::Feature& f = game.features[i];
    if (Shown(f.key, f.page) && !Fixed(f.key) && NetShared(f.key, f.page) == 0) featureIndex.push_back(i);
  }
  std::stable_sort(featureIndex.begin(), featureIndex.end(),
                   [&](size_t a, size_t b) { return FeatureOrderLess(game.features[a].key, game.features[b].key); });
  for (size_t i : featureIndex) {
    const nemrecomp::Feature& f = game.features[i];
    featureKeys.push_back(f.key);
    config.features.push_back({"Match", f.title, f.help, f.choices, false});
  }
  FeatureCallables(config);

  config.confirmLegend = "Enter or A";
  config.closeLegend = "Esc";
  config.tabLegend = "Q/E or LB/RB";
  config.backLegend = "Backspace or B";
  actionTable.clear();

  // The match page has no speeds, and the frame would take that for the slowest one: the player's
  // own speed is kept for when the normal menu comes back.
  const int speed = menu.speed;
  menu.Configure(config);
  menu.speed = speed;
  menu.Open();
}

}  // namespace port
