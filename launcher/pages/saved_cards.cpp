/*
 * Draws the saved scenes and kept replays from the lists in Keepsakes, both narrowed to one game
 * when saved_game is set and cut to six rows until the player asks for all. Buttons act through
 * Keepsakes or the play callback, and the outcome shows in later frames. An export is a game run
 * with extra arguments: export_button records which replay it is for, polls the end of that game's
 * log for a percentage while the process runs, and once it ends clears the record and looks for
 * the video on disk again.
 */
#include "launcher/pages/saved_cards.h"

#include <SDL.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "launcher/app/game_files.h"
#include "launcher/library/keepsakes.h"
#include "launcher/library/log_report.h"
#include "launcher/pages/card.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"
#include "shared/service/percent_encoding.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

constexpr size_t kRowsShown = 6;
// Only the log's end is read, so a poll costs the same however long the log grows.
constexpr size_t kLogTailBytes = 4096;
constexpr uint64_t kPollEveryMs = 500;
constexpr float kWidest = 12.0f / 7.0f;

// Opens at the end to learn the size, then reads back at most 4096 bytes: a log of 10000 is read
// from 5904. The text can begin in the middle of a line. A file that can't be opened gives an
// empty text.
std::string log_tail(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  const std::streamoff from = size > static_cast<std::streamoff>(kLogTailBytes) ? size - kLogTailBytes : 0;
  in.seekg(from);
  std::string text(static_cast<size_t>(size - from), '\0');
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  // Keeps only what was really read, in case the file became shorter after its size was taken.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// The "{} of {} shown" row with its Show all / Show fewer button.
void shown_row(const Card& card, size_t drawn, size_t all, bool& show_all, const char* more, const char* fewer) {
  const std::string label = recomp::i18n::TrFormat("{} of {} shown", {std::to_string(drawn), std::to_string(all)});
  setting_row(card, false, label.c_str(), nullptr, 110, 28, [&](ImVec2) {
    // The rows above are already drawn by now, so the flipped flag takes effect in the next frame.
    if (ui::button(show_all ? fewer : more, ui::Kind::secondary, 110, true, 28)) show_all = !show_all;
  });
}

void error_line(const std::string& text, float width) {
  ui::gap(10);
  ui::text(text.c_str(), ui::Font::regular, 12.5f, ui::palette()->danger, width / ui::scale());
}

// Whether a game can start from a row: no check running, a usable file and its program present.
bool can_start(const SavedCardParts& parts, size_t slot) {
  const Slot& game = *parts.settings.slots[slot];
  {
    // The mutex covers the file and the check's result, which are read together so that they
    // belong to the same check. State 2 is a refused file.
    std::lock_guard<std::mutex> lock(parts.files.result_mutex);
    if (game.checking.load() || game.file.empty() || game.check.state == 2) return false;
  }
  return game.has_program();
}

}  // namespace

// Fills the box unless the shape is extreme. Ratios from 1 to 12:7 are stretched or squeezed to
// the box with nothing cut, so a square picture also covers all of 80 x 60.
PictureFit fit_picture(int width, int height, float box_w, float box_h) {
  PictureFit fit;
  fit.max = ImVec2(box_w, box_h);
  // An unknown size gets the whole box and the whole picture, and never reaches the division.
  if (width <= 0 || height <= 0) return fit;
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  if (ratio > kWidest) {
    // The share of the width that stays: 1920 x 1080 has a ratio of 1.778, so about 0.964 is kept
    // and uv runs from 0.018 to 0.982, the same cut on both sides.
    const float kept = kWidest / ratio;
    fit.uv0.x = (1 - kept) / 2;
    fit.uv1.x = 1 - fit.uv0.x;
  } else if (ratio < 1) {
    // Full height, narrower width: 300 x 400 in an 80 x 60 box is drawn 45 wide, from 17.5 to
    // 62.5.
    const float shown = box_h * ratio;
    fit.min.x = (box_w - shown) / 2;
    fit.max.x = fit.min.x + shown;
  }
  return fit;
}

