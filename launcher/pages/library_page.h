// The library layout's Games page in its list style: the order, the hardware and installed-only
// filters, one row a game with its state and its Play, Clear and Choose… buttons, and the settings
// cards the layout keeps there. App::library_page draws it; the helpers here serve the game pages.
#pragma once

#include <cstddef>
#include <string>

#include "launcher/app/app.h"

namespace launcher {

// The note of the "Only the games you have" row.
std::string installed_only_note(const App& app);
// The series name in capitals, as the rows of a series are headed.
std::string series_heading(const std::string& series);

}  // namespace launcher
