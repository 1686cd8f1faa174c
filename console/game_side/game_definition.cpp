#include "console/game_side/game_definition.h"

#include "console/runtime/code_tracking.h"

namespace nemrecomp {

Game* TheGame() {
  static Game game;
  return &game;
}

u8* Ram(u32 address) {
  // The caller may store through the pointer, a few bytes on: its page and the next count as written.
  const u32 page = (address & 0xFFFFFu) >> 12;
  auto written = [page](u8* pages) {
    pages[page] = 1;
    if (page + 1 < (0x100000u >> 12)) pages[page + 1] = 1;
  };
  if ((address & 0xC6000000u) == 0x06000000u) {
    if (!g_ramHigh) return nullptr;
    written(g_ramHighPages);
    return g_ramHigh + (address & 0xFFFFFu);
  }
  if ((address & 0xC7F00000u) == 0x00200000u) {
    if (!g_ramLow) return nullptr;
    written(g_ramLowPages);
    return g_ramLow + (address & 0xFFFFFu);
  }
  return nullptr;
}

}  // namespace nemrecomp
