// The CD block's state: its registers, the drive position, the 200-sector buffer and the data
// transfer in progress. Save states store it raw, so its layout is fixed.
#pragma once

#include <cstddef>

#include "console/types.h"

namespace nemrecomp::machine {

struct CdBlock {
  static constexpr u32 kBufferSectors = 200;
  static constexpr u32 kTocWords = 204;        // 102 entries of two words
  static constexpr u32 kSectorWords = 1024;    // 2,048 bytes of user data

  u16 HIRQ = 0;
  u16 HIRQMask = 0;
  u16 response[4] = {};  // CR1-CR4 as the CPU reads them
  u16 command[4] = {};   // CR1-CR4 as the CPU writes them
  u8 status = 0;         // 1 paused, 2 standby, 3 playing
  u8 reserved0[3] = {};
  u32 fad = 0;
  u32 endFad = 0;  // end of the play range, exclusive
  u32 bufferCount = 0;
  u32 bufferFads[kBufferSectors] = {};  // oldest first
  u8 reading = 0;
  u8 periodicOn = 0;  // periodic reports go to the response registers
  u16 tocWords[kTocWords] = {};
  u8 reserved1[2] = {};
  u32 transferFads[kBufferSectors] = {};
  u32 transferSectors = 0;  // 0: the transfer reads tocWords
  u32 transferWords = 0;
  u32 transferPos = 0;
  u32 actualSize = 0;  // in words
  u64 cdTickTime = 0;

  // False when the buffer count or the transfer would reach outside the arrays it indexes.
  bool Valid() const {
    if (bufferCount > kBufferSectors || transferSectors > kBufferSectors) return false;
    const u32 words = transferSectors == 0 ? kTocWords : transferSectors * kSectorWords;
    return transferWords <= words;
  }
};
static_assert(sizeof(CdBlock) == 2072);
static_assert(offsetof(CdBlock, HIRQMask) == 2);
static_assert(offsetof(CdBlock, response) == 4);
static_assert(offsetof(CdBlock, command) == 12);
static_assert(offsetof(CdBlock, status) == 20);
static_assert(offsetof(CdBlock, fad) == 24);
static_assert(offsetof(CdBlock, endFad) == 28);
static_assert(offsetof(CdBlock, bufferCount) == 32);
static_assert(offsetof(CdBlock, bufferFads) == 36);
static_assert(offsetof(CdBlock, reading) == 836);
static_assert(offsetof(CdBlock, periodicOn) == 837);
static_assert(offsetof(CdBlock, tocWords) == 838);
static_assert(offsetof(CdBlock, reserved1) == 1246);
static_assert(offsetof(CdBlock, transferFads) == 1248);
static_assert(offsetof(CdBlock, transferSectors) == 2048);
static_assert(offsetof(CdBlock, transferWords) == 2052);
static_assert(offsetof(CdBlock, transferPos) == 2056);
static_assert(offsetof(CdBlock, actualSize) == 2060);
static_assert(offsetof(CdBlock, cdTickTime) == 2064);

}  // namespace nemrecomp::machine
