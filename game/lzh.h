// Unpacks the LHA archives the game keeps its bonus files in (header levels 0 and 1, methods -lh0-
// and -lh5-), and turns the names stored in them into file names that are safe to write.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/types.h"

namespace nemrecomp::lzh {

struct Entry {
  std::string name;  // as stored in the archive
  std::vector<u8> data;
};

// Entries larger than this are refused rather than unpacked.
inline constexpr u32 kMaxEntrySize = 64u << 20;

// The entries that unpack correctly (size and CRC-16 match), in archive order. A bad entry is left
// out and the walk goes on; a damaged header ends it.
std::vector<Entry> Read(const std::vector<u8>& archive);

// CRC-16/ARC (reflected 0xA001, initial value 0), the check LHA stores per entry.
u16 Crc16(const u8* data, size_t size);

// The name under which an entry is exported: "bonus-" and the stem, and the extension (the text
// after the last '.', "bin" when there is none). A stored name may carry folders, drive letters or
// control characters meant to escape the export folder: separators ('/', '\\' and the archive's
// own 0xFF), colons with a leading drive letter and control characters are removed, and a name
// that is then empty, "." or ".." is refused.
struct ExportName {
  std::string stem;  // with the "bonus-" prefix
  std::string extension;
};
std::optional<ExportName> BonusName(const std::string& stored);

// Whether folder / fileName names a file directly inside folder (no folder part, no "..").
bool StaysInside(const std::filesystem::path& folder, const std::string& fileName);

}  // namespace nemrecomp::lzh
