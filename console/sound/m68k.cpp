// The 68000's reset, status register, saved state and exception entry.
#include "console/sound/m68k.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace nemrecomp::sound {

namespace {

// One budget for every sound processor in the process: a sound program stuck on a bad opcode must
// not flood the log.
std::atomic<int> unrunMessages{0};
constexpr int kUnrunMessageBudget = 8;

}  // namespace

void M68K::Reset(bool full) {
  if (full) {
    for (int i = 0; i < 8; ++i) d[i] = a[i] = 0;
    interruptLevel = 0;
    level7Seen = 0;
  }
  a[7] = Read(0, kLong);
  otherSp = 0;
  pc = Read(4, kLong);
  c = v = z = n = x = 0;
  s = 1;
  t = 0;
  mask = 7;
  stopped = 0;
}

void M68K::Serialize(Archive& ar) {
  ar.Tag(MakeTag("M68K"));
  for (u32& r : d) ar.Value(r);
  for (u32& r : a) ar.Value(r);
  ar.Value(otherSp);
  ar.Value(pc);
  for (u8* f : {&c, &v, &z, &n, &x, &s, &t}) {
    ar.Value(*f);
    *f = *f != 0;
  }
  ar.Value(mask);
  mask &= 7;
  ar.Value(stopped);
  stopped = stopped != 0;
  // The level byte carries in its top bit whether a level 7 was already taken, so a state saved
  // while the level is held at 7 does not take it again when loaded.
  u8 level = u8((interruptLevel & 7) | (level7Seen ? 0x80 : 0));
  ar.Value(level);
  interruptLevel = level & 7;
  level7Seen = (level >> 7) & 1;
}

u16 M68K::SR() const {
  return u16(c | (v << 1) | (z << 2) | (n << 3) | (x << 4) | ((mask & 7) << 8) | (s << 13) |
             (t << 15));
}

void M68K::SetSR(u16 value) {
  c = value & 1;
  v = (value >> 1) & 1;
  z = (value >> 2) & 1;
  n = (value >> 3) & 1;
  x = (value >> 4) & 1;
  mask = (value >> 8) & 7;
  t = (value >> 15) & 1;
  const u8 super = (value >> 13) & 1;
  if (super != s) {
    std::swap(a[7], otherSp);
    s = super;
  }
}

void M68K::Exception(int vector, u32 pushedPc, int newMask) {
  const u16 old = SR();
  if (!s) {
    std::swap(a[7], otherSp);
    s = 1;
  }
  t = 0;
  if (newMask >= 0) mask = u8(newMask & 7);
  Push32(pushedPc);
  Push16(old);
  pc = Read(u32(vector * 4) & 0xFFFFFC, kLong);
}

void M68K::Illegal(u16 opcode, u32 address) {
  int printed = unrunMessages.load(std::memory_order_relaxed);
  bool print = false;
  while (printed < kUnrunMessageBudget &&
         !(print = unrunMessages.compare_exchange_weak(printed, printed + 1))) {
  }
  if (print) {
    std::fprintf(stderr, "sound CPU: instruction %04X at %06X is not one this interpreter runs\n",
                 opcode, address & 0xFFFFFF);
  }
  const int line = opcode >> 12;
  Exception(line == 0xA ? 10 : line == 0xF ? 11 : 4, address, -1);
  clocks += 34;
}

}  // namespace nemrecomp::sound
