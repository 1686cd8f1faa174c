/*
 * Draws the card for a game's file: its path, the outcome of its check, the buttons to clear or
 * choose it and, when the check found several versions, a drop-down for the one played. It works
 * from a copy of the check taken under the result lock, and hands each change to GameFiles. The
 * drop-down and the message both resolve the played version through file_version, so they agree.
 */
#include "launcher/pages/file_card.h"

#include <imgui.h>

#include <mutex>
#include <vector>

#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/progress.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {

std::string file_version_key(const Slot& slot) {
  // A file_key of "disc" gives "disc_version"; a null one gives "_version".
  return std::string(slot.description->file_key ? slot.description->file_key : "") + "_version";
}

size_t GameFiles::file_version(size_t index, const FileCheck& check) const {
  const Slot& slot = settings_.slot(index);
  // The settings hold a version's key rather than its position, so a changed order of versions
  // still finds it. An empty or unknown key falls back to the check's default.
  const std::string stored = settings_.ini.get(slot.section, file_version_key(slot));
  if (!stored.empty()) {
    for (size_t i = 0; i < check.versions.size(); ++i) {
      if (check.versions[i].key == stored) return i;
    }
  }
  return check.default_version;
}

std::string GameFiles::file_message(size_t index, const FileCheck& check) const {
  const size_t played = file_version(index, check);
  // A version's own message is used when it differs from the default and has one; the bounds test
  // covers a default_version outside the list. Otherwise the check's general message is shown.
  if (played != check.default_version && played < check.versions.size() && !check.versions[played].message.empty()) {
    return recomp::i18n::tr_string(check.versions[played].message);
  }
  return shown_check_message(check);
}

void file_card(GameFiles& files, size_t index, float width) {
  Slot& slot = files.settings().slot(index);
  const Description& d = *slot.description;
  const ui::Palette& p = *ui::palette();
  FileCheck check;
  std::string path;
  {
    // Path and check are copied together under the lock, so they belong to each other and the lock
    // is not held while drawing.
    std::lock_guard<std::mutex> lock(files.result_mutex);
    check = slot.check;
    path = slot.file;
  }
  // Read once, so the note, buttons and mark of this frame all follow the same state.
  const bool checking = slot.checking.load();
  const bool running = slot.process.running();
  const bool stored = !path.empty();

  card_heading(d.file_heading ? d.file_heading : "", 0);
  ImGui::PushID("file-card");
  Card card = open_card(width, false);
  const std::string label =
      ui::fit_start(stored ? path.c_str() : (d.file_missing ? d.file_missing : ""), ui::Font::regular, 14.0f,
                    width - ui::px(200));
  const std::string note = checking ? "Checking…" : stored ? files.file_message(index, check) : "";
  const bool with_clear = stored && !checking && !running;
  // With Clear the control is 230 wide: 90 for Clear, a gap of 10 and 130 for Choose.
  setting_row(card, true, label.c_str(), note.c_str(), with_clear ? 230 : 130, 36, [&](ImVec2) {
    if (with_clear) {
      if (ui::button("Clear", ui::Kind::secondary, 90, true, 36)) {
        // Removes the message under the card together with the file it was about.
        slot.file_note.clear();
        files.clear_game_file(index);
      }
      ImGui::SameLine(0, ui::px(10));
    }
    // SDL2 offers no system file dialog: mouse and gamepad both get the launcher's own chooser.
    if (ui::button("Choose…", ui::Kind::secondary, 130, !checking, 36)) files.open_browser(index, false);
  });

  if (stored && !checking) {
    // Inside the card, in the padding before the row's text: a page at the window's edge cuts off
    // anything left of the card.
    const ImVec2 centre(card.origin.x + ui::px(9), card.origin.y + ui::px(24));
    // State 2 gets the cross, 0 the check mark in the success colour, and other states the check
    // mark in the accent colour.
    if (check.state == 2) {
      ui::cross_mark(centre, ui::px(12), p.danger);
    } else {
      ui::check_mark(centre, ui::px(12), check.state == 0 ? p.success : p.accent);
    }
  }

  // A single version leaves nothing to choose, so the row needs at least two.
  if (!checking && check.state != 2 && check.versions.size() >= 2) {
    std::vector<std::string> labels;
    for (const FileCheck::Version& v : check.versions) labels.push_back(v.name);
    int chosen = static_cast<int>(files.file_version(index, check));
    setting_row(card, false, d.version_label ? d.version_label : "", "Which of those found is played.", 230, 36,
                [&](ImVec2) {
                  if (ui::dropdown("##file-version", labels, &chosen, 230) && chosen >= 0 &&
                      static_cast<size_t>(chosen) < check.versions.size()) {
                    // Stores the key, which file_version looks up again on the next frame.
                    files.set_file_version(index, check.versions[static_cast<size_t>(chosen)].key);
                  }
                });
  }
  end_card(card);
  ImGui::PopID();
  // Drawn after the card is closed, so the message stands below it and survives until the note is
  // cleared.
  if (!slot.file_note.empty()) {
    ui::gap(10);
    ui::text(slot.file_note.c_str(), ui::Font::regular, 12.5f, p.danger, width / ui::scale());
  }
}

}  // namespace launcher
