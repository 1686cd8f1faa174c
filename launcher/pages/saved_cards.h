// The tools page's SAVED SCENES and REPLAYS cards: each game's saved scenes with their pictures and
// the Open button, the kept matches with Watch and the export to a video, whose progress is read
// from the game's log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

namespace launcher {

class GameFiles;
class GameRuns;
class GameSettings;
class Keepsakes;

// What the two cards draw from: the kept things, the games they belong to (a game's checked file
// says whether it can start), whether the window is ready for the system, and how a game starts.
struct SavedCardParts {
  Keepsakes& keepsakes;
  const GameSettings& settings;
  const GameFiles& files;
  const GameRuns& runs;
  std::function<bool(size_t slot, const std::vector<std::string>& extra, bool full_screen_forced)> play;
};

// Each takes the page column's width in screen pixels.
void scenes_card(const SavedCardParts& parts, float width);
void replays_card(const SavedCardParts& parts, float width);

// The part of a picture that fills an 80 x 60 box: wider than 12:7 is cut at both sides, taller
// than wide keeps its shape centred; uv and the box's inner rectangle (relative to its corner).
struct PictureFit {
  ImVec2 uv0{0, 0}, uv1{1, 1};
  ImVec2 min{0, 0}, max{0, 0};
};
PictureFit fit_picture(int width, int height, float box_w, float box_h);

// A scene row's note: what it is and when it was saved, joined by " · ".
std::string scene_line(int32_t kind, const std::string& stage, double seconds, int64_t time);

// The last "export: DONE/TOTAL" line of a log's tail; false when none can be read or TOTAL is 0.
bool export_progress(const std::string& log_tail, int& percent);

}  // namespace launcher
