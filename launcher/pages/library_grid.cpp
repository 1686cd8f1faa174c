/*
 * Draws the library page's grid, frame by frame in immediate mode: drawers first, then tiles for
 * the shown games, and a pane for the selected one. library_grid gathers tiles from the listing
 * order, filters and sorts them, settles the selection and then draws the rows near the view.
 * Clicks and navigation write to the shared page state, and starting a game goes through the
 * callbacks in the parts. The order matters: folding has to settle before tiles are gathered, and
 * the selection is checked against the sorted list. find_card takes the grid's place when no tile
 * exists.
 */
#include "launcher/pages/library_grid.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "launcher/app/game_files.h"
#include "launcher/app/game_settings.h"
#include "launcher/app/library_order.h"
#include "launcher/app/page_state.h"
#include "launcher/library/library_pictures.h"
#include "launcher/update/update_feed.h"
#include "launcher/app/data_folder.h"
#include "launcher/library/grid_logic.h"
#include "launcher/pages/card.h"
#include "launcher/pages/filter_drawer.h"
#include "launcher/pages/update_card.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/progress.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {

using ui::px;

namespace {

// ImGui's default packing runs alpha, blue, green, red from the high byte down, so 0xc80e0a08 is
// red 8, green 10, blue 14 at alpha 200. The hovered plate differs in its alpha alone.
constexpr uint32_t kPlate = 0xc80e0a08u;
constexpr uint32_t kPlateHovered = 0xe60e0a08u;
// Red 255, green 200 and blue 60 in the same packing, a warm yellow at full alpha.
constexpr uint32_t kFavorite = 0xff3cc8ffu;
// The plates are dark in every look, so their text is light in every look.
constexpr uint32_t kPlateText = 0xffffffffu;
constexpr uint32_t kPlateTextDim = 0xc8ffffffu;

// The 32-bit FNV-1a hash. The multiplication is meant to wrap, which is well defined for unsigned
// numbers. A fixed hash gives an id the same value on every run and platform, which std::hash does
// not promise, so tile colours stay put.
uint32_t fnv1a(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// The part of a texture of tw by th that fills an area of w by h: the longer side's excess is cut
// equally from both ends.
void crop_to_fill(float tw, float th, float w, float h, ImVec2& uv0, ImVec2& uv1) {
  // The whole texture is the answer when a size is zero or negative, and also when both shapes are
  // equal; the early return keeps the divisions below from dividing by zero.
  uv0 = ImVec2(0, 0);
  uv1 = ImVec2(1, 1);
  if (tw <= 0 || th <= 0 || w <= 0 || h <= 0) return;
  const float picture = tw / th, area = w / h;
  if (picture > area) {
    // A 1600 by 900 picture in a 400 by 300 area has ratios of 1.78 and 1.33, so keep is 0.75 and
    // uv runs from 0.125 to 0.875 across, with the full height kept.
    const float keep = area / picture;
    uv0.x = (1 - keep) * 0.5f;
    uv1.x = 1 - uv0.x;
  } else if (picture < area) {
    const float keep = picture / area;
    uv0.y = (1 - keep) * 0.5f;
    uv1.y = 1 - uv0.y;
  }
}

// Tells whether the game can be started: it has a file, no check is running and the check did not
// end in state 2. The check's fields are read under the result mutex, and both out pointers may be
// null when the caller needs just the answer. The index is not tested here, so it must be below
// the slot count.
bool ready_game(const LibraryGridParts& parts, size_t game, int32_t* state, std::string* message) {
  const Slot& slot = *parts.settings.slots[game];
  std::lock_guard<std::mutex> lock(parts.files.result_mutex);
  if (state) *state = slot.check.state;
  if (message) *message = slot.check.message;
  return !slot.file.empty() && !slot.checking.load() && slot.check.state != 2;
}

// The checking flags are read through load() without the result mutex, so this can run on each
// frame of the loading screen without waiting for a lock.
bool any_checking(const GameSettings& settings) {
  for (const auto& slot : settings.slots) {
    if (slot->checking.load()) return true;
  }
  return false;
}

// The picture area of one tile: the picture (over its darkened blurred copy when it has one) or the
// game's colour.
void draw_picture(const LibraryGridParts& parts, ImDrawList* list, size_t listed, size_t chosen, bool ready, ImVec2 a, float w, float h) {
  const ImVec2 b(a.x + w, a.y + h);
  const float round = px(12);
  int tw = 0, th = 0;
  SDL_Texture* texture = parts.pictures.tile_picture(chosen, tw, th);
  if (!texture || tw <= 0 || th <= 0) {
    list->AddRectFilled(a, b, tile_colour(parts.settings.slots[listed]->id, ready), round, ImDrawFlags_RoundCornersTop);
    return;
  }
  const TilePicture& entry = parts.pictures.tile_pictures[parts.settings.slots[chosen]->id];
  ImVec2 uv0, uv1;
  crop_to_fill(static_cast<float>(tw), static_cast<float>(th), w, h, uv0, uv1);
  // With neither flag set, the picture is cropped to fill the area. With either one it is shown
  // whole, so something has to cover the margins around it, which is what the darkened layer below
  // does.
  if (!entry.blur && !entry.wide) {
    list->AddImageRounded(texture, a, b, uv0, uv1, ready ? 0xffffffffu : 0x6effffffu, round, ImDrawFlags_RoundCornersTop);
    return;
  }
  // The backdrop goes in first because a draw list paints in the order of its calls. The tint
  // multiplies the colours by 110/255, about 0.43, and a game that is not ready gets the same
  // factor on its alpha too. Without a blurred copy the picture itself serves as backdrop.
  list->AddImageRounded(entry.blurred ? entry.blurred : texture, a, b, uv0, uv1, ready ? 0xff6e6e6eu : 0x6e6e6e6eu,
                        round, ImDrawFlags_RoundCornersTop);
  // The smaller ratio makes the whole picture fit. A 300 by 400 picture in a 200 by 200 area gets
  // 0.5, so it is drawn 150 by 200 with 25 left free on both sides. Rounding keeps its edges on
  // whole pixels.
  const float fit = std::min(w / static_cast<float>(tw), h / static_cast<float>(th));
  const float fw = std::round(static_cast<float>(tw) * fit), fh = std::round(static_cast<float>(th) * fit);
  const ImVec2 fa(std::round(a.x + (w - fw) * 0.5f), std::round(a.y + (h - fh) * 0.5f));
  // The top corners are rounded only if the picture comes within one corner radius of filling the
  // area both ways; a picture standing clear of the tile's corners keeps square ones.
  const bool fills = w - fw <= round && h - fh <= round;
  list->AddImageRounded(texture, fa, ImVec2(fa.x + fw, fa.y + fh), ImVec2(0, 0), ImVec2(1, 1),
                        ready ? 0xffffffffu : 0x6effffffu, fills ? round : 0, ImDrawFlags_RoundCornersTop);
}

// A small pill of semibold text at a, its width returned.
float pill(ImDrawList* list, ImVec2 a, const std::string& text, uint32_t ink, float pad_x, float pad_y, float round) {
  ui::push_font(ui::Font::semibold, 11.5f);
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  list->AddRectFilled(a, ImVec2(a.x + size.x + 2 * pad_x, a.y + size.y + 2 * pad_y), kPlate, round);
  list->AddText(ImVec2(a.x + pad_x, a.y + pad_y), ink, text.c_str());
  ui::pop_font();
  ui::note_drawn_item({ui::DrawnItem::Type::text, text, true, a.x, a.y, size.x + 2 * pad_x, size.y + 2 * pad_y});
  return size.x + 2 * pad_x;
}

}  // namespace

uint32_t tile_colour(const std::string& id, bool ready) {
  // The hash is reduced to a whole degree of hue: a hash of 725 leaves 5, or 5/360 of the colour
  // circle. Saturation is fixed, and brightness drops from 0.24 to 0.15 for a game that is not
  // ready.
  const float hue = static_cast<float>(fnv1a(id) % 360u) / 360.0f;
  float r = 0, g = 0, b = 0;
  ImGui::ColorConvertHSVtoRGB(hue, 0.32f, ready ? 0.24f : 0.15f, r, g, b);
  return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, 1.0f));
}