std::string scene_line(int32_t kind, const std::string& stage, double seconds, int64_t time) {
  std::string line;
  // Kind 1 is a clip and uses the seconds, kind 2 a whole stage and uses the stage's name if it
  // has one; every other value reads as a plain scene.
  if (kind == 1) {
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", seconds);
    line = recomp::i18n::TrFormat("Clip, {} seconds", {number});
  } else if (kind == 2) {
    line = stage.empty() ? std::string(recomp::i18n::Tr("Whole stage")) : recomp::i18n::TrFormat("Whole stage: {}", {stage});
  } else {
    line = recomp::i18n::Tr("Scene");
  }
  const std::time_t when = static_cast<std::time_t>(time);
  std::tm local{};
  char date[32] = {};
  // If the time can't be converted, date stays the empty text it was set to and the line ends
  // after the separator.
  if (localtime_r(&when, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
  return line + " · " + date;
}

// Searches from the end, so earlier progress lines don't matter. On false the percentage is left
// untouched, which lets the caller go on showing the last good one.
bool export_progress(const std::string& log_tail, int& percent) {
  const size_t at = log_tail.rfind("export: ");
  if (at == std::string::npos) return false;
  unsigned done = 0, total = 0;
  if (std::sscanf(log_tail.c_str() + at, "export: %u/%u", &done, &total) != 2 || total == 0) return false;
  // 300/1200 gives 25, and 1200/1200 gives 99, not 100: the end of an export is told by the
  // process ending, not by this number. The product is taken in 64 bits because done * 100 can
  // overflow 32.
  percent = static_cast<int>(std::min<uint64_t>(uint64_t(done) * 100 / total, 99));
  return true;
}

void scenes_card(const SavedCardParts& parts, float width) {
  Keepsakes& kept = parts.keepsakes;
  const auto& slots = parts.settings.slots;
  const Library* library = kept.library();
  card_heading("SAVED SCENES", 0);
  ImGui::PushID("scenes");
  Card card = open_card(width, false);
  std::vector<const SavedScene*> shown;
  for (const SavedScene& scene : kept.scenes) {
    if (kept.saved_game.empty() || slots[scene.slot]->id == kept.saved_game) shown.push_back(&scene);
  }
  if (shown.empty()) {
    // The help text is shown only after the search has finished and when there is a library to
    // take it from; before that the row just says it is looking.
    const char* note = kept.looked && library ? library->scenes_help.c_str() : nullptr;
    setting_row(card, true, kept.looked ? "No scenes saved yet" : "Looking…", note, 0, 0, nullptr);
  }
  const size_t drawn = kept.show_all_scenes ? shown.size() : std::min(shown.size(), kRowsShown);
  const ui::Palette& p = *ui::palette();
  for (size_t i = 0; i < drawn; ++i) {
    const SavedScene& scene = *shown[i];
    ImGui::PushID(scene.saved.folder.c_str());
    if (i > 0) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // Drawn by hand across the card, picture included, because the row itself covers only the
      // part beside the picture and is passed as a first row each time.
      ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x + ui::px(18), at.y),
                                                ImVec2(at.x + width - ui::px(18), at.y + divider_thickness()), p.border);
      ImGui::Dummy(ImVec2(width, divider_thickness()));
    }
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float box_x = top.x + ui::px(18);
    const float box_w = ui::px(80), box_h = ui::px(60);
    // The row's text sits right of the picture: a narrower card whose left edge is past the box.
    Card beside = card;
    beside.origin.x = box_x + box_w;
    // Takes off the 18 margin and the 80 box: at scale 1 a card of 600 leaves 502 for the text and
    // button.
    beside.width = width - (beside.origin.x - top.x);
    ImGui::SetCursorScreenPos(ImVec2(beside.origin.x, top.y));
    const std::string note = scene_line(scene.saved.kind, scene.saved.stage, scene.saved.seconds, scene.saved.time);
    const bool this_one = !kept.opening.empty() && kept.opening == scene.saved.folder;
    setting_row(beside, true, slots[scene.slot]->title.c_str(), note.c_str(), 110, 36, [&](ImVec2) {
      // One scene opens at a time: every Open button is disabled while the job is pending, and
      // only the row being opened changes its label.
      if (ui::button(this_one ? "Opening…" : "Open", ui::Kind::secondary, 110, !kept.open_job.valid(), 36)) {
        kept.open_scene(scene.saved);
      }
    });
    // The row is as tall as its text needs but never less than the picture plus 20, which is 80 at
    // scale 1.
    const float bottom = std::max(ImGui::GetCursorScreenPos().y, top.y + box_h + ui::px(20));
    // Centres the picture in the final height, which is why it is drawn after the text: a row of
    // 100 puts the box 20 down. Rounding keeps it on whole pixels.
    const ImVec2 box_min(box_x, top.y + std::round((bottom - top.y - box_h) / 2));
    const ImVec2 box_max(box_min.x + box_w, box_min.y + box_h);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The plain box lies under the picture and is what remains when there is no texture.
    list->AddRectFilled(box_min, box_max, p.control, ui::px(6));
    // Rows scrolled out of view don't ask for their picture.
    if (ImGui::IsRectVisible(box_min, box_max)) {
      if (SDL_Texture* texture = kept.scene_picture(scene.saved.picture.string())) {
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        if (w > 0 && h > 0) {
          const PictureFit fit = fit_picture(w, h, box_w, box_h);
          list->AddImageRounded(static_cast<ImTextureID>(texture), ImVec2(box_min.x + fit.min.x, box_min.y + fit.min.y),
                                ImVec2(box_min.x + fit.max.x, box_min.y + fit.max.y), fit.uv0, fit.uv1, IM_COL32_WHITE,
                                ui::px(6));
        }
      }
    }
    // The cursor was moved to the right for the text; this puts it back at the card's left edge
    // below the picture, and the empty item makes ImGui count that position in the layout.
    ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
    ImGui::Dummy(ImVec2(width, 0));
    ImGui::PopID();
  }
  if (shown.size() > kRowsShown) shown_row(card, drawn, shown.size(), kept.show_all_scenes, "Show all##scenes", "Show fewer##scenes");
  end_card(card);
  ImGui::PopID();
  if (!kept.open_error.empty()) error_line(recomp::i18n::tr_string(kept.open_error), width);
  ui::gap(24);
}

