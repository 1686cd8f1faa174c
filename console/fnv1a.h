// FNV-1a 64: the one digest of routines, lifts, state hashes and pinned test pictures.
#pragma once

#include <cstddef>
#include <cstring>

#include "console/types.h"

namespace nemrecomp {

inline constexpr u64 kFnvOffset = 0xCBF29CE484222325ull;
inline constexpr u64 kFnvPrime = 0x100000001B3ull;

// One step: a value of any width folded in.
constexpr u64 FnvMix(u64 h, u64 value) { return (h ^ value) * kFnvPrime; }

// Byte by byte.
inline u64 Fnv1a(const void* data, size_t count, u64 h = kFnvOffset) {
  const u8* bytes = static_cast<const u8*>(data);
  for (size_t i = 0; i < count; ++i) h = FnvMix(h, bytes[i]);
  return h;
}

// Eight bytes at a time in host order, the tail byte by byte: the fast form the state hashes use.
inline u64 FnvWords(const void* data, size_t count, u64 h = kFnvOffset) {
  const u8* bytes = static_cast<const u8*>(data);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    u64 w;
    std::memcpy(&w, bytes + i, 8);
    h = FnvMix(h, w);
  }
  for (; i < count; ++i) h = FnvMix(h, bytes[i]);
  return h;
}

}  // namespace nemrecomp
