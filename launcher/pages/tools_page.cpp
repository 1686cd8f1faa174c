#include "launcher/pages/tools_page.h"

#include <SDL.h>

#include <algorithm>
#include <set>

#include <imgui.h>

#include "launcher/app/app.h"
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

bool scenes_offered(const App& app) {
  return app.library && !file_beside(app.launcher_folder, app.library->scene_viewer).empty();
}

bool matches_offered(const App& app) {
  return app.library && app.library->replay_finder && !app.library->replay_option.empty();
}

}  // namespace

std::string tool_note(const App& app, const Tool& tool) {
  if (app.tool == &tool) {
    const int32_t ended = app.tool_ok + app.tool_failed + app.tool_skipped;
    std::string note = recomp::i18n::TrFormat("{} of {} games", {std::to_string(ended), std::to_string(app.tool_total)});
    for (const auto& [slot, process] : app.tool_running) note += " · " + app.slots[slot]->title;
    return note;
  }
  if (app.last_tool == &tool && !app.tool_result.empty()) {
    return std::string(recomp::i18n::Tr(tool.description.c_str())) + "\n" + app.tool_result;
  }
  return tool.description;
}

void saved_game_entries(const App& app, std::vector<std::string>& names, std::vector<std::string>& ids) {
  std::set<size_t> with_things;
  for (const App::SavedScene& scene : app.scenes) with_things.insert(scene.slot);
  for (const App::SavedReplay& replay : app.matches) with_things.insert(replay.slot);
  names = {"All games"};
  ids = {""};
  for (size_t index : app.order) {
    if (!with_things.count(index) || index >= app.slots.size()) continue;
    names.push_back(app.slots[index]->title);
    ids.push_back(app.slots[index]->id);
  }
}

void App::saved_game_chooser() {
  std::vector<std::string> names, ids;
  saved_game_entries(*this, names, ids);
  int chosen = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == saved_game) chosen = static_cast<int>(i);
  }
  saved_game = ids[static_cast<size_t>(chosen)];
  if (names.size() <= 2) return;
  if (ui::dropdown("##saved-game", names, &chosen, 300)) {
    saved_game = ids[static_cast<size_t>(chosen)];
    show_all_scenes = false;
    show_all_matches = false;
  }
  ui::gap(20);
}

void App::tools_page(float width) {
  const bool scenes_shown = scenes_offered(*this);
  const bool matches_shown = matches_offered(*this);
  if (scenes_shown || matches_shown) {
    saved_look();
    saved_game_chooser();
  }
  if (scenes_shown) scenes_card(width);
  if (matches_shown) replays_card(width);
  tools_card(width);
  launcher::covers_card(pictures, runs, width);
  if (!log_message) log_message = std::make_shared<LogMessage>();
  files_card(*this, *log_message, width);
}

void App::tools_card(float width) {
  if (!library) return;
  std::vector<std::pair<const Tool*, fs::path>> rows;
  for (const Tool& entry : library->tools) {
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
        if (ui::button(entry->button.c_str(), ui::Kind::secondary, 150, true, 36) && interactive) {
          SDL_OpenURL(file_url(file).c_str());
        }
      });
    } else {
      const bool current = tool == entry;
      const std::string note = tool_note(*this, *entry);
      setting_row(card, first, entry->name.c_str(), note.c_str(), 150, 36, [&](ImVec2) {
        if (current) {
          if (ui::button(tool_queue.empty() ? "Finishing..." : "Stop", ui::Kind::secondary, 150, true, 36)) {
            tool_queue.clear();
          }
        } else if (ui::button(entry->button.c_str(), ui::Kind::secondary, 150, true, 36) && !tool) {
          tool_start(*entry);
        }
      });
      if (current) {
        const int32_t ended = tool_ok + tool_failed + tool_skipped;
        row_progress(card, kProgressId, tool_total > 0 ? static_cast<float>(ended) / tool_total : 0.0f, 150);
      }
    }
    first = false;
    ImGui::PopID();
  }
  end_card(card);
}

void App::tool_start(const Tool& chosen) {
  tool = nullptr;
  tool_queue.clear();
  tool_running.clear();
  tool_total = tool_ok = tool_failed = tool_skipped = 0;
  tool_result.clear();
  tool = &chosen;
  // The checks the workers finished say which games are set up; a disc is never read again here.
  for (size_t index : order) {
    if (index >= slots.size()) continue;
    const Slot& slot = *slots[index];
    if (!slot.has_program()) continue;
    std::lock_guard<std::mutex> lock(result_mutex);
    if (slot.file.empty() || slot.checking.load() || slot.check.state == 2) continue;
    tool_queue.push_back(index);
  }
  std::reverse(tool_queue.begin(), tool_queue.end());
  tool_total = static_cast<int32_t>(tool_queue.size());
}

void App::tool_step() {
  if (!tool) return;
  for (auto it = tool_running.begin(); it != tool_running.end();) {
    if (it->second->running()) {
      ++it;
      continue;
    }
    const int32_t code = it->second->exit_code();
    if (code == 0) {
      ++tool_ok;
    } else if (code == tool->expected_code) {
      ++tool_skipped;
    } else {
      ++tool_failed;
    }
    it = tool_running.erase(it);
  }
  const size_t at_once = static_cast<size_t>(std::max(tool->parallel, 1));
  while (!tool_queue.empty() && tool_running.size() < at_once) {
    const size_t index = tool_queue.back();
    tool_queue.pop_back();
    Slot& slot = *slots[index];
    std::error_code ec;
    if (slot.description->saves_folder) fs::create_directories(slot.folder / "saves", ec);
    fs::create_directories(slot.folder / "logs", ec);
    std::vector<std::string> arguments = arguments_for(ini, slot.target());
    arguments.insert(arguments.end(), tool->arguments.begin(), tool->arguments.end());
    auto process = std::make_unique<GameProcess>();
    std::string error;
    if (process->start(slot.program(), arguments, slot.folder, error, slot.folder / "logs" / "tool.log")) {
      tool_running.emplace_back(index, std::move(process));
    } else {
      ++tool_failed;
    }
  }
  if (tool_queue.empty() && tool_running.empty()) {
    tool_result = recomp::i18n::TrFormat("Done: {} of {} games",
                                         {std::to_string(tool_ok), std::to_string(tool_total - tool_skipped)});
    if (tool_failed != 0) {
      tool_result += " " + recomp::i18n::TrFormat("({} could not be done: each one's logs/tool.log says why)",
                                                  {std::to_string(tool_failed)});
    }
    last_tool = tool;
    tool = nullptr;
  }
}

}  // namespace launcher
