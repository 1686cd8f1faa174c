// The library's links row for the top bar: its community and source-code addresses as text links
// with a dot between them. The addresses come from the library record alone.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>

#include "launcher/app/game_runs.h"
#include "launcher/app/library_order.h"
#include "launcher/app/page_state.h"
#include "launcher/library/library.h"

namespace launcher {

// The row's width in screen pixels, 0 without a library; the row itself, whose links open only
// once the window is ready (runs.interactive).
float library_links_width(const Library* library);
void library_links(const Library* library, const GameRuns& runs);
// Shows the game's own page, its series and its base game's mods opened so that its row is listed.
void open_details(LibraryOrder& listing, PageState& ui, size_t game);

// The label shown for a link: its own, or the default when it has none.
const char* link_label(const std::string& label, const char* fallback);
// Adds one link's width (screen pixels) to width when the address is given.
float link_width(float width, const std::string& address, const std::string& label, const char* fallback);
// Draws one link at x from origin when the address is given, after a dot when x > 0; moves x on.
// True when it was pressed.
bool link_item(ImVec2 origin, float& x, const char* id, const std::string& address, const char* label);

}  // namespace launcher
