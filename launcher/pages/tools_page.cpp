/*
 * Draws the tools page and carries out the run of a tool over many games. A run lives in GameRuns:
 * tool_start fills a queue, repeated calls of tool_step count ended processes and start queued
 * ones, and tools_card reads the same counters for its note and progress bar. While runs.tool is
 * set, the card won't start another run; tool_step clears it once the queue and the running list
 * are both empty. The chooser for saved things is separate and works through the filter held in
 * Keepsakes.
 */
#include "launcher/pages/tools_page.h"

#include <SDL.h>

#include <algorithm>
#include <set>

#include <imgui.h>

#include "launcher/app/game_files.h"
#include "launcher/app/library_order.h"
#include "launcher/library/keepsakes.h"
#include "launcher/library/library_pictures.h"
#include "launcher/app/game_args.h"
#include "launcher/library/log_report.h"
#include "launcher/library/saved_things.h"
#include "launcher/pages/card.h"
#include "launcher/pages/covers_card.h"
#include "launcher/pages/settings_cards.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/service/percent_encoding.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

constexpr uint32_t kProgressId = 0x746f6f6c;  // "tool"

bool scenes_offered(const Keepsakes& kept) {
  return kept.library() && !file_beside(kept.launcher_folder(), kept.library()->scene_viewer).empty();
}

bool matches_offered(const Keepsakes& kept) {
  return kept.library() && kept.library()->replay_finder && !kept.library()->replay_option.empty();
}

}  // namespace

std::string tool_note(const GameRuns& runs, const Tool& tool) {
  // Tools are told apart by address, so a Tool must stay in place in the library's list while runs
  // points to it.
  if (runs.tool == &tool) {
    // Failed and skipped games count as ended: 4 done, 1 failed and 2 skipped of 10 reads "7 of 10
    // games".
    const int32_t ended = runs.tool_ok + runs.tool_failed + runs.tool_skipped;
    std::string note = recomp::i18n::TrFormat("{} of {} games", {std::to_string(ended), std::to_string(runs.tool_total)});
    for (const auto& [slot, process] : runs.tool_running) note += " · " + runs.settings().slots[slot]->title;
    return note;
  }
  if (runs.last_tool == &tool && !runs.tool_result.empty()) {
    return std::string(recomp::i18n::Tr(tool.description.c_str())) + "\n" + runs.tool_result;
  }
  return tool.description;
}

void saved_game_entries(const Keepsakes& kept, const LibraryOrder& listing, const GameSettings& settings,
                        std::vector<std::string>& names, std::vector<std::string>& ids) {
  // Collecting the slots in a set first gives a game with several scenes and matches a single
  // entry; the walk through listing.order then sets the display order.
  std::set<size_t> with_things;
  for (const SavedScene& scene : kept.scenes) with_things.insert(scene.slot);
  for (const SavedReplay& replay : kept.matches) with_things.insert(replay.slot);
  names = {"All games"};
  ids = {""};
  for (size_t index : listing.order) {
    if (!with_things.count(index) || index >= settings.slots.size()) continue;
    names.push_back(settings.slots[index]->title);
    ids.push_back(settings.slots[index]->id);
  }
}

void saved_game_chooser(Keepsakes& kept, const LibraryOrder& listing, const GameSettings& settings) {
  std::string& saved_game = kept.saved_game;
  std::vector<std::string> names, ids;
  saved_game_entries(kept, listing, settings, names, ids);
  int chosen = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == saved_game) chosen = static_cast<int>(i);
  }
  // If the filtered game no longer has saved things, chosen is still 0 and the filter falls back
  // to all games, even when the dropdown isn't drawn.
  saved_game = ids[static_cast<size_t>(chosen)];
  // Two names are "All games" and one game, which leaves nothing to choose.
  if (names.size() <= 2) return;
  if (ui::dropdown("##saved-game", names, &chosen, 300)) {
    saved_game = ids[static_cast<size_t>(chosen)];
    kept.show_all_scenes = false;
    kept.show_all_matches = false;
  }
  ui::gap(20);
}

void tools_page(const ToolsPageParts& parts, float width) {
  Keepsakes& kept = parts.saved.keepsakes;
  const bool scenes_shown = scenes_offered(kept);
  const bool matches_shown = matches_offered(kept);
  if (scenes_shown || matches_shown) {
    kept.saved_look();
    saved_game_chooser(kept, parts.listing, parts.saved.settings);
  }
  if (scenes_shown) scenes_card(parts.saved, width);
  if (matches_shown) replays_card(parts.saved, width);
  tools_card(parts, width);
  covers_card(parts.pictures, parts.runs, width);
  if (!parts.log_message) parts.log_message = std::make_shared<LogMessage>();
  files_card(parts.host, *parts.log_message, width);
}

