#include "port/netplay/shared_features.h"

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "port/netplay/net_game.h"

namespace port {

namespace {

// How the picture looks, the window, the CRT output, the soundtrack, the touch controls and the
// online readout are each player's own: they change nothing the other side's game sees.
constexpr std::string_view kOwnFeatures[] = {
    "crt_output",    "window_size",    "crt_display",       "online_ping",       "online_delay",
    "display_shape", "display_shader", "touch_controls",    "display_scaling",   "custom_soundtrack",
    "online_hide_names", "display_borderless"};

bool KeptOffOnline(std::string_view key) {
  for (const nemrecomp::Feature& f : nemrecomp::TheGame()->features)
    if (key == f.key) return (f.flags & nemrecomp::kFeatureTrainingAid) != 0;
  return false;
}

}  // namespace

int NetShared(std::string_view key, std::string_view section) {
  if (key == "online_first_to") return 1;
  // Run-ahead steps frames the other side never sees; with rollback it would only cost time.
  if (key == "run_ahead") return 2;
  if (KeptOffOnline(key)) return 2;
  if (key == "widescreen") return 1;
  for (std::string_view own : kOwnFeatures)
    if (key == own) return 0;
  if (section == "Game" || section == "Modes" || section == "Cheats") return 1;
  // A feature nobody has classed could change the game on one side only: off, to be safe.
  return 2;
}

void ApplySharedFeatures(NetGame& game, bool hostSide, const std::map<std::string, int>& hostValues) {
  for (const recomp::FeatureInfo& f : nemrecomp::FeatureList()) {
    const int shared = NetShared(f.key, f.section);
    if (shared == 2) {
      game.SetFeatureForNow(f.key, 0);
    } else if (shared == 1 && !hostSide) {
      const auto it = hostValues.find(f.key);
      game.SetFeatureForNow(f.key, it == hostValues.end() ? 0 : it->second);
    }
  }
}

}  // namespace port
