// The service's answers made fit to show before the online cards take them: every name, title,
// version and message cut to what its row can hold and cleaned of control characters and broken
// UTF-8. Identifiers and codes stay as they came, since the launcher sends them back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "shared/service/lobby.h"
#include "shared/service/room.h"

namespace launcher {

// The longest name, title or version a row shows, and the longest message a note shows.
inline constexpr size_t kShownNameBytes = 64;
inline constexpr size_t kShownTitleBytes = 128;
inline constexpr size_t kShownVersionBytes = 32;
inline constexpr size_t kShownMessageBytes = 300;

// A text from outside as a row or note shows it.
std::string shown_text(const std::string& text, size_t limit);

void clean_for_showing(std::vector<OpenMatch>& matches);
void clean_for_showing(Room& room);
void clean_for_showing(CodeLookup& lookup);

}  // namespace launcher
