// The tools page's SAVED SCENES and REPLAYS cards: each game's saved scenes with their pictures and
// the Open button, the kept matches with Watch and the export to a video, whose progress is read
// from the game's log.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include <imgui.h>

namespace launcher {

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