// The button is placed by hand relative to the cursor, and the cursor is put back at the end, so
// several buttons can share a row by adding up the returned widths. The label is translated here,
// so callers pass the source text.
float drawer_button(float x, const char* id, const char* label, bool& open, bool badge) {
  const ui::Palette& p = *ui::palette();
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const char* shown = recomp::i18n::Tr(label);
  ui::push_font(ui::Font::semibold, 12.5f);
  const ImVec2 text = ImGui::CalcTextSize(shown);
  const float w = text.x + px(40), h = px(28);
  const ImRect box(ImVec2(row.x + x, row.y), ImVec2(row.x + x + w, row.y + h));
  const ImGuiID item = ImGui::GetID(id);
  bool hovered = false, held = false;
  // The flag flips before the chevron is drawn, so the arrow already shows the new state in the
  // frame of the press.
  if (ui::item_behavior(box, item, true, &hovered, &held)) open = !open;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(box.Min, box.Max, hovered ? p.control_hover : p.control, px(8));
  list->AddText(ImVec2(box.Min.x + px(12), box.Min.y + (h - text.y) * 0.5f), badge ? p.accent : p.text, shown);
  ui::pop_font();
  ui::chevron(ImVec2(box.Max.x - px(16), box.Min.y + h * 0.5f), px(8), p.text, !open);
  if (GImGui->NavId == item && ui::focus_shown()) {
    // The focus ring stands 3 units outside the box; its radius of 11 is the box's 8 plus that
    // gap, which keeps the two curves parallel.
    const float o = px(3);
    list->AddRect(ImVec2(box.Min.x - o, box.Min.y - o), ImVec2(box.Max.x + o, box.Max.y + o), p.accent, px(11), 0, px(2));
  }
  ui::note_drawn_item({ui::DrawnItem::Type::button, shown, true, box.Min.x, box.Min.y, w, h});
  ImGui::SetCursorScreenPos(row);
  return w;
}

