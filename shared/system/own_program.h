// The program file this process runs, for the things that lie beside it (the other program, the
// data folder of a portable copy, shader presets).
#pragma once

#include <filesystem>

namespace recomp {

// The file the system names as this process's program, with its links resolved; as the system
// names it when that fails (the file was replaced while it runs), empty when there is no name.
std::filesystem::path OwnProgramFile();

}  // namespace recomp
