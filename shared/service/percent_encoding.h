// Percent-encoding for the addresses the launcher builds: web addresses and file:// links.
#pragma once

#include <string>

namespace launcher {

// Letters, digits and "-_.~" stay, as do the bytes of `kept`; every other byte is %XX.
std::string percent_encoded(const std::string& text, const char* kept = "");

}  // namespace launcher
