/*
 * Draws the pane of one game anew each frame, from top to bottom, and acts on a click in the same
 * pass. library_pane first takes a copy of the file check and works out whether the game is being
 * checked, is running or is set up; those flags decide which buttons and lines follow. Choices
 * leave by different routes: some are written to the Ini and saved, some go through LibraryOrder,
 * GameFiles or the page actions, and some only set fields of the shared PageState, such as
 * library_entry and page. Focus seen on the controls is gathered in one flag and handed to
 * PageState at the end.
 */
#include "launcher/pages/library_pane.h"

#include <SDL.h>
#include <imgui_internal.h>

#include <algorithm>

#include "launcher/app/data_folder.h"
#include "launcher/app/play_directly.h"
#include "launcher/library/grid_logic.h"
#include "launcher/pages/library_links.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {

using ui::px;

namespace {

// Given to pane_box_header and again to close_pane_box for the THIS GAME ONLY box, where the EVERY
// GAME box passes the palette's accent.
constexpr uint32_t kThisGame = 0xff52b1f2u;
constexpr uint32_t kFavorite = 0xff3cc8ffu;

// Focus shown on the control drawn last.
void note_focus(bool& focus) {
  // ImGui answers for the last item submitted, so this has to be called right after a control and
  // before the next one is drawn. It only ever sets the flag, so one bool can collect the focus of
  // a whole pane.
  if (ImGui::IsItemFocused() && ui::focus_shown()) focus = true;
}

// The position of the version the player picked for the file, else the check's default.
// The Features page's position: in the library layout it follows the library page and, when the
// library has one, the online page.
int features_page_place(const LibraryOrder& listing) {
  if (!listing.settings().library()) return listing.place_of(Page::features);
  // Takes the first fixed page that own_page names as the Features page; if none does, the result
  // falls to position 0.
  for (int i = 0; i < listing.fixed_pages(); ++i) {
    if (listing.own_page(i, nullptr) == Page::features) return i;
  }
  return 0;
}

}  // namespace

// The order of the tests matters: a running check hides both other answers, and the check's
// message is asked for only when there is a file. With no file the text is the description's
// file_missing, or an empty line when that is null.
std::string pane_file_state(const GameFiles& files, size_t game, const FileCheck& check, bool checking) {
  const Slot& slot = files.settings().slot(game);
  if (checking) return recomp::i18n::Tr("Checking…");
  if (slot.file.empty()) return slot.description->file_missing ? recomp::i18n::Tr(slot.description->file_missing) : "";
  return recomp::i18n::Tr(files.file_message(game, check).c_str());
}

