#include "console/game_side/routine_digests.h"

#include "console/fnv1a.h"

namespace nemrecomp {

namespace {
// The address as the bus decodes it, without the cache area bits.
u32 Physical(u32 address) { return address & 0x1FFFFFFF; }
}  // namespace

u64 DigestInProgram(const LoadedProgram& program, u32 address, u32 size) {
  const u64 from = Physical(address), load = Physical(program.loadAddress);
  if (!program.file || size == 0 || from < load || from - load + size > program.fileSize) return 0;
  return Fnv1a(program.file + (from - load), size);
}

}  // namespace nemrecomp
