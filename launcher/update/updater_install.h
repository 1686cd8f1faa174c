// The pieces of an update's install that stand on their own: the record of what one install moved
// and placed so a failure can undo it, the unpacking of the downloaded archive, and the words of a
// failed install.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace launcher {

struct InstallJournal {
  std::filesystem::path old_folder;  // where files moved aside go, named "0", "1", … in order
  int next_old = 0;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;  // (former path, path in old)
  std::vector<std::filesystem::path> placed;                                   // in the order placed
};

// Removes every placed file, then moves every file back, the last moved first. True when every
// step succeeded, so the launcher's folder is as it was.
bool roll_back(const InstallJournal& journal);

// The message of a failed install: `reason` (English, translated here) and whether the launcher's
// files are as they were.
std::string install_failure_message(const std::string& reason, bool restored);

// Unpacks the zip archive into the folder `into`: 0, or the number the player is told. The system's
// archive tool where it has one, else the launcher's own zip reader.
int unpack_archive(const std::filesystem::path& archive, const std::filesystem::path& into);

// False when any folder from `base` down to `base` / `relative` (itself included), as far as they
// exist, is a symbolic link: what stands there must never be written through.
bool no_link_on_the_way(const std::filesystem::path& base, const std::filesystem::path& relative);

}  // namespace launcher
