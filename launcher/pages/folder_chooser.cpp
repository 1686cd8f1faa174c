/*
 * Lists one folder at a time and turns a pick into a call on GameFiles. open_browser chooses the
 * starting folder, list_folder fills the shared FolderChooser, and browser draws that state each
 * frame. A row or button pressed during drawing is only noted as an Action and carried out after
 * the list has ended, because going into another folder replaces the entries being drawn. Moving
 * through folders leaves the popup open; cancelling or an accepted choice closes it.
 */
#include "launcher/pages/folder_chooser.h"

#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "launcher/app/game_files.h"
#include "launcher/app/page_state.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/list_items.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// Changes A to Z only and does not depend on the locale, so the bytes of UTF-8 names pass through
// unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

// Looks at what follows the last dot: "disc.tar.GZ" is tested as "gz". A name without a dot, or
// ending in one, is refused. The kinds must be lower-cased already, as accepted_kinds returns
// them.
bool kind_accepted(const std::string& name, const std::vector<std::string>& kinds) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return false;
  const std::string extension = lowered(name.substr(dot + 1));
  return std::find(kinds.begin(), kinds.end(), extension) != kinds.end();
}

// Where the chooser starts when no chosen file points anywhere.
fs::path home_folder() {
  // Tries HOME if it names a folder, then the current folder, and the root as a last resort, so
  // there is always somewhere to start.
  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (home && *home && fs::is_directory(home, ec)) return home;
  fs::path current = fs::current_path(ec);
  return ec ? fs::path("/") : current;
}

// What a row of the popup asked for this frame, carried out once the list is drawn.
enum class Action { none, cancel, use_folder, up, into, pick };

}  // namespace

// "CHD;cue" gives "chd" and "cue". Spaces are kept as part of a kind. A trailing ";" adds an empty
// kind, which matches no file because kind_accepted refuses empty extensions.
std::vector<std::string> accepted_kinds(const char* types) {
  if (!types) return {"*"};
  std::vector<std::string> kinds;
  std::string rest = lowered(types);
  for (size_t start = 0;;) {
    const size_t end = rest.find(';', start);
    kinds.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return kinds;
}

bool accepts_every_file(const std::vector<std::string>& kinds) {
  return std::find(kinds.begin(), kinds.end(), "*") != kinds.end();
}

// Used by std::sort, so it must stay a strict ordering. Bytes are compared unsigned, which puts
// non-ASCII names after ASCII ones, and a name that is the start of another comes first: "Disc"
// before "disc 2". Names that differ only in case count as equal.
bool shown_before(const FolderEntry& a, const FolderEntry& b) {
  if (a.folder != b.folder) return a.folder;
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(ascii_lower(a.name[i]));
    const unsigned char y = static_cast<unsigned char>(ascii_lower(b.name[i]));
    if (x != y) return x < y;
  }
  return a.name.size() < b.name.size();
}

fs::path listed_folder(const fs::path& path) {
  fs::path folder = path.lexically_normal();
  // "/games/" has no file name after its last slash, so its parent, "/games", is taken; "/" is a
  // root and stays. This works on the text alone, so links are not resolved.
  if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) {
    folder = folder.parent_path();
  }
  return folder;
}

std::vector<FolderEntry> list_entries(const fs::path& folder, const std::vector<std::string>& kinds) {
  std::vector<FolderEntry> entries;
  const bool every_file = accepts_every_file(kinds);
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  // Errors go to ec instead of being thrown; a failure to open or to advance ends the loop, and
  // the entries read so far are still sorted and returned.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Kept apart from ec, so that one entry that cannot be examined does not end the listing. Such
    // an entry is treated as a file and has to pass the kinds.
    std::error_code kind_error;
    const bool is_folder = it->is_directory(kind_error) && !kind_error;
    if (!is_folder && !every_file && !kind_accepted(name, kinds)) continue;
    entries.push_back({std::move(name), is_folder});
  }
  std::sort(entries.begin(), entries.end(), shown_before);
  return entries;
}

void GameFiles::open_browser(size_t slot, bool folders) {
  chooser.slot = slot;
  chooser.folders = folders;
  // Reset on each opening, so an option index has to be set after this call to take effect.
  chooser.option = -1;
  std::string start;
  {
    // The slots' files are read under result_mutex; the lock is released before the disk is
    // touched. The slot's own file comes first, then the first slot that has one.
    std::lock_guard<std::mutex> lock(result_mutex);
    if (slot < settings_.slots.size()) start = settings_.slots[slot]->file;
    for (size_t i = 0; start.empty() && i < settings_.slots.size(); ++i) start = settings_.slots[i]->file;
  }
  fs::path folder;
  std::error_code ec;
  if (!start.empty()) folder = stored_path(start).parent_path();
  // Covers a missing file name as well as a folder that has since been moved or unplugged.
  if (folder.empty() || !fs::is_directory(folder, ec)) folder = home_folder();
  list_folder(folder);
  chooser.open_asked = true;
}

// A slot past the last one falls back to the settings' own description for the file types; with no
// description at all, every file is listed.
void GameFiles::list_folder(const fs::path& path) {
  const Description* d = chooser.slot < settings_.slots.size() ? settings_.slots[chooser.slot]->description : &settings_.description();
  chooser.folder = listed_folder(path);
  chooser.entries = list_entries(chooser.folder, accepted_kinds(d ? d->file_types : nullptr));
  chooser.fresh = true;
}