void tools_card(const ToolsPageParts& parts, float width) {
  const Library* library = parts.saved.keepsakes.library();
  const std::filesystem::path& launcher_folder = parts.saved.keepsakes.launcher_folder();
  GameRuns& runs = parts.runs;
  if (!library) return;
  std::vector<std::pair<const Tool*, fs::path>> rows;
  for (const Tool& entry : library->tools) {
    // Arguments decide the kind of tool. With them it runs over the games; without them its file
    // is opened, and the row is left out when that file isn't found beside the launcher.
    if (!entry.arguments.empty()) {
      rows.emplace_back(&entry, fs::path());
      continue;
    }
    const fs::path file = file_beside(launcher_folder, entry.file);
    if (!file.empty()) rows.emplace_back(&entry, file);
  }
  if (rows.empty()) return;
  card_heading("TOOLS", 24);
  Card card = open_card(width, false);
  bool first = true;
  for (const auto& row : rows) {
    const Tool* entry = row.first;
    const fs::path& file = row.second;
    ImGui::PushID(entry->name.c_str());
    if (entry->arguments.empty()) {
      setting_row(card, first, entry->name.c_str(), entry->description.c_str(), 150, 36, [&](ImVec2) {
        if (ui::button(entry->button.c_str(), ui::Kind::secondary, 150, true, 36) && runs.interactive) {
          SDL_OpenURL(file_url(file).c_str());
        }
      });
    } else {
      const bool current = runs.tool == entry;
      const std::string note = tool_note(runs, *entry);
      setting_row(card, first, entry->name.c_str(), note.c_str(), 150, 36, [&](ImVec2) {
        if (current) {
          if (ui::button(runs.tool_queue.empty() ? "Finishing..." : "Stop", ui::Kind::secondary, 150, true, 36)) {
            // Stopping only empties the queue. Processes already started run to their end, and the
            // button reads "Finishing..." until tool_step has counted them.
            runs.tool_queue.clear();
          }
        } else if (ui::button(entry->button.c_str(), ui::Kind::secondary, 150, true, 36) && !runs.tool) {
          tool_start(runs, parts.listing, parts.saved.files, *entry);
        }
      });
      if (current) {
        const int32_t ended = runs.tool_ok + runs.tool_failed + runs.tool_skipped;
        row_progress(card, kProgressId, runs.tool_total > 0 ? static_cast<float>(ended) / runs.tool_total : 0.0f, 150);
      }
    }
    first = false;
    ImGui::PopID();
  }
  end_card(card);
}

// Resets the counters and fills the queue, but starts no process; that is left to tool_step. With
// no game set up the queue stays empty, and the next step ends the run with "Done: 0 of 0 games".
void tool_start(GameRuns& runs, const LibraryOrder& listing, const GameFiles& files, const Tool& chosen) {
  const auto& slots = runs.settings().slots;
  runs.tool = nullptr;
  runs.tool_queue.clear();
  runs.tool_running.clear();
  runs.tool_total = runs.tool_ok = runs.tool_failed = runs.tool_skipped = 0;
  runs.tool_result.clear();
  runs.tool = &chosen;
  // The checks the workers finished say which games are set up; a disc is never read again here.
  for (size_t index : listing.order) {
    if (index >= slots.size()) continue;
    const Slot& slot = *slots[index];
    if (!slot.has_program()) continue;
    std::lock_guard<std::mutex> lock(files.result_mutex);
    // Games with no file, a check under way or check state 2 are left out here, so they aren't
    // part of tool_total either.
    if (slot.file.empty() || slot.checking.load() || slot.check.state == 2) continue;
    runs.tool_queue.push_back(index);
  }
  // tool_step takes from the back, so the reversal keeps the launcher's order: 3, 1, 2 is stored
  // as 2, 1, 3 and game 3 starts first.
  std::reverse(runs.tool_queue.begin(), runs.tool_queue.end());
  runs.tool_total = static_cast<int32_t>(runs.tool_queue.size());
}

void tool_step(GameRuns& runs) {
  auto& slots = runs.settings().slots;
  if (!runs.tool) return;
  // Ended processes are counted before new ones start, so a place that comes free is filled in the
  // same step.
  for (auto it = runs.tool_running.begin(); it != runs.tool_running.end();) {
    if (it->second->running()) {
      ++it;
      continue;
    }
    const int32_t code = it->second->exit_code();
    // Exit code 0 is success, the tool's expected_code counts the game as skipped, and anything
    // else is a failure. Since 0 is tested first, an expected_code of 0 never leads to a skip.
    if (code == 0) {
      ++runs.tool_ok;
    } else if (code == runs.tool->expected_code) {
      ++runs.tool_skipped;
    } else {
      ++runs.tool_failed;
    }
    it = runs.tool_running.erase(it);
  }
  // A parallel of 0 or less is raised to 1; with 0 the loop below would start nothing and a filled
  // queue would keep the run from ending.
  const size_t at_once = static_cast<size_t>(std::max(runs.tool->parallel, 1));
  while (!runs.tool_queue.empty() && runs.tool_running.size() < at_once) {
    const size_t index = runs.tool_queue.back();
    runs.tool_queue.pop_back();
    Slot& slot = *slots[index];
    std::error_code ec;
    if (slot.description->saves_folder) fs::create_directories(slot.folder / "saves", ec);
    fs::create_directories(slot.folder / "logs", ec);
    std::vector<std::string> arguments = arguments_for(runs.settings().ini, slot.target());
    arguments.insert(arguments.end(), runs.tool->arguments.begin(), runs.tool->arguments.end());
    auto process = std::make_unique<GameProcess>();
    std::string error;
    if (process->start(slot.program(), arguments, slot.folder, error, slot.folder / "logs" / "tool.log")) {
      runs.tool_running.emplace_back(index, std::move(process));
    } else {
      // A failed start takes no place in tool_running, so the loop goes straight on to the next
      // queued game.
      ++runs.tool_failed;
    }
  }
  if (runs.tool_queue.empty() && runs.tool_running.empty()) {
    // Skipped games come off the total: of 10, with 6 done, 1 failed and 3 skipped, it reads
    // "Done: 6 of 7 games". Games dropped by Stop stay in the total.
    runs.tool_result = recomp::i18n::TrFormat("Done: {} of {} games",
                                         {std::to_string(runs.tool_ok), std::to_string(runs.tool_total - runs.tool_skipped)});
    if (runs.tool_failed != 0) {
      runs.tool_result += " " + recomp::i18n::TrFormat("({} could not be done: each one's logs/tool.log says why)",
                                                  {std::to_string(runs.tool_failed)});
    }
    runs.last_tool = runs.tool;
    runs.tool = nullptr;
  }
}

}  // namespace launcher
