// The game's hooks around the routine replacements: the music feature and the
// after-frame patch that widens the game's panel limits for wide pictures.
#include "game/game_hooks.h"

#include <cmath>

#include "console/game_side/game_definition.h"
#include "console/game_side/hud.h"
#include "console/game_side/routine_replacements.h"
#include "console/runtime/code_tracking.h"

namespace nemrecomp::shared {

void MusicCarriesOn() {
  Feature f;
  f.key = kMusicCarriesOn;
  f.page = "Game";
  f.title = "Music carries on between rounds";
  f.help =
      "The stage's music goes on through the whole fight instead of starting again at every round. A new fight, or "
      "a new stage, starts its music from the beginning as before.";
  f.flags = kFeatureEnhanced;
  TheGame()->features.push_back(std::move(f));
}

void WidenTarnPanelLimits(const std::vector<u32>& addresses) {
  const float x = PictureAspect() / 1.3333334f - 1.0f;
  // A 16:9 picture gives x = 0.333 and a limit of 59 + 400 = 459; 4:3 or narrower gives 224.
  const u16 limit = x > 0 ? u16(std::lroundf(176.0f * x) + 400) : u16(224);
  for (u32 a : addresses) {
    u8* code = Ram(a);
    u8* next = Ram(a + 2);
    u8* after = Ram(a + 4);
    // 0x91 is the high byte of the SH-2's mov.w @(disp,PC),R1. Requiring it, and a neg R1,R2
    // (0x621B) in one of the next two instructions, leaves memory alone while other code is there.
    if (!code || !next || !after || code[0] != 0x91) continue;
    const bool neg = (next[0] == 0x62 && next[1] == 0x1B) || (after[0] == 0x62 && after[1] == 0x1B);
    if (!neg) continue;
    // The load reads its word at a + 4 + 2 * displacement: a displacement of 0x10 means a + 36.
    u8* literal = Ram(a + 4 + 2 * u32(code[1]));
    u8* literalEnd = Ram(a + 5 + 2 * u32(code[1]));
    if (!literal || !literalEnd) continue;
    const u16 value = u16((literal[0] << 8) | literalEnd[0]);
    // An equal value needs no write. Limits written earlier are at least 224, so they can be
    // patched again when the aspect changes.
    if (value == limit || value < 224) continue;
    literal[0] = u8(limit >> 8);
    literalEnd[0] = u8(limit);
    machine::CheckCodeWrite(literal);
  }
}

}  // namespace nemrecomp::shared