// Lays out a message, an optional note and a button, side by side or stacked by the room there is.
// The card's height follows from the measured texts, so they are drawn before the button is
// placed. The library may be null, in which case the message is empty.
void find_card(const LibraryGridParts& parts, float width) {
  GameFiles& files = parts.files;
  const Library* library = parts.library;
  const ui::Palette& p = *ui::palette();
  card_heading("FIND YOUR GAMES", 0);
  Card card = open_card(width, false);
  const ImVec2 top = card.origin;
  float text_w = width - px(36) - px(150) - px(24);
  // The text gets what remains after 36 of padding, a 150 button and a 24 gap. At scale 1 a width
  // of 440 leaves exactly 230 and stays side by side, while 439 leaves 229 and stacks, which
  // widens the text to 403.
  const bool stacked = text_w < px(230);
  if (stacked) text_w = width - px(36);
  ImGui::SetCursorScreenPos(ImVec2(top.x + px(18), top.y + px(14)));
  // Grouping makes the message and the note count as one item, so its rectangle gives the bottom
  // of both, however many lines they wrap to.
  ImGui::BeginGroup();
  const std::string message = library ? library->find_message : std::string();
  // text_w is in screen pixels while ui::text takes its wrap width unscaled, hence the division.
  ui::text(message.c_str(), ui::Font::regular, 14, p.text, text_w / ui::scale());
  std::string note;
  if (files.finding.load()) {
    note = "Looking…";
  } else {
    // The note is copied under the result mutex and drawn after its release. A running search
    // comes first, then the note it left, then the library's own text.
    std::lock_guard<std::mutex> lock(files.result_mutex);
    note = !files.find_note.empty() ? files.find_note : library ? library->find_note : std::string();
  }
  if (!note.empty()) {
    ui::gap(3);
    ui::text(note.c_str(), ui::Font::regular, 12.5f, p.text_secondary, text_w / ui::scale());
  }
  ImGui::EndGroup();
  const float texts_bottom = ImGui::GetItemRectMax().y;
  float bottom;
  ImVec2 button_at;
  if (stacked) {
    button_at = ImVec2(top.x + px(18), texts_bottom + px(12));
    bottom = button_at.y + px(36) + px(14);
  } else {
    // The row is at least 64 units high, a 36 button with 14 above and below, so a short message
    // cannot squeeze the button. With taller texts the button is centred against them.
    bottom = std::max(texts_bottom + px(14), top.y + px(36) + px(28));
    button_at = ImVec2(top.x + width - px(18) - px(150), std::round(top.y + (bottom - top.y - px(36)) * 0.5f));
  }
  ImGui::SetCursorScreenPos(button_at);
  if (ui::button("Choose folder…##find", ui::Kind::secondary, 150, !files.finding.load(), 36)) {
    // The launcher's own chooser: there is no system folder dialog to open.
    files.open_browser(parts.settings.slots.size(), true);
  }
  ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
  end_card(card);
  ImGui::Dummy(ImVec2(width, 0));
}

