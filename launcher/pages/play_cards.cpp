/*
 * Draws the start of the game page afresh each frame from the slot's current state, keeping almost
 * nothing itself. The Play button asks play_enabled first and play_disabled_reason only on a no,
 * then picks at most one of the start message, that reason or the stopped note to show beneath.
 * Cards read a setting, draw it and, in the frame of the click, write the opposite value back
 * through GameSettings, the Ini or GameFiles. The check result is shared under result_mutex, so it
 * is copied out before use. Toggles marked global move to a card of their own in the library
 * layout.
 */
#include "launcher/pages/play_cards.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "launcher/app/data_folder.h"
#include "launcher/app/play_directly.h"
#include "launcher/pages/card.h"
#include "launcher/ui/fonts.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/feature_settings.h"
#include "shared/service/percent_encoding.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// The width comes in screen pixels, while ui::text gets it with the scale divided out: 900 pixels
// at scale 1.5 are passed on as 600.
void note_line(const std::string& text, uint32_t color, float width, float space) {
  ui::gap(space);
  ui::text(text.c_str(), ui::Font::regular, 12.5f, color, width / ui::scale());
}

}  // namespace

// Takes the check's state under the mutex and decides after letting it go; the checking flag and
// the process are asked without it. State 2 is a refused file. A file never checked does not block
// Play here.
bool play_enabled(const GameFiles& files, size_t index) {
  const GameSettings& settings = files.settings();
  const Slot& slot = settings.slot(index);
  int state;
  {
    std::lock_guard<std::mutex> lock(files.result_mutex);
    state = slot.check.state;
  }
  if (!slot.has_program() || state == 2 || slot.checking.load() || slot.process.running()) return false;
  // In the library layout a game may start beside others, so only its own process counts; in the
  // one-game layout any running game blocks Play.
  return settings.library() || !settings.any_running();
}

// Tests run from the cause that hides the others: a missing program or a running game gives no
// text, a check in progress comes next, and the check's result is looked at only once it is
// settled.
std::string play_disabled_reason(const GameFiles& files, size_t index) {
  const Slot& slot = files.settings().slot(index);
  if (!slot.has_program() || slot.process.running()) return {};
  if (slot.checking.load()) return recomp::i18n::Tr("Checking…");
  FileCheck check;
  bool stored = false;
  {
    std::lock_guard<std::mutex> lock(files.result_mutex);
    // Copied whole, so the message below is built and translated without holding the mutex.
    check = slot.check;
    stored = !slot.file.empty();
  }
  if (check.state != 2) return {};
  // With a file on record the text is about that file; without one it is the description's own
  // missing-file text, which may be null and then gives an empty reason.
  if (stored) return recomp::i18n::Tr(files.file_message(index, check).c_str());
  const char* missing = slot.description->file_missing;
  return missing ? recomp::i18n::Tr(missing) : std::string();
}

// Whether Play is enabled and whether the game runs are read once, before the button. The label
// and the returned value therefore describe the frame as it began, even when this very press
// starts the game.
bool play_button(const PlayParts& parts, size_t index, float width) {
  const Slot& slot = parts.files.settings().slot(index);
  const ui::Palette& p = *ui::palette();
  const bool enabled = play_enabled(parts.files, index);
  const bool running = slot.process.running();
  if (slot.description->features_line) {
    const std::string preset = recomp::Preset(slot.settings);
    const std::string line =
        preset == "pure"       ? recomp::i18n::TrFormat("Features: Pure (exactly as {})",
                                                        {recomp::i18n::Tr(slot.description->hardware_phrase
                                                                              ? slot.description->hardware_phrase
                                                                              : "")})
        : preset == "enhanced" ? std::string(recomp::i18n::Tr("Features: Enhanced"))
                               : std::string(recomp::i18n::Tr("Features: Custom"));
    ui::text(line.c_str(), ui::Font::regular, 12.5f, p.text_secondary);
    ui::gap(12);
  }
  // ImGui takes the ID from the ### part alone, so the button keeps its identity and focus when
  // the label changes from Play to Playing….
  if (ui::button(running ? "Playing…###play" : "Play###play", ui::Kind::primary, 200, enabled, 48)) {
    parts.actions.play(index, {}, false);
  }
  const std::string why_not = enabled ? std::string() : play_disabled_reason(parts.files, index);
  // Asks about the item drawn last, so no other item may come between this and the button. The
  // flag is needed because ImGui reports a disabled item as not hovered.
  if (!why_not.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::SetTooltip("%s", why_not.c_str());
  }
  // The item that had the focus when the launcher first showed it hands it to Play once Play can
  // be pressed, so a gamepad player starts on it unless they moved away first.
  if (parts.ui.start_item != 0) {
    const ImGuiID focused = GImGui->NavId;
    if (focused != parts.ui.start_item) {
      // Focus has moved elsewhere, so the hand-over is dropped for good. While the focus stays but
      // Play is disabled, start_item is kept and the next frame tries again.
      parts.ui.start_item = 0;
    } else if (enabled) {
      ui::focus_item();
      parts.ui.start_item = 0;
    }
  }

  // Nothing after this matters without a program: the message, stopped and feature notes are
  // skipped, and the value returned is false because play_enabled requires the program too.
  if (!slot.has_program()) {
    note_line(recomp::i18n::Tr("The game program wasn't found next to the launcher."), p.danger, width, 10);
    return enabled;
  }
  // One note at most from this chain: a message on the slot wins over the disabled reason, and an
  // old exit code counts only when neither is there. The process is asked again there, since the
  // press above may just have started it.
  if (!slot.message.empty()) {
    note_line(slot.message, p.danger, width, 10);
  } else if (!why_not.empty()) {
    note_line(why_not, p.danger, width, 10);
  } else if (const int32_t code = slot.process.exit_code();
             !slot.process.running() && code != 0 && !parts.runs.multi_next_code(code)) {
    // A Multi run's "next game" code is no failure: it earns no stopped note.
    stopped_note(parts, index, width);
  }
  // Stands outside the chain, so it can appear together with any of the notes above.
  if (!slot.feature_note.empty()) note_line(slot.feature_note, p.danger, width, 10);
  return enabled;
}

