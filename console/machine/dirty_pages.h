// The 4 KB pages of the work RAMs, sound RAM and VDP RAMs written by the processors, the bus and
// the sound chip, marked as they are written, so that rollback's snapshots copy only the pages
// that changed.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "console/types.h"

namespace nemrecomp::machine {

struct DirtyPages {
  static constexpr u32 kShift = 12;
  static u64 NextOwner() {
    static std::atomic<u64> next{0};
    return ++next;
  }
  static constexpr size_t kPageBytes = size_t(1) << kShift;

  // Tells these flags (and so their machine) from any other in the process, even one made at the
  // same address after this one was gone.
  const u64 owner = NextOwner();
  // One flag a page: 1 = written since the flags were last taken.
  std::array<u8, (0x100000 >> kShift)> high{}, low{};
  std::array<u8, (0x80000 >> kShift)> sound{}, vdp1{}, vdp2{};
  // The same marks of VDP2 RAM for the renderer, which takes (and clears) them by itself: the
  // snapshots' taking of the others leaves these alone.
  std::array<u8, (0x80000 >> kShift)> vdp2Video{};
  // And colour RAM's 64-byte blocks, for the renderer's palette.
  std::array<u8, 64> colorRamVideo{};

  // A write of `n` bytes (n >= 1) at `offset` into a memory's flags, the whole range marked.
  template <size_t N>
  static void Mark(std::array<u8, N>& flags, size_t offset, size_t n = 1) {
    const size_t first = offset >> kShift, last = (offset + n - 1) >> kShift;
    for (size_t p = first; p <= last && p < N; ++p) flags[p] = 1;
  }
  void MarkAll() {
    for (auto* f : {high.data(), low.data()}) std::memset(f, 1, high.size());
    for (auto* f : {sound.data(), vdp1.data(), vdp2.data(), vdp2Video.data()})
      std::memset(f, 1, vdp1.size());
    std::memset(colorRamVideo.data(), 1, colorRamVideo.size());
  }
};

}  // namespace nemrecomp::machine