// Draws one frame. There are early returns while games load, when no tile exists and when the
// filters match nothing; the drawers come before all of them, so a filter that hides everything
// can still be undone.
void library_grid(const LibraryGridParts& parts, float width) {
  GameSettings& settings = parts.settings;
  LibraryOrder& listing = parts.listing;
  PageState& page_state = parts.ui;
  const Library* library = parts.library;
  const auto& slots = settings.slots;
  const ui::Palette& p = *ui::palette();
  const ImVec2 origin = ImGui::GetCursorScreenPos();

  // The drawer row and the open drawers.
  float y = 0;
  {
    float x = drawer_button(0, "##update-drawer", "Update", parts.feed.drawer_open(), parts.feed.news()) + px(8);
    // The filter button is marked while some filter is active and its drawer is closed, so a
    // shortened list does not look like the whole library.
    const bool filtering = listing.library_search[0] != '\0' || !listing.series_filter.empty() || !listing.hardware_chosen().empty() ||
                           listing.favorites_filter || listing.mods_filter;
    drawer_button(x, "##filter-drawer", "Filter & Sort", listing.filter_drawer_open, !listing.filter_drawer_open && filtering);
  }
  // y collects the height used below origin: 28 for the buttons and 10 of space.
  y += px(38);
  if (parts.feed.drawer_open() && parts.feed.updater()) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + y));
    // The callback reports no height, so it is taken from how far the cursor moved while the card
    // was drawn.
    const float top = ImGui::GetCursorScreenPos().y;
    parts.update_card(std::min(px(720), width));
    y += ImGui::GetCursorScreenPos().y - top - px(14);
  }
  if (listing.filter_drawer_open) filter_drawer(listing, [&parts] { parts.pictures.look_again(); }, origin, width, y);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + y + px(6)));

  // Loading, the find card and the selection folded into its tile.
  if (page_state.loading) {
    if (any_checking(settings)) {
      ui::gap(40);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ui::spinner(ImVec2(at.x + px(10), at.y + px(10)), px(8), p.accent);
      ImGui::SetCursorScreenPos(ImVec2(at.x + px(30), at.y));
      ui::text("Loading games…", ui::Font::semibold, 14, p.text_secondary);
      return;
    }
    page_state.loading = false;
  }
  if (library && listing.titled().empty()) {
    ui::gap(8);
    find_card(parts, std::min(px(720), width));
    ui::gap(16);
  }
  const bool folded = listing.fold_versions();
  // A folded mod or version has no tile of its own, so a selection that points at one moves to its
  // base game and is kept as that tile's choice. Selecting "b", a version of "a", stores version.a
  // = b. The settings are saved only if the choice changes, and once the entry is a base game this
  // step does nothing more, so the file is not written on every frame.
  if (folded && page_state.library_entry >= 0 && static_cast<size_t>(page_state.library_entry) < slots.size()) {
    const size_t entry = static_cast<size_t>(page_state.library_entry);
    const long base = listing.mod_base(entry);
    if (base != -1) {
      if (listing.tile_choice(static_cast<size_t>(base)) != entry) {
        settings.ini.set("games", "version." + slots[static_cast<size_t>(base)]->id, slots[entry]->id);
        save_settings(settings.ini);
      }
      page_state.library_entry = base;
    }
  }

  // The tiles: each game of its own with its shown mods and versions folded in or after it. Each
  // game's shown mods are gathered once for the whole pass.
  std::map<size_t, std::vector<size_t>> mods_of_game;
  for (size_t game : listing.order) {
    // The order may hold indexes beyond the slots, which are skipped before anything is looked up
    // with them.
    if (game >= slots.size()) continue;
    const long base = listing.mod_base(game);
    if (base != -1 && listing.shown(game)) mods_of_game[static_cast<size_t>(base)].push_back(game);
  }
  // The lambda below returns a reference, so the empty answer needs an object that outlives the
  // call.
  static const std::vector<size_t> kNone;
  auto mods_of_tile = [&](size_t game) -> const std::vector<size_t>& {
    const auto found = mods_of_game.find(game);
    return found == mods_of_game.end() ? kNone : found->second;
  };
  std::vector<size_t> tiles;
  for (size_t game : listing.order) {
    if (game >= slots.size() || listing.mod_base(game) != -1) continue;
    const std::vector<size_t>& mods = mods_of_tile(game);
    const bool own = listing.shown(game);
    // Folded, a game that is not shown itself still gets a tile if one of its mods is shown.
    // Unfolded, mods follow directly after their shown base game, and the search through tiles
    // keeps a repeated one from being added twice.
    if (folded) {
      if (own || !mods.empty()) tiles.push_back(game);
    } else if (own) {
      tiles.push_back(game);
      for (size_t m : mods) {
        if (std::find(tiles.begin(), tiles.end(), m) == tiles.end()) tiles.push_back(m);
      }
    }
  }
  if (tiles.empty()) {
    find_card(parts, width);
    return;
  }
  // Cleared ahead of the filter pass, so that choices from an earlier frame's search do not carry
  // over. The search text is lowered once here for all tiles.
  listing.search_choices.clear();
  const std::string search = ascii_lower(listing.library_search);
  tiles.erase(std::remove_if(tiles.begin(), tiles.end(),
                             [&](size_t game) { return !passes_filters(listing, search, folded, game); }),
              tiles.end());
  // This returns before the selection is corrected, so clearing a search that matched nothing
  // brings back the tile that was selected before.
  if (tiles.empty()) {
    ui::gap(8);
    ui::text("No game matches. Clear the search or the filters above.", ui::Font::regular, 14, p.text_secondary);
    return;
  }
  listing.library_sort(tiles);
  // Falls back to the first tile when the selected one was filtered out or none was set. It has to
  // follow the sort, so that this is the first tile on screen, and the empty check above, since
  // front() needs an element.
  if (page_state.library_entry < 0 || std::find(tiles.begin(), tiles.end(), static_cast<size_t>(page_state.library_entry)) == tiles.end()) {
    page_state.library_entry = static_cast<long>(tiles.front());
  }
  // Fixed for the rest of the frame. A click or focus move in the loop changes library_entry, and
  // the accent frame and the pane follow in the next frame.
  const size_t selected = static_cast<size_t>(page_state.library_entry);

  // The pane beside the grid on wide windows, above it on narrow ones.
  const float H = std::max(ImGui::GetContentRegionAvail().y - px(8), px(160));
  const ImVec2 viewport = ImGui::GetMainViewport()->Size;
  // Either a wide column or a clearly landscape window puts the pane at the side. At scale 1 a
  // width of 1000 gives a pane of 340 and a grid of 640 with 20 between them. Stacked, a height of
  // 616 is split into 300 and 300 with 16 between.
  const bool side = width >= px(820) || viewport.x >= 1.3f * viewport.y;
  const ImVec2 area = ImGui::GetCursorScreenPos();
  float W, grid_h, pane_w, pane_h;
  ImVec2 pane_at, grid_at;
  if (side) {
    pane_w = std::round(std::min(0.34f * width, px(380)));
    W = width - pane_w - px(20);
    grid_h = pane_h = H;
    grid_at = area;
    pane_at = ImVec2(area.x + W + px(20), area.y);
  } else {
    pane_w = W = width;
    pane_h = std::round(std::min((H - px(16)) * 0.5f, px(300)));
    grid_h = H - pane_h - px(16);
    pane_at = area;
    grid_at = ImVec2(area.x, area.y + pane_h + px(16));
  }
  const size_t pane_game = folded ? listing.tile_choice(selected) : selected;
  // NavFlattened lets keyboard and gamepad focus move between the pane, the grid and the window
  // around them as if they were one window.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground;
  auto draw_pane = [&] {
    ImGui::SetCursorScreenPos(pane_at);
    ImGui::BeginChild("##pane", ImVec2(pane_w, pane_h), false, flags);
    parts.pane(pane_game, pane_w, pane_h);
    ImGui::EndChild();
  };
  // The pane is submitted before the grid when it lies above and after it when it lies beside, so
  // the order of items, which tabbing follows, matches the order on screen.
  if (!side) draw_pane();

  ImGui::SetCursorScreenPos(grid_at);
  ImGui::BeginChild("##grid", ImVec2(W, grid_h), false, flags);
  const GridLayout layout =
      grid_layout(W, library && listing.pictures_choice() == "cover", settings.ini.get("games", "card_size"));
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float tile_w = layout.tile_width, tile_h = layout.tile_height, pic_h = layout.picture_height;
  const float step_x = tile_w + px(14), step_y = tile_h + px(14);
  const size_t columns = static_cast<size_t>(layout.columns);
  // Rounds up, so 10 tiles in 4 columns take 3 rows. The column count must be at least 1, as it
  // divides here and in the loop.
  const size_t rows = (tiles.size() + columns - 1) / columns;
  // Only the rows in view (and one either side, for navigation) are drawn.
  const float scroll = ImGui::GetScrollY();
  // With rows 200 apart at scale 1, a scroll of 500 and a grid 600 high, first_row is 2 - 1 = 1
  // and last_row is 6 + 1 = 7. The clamp matters at the top, where the extra row would be -1.
  const long first_row = std::max(0L, static_cast<long>(std::floor((scroll - px(4)) / step_y)) - 1);
  const long last_row = static_cast<long>(std::ceil((scroll + grid_h) / step_y)) + 1;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImGuiContext& g = *GImGui;
  // Read once: most libraries have few favourites, and then no tile needs to look.
  const std::string favourite_words = settings.ini.get("games", "favorites");
  for (size_t n = 0; n < tiles.size(); ++n) {
    const size_t listed = tiles[n];
    const long row = static_cast<long>(n / columns);
    // A tile waiting for focus is drawn even out of view, because an item has to be submitted
    // before it can take focus and be scrolled to.
    if ((row < first_row || row > last_row) && !(listed == selected && page_state.grid_focus)) continue;
    // listed is the game the tile stands for and chosen is the version it would start. Selection,
    // star and title use listed; readiness, picture, series and starting use chosen.
    const size_t chosen = folded ? listing.tile_choice(listed, mods_of_tile(listed)) : listed;
    const Slot& shown_slot = *slots[listed];
    const Slot& chosen_slot = *slots[chosen];
    const bool ready = ready_game(parts, chosen, nullptr, nullptr);
    const bool running = chosen_slot.process.running();
    // The id comes from the position in the list, so the star and tile ids differ between tiles,
    // and navigation focus stays at a position when the sorting changes.
    ImGui::PushID(static_cast<int>(n));
    const ImVec2 a(start.x + px(4) + static_cast<float>(n % columns) * step_x,
                   start.y + px(4) + static_cast<float>(row) * step_y);
    const ImRect box(a, ImVec2(a.x + tile_w, a.y + tile_h));

    // The star takes its clicks before the tile under it.
    const ImVec2 star(std::round(box.Max.x - px(20)) + 0.5f, std::round(a.y + px(20)) + 0.5f);
    const ImRect star_box(ImVec2(star.x - px(16), star.y - px(16)), ImVec2(star.x + px(16), star.y + px(16)));
    ImGui::SetCursorScreenPos(star_box.Min);
    bool star_hovered = false, star_held = false;
    const ImGuiID star_id = ImGui::GetID("##star");
    if (ui::item_behavior(star_box, star_id, true, &star_hovered, &star_held, false)) {
      listing.set_favorite(listed, !listing.favorite(listed));
    }

    ImGui::SetCursorScreenPos(a);
    const ImGuiID tile_id = ImGui::GetID("##tile");
    bool hovered = false, held = false;
    const bool pressed = ui::item_behavior(box, tile_id, true, &hovered, &held);
    // NavActivateId tells a press by keyboard or gamepad from a mouse click, as the two do
    // different things below.
    const bool by_navigation = pressed && g.NavActivateId == tile_id;
    // A one-time request: the flag is cleared once the tile has taken focus, otherwise the grid
    // would scroll back to it on every frame.
    if (page_state.grid_focus && listed == selected) {
      ui::focus_item();
      ImGui::SetScrollHereY(0.5f);
      page_state.grid_focus = false;
    }
    const bool focused = g.NavId == tile_id && ui::focus_shown();
    // Moving focus moves the selection too, so the pane follows keyboard and gamepad without a
    // press.
    if (focused) page_state.library_entry = static_cast<long>(listed);
    // A navigation press passes focus on to the pane rather than starting the game. A click
    // selects a tile first and starts the game only if the tile was already selected, ready and
    // not running.
    if (by_navigation) {
      page_state.library_entry = static_cast<long>(listed);
      page_state.pane_focus_request = true;
    } else if (pressed) {
      if (static_cast<size_t>(page_state.library_entry) == listed && ready && !running) {
        parts.play(chosen, {}, false);
      } else {
        page_state.library_entry = static_cast<long>(listed);
      }
    } else if (hovered && ImGui::IsMouseDoubleClicked(0) && ready && !running) {
      parts.play(chosen, {}, false);
    }

    list->AddRectFilled(box.Min, box.Max, hovered ? p.control : p.card, px(12));
    draw_picture(parts, list, listed, chosen, ready, a, tile_w, pic_h);

    const bool fav = favourite_words.empty() ? false : listing.favorite(listed);
    list->AddCircleFilled(star, px(14), star_hovered ? kPlateHovered : kPlate);
    draw_star(list, fav ? kFavorite : star_hovered ? 0xe6ffffffu : 0x8cffffffu, fav, star, px(9));

    if (!chosen_slot.hardware.empty()) {
      ui::push_font(ui::Font::semibold, 11.5f);
      // The pill is anchored at its lower right corner, so its size is needed before it is drawn,
      // measured with the same font as in pill. In a tile 200 wide, text of 40 starts the plate at
      // 140; with 12 of padding it ends at 192, 8 short of the edge.
      const ImVec2 size = ImGui::CalcTextSize(chosen_slot.hardware.c_str());
      ui::pop_font();
      const ImVec2 plate(a.x + tile_w - px(8) - size.x - px(12), a.y + pic_h - px(8) - size.y - px(6));
      pill(list, plate, chosen_slot.hardware, kPlateTextDim, px(6), px(3), px(6));
    }
    if (folded) {
      int versions = 0, mods = 0;
      // The list holds versions and mods together, and just the shown ones, so the numbers follow
      // the same rules as the grid. With versions present the mod pill moves right by the width
      // pill returned; otherwise it starts at the left edge.
      for (size_t m : mods_of_tile(listed)) (slots[m]->is_version ? versions : mods)++;
      float bx = a.x + px(8);
      if (versions > 0) {
        const std::string text = versions == 1 ? std::string(recomp::i18n::Tr("+1 version"))
                                               : recomp::i18n::TrFormat("+{} versions", {std::to_string(versions)});
        bx += pill(list, ImVec2(bx, a.y + px(8)), text, kPlateText, px(7), px(3), px(10)) + px(6);
      }
      if (mods > 0) {
        const std::string text = mods == 1 ? std::string(recomp::i18n::Tr("+1 mod"))
                                           : recomp::i18n::TrFormat("+{} mods", {std::to_string(mods)});
        pill(list, ImVec2(bx, a.y + px(8)), text, kPlateText, px(7), px(3), px(10));
      }
    }

    float ty = a.y + pic_h + px(10);
    ImGui::SetCursorScreenPos(ImVec2(a.x + px(12), ty));
    const std::string title = ui::fit_end(shown_slot.title.c_str(), ui::Font::semibold, 18, tile_w - px(24));
    ui::text(title.c_str(), ui::Font::semibold, 18, ready ? p.text : p.text_secondary);
    // The height of a fixed letter is used, so the lines below sit at the same offset whatever the
    // title is.
    ty += ui::text_size("A", ui::Font::semibold, 18).y + px(6);
    const uint32_t line_ink = ready ? p.text_secondary : p.text_faint;
    if (!chosen_slot.series.empty()) {
      ImGui::SetCursorScreenPos(ImVec2(a.x + px(12), ty));
      const std::string line = recomp::i18n::TrFormat("Series: {}", {chosen_slot.series});
      ui::text(ui::fit_end(line.c_str(), ui::Font::regular, 12.5f, tile_w - px(24)).c_str(), ui::Font::regular, 12.5f,
               line_ink);
      ty += px(22);
    }
    // The first case that applies wins. Checking has to be tested before ready, because a game
    // being checked also counts as not ready. A ready game shown as itself gets no line, a mod
    // names its base game, and a folded tile set to another version names that version.
    std::string status;
    if (running) {
      status = recomp::i18n::Tr("Playing…");
    } else if (chosen_slot.checking.load()) {
      status = recomp::i18n::Tr("Checking…");
    } else if (!ready) {
      status = recomp::i18n::Tr("No ROM set");
    } else if (!folded || chosen == listed) {
      const long base = listing.mod_base(chosen);
      if (base != -1) {
        status = recomp::i18n::TrFormat(chosen_slot.is_version ? "Version of {}" : "Mod of {}",
                                        {slots[static_cast<size_t>(base)]->title});
      }
    } else {
      status = listing.short_name(chosen);
    }
    if (!status.empty()) {
      ImGui::SetCursorScreenPos(ImVec2(a.x + px(12), ty));
      ui::text(ui::fit_end(status.c_str(), ui::Font::regular, 12.5f, tile_w - px(24)).c_str(), ui::Font::regular, 12.5f,
               line_ink);
    }

    // Drawn after the tile's contents so that nothing covers it. The frame lies 2 units outside
    // the tile, hence a radius of 14 around the tile's 12. Selection wins over focus when a tile
    // has both.
    if (listed == selected) {
      list->AddRect(ImVec2(box.Min.x - px(2), box.Min.y - px(2)), ImVec2(box.Max.x + px(2), box.Max.y + px(2)), p.accent,
                    px(14), 0, px(3));
    } else if (focused) {
      list->AddRect(ImVec2(box.Min.x - px(2), box.Min.y - px(2)), ImVec2(box.Max.x + px(2), box.Max.y + px(2)),
                    p.accent_soft, px(14), 0, px(2));
    }
    ImGui::PopID();
  }
  page_state.grid_focus = false;
  // Rows out of view submit nothing, so the cursor is moved past the last row by calculation and
  // the Dummy makes ImGui count that height. Without it the scroll range would end near the rows
  // drawn. Three rows 214 apart end at 4 + 642 - 14 + 4 = 636.
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + px(4) + static_cast<float>(rows) * step_y - px(14) + px(4)));
  ImGui::Dummy(ImVec2(1, px(8)));
  ImGui::EndChild();

  if (side) draw_pane();
  // Leaves the cursor at the column's left edge below both parts, whichever of them was drawn
  // last.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, area.y + H));
}

}  // namespace launcher