// Writes the summary, then an explanation if the exit code or reason has one, then the log's path
// with two buttons if a log was recorded. It does not test for a failure itself; play_button does
// so before calling.
void stopped_note(const PlayParts& parts, size_t index, float width) {
  const GameSettings& settings = parts.files.settings();
  const Slot& slot = settings.slot(index);
  const ui::Palette& p = *ui::palette();
  const int32_t code = slot.process.exit_code();
  ui::gap(10);
  const std::string name = settings.library() ? slot.title : recomp::i18n::Tr("The game");
  // The full stop is added here because exit_summary is also used without it as the issue's title
  // below. The gap is already made, hence the 0.
  note_line(exit_summary(name, code, slot.stopped_reason) + ".", p.danger, width, 0);
  const std::string explanation = exit_explanation(code, slot.stopped_reason);
  if (!explanation.empty()) note_line(explanation, p.text, width, 6);
  if (slot.stopped_log.empty()) return;
  note_line(recomp::i18n::TrFormat("To report it, open an issue on GitHub (Report below), say what you were doing, and "
                                   "attach this run's log: {}",
                                   {slot.stopped_log}),
            p.text_secondary, width, 6);
  // Keeps the two buttons' IDs apart from those of another game's note.
  ImGui::PushID(slot.id.c_str());
  ui::gap(8);
  const float row_left = ImGui::GetCursorScreenPos().x;
  // Opening a folder or a page reaches outside the launcher: only once the player uses it.
  if (ui::button("Show the log", ui::Kind::secondary, 150, true, 36) && parts.runs.interactive) {
    // Opens the folder that holds the log, not the log itself.
    SDL_OpenURL(file_url(fs::path(slot.stopped_log).parent_path().string()).c_str());
  }
  const char* report = "Report on GitHub";
  // The width the second button will need, worked out before it is drawn: its text plus 40, but at
  // least 180. At scale 1 a text of 150 gives 190 and one of 120 gives 180.
  const float report_width =
      std::max(ui::text_size(report, ui::Font::semibold, 14.0f).x + ui::px(40), ui::px(180));
  // Side by side only if both fit the column. At scale 1, with 150 for the first button, 10
  // between and 180 for the second, the column must be at least 340 wide; otherwise the second
  // goes below.
  if (ImGui::GetItemRectMax().x + ui::px(10) + report_width <= row_left + width) {
    ImGui::SameLine(0, ui::px(10));
  } else {
    ui::gap(8);
  }
  if (ui::button(report, ui::Kind::secondary, 180, true, 36) && parts.runs.interactive) {
    const std::string title = settings.library() ? slot.title : std::string("Kestrune");
    SDL_OpenURL(issue_address(exit_summary(title, code, slot.stopped_reason)).c_str());
  }
  ImGui::PopID();
}

void global_display_card(const PlayParts& parts, float width) {
  GameSettings& settings = parts.files.settings();
  if (!settings.library()) return;
  std::vector<std::pair<const Toggle*, size_t>> toggles;
  for (size_t index = 0; index < settings.slots.size(); ++index) {
    for (const Toggle& t : settings.slot(index).description->toggles) {
      if (!t.global) continue;
      bool taken = false;
      // Keys are C strings, so they are compared by content. If games 0 and 2 both have a key,
      // only the pair with game 0 is kept, and the switch is then read and written through slot 0.
      for (const auto& [other, slot] : toggles) taken = taken || std::strcmp(other->key, t.key) == 0;
      if (!taken) toggles.emplace_back(&t, index);
    }
  }
  // Checked before the heading, so an empty card never leaves a lone title.
  if (toggles.empty()) return;
  card_heading("DISPLAY", 24);
  Card card = open_card(width, false);
  bool first = true;
  for (const auto& entry : toggles) {
    // Named apart: a lambda may not capture a structured binding in every compiler this builds on.
    const auto* toggle = entry.first;
    const size_t index = entry.second;
    const bool on = settings.toggle_on(index, *toggle);
    const std::string id = std::string("##global_") + toggle->key;
    setting_row(card, first, toggle->label, toggle->help, 42, 24, [&](ImVec2) {
      if (ui::toggle(id.c_str(), on)) settings.set_toggle(index, *toggle, !on);
    });
    first = false;
  }
  end_card(card);
}

