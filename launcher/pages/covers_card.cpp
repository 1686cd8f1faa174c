/*
 * Draws the COVERS card: a button that opens the folder for the player's own pictures and, where
 * the library names a source, the download with its state. The download's state is kept in
 * LibraryPictures; this code starts it with start_covers, reads its counters on each draw and asks
 * it to end through covers_stop. covers_note puts that state into words and row_progress adds a
 * bar while it runs.
 */
#include "launcher/pages/covers_card.h"

#include <SDL.h>

#include <algorithm>

#include <imgui.h>

#include "launcher/app/game_runs.h"
#include "launcher/library/library_pictures.h"
#include "launcher/library/covers.h"
#include "launcher/library/log_report.h"
#include "launcher/pages/card.h"
#include "launcher/ui/progress.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/settings/file_replace.h"
#include "shared/i18n/i18n.h"
#include "shared/service/percent_encoding.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

constexpr uint32_t kProgressId = 0x636f7672;  // "covr"

// Called just before the folder is opened, so games.txt matches the current listing.
void write_covers_list(const LibraryPictures& pictures) {
  const fs::path folder = covers_folder(pictures.data_home());
  std::error_code ec;
  // With an error_code a failure does not throw, and a folder that already exists is not an error.
  fs::create_directories(folder, ec);
  const std::string text = covers_list(pictures.listing(), pictures.settings());
  recomp::ReplaceFile((folder / "games.txt").string(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The worker keeps its reasons in English; two of them carry a value after a fixed head.
std::string translated_status(const std::string& status) {
  // rfind from position 0 tests for the head at the start. "the answer was 404" is looked up as
  // "the answer was {}" with 404 put in; a status with neither head is translated whole.
  for (const char* head : {"the answer was ", "it could not be kept: "}) {
    const std::string text(head);
    if (status.rfind(text, 0) == 0) return recomp::i18n::TrFormat((text + "{}").c_str(), {status.substr(text.size())});
  }
  return recomp::i18n::tr_string(status);
}

}  // namespace

// Goes right after the row it belongs to, since it places itself from the cursor. The bar takes
// what the control column leaves: at scale 1, a card 800 wide with a control of 150 gives 800 - 36
// - 150 - 24 = 590.
void row_progress(const Card& card, uint32_t id, float fraction, float control_w) {
  const float inset = ui::px(18);
  const float column = card.width - 2 * inset - ui::px(control_w) - ui::px(24);
  ImGui::SetCursorScreenPos(ImVec2(card.origin.x + inset, ImGui::GetCursorScreenPos().y - ui::px(6)));
  // At least 40 wide in a narrow card. The width is divided by the scale because progress_bar is
  // given design pixels.
  ui::progress_bar(id, fraction, std::max(column, ui::px(40)) / ui::scale(), 6);
  ImGui::SetCursorScreenPos(ImVec2(card.origin.x, ImGui::GetCursorScreenPos().y));
  ui::gap(12);
}

// Three cases in order: a run under way, a run that has ended, and none so far.
std::string covers_note(const LibraryPictures& pictures) {
  const std::string status = pictures.covers_status();
  if (pictures.covers_running.load()) {
    return recomp::i18n::TrFormat("{} of {} games",
                                  {std::to_string(pictures.covers_done.load()), std::to_string(pictures.covers_total.load())});
  }
  // A run that stopped before it had counted any games leaves the total at 0, so the status is
  // checked as well.
  if (pictures.covers_total.load() > 0 || !status.empty()) {
    std::string note = recomp::i18n::TrFormat(
        "Downloaded {} covers; {} games have none there.",
        {std::to_string(pictures.covers_downloaded.load()), std::to_string(pictures.covers_missing.load())});
    if (!status.empty()) note += " " + recomp::i18n::TrFormat("Stopped: {}.", {translated_status(status)});
    return note;
  }
  const std::string name = pictures.library() ? recomp::i18n::tr_string(pictures.library()->cover_source_name) : std::string();
  return recomp::i18n::TrFormat(
      "The games' covers are downloaded from {} when the Library first shows covers. They are not part of this "
      "launcher.",
      {name});
}

void covers_card(LibraryPictures& pictures, const GameRuns& runs, float width) {
  const Library* library = pictures.library();
  const auto& slots = pictures.settings().slots;
  if (!library) return;
  card_heading("COVERS", 24);
  ImGui::PushID("covers");
  Card card = open_card(width, false);
  const std::string example = slots.empty() || slots.front()->id.empty() ? std::string("kestrune.png")
                                                                         : slots.front()->id + ".png";
  const std::string own_note = recomp::i18n::TrFormat(
      "A PNG named after a game (the folder's games.txt lists each one's name, as {}) is its cover, in place of any "
      "other. Tall ones look best, 2:3, as 600 x 900. Shown with Filter & Sort > Pictures > Cover.",
      {example});
  setting_row(card, true, "Your own covers", own_note.c_str(), 110, 36, [&](ImVec2) {
    // The button comes first in the condition, so it is drawn even when interactive is false; only
    // its action is held back.
    if (ui::button("Show", ui::Kind::secondary, 110, true, 36) && runs.interactive) {
      write_covers_list(pictures);
      SDL_OpenURL(file_url(covers_folder(pictures.data_home())).c_str());
    }
  });
  if (!library->cover_source.empty()) {
    // Read once, so the button and the bar agree within a frame.
    const bool running = pictures.covers_running.load();
    const std::string note = covers_note(pictures);
    setting_row(card, false, "Download covers", note.c_str(), 150, 36, [&](ImVec2) {
      if (running) {
        // Stopping is only a request: the label stays until the run itself ends.
        const char* label = pictures.covers_stop.load() ? "Stopping..." : "Stop";
        if (ui::button(label, ui::Kind::secondary, 150, true, 36)) pictures.covers_stop.store(true);
      } else if (ui::button("Download", ui::Kind::secondary, 150, true, 36) && runs.interactive) {
        pictures.start_covers((SDL_GetModState() & KMOD_SHIFT) != 0);
      }
    });
    if (running) {
      const int32_t total = pictures.covers_total.load();
      // A total of 0 gives an empty bar instead of a division by zero; 30 of 120 gives 0.25.
      const float fraction = total > 0 ? static_cast<float>(pictures.covers_done.load()) / static_cast<float>(total) : 0.0f;
      row_progress(card, kProgressId, fraction, 150);
    }
  }
  end_card(card);
  ImGui::PopID();
}

}  // namespace launcher
