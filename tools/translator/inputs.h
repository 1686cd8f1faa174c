// The translator's inputs: the block database (address and code bytes per line) and a memory
// image of the SH-2 program placed in a 1 MB view of high work RAM.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/types.h"

namespace translator {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u64;
using nemrecomp::u8;

struct DatabaseBlock {
  u32 address = 0;
  std::vector<u8> code;  // guest byte order
};

// Parses the text of a block database; comment and empty lines are skipped, a malformed line is
// reported in `error` (line number and text) and makes the whole parse fail.
std::optional<std::vector<DatabaseBlock>> ParseDatabase(const std::string& text, std::string& error);

// High work RAM as the program sees it: the image at its load address, zero elsewhere.
struct Image {
  static constexpr u32 kBase = 0x06000000;
  static constexpr u32 kSize = 0x100000;
  std::vector<u8> ram = std::vector<u8>(kSize, 0);
  u32 loadAddress = 0;
  u32 imageSize = 0;

  bool Contains(u32 address, u32 bytes) const {
    const u32 off = address - kBase;
    return (address & 0xFFF00000) == kBase && off + u64(bytes) <= kSize;
  }
  u16 Word(u32 address) const {
    const u32 off = (address - kBase) & 0xFFFFE;
    return u16((ram[off] << 8) | ram[off + 1]);
  }
};

// Places `bytes` at `loadAddress`, which must lie in high work RAM with the whole image inside it.
std::optional<Image> MakeImage(const std::vector<u8>& bytes, u32 loadAddress, std::string& error);

std::optional<std::vector<u8>> ReadFile(const std::string& path);

// The program a disc starts: its boot area (at most 32 KB, at 0x06002000) and its first file at
// the load address the boot area names (0x06004000 when it names none), as the start-up program
// places them.
std::optional<Image> ImageFromDisc(const std::string& path, std::string& error);

}  // namespace translator
