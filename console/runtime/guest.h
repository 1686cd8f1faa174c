// Host replacements of game routines (lifts) and the view of a processor they work through.
#pragma once

#include <string>
#include <vector>

#include "console/types.h"

namespace nemrecomp::machine {
class SH2;
}

namespace nemrecomp {

class Guest;

struct Lift {
  const char* name = nullptr;
  u32 address = 0;
  u32 size = 0;
  u64 hash = 0;  // FNV-1a 64 of the routine's bytes
  bool (*function)(Guest&) = nullptr;
  bool rewrite = false;
  u32 unreadMask = 0;
};

// FNV-1a 64-bit digest.
u64 LiftHash(const u8* bytes, size_t count);
void RegisterLifts(const Lift* lifts, size_t count);
const std::vector<Lift>& Lifts();
// Gives every registered lift at `address` (either cache area) the digest `hash` (0: it never
// runs); false when no lift lies there. The dispatcher compares a lift's bytes with it before the
// lift's first run.
bool SetLiftDigest(u32 address, u64 hash);

// The processor's own memory paths, out of line.
struct Access {
  static u8 Read8(machine::SH2& cpu, u32 address);
  static u16 Read16(machine::SH2& cpu, u32 address);
  static u32 Read32(machine::SH2& cpu, u32 address);
  static void Write8(machine::SH2& cpu, u32 address, u8 value);
  static void Write16(machine::SH2& cpu, u32 address, u16 value);
  static void Write32(machine::SH2& cpu, u32 address, u32 value);
};

class Guest {
 public:
  explicit Guest(machine::SH2& cpu) : cpu_(cpu) {}

  u32& R(unsigned n);
  u32 GBR() const;
  u32 PR() const;
  u32 PC() const;

  u8 Read8(u32 address) { return Access::Read8(cpu_, address); }
  u16 Read16(u32 address) { return Access::Read16(cpu_, address); }
  u32 Read32(u32 address) { return Access::Read32(cpu_, address); }
  void Write8(u32 address, u8 value) { Access::Write8(cpu_, address, value); }
  void Write16(u32 address, u16 value) { Access::Write16(cpu_, address, value); }
  void Write32(u32 address, u32 value) { Access::Write32(cpu_, address, value); }

  std::string String(u32 address, size_t max);
  void CopyIn(u32 address, const u8* source, size_t length);
  // Runs the guest routine at `address` until it returns; registers and memory keep its results.
  void Call(u32 address);
  // Returns to the caller as RTS would, at the given cost.
  void Return(u64 cycles);

  machine::SH2& Cpu() { return cpu_; }

 private:
  machine::SH2& cpu_;
};

}  // namespace nemrecomp
