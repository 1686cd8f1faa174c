// Stand-in for the sound chip until the real one lands; delete this file with it.
#include "console/sound/chip.h"

namespace nemrecomp::sound {

Chip::Chip(u8* soundRam) : ram_(soundRam) {}
u16 Chip::Read(u32, bool) { return 0; }
void Chip::Write(u32, u16, bool) {}
void Chip::Step(u32) {}
void Chip::Reset() {}
void Chip::Serialize(Archive& ar) { ar.Tag(MakeTag("SNDC")); }

}  // namespace nemrecomp::sound
