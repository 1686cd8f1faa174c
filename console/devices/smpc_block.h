// The peripheral controller's state: its registers, the command in progress and the INTBACK
// report being sent. Save states store it raw, so its layout is fixed.
#pragma once

#include <cstddef>

#include "console/types.h"

namespace nemrecomp::machine {

struct SmpcBlock {
  u8 IREG[7] = {};
  u8 OREG[32] = {};  // OREG31 holds the number of the last command executed
  u8 COMREG = 0;
  u8 SR = 0;
  u8 SF = 0;  // 1 while a command is being processed
  u8 PDR1 = 0, PDR2 = 0, DDR1 = 0, DDR2 = 0, IOSEL = 0, EXLE = 0;
  u64 commandTime = 0;  // when the current command completes; 0 = none
  u8 moreData = 0;      // peripheral data remains after a CONTINUE request
  u8 waitForLine = 0;   // the continuation completes 16 lines before VBlank-in
  u8 PEN = 0;           // peripheral data was requested by the last INTBACK
  u8 resetDisabled = 0;
  u8 P1MD = 0, P2MD = 0;
  u8 padData[34] = {};
  u32 padLength = 0;  // bytes in padData
  u32 padSent = 0;    // bytes of padData already copied to OREG
  u8 smpcMemory[4] = {};
  u8 reserved[4] = {};

  static constexpr u32 kPadDataSize = sizeof(padData);

  // False when the report counters would reach outside padData.
  bool Valid() const { return padLength <= kPadDataSize && padSent <= padLength; }
};
static_assert(sizeof(SmpcBlock) == 112);
static_assert(offsetof(SmpcBlock, OREG) == 7);
static_assert(offsetof(SmpcBlock, COMREG) == 39);
static_assert(offsetof(SmpcBlock, SR) == 40);
static_assert(offsetof(SmpcBlock, SF) == 41);
static_assert(offsetof(SmpcBlock, PDR1) == 42);
static_assert(offsetof(SmpcBlock, EXLE) == 47);
static_assert(offsetof(SmpcBlock, commandTime) == 48);
static_assert(offsetof(SmpcBlock, moreData) == 56);
static_assert(offsetof(SmpcBlock, P2MD) == 61);
static_assert(offsetof(SmpcBlock, padData) == 62);
static_assert(offsetof(SmpcBlock, padLength) == 96);
static_assert(offsetof(SmpcBlock, padSent) == 100);
static_assert(offsetof(SmpcBlock, smpcMemory) == 104);
static_assert(offsetof(SmpcBlock, reserved) == 108);

}  // namespace nemrecomp::machine
