// Stand-in for the 68000 until the real processor lands; delete this file with it.
#include "console/sound/m68k.h"

namespace nemrecomp::sound {

void M68K::Reset(bool hard) {
  if (hard) interruptLevel = 0;
}
u32 M68K::Step() { return 4; }
void M68K::Serialize(Archive& ar) { ar.Tag(MakeTag("M68K")); }

}  // namespace nemrecomp::sound
