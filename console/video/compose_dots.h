// The choice of each dot of a composed line among the sprite, the drawn layers and the back
// screen, with shadows and colour offsets: the inputs a line's composition gathers, and the pass
// that turns them into the line's colours.
#pragma once

#include "console/types.h"

namespace nemrecomp::video {

struct ComposeInputs {
  u32 width = 0;
  const u32* spriteColors = nullptr;
  const u8* spritePriorities = nullptr;
  const u8* spriteSpecial = nullptr;  // 0 a normal dot, 1 a shadow, 2 transparent
  const u8* spriteSow = nullptr;      // the shadow-or-window bit
  bool spriteShown = false;
  bool spriteWindowOn = false;
  // The drawn layers (1 RBG0, 2-5 NBG0-NBG3) in the order that settles ties, first wins.
  u32 count = 0;
  u32 order[5] = {};
  const u8* layerFlags[6] = {};  // 0 transparent, else the dot's priority
  const u32* layerColors[6] = {};
  u32 backColor = 0;
  // Indexed by target: 0 sprite, 1 RBG0, 2-5 NBG0-NBG3, 6 back screen.
  u8 shadowSwitch[7] = {};
  bool offsetActive[7] = {};
  s32 offset[7][3] = {};
};

// Writes the line's `width` colours to `out`. `priority` and `winner` are scratch of `width`
// bytes each. A layer at a time over the whole line, so each pass is a plain loop the compiler
// can widen; shadows and offsets get a pass only on lines that have them.
void ComposeDots(const ComposeInputs& in, u8* priority, u8* winner, u32* out);

}  // namespace nemrecomp::video
