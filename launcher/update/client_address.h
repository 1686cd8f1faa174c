// Which addresses the updater and the messages feed may hand to the HTTP client program.
#pragma once

#include <string>

namespace launcher {

// "https://" (or "file://" when `files` allows it), with no blank or quote that could split the
// address into more arguments.
bool client_address_allowed(const std::string& address, bool files);

}  // namespace launcher
