// The launcher's own environment, which the game program inherits: every change goes through here,
// under one lock, so a child started on another thread gets a whole copy and never a half-written one.
#pragma once

#include <string>
#include <vector>

namespace launcher {

// setenv with overwrite, under the environment's lock.
void set_variable(const std::string& name, const std::string& value);

// A copy of the environment as "NAME=value" entries, taken under the same lock.
std::vector<std::string> environment_copy();

}  // namespace launcher
