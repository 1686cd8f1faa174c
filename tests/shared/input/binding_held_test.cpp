/*
 * Checks when a bound input counts as held, given a snapshot of the keyboard and of up to four
 * gamepads. One test changes a shared binding table, key array and two pads step by step. Each
 * expectation therefore builds on the state left by the lines above it, and moving a step changes
 * what later ones prove.
 */
#include "shared/input/binding_held.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/input/binding_table.h"

namespace {

using recomp::PadState;

TEST(BindingHeld, AnyPlayersKeyOrGamepad) {
  const recomp::Bindings& list = port::BindingTable();
  recomp::BindTable table = recomp::bind_table_from(list);
  const int quit = port::BindingIndex(list, "quit");
  const int l = port::BindingIndex(list, "l");
  const int start = port::BindingIndex(list, "start");
  table.keys[1][quit] = recomp::kScancodeH;
  table.pads[0][quit] = {recomp::kPadBack, -1};
  table.keys[3][quit] = recomp::kScancodeS;  // beyond the list's two players

  std::vector<uint8_t> keys(recomp::kScancodeCount, 0);
  PadState pad1, pad2;
  const PadState* pads[4] = {&pad1, &pad2, nullptr, nullptr};
  const auto held = [&](int input, bool with_keys = true, bool with_pads = true) {
    return recomp::BindingHeld(table, list, input, with_keys ? keys.data() : nullptr, 512,
                               with_pads ? pads : nullptr);
  };

  EXPECT_FALSE(held(quit));
  keys[recomp::kScancodeS] = 1;
  EXPECT_FALSE(held(quit));
  keys[recomp::kScancodeH] = 1;
  EXPECT_TRUE(held(quit));
  EXPECT_FALSE(held(quit, false));
  keys[recomp::kScancodeH] = 0;

  pad2.buttons[recomp::kPadBack] = true;  // player 2's pad has no back binding
  EXPECT_FALSE(held(quit));
  pad1.buttons[recomp::kPadBack] = true;
  EXPECT_TRUE(held(quit));
  EXPECT_FALSE(held(quit, true, false));

  // A trigger counts as held only above 16000, so the two values sit on either side of the limit.
  pad2.axes[recomp::kPadLeftTrigger] = 16000;
  EXPECT_FALSE(held(l));
  pad2.axes[recomp::kPadLeftTrigger] = 16001;
  EXPECT_TRUE(held(l));

  keys[recomp::kScancodeReturn] = 1;
  EXPECT_TRUE(held(start));
  // A key count equal to kScancodeReturn ends the array one short of Return, so the key is not
  // looked at although it is down.
  EXPECT_FALSE(recomp::BindingHeld(table, list, start, keys.data(), recomp::kScancodeReturn, nullptr));
  EXPECT_FALSE(held(-1));
  EXPECT_FALSE(held(recomp::kMaxInputs));
  EXPECT_FALSE(recomp::BindingHeld(table, recomp::Bindings{list.buttons, list.count, 0}, start, keys.data(), 512,
                                   pads));
}

}  // namespace
