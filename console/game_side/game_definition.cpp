#include "console/game_side/game_definition.h"

#include "console/runtime/code_tracking.h"

namespace nemrecomp {

Game* TheGame() {
  static Game game;
  return &game;
}

u8* Ram(u32 address) {
  if ((address & 0xC6000000u) == 0x06000000u) return g_ramHigh ? g_ramHigh + (address & 0xFFFFFu) : nullptr;
  if ((address & 0xC7F00000u) == 0x00200000u) return g_ramLow ? g_ramLow + (address & 0xFFFFFu) : nullptr;
  return nullptr;
}

}  // namespace nemrecomp
