/*
 * Writes SH-2 instructions and their literals into high RAM, sets a picture aspect, runs
 * sh::WidenTarnPanelLimits over them and reads the literals back through the master CPU. A rig
 * attaches its own machine and releases the runtime when it goes.
 */
#include "game/game_hooks.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/game_side/hud.h"
#include "console/machine/machine.h"
#include "console/runtime/runtime.h"

using namespace nemrecomp;
namespace sh = nemrecomp::shared;

namespace {

struct HookRig {
  std::unique_ptr<machine::Machine> m = std::make_unique<machine::Machine>();

  HookRig() { Attach(*m, Options{}); }
  ~HookRig() { ReleaseRuntime(); }

  void Write16(u32 a, u16 v) {
    m->highRam[a & 0xFFFFF] = u8(v >> 8);
    m->highRam[(a & 0xFFFFF) + 1] = u8(v);
  }
};

}  // namespace

TEST(PanelLimits, WidenForWidePicturesAndComeBack) {
  HookRig r;
  // mov.w @(d,pc),r1 with d = 2, then neg r1,r2; the literal lies at a + 4 + 4.
  constexpr u32 a = 0x06020BC4, b = 0x06020CD0, c = 0x06021F76;
  for (u32 x : {a, b, c}) {
    r.Write16(x, 0x9102);
    r.Write16(x + 2, 0x621B);
  }
  r.Write16(a + 8, 224);
  r.Write16(b + 8, 200);
  r.Write16(c + 2, 0x0009);  // no neg: not the game's code
  r.Write16(c + 8, 224);
  SetPictureAspect(4.0f / 3.0f * (352 + 2 * 59) / 352);
  // Only a matches: b's literal is 200 rather than 224, and c lacks the neg.
  sh::WidenTarnPanelLimits({a, b, c, 0x05000000});
  EXPECT_EQ(r.m->master.Read16(a + 8), 459);
  EXPECT_EQ(r.m->master.Read16(b + 8), 200);
  EXPECT_EQ(r.m->master.Read16(c + 8), 224);
  // Back at 4:3 the call has to recognise the widened 459 and return it to 224.
  SetPictureAspect(4.0f / 3.0f);
  sh::WidenTarnPanelLimits({a, b, c});
  EXPECT_EQ(r.m->master.Read16(a + 8), 224);
}