namespace {

// Shows one of three buttons: the percentage while this replay is being exported, Show video when
// its file exists, or Export.
void export_button(const SavedCardParts& parts, const SavedReplay& replay, bool running) {
  Keepsakes& kept = parts.keepsakes;
  const auto& slots = parts.settings.slots;
  const Library* library = kept.library();
  const fs::path video = Keepsakes::replay_video(replay.path);
  // Slot and path must both match, since other replays of the same game are drawn while it
  // exports.
  if (kept.export_slot == static_cast<long>(replay.slot) && kept.export_match == replay.path) {
    if (running) {
      const uint64_t now = kept.now_ms();
      // This runs every frame, so the log is read at most once in 500 ms and the stored percentage
      // is drawn in between.
      if (now - kept.export_polled >= kPollEveryMs) {
        kept.export_polled = now;
        export_progress(log_tail(slots[replay.slot]->folder / "logs" / "game.log"), kept.export_percent);
      }
      const std::string label = std::to_string(kept.export_percent) + "%##export";
      ui::button(label.c_str(), ui::Kind::secondary, 110, false, 36);
      return;
    }
    kept.clear_export();
    // The game has ended, so the remembered answers are dropped and the lookup below asks the disk
    // whether the video is there now.
    kept.videos_known.clear();
  }
  // The answer is remembered by replay path, which saves a disk query per row and frame; a video
  // added or deleted by other means is noticed only once the map is cleared.
  auto known = kept.videos_known.find(replay.path);
  if (known == kept.videos_known.end()) {
    std::error_code ec;
    const fs::file_status status = fs::status(video, ec);
    // A status of none means the query failed and counts as no video. The error code is passed so
    // that a failure doesn't throw.
    const bool exists = status.type() != fs::file_type::none && status.type() != fs::file_type::not_found;
    known = kept.videos_known.emplace(replay.path, exists).first;
  }
  if (known->second) {
    if (ui::button("Show video", ui::Kind::secondary, 110, true, 36) && parts.runs.interactive) {
      SDL_OpenURL(file_url(video).c_str());
    }
    return;
  }
  // An export_slot of -1 means no export is under way. Only one can be recorded, so the buttons of
  // other games wait as well.
  if (ui::button("Export", ui::Kind::secondary, 110, !running && kept.export_slot == -1, 36)) {
    kept.match_slot = static_cast<long>(replay.slot);
    kept.clear_export();
    kept.export_slot = static_cast<long>(replay.slot);
    kept.export_match = replay.path;
    kept.export_video = video;
    // The library pointer is set here, because this button is drawn only when replays_card found
    // an export option in it.
    parts.play(replay.slot, {library->replay_option, replay.path.string(), library->export_option, video.string()}, false);
    // No process after the call means the start failed; without this the record would linger until
    // this row was drawn again, and other Export buttons would stay disabled.
    if (!slots[replay.slot]->process.running()) kept.clear_export();
  }
}

void replay_watch_button(const SavedCardParts& parts, bool watch_shown, bool exporting, bool running,
                         const SavedReplay& replay, bool export_shown) {
  Keepsakes& kept = parts.keepsakes;
  const Library* library = kept.library();
  if (watch_shown) {
    // Exporting is judged by game, so every replay of that game says so, while the percentage
    // appears only on the one being exported.
    const char* label = exporting ? "Exporting##watch" : running ? "Running" : "Watch";
    if (ui::button(label, ui::Kind::secondary, 110, !running, 36)) {
      kept.match_slot = static_cast<long>(replay.slot);
      parts.play(replay.slot, {library->replay_option, replay.path.string()}, false);
    }
  }
  if (export_shown) {
    ImGui::SameLine(0, ui::px(10));
    export_button(parts, replay, running);
  }
}

}  // namespace

