// Fields of the device state blocks that the machine's scheduler, video timing and sound wiring
// touch, reached through the blocks' stored layout (fixed by the save-state format), so that the
// machine does not depend on how each device spells its block.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "console/types.h"

namespace nemrecomp::machine::stored {

template <typename T, typename Block>
T Get(const Block& block, size_t offset) {
  static_assert(std::is_trivially_copyable_v<Block>);
  T value;
  std::memcpy(&value, reinterpret_cast<const u8*>(&block) + offset, sizeof value);
  return value;
}

template <typename T, typename Block>
void Set(Block& block, size_t offset, T value) {
  static_assert(std::is_trivially_copyable_v<Block>);
  std::memcpy(reinterpret_cast<u8*>(&block) + offset, &value, sizeof value);
}

// System control unit block.
constexpr size_t kScuStatus = 0;         // u32
constexpr size_t kScuTimerEnable = 168;  // u8
constexpr size_t kScuTimer1Mode = 169;   // u8
constexpr size_t kScuTimer0Counter = 170;  // u16
constexpr size_t kScuTimer0Compare = 172;  // u16
constexpr size_t kScuTimer1Set = 174;      // u16
constexpr size_t kScuTimer1Time = 176;     // u64

// Peripheral controller block.
constexpr size_t kSmpcSF = 41;            // u8
constexpr size_t kSmpcCommandTime = 48;   // u64
constexpr size_t kSmpcMoreData = 56;      // u8
constexpr size_t kSmpcWaitForLine = 57;   // u8
constexpr size_t kSmpcPEN = 58;           // u8

// CD block.
constexpr size_t kCdTickTime = 2064;  // u64

}  // namespace nemrecomp::machine::stored
