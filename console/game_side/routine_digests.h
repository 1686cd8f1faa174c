// Digests of a game's replaced routines taken at start-up from the program file the disc gives the
// start-up program, where they cannot be built into the program: only the player's disc has them.
#pragma once

#include <cstddef>

#include "console/types.h"

namespace nemrecomp {

// The disc's boot area (its header first) and its first file where the start-up program loads it.
struct LoadedProgram {
  const u8* bootArea = nullptr;
  size_t bootAreaSize = 0;
  const u8* file = nullptr;
  size_t fileSize = 0;
  u32 loadAddress = 0;
};

// FNV-1a 64 of the `size` bytes at guest `address` when every one of them lies in the loaded file
// (the cache-through mirror of an address counts as the address); 0 when any lies outside it.
u64 DigestInProgram(const LoadedProgram& program, u32 address, u32 size);

}  // namespace nemrecomp