void replays_card(const SavedCardParts& parts, float width) {
  Keepsakes& kept = parts.keepsakes;
  const auto& slots = parts.settings.slots;
  const Library* library = kept.library();
  card_heading("REPLAYS", 0);
  ImGui::PushID("replays");
  Card card = open_card(width, false);
  std::vector<const SavedReplay*> shown;
  for (const SavedReplay& replay : kept.matches) {
    if (kept.saved_game.empty() || slots[replay.slot]->id == kept.saved_game) shown.push_back(&replay);
  }
  if (shown.empty()) {
    const char* note = kept.looked && library ? library->matches_help.c_str() : nullptr;
    setting_row(card, true, kept.looked ? "No matches kept yet" : "Looking…", note, 0, 0, nullptr);
  }
  const bool can_export = library && !library->export_option.empty();
  const size_t drawn = kept.show_all_matches ? shown.size() : std::min(shown.size(), kRowsShown);
  for (size_t i = 0; i < drawn; ++i) {
    const SavedReplay& replay = *shown[i];
    const Slot& slot = *slots[replay.slot];
    ImGui::PushID(replay.path.c_str());
    const bool running = slot.process.running();
    // A running game keeps its buttons whatever can_start would say, so an export's progress
    // doesn't vanish from its row.
    const bool buttons = replay.watchable && (running || can_start(parts, replay.slot));
    std::string note = replay.detail;
    if (replay.watchable && !buttons) {
      note += "\n";
      note += recomp::i18n::Tr("This game isn't set up: choose its file first.");
    }
    // 230 is two buttons of 110 with 10 between; without an export option it is Watch alone.
    const float control = buttons ? (can_export ? 230.0f : 110.0f) : 0.0f;
    setting_row(card, i == 0, slot.title.c_str(), note.c_str(), control, buttons ? 36 : 0, [&](ImVec2) {
      if (!buttons) return;
      const bool exporting = kept.export_slot == static_cast<long>(replay.slot) && running;
      replay_watch_button(parts, true, exporting, running, replay, can_export);
    });
    ImGui::PopID();
  }
  if (shown.size() > kRowsShown) {
    shown_row(card, drawn, shown.size(), kept.show_all_matches, "Show all##replays", "Show fewer##replays");
  }
  end_card(card);
  ImGui::PopID();
  // match_slot is the game last started from this card and negative when there is none. It is also
  // checked against the list's size before use.
  if (kept.match_slot >= 0 && static_cast<size_t>(kept.match_slot) < slots.size()) {
    const Slot& slot = *slots[static_cast<size_t>(kept.match_slot)];
    // A message on the slot comes first; a stop reason is shown only with a nonzero exit code.
    // Both wait until the process is no longer running.
    if (!slot.message.empty() && !slot.process.running()) {
      error_line(slot.title + ": " + slot.message, width);
    } else if (!slot.process.running() && slot.process.exit_code() != 0 && !slot.stopped_reason.empty()) {
      error_line(slot.title + ": " + slot.stopped_reason, width);
    }
  }
  ui::gap(24);
}

}  // namespace launcher
