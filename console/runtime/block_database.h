// The block database: the text file of guest blocks (address and code bytes) that the runtime
// extends at the end of a run and the offline translator reads to make the next build's tables.
#pragma once

#include <set>
#include <string>

#include "console/runtime/runtime.h"

namespace nemrecomp {

inline constexpr const char* kBlockDatabaseHeader = "# nemrecomp block database: address, code bytes\n";

// The block lines of the file, each as read without its line ending; comments and empty lines are
// left out. A missing file gives an empty set.
std::set<std::string> ReadBlockDatabase(const std::string& path);
// The whole file's text: the header, then every line in order.
std::string BlockDatabaseText(const std::set<std::string>& lines);
// Merges the blocks that ran without a translated function or lift, and the discovered ones, into
// the file named by the runtime's options, and reports what it did.
void UpdateBlockDatabase(const Runtime& rt);

}  // namespace nemrecomp