void display_cards(const PlayParts& parts, size_t index, float width) {
  GameFiles& files = parts.files;
  GameSettings& settings = files.settings();
  recomp::Ini& ini = settings.ini;
  Slot& slot = settings.slot(index);
  const Description& d = *slot.description;
  std::vector<const Toggle*> toggles;
  for (const Toggle& t : d.toggles) {
    // Global toggles are left to global_display_card in the library layout; in the one-game layout
    // that card draws nothing, so they stay in this list.
    if (!(settings.library() && t.global)) toggles.push_back(&t);
  }
  if (!toggles.empty()) {
    card_heading("DISPLAY", 24);
    Card card = open_card(width, false);
    bool first = true;
    for (const Toggle* t : toggles) {
      const bool on = settings.toggle_on(index, *t);
      const std::string id = std::string("##") + t->key;
      setting_row(card, first, t->label, t->help, 42, 24, [&](ImVec2) {
        if (ui::toggle(id.c_str(), on)) settings.set_toggle(index, *t, !on);
      });
      first = false;
    }
    end_card(card);
  }

  // The SOUND card needs a mute switch or at least one folder option.
  if (!d.mute_option && d.options.empty()) return;
  card_heading("SOUND", 24);
  Card card = open_card(width, false);
  bool first = true;
  if (d.mute_option) {
    // Anything but exactly "1" reads as not muted. The key belongs to the audio section and not to
    // the slot's, so one value serves every game.
    const bool muted = ini.get("audio", "muted") == "1";
    setting_row(card, true, "Muted",
                settings.library() ? "Start the games with no sound. A game's menu switches it back on."
                        : "Start the game with no sound. The game's menu switches it back on.",
                42, 24, [&](ImVec2) {
                  if (!ui::toggle("##muted", muted)) return;
                  // Flips the value that was drawn and saves at once, as Ini::set is followed by
                  // save_settings in the same frame.
                  ini.set("audio", "muted", muted ? "0" : "1");
                  save_settings(ini);
                });
    first = false;
  }
  for (size_t i = 0; i < d.options.size(); ++i) {
    const FolderOption& option = d.options[i];
    // Every option row has the same Clear and Choose… labels, so the index is what tells their IDs
    // apart.
    ImGui::PushID(static_cast<int>(i));
    const std::string folder = ini.get(slot.section, option.key);
    const bool chosen = !folder.empty();
    // A chosen folder takes the place of the help text, shortened to the column less 300 so that
    // it stays clear of the buttons.
    const std::string note = chosen ? ui::fit_start(folder.c_str(), ui::Font::regular, 12.5f, width - ui::px(300))
                                    : option.help;
    // The control's width is 230 with both buttons (90 for Clear, 10 between, 130 for Choose…) and
    // 130 with Choose… alone. A change to a button's width must be made here too.
    setting_row(card, first, option.label, note.c_str(), chosen ? 230 : 130, 36, [&](ImVec2) {
      if (chosen) {
        // An empty folder is how a choice is removed: chosen above is simply that the stored text
        // is not empty.
        if (ui::button("Clear", ui::Kind::secondary, 90, true, 36)) files.set_folder_choice(index, i, "");
        ImGui::SameLine(0, ui::px(10));
      }
      // The desktop's folder dialog where there is one, else the launcher's own chooser.
      if (ui::button("Choose…", ui::Kind::secondary, 130, true, 36)) {
        // The chooser is opened for the slot first, then told which option its answer belongs to,
        // and with a folder already chosen it lists that one.
        files.open_browser(index, true);
        files.chooser.option = static_cast<int>(i);
        if (chosen) files.list_folder(folder);
      }
    });
    first = false;
    ImGui::PopID();
  }
  end_card(card);
}

// Hands can_start on to the online card unchanged; play_enabled is not asked again here.
void play_cards(const PlayParts& parts, size_t index, float width, bool can_start) {
  const GameSettings& settings = parts.files.settings();
  if (settings.library() || !settings.slot(index).description->online_offered) parts.online_card(index, width, can_start);
  // Steam shortcuts can be added only where Steam's gaming mode runs; this platform's answer is no,
  // so the STEAM card is never drawn here.
}

}  // namespace launcher
