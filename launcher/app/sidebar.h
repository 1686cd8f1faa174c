// The library layout's sidebar: its two widths, which depend on the window being narrow, and the
// rows' labels. App::sidebar draws it and App::scroll_sidebar scrolls it.
#pragma once

#include "launcher/app/app.h"

namespace launcher {

// Below this many design pixels the window is narrow.
inline constexpr float kNarrowSidebarWindow = 760;

// In design pixels, for a main viewport of window_width screen pixels at the current scale.
float sidebar_width(float window_width);
float sidebar_inner_width(float window_width);

// The sidebar's name of a fixed page; title and series rows have none.
const char* sidebar_page_name(const Description& description, Page page);

}  // namespace launcher
