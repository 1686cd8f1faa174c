// What the port draws over the game's picture: text lines in dark boxes, the player's note,
// circles, a small diagram of dots, and a panel another part draws itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/game_side/hud.h"

namespace port {

using HudPanel = std::function<void(uint32_t* pixels, int width, int height)>;

void SetHudNote(const std::string& text);
const std::string& HudNote();
void SetHudPortLines(std::vector<nemrecomp::HudLine> lines);
void SetHudPanel(HudPanel panel);
void HudPanelChanged();
uint64_t HudShownSerial();
bool HudShows();
void DrawHud(uint32_t* pixels, int width, int height);

}  // namespace port
