// The process's environment, which every child program inherits: every change and every read on a
// worker goes through here, under one lock, so a child started on another thread gets a whole copy
// and a worker never reads a variable while the interface thread rewrites the table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// setenv with overwrite, under the environment's lock.
void set_variable(const std::string& name, const std::string& value);

// A copy of the environment as "NAME=value" entries, taken under the same lock.
std::vector<std::string> environment_copy();

// A variable's value, copied under the same lock; nothing when it is unset.
std::optional<std::string> variable(const std::string& name);

// Where `program` is found: itself when it holds a slash; else the first executable file of that name
// in the copy's PATH folders (the system's default folders when PATH is unset); else itself, which
// then fails to start.
std::string program_on_path(const std::string& program, const std::vector<std::string>& environment);

}  // namespace launcher