void browser(GameFiles& files) {
  desktop_chooser(files);
  FolderChooser& chooser = files.chooser;
  // Checked after desktop_chooser, which may have dealt with the opening itself. The flag is
  // cleared so that the popup is opened once.
  if (chooser.open_asked) {
    ImGui::OpenPopup("##browse");
    chooser.open_asked = false;
  }
  const ui::Palette& p = *ui::palette();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 size(std::min(viewport->Size.x - ui::px(48), ui::px(640)),
                    std::min(viewport->Size.y - ui::px(48), ui::px(520)));
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ui::px(18), ui::px(18)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ui::px(14));
  const bool open = ImGui::BeginPopupModal(
      "##browse", nullptr,
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  // Popped before the early return, so that the style stack stays balanced while the popup is
  // closed.
  ImGui::PopStyleVar(2);
  if (!open) return;

  const bool for_option = chooser.option >= 0;
  const char* title = for_option          ? "Choose the folder"
                      : chooser.folders ? "Choose the folder your games are in"
                                        : "Choose the file";
  ui::text(title, ui::Font::semibold, 17.0f, p.text);
  ui::gap(4);
  const float inner = ImGui::GetWindowWidth() - ui::px(36);
  const std::string shown_folder = ui::fit_start(chooser.folder.string().c_str(), ui::Font::regular, 12.5f, inner);
  ui::text(shown_folder.c_str(), ui::Font::regular, 12.5f, p.text_secondary);
  ui::gap(12);

  Action action = Action::none;
  size_t chosen = 0;
  const bool fresh = chooser.fresh;
  // Cleared before the list is drawn, because list_folder may set it again at the end of this
  // frame for the next one.
  chooser.fresh = false;
  // The 48 held back are the gap of 12 and the buttons' height of 36 below the list.
  const float list_height = ImGui::GetContentRegionAvail().y - ui::px(48);
  // NavFlattened lets keyboard and gamepad navigation move between the list and the buttons as if
  // they were one window.
  ImGui::BeginChild("##list", ImVec2(inner, list_height), false, ImGuiWindowFlags_NavFlattened);
  if (fresh) ImGui::SetScrollY(0);
  const float row = ImGui::GetContentRegionAvail().x / ui::scale() - 14;
  // A root is its own parent, so it gets no ".." row.
  const bool has_parent = chooser.folder.has_parent_path() && chooser.folder.parent_path() != chooser.folder;
  if (has_parent) {
    if (ui::list_item("..", false, row)) action = Action::up;
    if (fresh) ui::focus_item();
  }
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(chooser.entries.size()));
  // The clipper submits only visible rows, and the scroll may still be that of the previous
  // listing. Without a ".." row, the first entry has to be submitted for the focus to reach it.
  if (fresh && !has_parent && !chooser.entries.empty()) clipper.ForceDisplayRangeByIndices(0, 1);
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const FolderEntry& entry = chooser.entries[static_cast<size_t>(i)];
      // Two long names can be shortened to the same label; the index keeps their rows apart.
      ImGui::PushID(i);
      const std::string name = entry.folder ? entry.name + "/" : entry.name;
      const std::string label = ui::fit_start(name.c_str(), ui::Font::regular, 14.0f, ui::px(row - 24));
      if (ui::list_item(label.c_str(), false, row)) {
        action = entry.folder ? Action::into : Action::pick;
        chosen = static_cast<size_t>(i);
      }
      if (fresh && !has_parent && i == 0) ui::focus_item();
      ImGui::PopID();
    }
  }
  if (chooser.entries.empty()) {
    ui::gap(8);
    ui::text("Nothing here to choose.", ui::Font::regular, 14.0f, p.text_secondary);
  }
  ImGui::EndChild();

  ui::gap(12);
  // Cancel overrides a row pressed in the same frame, while "Use this folder" gives way to
  // whatever was asked before it.
  if (ui::button("Cancel", ui::Kind::secondary, 110, true, 36) || nav_presses().back) action = Action::cancel;
  if (chooser.folders) {
    ImGui::SameLine(0, ui::px(10));
    if (ui::button("Use this folder", ui::Kind::primary, 160, true, 36) && action == Action::none) {
      action = Action::use_folder;
    }
  }

  switch (action) {
    case Action::none:
      break;
    case Action::cancel:
      ImGui::CloseCurrentPopup();
      break;
    case Action::use_folder:
      if (for_option) {
        files.set_folder_choice(chooser.slot, static_cast<size_t>(chooser.option), chooser.folder.string());
      } else {
        files.find_in(chooser.folder.string());
      }
      ImGui::CloseCurrentPopup();
      break;
    case Action::up:
      files.list_folder(chooser.folder.parent_path());
      break;
    case Action::into:
      // The new path is complete before list_folder replaces the entries its name is read from.
      files.list_folder(chooser.folder / chooser.entries[chosen].name);
      break;
    case Action::pick:
      // A folder option takes folders only: its files are shown for orientation.
      if (for_option) break;
      // With a game's slot the file becomes that game's; with a slot past the last one its path
      // goes to the search for games.
      if (chooser.slot < files.settings().count()) {
        files.use_game_file(chooser.slot, (chooser.folder / chooser.entries[chosen].name).string(), false, nullptr);
      } else {
        files.find_in((chooser.folder / chooser.entries[chosen].name).string());
      }
      ImGui::CloseCurrentPopup();
      break;
  }
  ImGui::EndPopup();
}

}  // namespace launcher
