// A register write decodes only the group it touches; the record must stay byte for byte what a
// whole decode of the register file gives, or save states and pictures would drift.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/console/video/video_rig.h"
#include "tests/console/video/video_scene.h"

namespace videotest {
namespace {

// A copy of the record rebuilt from the register file, keeping what the renderer writes itself.
Vdp2Regs FullDecode(const Renderer& r) {
  Vdp2Regs full = r.vdp2;
  full.Decode(r.vdp2Registers);
  return full;
}

TEST(Vdp2IncrementalDecode, WritesDecodeLikeTheWholeRegisterFile) {
  Rig rig;
  BuildLayers(rig, 20.0);
  Lcg g{7};
  // Writes to the groups decoded on their own, mixed with writes anywhere that change what
  // those groups sit beside (layer settings, banks, colour offset enables).
  const struct {
    u32 first, last;
  } ranges[] = {{56, 75}, {96, 103}, {120, 123}, {136, 143}, {0, 255}};
  for (u32 i = 0; i < 20000; ++i) {
    const auto& range = ranges[g.Next() % 5];
    const u32 index = range.first + g.Next() % (range.last - range.first + 1);
    // Now and then the value already there, as a game rewriting its settings each frame does.
    const u16 value = g.Next() % 4 == 0 ? rig.r.vdp2Registers[index] : u16(g.Next());
    rig.r.WriteVdp2Reg(2 * index, value);
    const Vdp2Regs full = FullDecode(rig.r);
    ASSERT_EQ(std::memcmp(&full, &rig.r.vdp2, sizeof(Vdp2Regs)), 0)
        << "after write " << i << " of " << value << " to register " << index;
  }
}

TEST(Vdp2IncrementalDecode, ColourOffsetFlagsClearWhenTheOffsetsReturnToZero) {
  Rig rig;
  rig.r.WriteVdp2Reg(2 * 139, 5);
  rig.r.WriteVdp2Reg(2 * 142, 9);
  EXPECT_EQ(rig.r.vdp2.offsetANonZero, 1);
  EXPECT_EQ(rig.r.vdp2.offsetBNonZero, 1);
  rig.r.WriteVdp2Reg(2 * 139, 0);
  rig.r.WriteVdp2Reg(2 * 142, 0);
  EXPECT_EQ(rig.r.vdp2.offsetANonZero, 0);
  EXPECT_EQ(rig.r.vdp2.offsetBNonZero, 0);
}

}  // namespace
}  // namespace videotest