void library_pane(const PaneParts& parts, size_t game, float width, float height) {
  GameFiles& files = parts.files;
  LibraryOrder& listing = parts.listing;
  GameSettings& settings = files.settings();
  recomp::Ini& ini = settings.ini;
  // Stands before any use of the index. An index past the end draws nothing and leaves pane_focus
  // as it was.
  if (game >= settings.slots.size()) return;
  const ui::Palette& p = *ui::palette();
  Slot& slot = *settings.slots[game];
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The background goes into the draw list first so that the contents land on top of it. The
  // height serves only this rectangle; contents that grow longer are not cut off here.
  list->AddRectFilled(at, ImVec2(at.x + width, at.y + height), p.card, px(14));
  ImGui::SetCursorScreenPos(ImVec2(at.x + px(22), at.y + px(20)));
  ImGui::BeginGroup();
  const float w = width - px(44);
  // Two units run through this function: w is in screen pixels for placing things, wrap is the
  // same width in design pixels for the ui calls that take one. At a scale of 2, a w of 600 gives
  // a wrap of 300.
  const float wrap = w / ui::scale();
  bool focus = false;

  ui::text(slot.title.c_str(), ui::Font::semibold, 21, p.text, wrap);

  FileCheck check;
  std::string file;
  {
    // The check and the file name are copied under the mutex and the lock ends with the block, so
    // the drawing that uses the copies does not hold it.
    std::lock_guard<std::mutex> lock(files.result_mutex);
    check = slot.check;
    file = slot.file;
  }
  const bool checking = slot.checking.load();
  const bool running = slot.process.running();
  // Check state 2 is the one that rules a file out. While a check runs the game does not count as
  // set up either, so unless it is already running the pane shows a disabled Choose button in
  // place of Play.
  const bool set_up = !checking && !file.empty() && check.state != 2;

  std::string facts;
  // Empty facts are skipped and the separator is put only before a later one, so a game without a
  // release date reads "hardware  ·  series" with no gap or doubled dot.
  for (const std::string* fact : {&slot.hardware, &slot.released, &slot.series}) {
    if (fact->empty()) continue;
    facts += (facts.empty() ? "" : "  ·  ") + *fact;
  }
  if (!facts.empty()) {
    ui::gap(4);
    ui::text(facts.c_str(), ui::Font::regular, 12.5f, p.text_secondary, wrap);
  }
  // A base of -1 means the game is not a mod or version of another. With folding on, this line is
  // left out, since the Version list below offers the base itself.
  const long base = listing.mod_base(game);
  const bool fold = listing.fold_versions();
  if (base != -1 && !fold) {
    ui::gap(4);
    const std::string line = recomp::i18n::TrFormat(slot.is_version ? "Version of {}" : "Mod of {}",
                                                    {settings.slots[static_cast<size_t>(base)]->title});
    ui::text(line.c_str(), ui::Font::regular, 12.5f, p.text_secondary, wrap);
  }
  if (!slot.author.empty()) {
    ui::gap(4);
    ui::text(recomp::i18n::TrFormat("By {}", {slot.author}).c_str(), ui::Font::regular, 12.5f, p.text_secondary, wrap);
  }
  if (!slot.patch.empty()) {
    ui::gap(4);
    const ImVec2 link_at = ImGui::GetCursorScreenPos();
    // The link is drawn in every case but opens the address only when the runs are interactive.
    if (ui::link("##mod-url", "Get the patch", 12.5f) && parts.runs.interactive) SDL_OpenURL(slot.patch.c_str());
    ImGui::SetCursorScreenPos(ImVec2(link_at.x, link_at.y + px(22)));
  }
  // Versions and mods: one choice list when they are folded into the tile, else links to each mod.
  const size_t head = base != -1 ? static_cast<size_t>(base) : game;
  const std::vector<size_t> head_mods = listing.mods_in_library(head);
  if (fold && !head_mods.empty()) {
    // The head comes first, then the versions, then the mods, and labels is filled in the same
    // order so that a picked position can be used as an index into entries. With head 4 and the
    // list 7 (a mod) and 9 (a version), entries is 4, 9, 7 and picking the second item stores the
    // id of slot 9.
    std::vector<size_t> entries{head};
    for (size_t m : head_mods) {
      if (settings.slots[m]->is_version) entries.push_back(m);
    }
    for (size_t m : head_mods) {
      if (!settings.slots[m]->is_version) entries.push_back(m);
    }
    std::vector<std::string> labels;
    int shown_item = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const size_t e = entries[i];
      if (e == game) shown_item = static_cast<int>(i);
      if (e == head) {
        labels.push_back(settings.slots[e]->title);
      } else if (settings.slots[e]->is_version) {
        labels.push_back(listing.short_name(e));
      } else {
        labels.push_back(recomp::i18n::TrFormat("{} (mod)", {listing.short_name(e)}));
      }
    }
    ui::gap(12);
    ui::text("Version", ui::Font::semibold, 11.5f, p.text_secondary);
    ui::gap(4);
    int picked = shown_item;
    if (ui::dropdown("##version", labels, &picked, wrap) && picked >= 0 && static_cast<size_t>(picked) < entries.size()) {
      // The choice is kept once for the family, under the head's id, with the chosen game's own id
      // as its value. The family's entry in search_choices is dropped as well, so that a choice
      // held there does not outlast this one.
      ini.set("games", "version." + settings.slots[head]->id, settings.slots[entries[static_cast<size_t>(picked)]]->id);
      save_settings(ini);
      listing.search_choices.erase(settings.slots[head]->id);
    }
    note_focus(focus);
  } else {
    // Reached when versions are not folded, or when the family has no mods to fold. The links
    // carry the same "##mod" id and are told apart by PushID; a click only changes library_entry.
    const std::vector<size_t> own_mods = listing.mods_in_library(game);
    if (!own_mods.empty()) {
      ui::gap(8);
      ui::text("Mods", ui::Font::semibold, 11.5f, p.text_secondary);
      for (size_t i = 0; i < own_mods.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 start = ImGui::GetCursorScreenPos();
        const std::string label = ui::fit_end(settings.slots[own_mods[i]]->title.c_str(), ui::Font::regular, 12.5f, w - px(8));
        if (ui::link("##mod", label.c_str(), 12.5f)) parts.ui.library_entry = static_cast<long>(own_mods[i]);
        note_focus(focus);
        ImGui::PopID();
        ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + px(22)));
      }
    }
  }

  // With fewer than two versions there is nothing to choose. The list works with positions, but
  // set_file_version is given the version's key.
  if (set_up && check.versions.size() > 1) {
    ui::gap(12);
    ui::text(slot.description->version_label ? slot.description->version_label : "Version", ui::Font::semibold, 11.5f,
             p.text_secondary);
    ui::gap(4);
    std::vector<std::string> labels;
    for (const auto& v : check.versions) labels.push_back(v.name);
    int picked = static_cast<int>(files.file_version(game, check));
    if (ui::dropdown("##file-version", labels, &picked, wrap) && picked >= 0 &&
        static_cast<size_t>(picked) < check.versions.size()) {
      files.set_file_version(game, check.versions[static_cast<size_t>(picked)].key);
    }
    note_focus(focus);
  }

  // The state line with its dot.
  ui::gap(12);
  {
    const ImVec2 line = ImGui::GetCursorScreenPos();
    // Three cases: set up; a file that is not set up, being still under check or in state 2; and
    // no file at all.
    const uint32_t dot = set_up ? p.success : !file.empty() ? p.danger : p.text_faint;
    list->AddCircleFilled(ImVec2(line.x + px(4), line.y + px(8)), px(4), dot);
    ImGui::SetCursorScreenPos(ImVec2(line.x + px(16), line.y));
    ui::text(pane_file_state(files, game, check, checking).c_str(), ui::Font::regular, 12.5f, p.text_secondary,
             (w - px(16)) / ui::scale());
    // Goes back to the left edge, since the text began 16 to the right of the dot, but keeps the
    // height that the wrapped text took.
    ImGui::SetCursorScreenPos(ImVec2(line.x, ImGui::GetCursorScreenPos().y));
  }
  ui::gap(16);

  const Online& online = slot.description->online;
  // A running game keeps this branch even if its file is being checked again. ImGui takes the id
  // from the part after ###, so the button stays the same item when its label changes between Play
  // and Playing….
  if (set_up || running) {
    if (ui::button(running ? "Playing…###pane-play" : "Play###pane-play", ui::Kind::primary, wrap, !running, 50)) {
      parts.actions.play(game, {}, false);
    }
    // The request is used up by whichever main button is drawn, this one or Choose ROM set…, and
    // cleared so that focus is moved once and not on every frame.
    if (parts.ui.pane_focus_request) {
      ui::focus_item();
      parts.ui.pane_focus_request = false;
    }
    note_focus(focus);
    if (online.host_word) {
      ui::gap(10);
      // A result of 0 or more from online_elsewhere disables hosting, as does this game running;
      // the button stays visible in both cases.
      const bool elsewhere = settings.online_elsewhere(game) >= 0;
      if (ui::button("Host online##pane-host", ui::Kind::secondary, wrap, !running && !elsewhere, 36)) {
        parts.actions.play(game, parts.host_arguments(online), false);
      }
      note_focus(focus);
    }
  } else {
    if (ui::button("Choose ROM set…##pane-choose", ui::Kind::primary, wrap, !checking, 50)) {
      // The launcher's own chooser serves the mouse too: there is no system dialog to open.
      files.open_browser(game, false);
    }
    if (parts.ui.pane_focus_request) {
      ui::focus_item();
      parts.ui.pane_focus_request = false;
    }
    note_focus(focus);
  }

  // THIS GAME ONLY.
  const float margin = px(12);
  // The box's inner width: w less the margin of 12 on both sides. Controls at the right edge are
  // placed at x + r minus their own width.
  const float r = w - px(24);
  PaneBox box = pane_box_header("THIS GAME ONLY", kThisGame, false, margin);
  const float x = box.start.x + margin;
  {
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const bool favourite = listing.favorite(game);
    draw_star(ImGui::GetWindowDrawList(), favourite ? kFavorite : p.text_secondary, favourite,
              ImVec2(row.x + px(9), row.y + px(19)), px(8));
    ImGui::SetCursorScreenPos(ImVec2(row.x + px(26), row.y + px(8)));
    ui::text("Favorite", ui::Font::regular, 14, p.text);
    ImGui::SetCursorScreenPos(ImVec2(x + r - px(44), row.y));
    if (ui::toggle("##pane-favorite", favourite)) listing.set_favorite(game, !favourite);
    note_focus(focus);
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + px(40)));
  }
  // Covers belong to the head, so the choice made on a version or mod is shared by its whole
  // family. The row needs at least two covers.
  const int k = parts.covers_to_choose(*settings.slots[head]);
  if (k > 1) {
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const int cur = listing.cover_choice(settings.slots[head]->id);
    // The stored choice may exceed the covers there are now, so it is held to the last one: with 3
    // covers, a choice of 5 becomes 2 and reads "3 of 3".
    const int m = std::min(k - 1, cur);
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + px(8)));
    ui::text("Cover", ui::Font::regular, 14, p.text);
    const std::string count = recomp::i18n::TrFormat("{} of {}", {std::to_string(m + 1), std::to_string(k)});
    const float tw = ui::text_size(count.c_str(), ui::Font::regular, 14).x;
    int pick = -1;
    ImGui::SetCursorScreenPos(ImVec2(x + r - px(112) - tw, row.y));
    // Both arrows wrap round: with 3 covers, back from 0 gives 2 and next from 2 gives 0.
    // Positions count from 0 here but are saved from 1, so those two are stored as "3" and "1"; -1
    // means neither arrow was pressed.
    if (ui::button("<##cover-back", ui::Kind::secondary, 48, true, 32)) pick = (k - 1 + m) % k;
    note_focus(focus);
    ImGui::SetCursorScreenPos(ImVec2(x + r - px(56) - tw, row.y + px(6)));
    ui::text(count.c_str(), ui::Font::regular, 14, p.text_secondary);
    ImGui::SetCursorScreenPos(ImVec2(x + r - px(48), row.y));
    if (ui::button(">##cover-next", ui::Kind::secondary, 48, true, 32)) pick = (m + 1) % k;
    note_focus(focus);
    if (pick >= 0) {
      ini.set("covers", settings.slots[head]->id, std::to_string(pick + 1));
      save_settings(ini);
      parts.look_again();
    }
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + px(40)));
  }
  for (const Toggle& toggle : slot.description->toggles) {
    if (!toggle.global) pane_toggle_row(settings, game, r, focus, toggle);
  }
  ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetCursorScreenPos().y + px(4)));
  if (ui::button("ROM set, board and more##pane-details", ui::Kind::secondary, r / ui::scale(), true, 36)) {
    open_details(listing, parts.ui, game);
    ui::focus_next_item();
  }
  note_focus(focus);
  ui::gap(6);
  close_pane_box(box, w, kThisGame);

  // EVERY GAME.
  std::vector<const Toggle*> everywhere;
  for (const Toggle& toggle : slot.description->toggles) {
    if (toggle.global) everywhere.push_back(&toggle);
  }
  if (!everywhere.empty()) {
    int n = 0;
    // Counts the games that have a program and are shown in the listing, for the "Changes all"
    // line.
    for (size_t i = 0; i < settings.slots.size(); ++i) n += settings.slots[i]->has_program() && listing.shown(i) ? 1 : 0;
    PaneBox all = pane_box_header("EVERY GAME", p.accent, true, margin);
    for (const Toggle* toggle : everywhere) pane_toggle_row(settings, game, r, focus, *toggle);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const std::string changes = recomp::i18n::TrFormat("Changes all {} games.", {std::to_string(n)});
    ui::text(changes.c_str(), ui::Font::regular, 12.5f, p.text_secondary, 0.55f * r / ui::scale());
    // Has to be read before the link is drawn, because the link then becomes ImGui's last item.
    // The taller of the text and the link decides where the box goes on.
    const float text_bottom = ImGui::GetItemRectMax().y;
    const float link_w = ui::text_size("More in Settings", ui::Font::regular, 12.5f).x + px(4);
    ImGui::SetCursorScreenPos(ImVec2(x + r - link_w, row.y));
    if (ui::link("##pane-settings", "More in Settings", 12.5f)) {
      parts.ui.page = features_page_place(listing);
      if (ui::gamepad_in_use()) parts.ui.tab_focus = true;
    }
    note_focus(focus);
    const float link_bottom = ImGui::GetItemRectMax().y;
    ImGui::SetCursorScreenPos(ImVec2(row.x, std::max(text_bottom, link_bottom) + px(4)));
    close_pane_box(all, w, p.accent);
  }

  ui::gap(12);
  ui::text("Training, cheats, stages, the modes and every other option are in the game's own menu while playing (Esc, "
           "or the menu button on a gamepad), and what you change there is kept for this game.",
           ui::Font::regular, 12.5f, p.text_secondary, wrap);

  // A message on the slot takes precedence; without one, a non-zero exit code is summed up once
  // the game has stopped running.
  const int32_t code = slot.process.exit_code();
  if (!slot.message.empty() || (!running && code != 0)) {
    ui::gap(12);
    const std::string note = !slot.message.empty() ? slot.title + ": " + recomp::i18n::Tr(slot.message.c_str())
                                                   : exit_summary(slot.title, code, slot.stopped_reason);
    ui::text(note.c_str(), ui::Font::regular, 12.5f, p.danger, wrap);
  }

  ImGui::EndGroup();
  // Written only now, when the controls have been drawn, so until here pane_focus still holds the
  // previous frame's answer.
  parts.ui.pane_focus = focus;
}

}  // namespace launcher
