// Percent-encoding for the addresses both programs build: web addresses, the service's queries and
// file:// links.
#pragma once

#include <filesystem>
#include <string>

namespace launcher {

// Letters, digits and "-_.~" stay, as do the bytes of `kept`; every other byte is %XX.
std::string percent_encoded(const std::string& text, const char* kept = "");

// The "file://" address of a local path: "/" and ":" kept, every other byte outside the unreserved
// set percent-encoded, and a path that does not begin with "/" (a drive letter) given one.
std::string file_url(const std::filesystem::path& path);

}  // namespace launcher
