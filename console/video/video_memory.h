// Big-endian access to the video memories, which hold 16-bit words as the console's CPUs wrote them.
#pragma once

#include "console/types.h"

namespace nemrecomp::video {

inline u16 Read16(const u8* m, u32 offset) { return u16((m[offset] << 8) | m[offset + 1]); }
inline u32 Read32(const u8* m, u32 offset) {
  return (u32(m[offset]) << 24) | (u32(m[offset + 1]) << 16) | (u32(m[offset + 2]) << 8) |
         u32(m[offset + 3]);
}
inline void Write16(u8* m, u32 offset, u16 v) {
  m[offset] = u8(v >> 8);
  m[offset + 1] = u8(v);
}

// A 16-bit console colour widened to the video colour format (red in bits 0-7, MSB in bit 31).
inline u32 Convert555(u16 c) {
  return (u32(c & 0x1F) << 3) | (u32((c >> 5) & 0x1F) << 11) | (u32((c >> 10) & 0x1F) << 19) |
         (u32(c >> 15) << 31);
}

// A value reduced to a 13-bit signed number, as the VDP1's steppers keep their error terms.
inline s32 Wrap13(s32 v) { return s32((u32(v) & 0x1FFF) ^ 0x1000) - 0x1000; }

}  // namespace nemrecomp::video
