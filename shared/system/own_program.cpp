/*
 * Reads the /proc/self/exe link, then resolves it; a failed read gives an empty path, a failed
 * resolve the link's text.
 */
#include "shared/system/own_program.h"

namespace recomp {

std::filesystem::path OwnProgramFile() {
  std::error_code ec;
  const std::filesystem::path named = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || named.empty()) return {};
  const std::filesystem::path resolved = std::filesystem::canonical(named, ec);
  return ec ? named : resolved;
}

}  // namespace recomp
