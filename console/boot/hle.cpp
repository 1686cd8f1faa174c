/*
 * Stands in for the console's start-up ROM: when a CPU reaches one of the service addresses, the
 * matching routine runs on the host, changes registers and memory, and charges a number of cycles.
 * Reset leads to 0x1000, from where the master passes through the CD wait into the boot and the
 * slave goes to its own start. The boot fills a table in work RAM with service addresses, and
 * through those words the game's calls and interrupts arrive in Run. State that lasts between
 * calls sits in one object, which must be installed before anything is served.
 */
#include "console/boot/hle.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "console/boot/backup_services.h"
#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"
#include "console/sh2/sh2.h"

namespace nemrecomp::hle {

namespace {

using machine::Machine;
using machine::SH2;

constexpr size_t kRomSize = 0x80000;

// Serialize carries the clock fields, the CD wait and the kept unlock amounts. The machine
// pointer, the boot image and the set of reported addresses stay out of the stream.
struct StartUpState {
  Machine* machine = nullptr;
  BootImage boot;
  u8 clockPending = 0;
  u32 clockMode = 0;
  u32 resumePC = 0;
  u32 resumeSR = 0;
  u32 cdWait = 0;
  std::vector<u32> kept;
  std::set<u32> reported;
};

StartUpState& S() {
  static StartUpState state;
  return state;
}

// Guest memory through the processor's own bus accesses, so devices see them.
u32 R32(SH2& c, u32 a) { return c.Read32(a); }
void W32(SH2& c, u32 a, u32 v) { c.Write32(a, v); }
void W16(SH2& c, u32 a, u16 v) { c.Write16(a, v); }

void Push(SH2& c, u32 v) {
  c.R[15] -= 4;
  W32(c, c.R[15], v);
}
u32 Pop(SH2& c) {
  const u32 v = R32(c, c.R[15]);
  c.R[15] += 4;
  return v;
}

// Every SR the services set re-evaluates whether an interrupt is now above the mask.
void SetSR(SH2& c, u32 sr) {
  c.SR = sr;
  c.RecalcInterrupts();
}

void Return(SH2& c) { c.PC = c.PR; }

// Copies bit 15 into the upper half: 0x8000 becomes 0xFFFF8000.
u32 Sext16(u32 v) { return u32(s32(s16(u16(v)))); }

u32 DefaultVector(u32 v) {
  if (v == 4 || v == 6 || v == 9 || v == 10) return 0x1008;
  if (v == 11) return 0x100C;
  // Each of these vectors gets an entry address of its own, from 0x107C for 0x40 to 0x10F8 for
  // 0x5F, from which Run works the vector out again.
  if ((v >= 0x40 && v <= 0x4D) || (v >= 0x50 && v <= 0x5F)) return 0xF7C + 4 * v;
  return 0x1004;
}

// Direct stores into high work RAM for the boot's work area (no device observes them).
void Poke32(Machine& m, u32 address, u32 v) {
  u8* p = m.highRam.data() + (address & 0xFFFFF);
  // The store bypasses the bus, so the touched page has to be marked as written by hand.
  machine::DirtyPages::Mark(m.written.high, address & 0xFFFFF, 4);
  p[0] = u8(v >> 24);
  p[1] = u8(v >> 16);
  p[2] = u8(v >> 8);
  p[3] = u8(v);
}

void OnChipSetUp(SH2& c, u16 icr) {
  W16(c, 0xFFFFFEE0, icr);
  W16(c, 0xFFFFFEE2, 0);
  W16(c, 0xFFFFFE60, 0x0F00);
  W16(c, 0xFFFFFE62, 0x6061);
  W16(c, 0xFFFFFE64, 0x6263);
  W16(c, 0xFFFFFE66, 0x6465);
  W16(c, 0xFFFFFE68, 0x6600);
  W16(c, 0xFFFFFEE4, 0x6869);
  W32(c, 0xFFFFFFA8, 0x6C);
  W32(c, 0xFFFFFFA0, 0x6D);
  W32(c, 0xFFFFFF0C, 0x6E);
  c.Write8(0xFFFFFE10, 0x81);
}

// Runs at the boot and again after a clock change. It leaves the mask register at 0x25FE00A0
// alone, so both callers write that afterwards.
void ScuSetUp(SH2& c) {
  for (u32 base : {0x25FE0000u, 0x25FE0020u, 0x25FE0040u}) {
    for (u32 off = 0; off <= 0x10; off += 4) W32(c, base + off, 0);
    W32(c, base + 0x14, 7);
  }
  W32(c, 0x25FE0060, 0);
  W32(c, 0x25FE0080, 0);
  W32(c, 0x25FE00B0, 0x1FF01FF0);
  W32(c, 0x25FE00B4, 0x1FF01FF0);
  W32(c, 0x25FE00B8, 0x1F);
  W32(c, 0x25FE00A8, 1);
  W32(c, 0x25FE0090, 0x3FF);
  W32(c, 0x25FE0094, 0x1FF);
  W32(c, 0x25FE0098, 0);
}

void SetMask(SH2& c, u32 mask, u32 status) {
  // The copy in RAM must follow the register, because the interrupt entry and the mask services
  // read the current mask from there.
  W32(c, 0x06000348, mask);
  W32(c, 0x25FE00A0, mask);
  W32(c, 0x25FE00A4, Sext16(status));
  if (!(status & 0x8000)) W32(c, 0x25FE00A8, 1);
}

void WriteWorkArea(Machine& m) {
  StartUpState& s = S();
  for (u32 v = 0; v < 128; ++v) Poke32(m, 0x06000000 + 4 * v, DefaultVector(v));
  for (u32 a = 0x06000200; a < 0x06000400; a += 4) Poke32(m, a, 0);
  // Order matters here: these slots first get the plain return at 0x1010, and the words below then
  // replace some of them with real services.
  for (u32 a = 0x06000300; a < 0x06000380; a += 4) Poke32(m, a, 0x1010);
  const std::pair<u32, u32> words[] = {
      {0x06000234, 0x000002AC}, {0x06000238, 0x000002BC}, {0x0600023C, 0x00000350},
      {0x06000240, 0x32524459}, {0x06000248, 0x00002000}, {0x06000250, 0x1014},
      {0x06000254, 0x06002100}, {0x06000258, 0x1010},     {0x0600025C, 0x1010},
      {0x06000260, 0x06000D00}, {0x06000280, 0x1038},     {0x06000290, 3},
      {0x060002A0, 0x8000},     {0x060002B0, s.boot.loadAddress}, {0x060002C4, 0x06001120},
      {0x06000300, 0x1024},     {0x06000304, 0x1028},     {0x06000310, 0x102C},
      {0x06000314, 0x1030},     {0x06000320, 0x1034},     {0x06000324, 0},
      {0x06000330, 0x103C},     {0x06000334, 0x1040},     {0x06000340, 0x1044},
      {0x06000344, 0x1048},     {0x06000348, 0xFFFFFFFF}, {0x0600034C, 0x104C},
      {0x06000350, 0},          {0x06000354, 0},          {0x06000358, 0x1050},
  };
  for (auto [a, v] : words) Poke32(m, a, v);
  // Slots the game may call that the emulation does not serve: each leads into the unimplemented
  // range at its own offset, so a call is reported with the slot it came through.
  std::vector<u32> unserved = {0x06000268, 0x0600026C, 0x06000270, 0x06000274, 0x06000284, 0x06000288,
                               0x0600028C, 0x06000298, 0x0600029C, 0x06000328, 0x0600032C, 0x0600035C};
  for (u32 a = 0x060002C8; a <= 0x060002DC; a += 4) unserved.push_back(a);
  // Slot 0x06000268 receives 0x2268; Run adds 0x05FFE000 to get the slot back for its message.
  for (u32 a : unserved) Poke32(m, a, 0x2000 + (a - 0x06000000));
  for (u32 v = 0; v < 128; ++v) {
    const u32 slaveDefault = (v == 4 || v == 6 || v == 9 || v == 10) ? 0x1008 : 0x1004;
    Poke32(m, 0x06000400 + 4 * v, slaveDefault);
  }
  for (u32 v = 0x40; v <= 0x5F; ++v) Poke32(m, 0x06000900 + 4 * v, 0x1010);
  static const u32 kLevels[] = {0x00F0FFFF, 0x00E0FFFE, 0x00D0FFFC, 0x00C0FFF8, 0x00B0FFF0,
                                0x00A0FFE0, 0x0090FFC0, 0x0080FF80, 0x0080FF80};
  // The upper half of a word is the SR for the handler and the lower half the mask bits to add.
  // Vector 0x41 has 0x00E0FFFE: level 14, and every mask bit but the lowest.
  for (u32 v = 0x40; v <= 0x5F; ++v) Poke32(m, 0x06000980 + 4 * v, v <= 0x48 ? kLevels[v - 0x40] : 0x0070FE00);
  for (u32 a = 0x06000B00; a < 0x06000C00; ++a) m.highRam[a & 0xFFFFF] = 0;
  const size_t area = std::min<size_t>(s.boot.bootArea.size(), 0x8000);
  std::copy_n(s.boot.bootArea.begin(), area, m.highRam.begin() + 0x2000);
  const size_t at = s.boot.loadAddress & 0xFFFFF;
  // The first file is cut off at the end of high work RAM if it does not fit.
  const size_t room = m.highRam.size() - at;
  std::copy_n(s.boot.firstFile.begin(), std::min(room, s.boot.firstFile.size()), m.highRam.begin() + long(at));
  // The copies above did not go through Poke32, so their pages are not marked yet.
  m.written.MarkAll();
}

void Boot(SH2& c) {
  StartUpState& s = S();
  WriteWorkArea(*s.machine);
  // The boot area and first file entered RAM without passing through the CPU's bus accesses, so
  // the change of code is announced before any of it runs.
  CodeChanged();
  OnChipSetUp(c, 1);
  ScuSetUp(c);
  W32(c, 0x25FE00A0, 0xFFFFFFFF);
  s.clockPending = 0;
  for (int i = 0; i < 15; ++i) c.R[i] = 0;
  // The stack grows down from just below the boot area, which starts at 0x06002000; execution
  // begins 0xE00 bytes into that area.
  c.R[15] = 0x06002000;
  c.GBR = 0;
  c.VBR = 0x06000000;
  c.MAC = 0;
  c.PR = 0;
  SetSR(c, 0);
  c.PC = 0x06002E00;
}

void IssueCdCommand(SH2& c, u16 a, u16 b) {
  W16(c, 0x25890008, 0xFFFE);
  W16(c, 0x25890018, a);
  W16(c, 0x2589001C, b);
  W16(c, 0x25890020, 0);
  W16(c, 0x25890024, 0);
}

// Makes one step of the wait per call. PC stays at 0x1020 until Boot moves it, so the CPU keeps
// coming back, at 4096 cycles a step. The command goes out on call 9000, the drive is first
// checked on call 12001, and on call 60001 the boot goes ahead even if it is not ready.
void CdReadinessWait(SH2& c) {
  StartUpState& s = S();
  const u32 n = s.cdWait;
  const u32 count = ++s.cdWait;
  if (n == 8999) {
    IssueCdCommand(c, 0x1180, 0x0096);
    return;
  }
  if (count < 12001) return;
  const u16 cr1 = c.Read16(0x05890018), cr2 = c.Read16(0x0589001C);
  const bool ready = (cr1 & 0x0F00) == 0x0100 && (cr2 & 0xFF) != 0xFF;
  if (!ready && count < 60001) return;
  if (!ready)
    std::fprintf(stderr, "nemrecomp: the CD drive did not get ready (status %04X %04X); starting anyway\n", cr1, cr2);
  (void)c.Read16(0x25890024);
  W16(c, 0x25890008, 0xFFDF);
  Boot(c);
}

void SlaveStart(SH2& c) {
  OnChipSetUp(c, 0);
  W32(c, 0x06000244, 0x32524453);
  for (u32& r : c.R) r = 0;
  const u32 stack = R32(c, 0x060002AC);
  c.R[15] = stack ? stack : 0x06001000;
  c.VBR = 0x06000400;
  c.PR = 0;
  c.GBR = 0;
  c.MAC = 0;
  SetSR(c, 0);
  // The boot's default word here is 0x1014, where the slave idles. A game that stored its own
  // entry before the slave's reset has it started there instead.
  c.PC = R32(c, 0x06000250);
}

void ClockChange(SH2& c) {
  StartUpState& s = S();
  s.clockMode = c.R[4] & 1;
  // Only the first half of the change happens here. The caller's PC and SR are put aside and the
  // CPU is parked at 0x101C; the NMI entry sees clockPending and FinishClockChange completes the
  // work.
  s.resumePC = c.PR;
  s.resumeSR = c.SR;
  s.clockPending = 1;
  SetSR(c, 0xF0);
  W32(c, 0x06000324, s.clockMode);
  W32(c, 0x25FE00A8, 0);
  W32(c, 0x25FE00B8, 0);
  c.Write8(0x20100063, 1);
  c.Write8(0x2010001F, s.clockMode == 0 ? 0x0F : 0x0E);
  c.PC = 0x101C;
}

void FinishClockChange(SH2& c) {
  StartUpState& s = S();
  c.R[15] += 8;  // the NMI's saved PC and SR are not returned to
  s.clockPending = 0;
  W16(c, 0xFFFFFEE0, 1);
  W32(c, 0x25FE00C4, 1);
  W16(c, 0x25F80000, u16(s.clockMode));
  c.Write8(0xFFFFFE10, 0x81);
  ScuSetUp(c);
  c.VBR = 0x06000000;
  const u32 m = R32(c, 0x06000348);
  W32(c, 0x06000348, m);
  W32(c, 0x25FE00A0, m);
  W32(c, 0x25FE00A4, Sext16(m));
  if (!(m & 0x8000)) W32(c, 0x25FE00A8, 1);
  SetSR(c, s.resumeSR & 0x3F3);
  c.PC = s.resumePC;
}

void ReturnFromException(SH2& c) {
  c.PC = Pop(c);
  // PC lies on top of the stack with SR below it. The mask 0x3F3 keeps just the bits that SR
  // defines on the SH-2.
  SetSR(c, Pop(c) & 0x3F3);
}

// Returns the cycles to charge, or 0 when pc is not a service. Run takes 0 as not handled, so
// every case here must return more than that.
u32 Fixed(SH2& c, u32 pc) {
  StartUpState& s = S();
  switch (pc) {
    case 0x1000:
      if (c.isMaster) {
        s.cdWait = 0;
        SetSR(c, 0xF0);
        c.PC = 0x1020;
      } else {
        SlaveStart(c);
      }
      return 1000;
    case 0x1004:
      ReturnFromException(c);
      return 8;
    case 0x1008: {
      const u32 key = c.isMaster ? 0x1002 : 0x11002;
      if (s.reported.insert(key).second)
        std::fprintf(stderr, "nemrecomp: %s CPU stopped by an exception (stack %08X)\n",
                     c.isMaster ? "master" : "slave", c.R[15]);
      // PC is left where it is, so the CPU stays at this address with its interrupts masked.
      SetSR(c, 0xF0);
      return 256;
    }
    case 0x100C:
      if (s.clockPending) {
        FinishClockChange(c);
        return 400;
      }
      ReturnFromException(c);
      return 8;
    case 0x1010:
      Return(c);
      return 8;
    case 0x1014:
    case 0x101C:
      return 64;
    case 0x1018: {
      // Unwinds the frame Run pushed for an interrupt, in exact reverse order; a change to one
      // side needs the same change in the other. ReturnFromException then takes the interrupted PC
      // and SR, which were pushed before that frame.
      c.GBR = Pop(c);
      c.PR = Pop(c);
      c.R[7] = Pop(c);
      c.R[6] = Pop(c);
      c.R[5] = Pop(c);
      c.R[4] = Pop(c);
      const u32 mask = Pop(c);
      SetSR(c, 0xF0);
      W32(c, 0x06000348, mask);
      W32(c, 0x25FE00A0, mask);
      c.R[3] = Pop(c);
      c.R[2] = Pop(c);
      c.R[1] = Pop(c);
      c.R[0] = Pop(c);
      ReturnFromException(c);
      return 40;
    }
    case 0x1020:
      CdReadinessWait(c);
      return 4096;
    case 0x1024:
      // A handler of 0 puts back the default, which just returns.
      W32(c, 0x06000900 + 4 * c.R[4], c.R[5] ? c.R[5] : 0x1010);
      Return(c);
      return 8;
    case 0x1028:
      c.R[0] = R32(c, 0x06000900 + 4 * c.R[4]);
      Return(c);
      return 8;
    case 0x102C:
      W32(c, c.VBR + 4 * c.R[4], c.R[5] ? c.R[5] : DefaultVector(c.R[4]));
      Return(c);
      return 8;
    case 0x1030:
      c.R[0] = R32(c, c.VBR + 4 * c.R[4]);
      Return(c);
      return 8;
    case 0x1034:
      ClockChange(c);
      return 8;
    case 0x1038:
      for (u32 i = 0; i < 32; ++i) W32(c, 0x06000A80 + 4 * i, R32(c, c.R[4] + 4 * i));
      Return(c);
      return 200;
    case 0x103C: {
      const u32 a = 0x06000B00 + c.R[4];
      const u8 b = c.Read8(a);
      // Claims the byte by setting its top bit. T and R0 become 1 only if the byte was 0 before,
      // so a second claim gets 0 until service 0x1040 clears it.
      c.Write8(a, b | 0x80);
      const u32 t = b == 0 ? 1 : 0;
      c.SR = (c.SR & ~1u) | t;
      c.R[0] = t;
      Return(c);
      return 8;
    }
    case 0x1040:
      c.Write8(0x06000B00 + c.R[4], 0);
      Return(c);
      return 8;
    case 0x1044:
      SetMask(c, c.R[4], c.R[4]);
      Return(c);
      return 8;
    case 0x1048:
      // R4 selects the old bits to keep and R5 the bits to add: an old mask of 0xFF with R4 0xF0
      // and R5 0x01 gives 0xF1.
      SetMask(c, (R32(c, 0x06000348) & c.R[4]) | c.R[5], c.R[4] | c.R[5]);
      Return(c);
      return 8;
    case 0x104C:
      W32(c, 0x25FE00A4, c.R[4]);
      W32(c, 0x25FE00A8, 1);
      c.R[0] = R32(c, 0x25FE00A8);
      Return(c);
      return 8;
    case 0x1050:
      BackupInitialise(c);
      Return(c);
      return 2000;
    default:
      return 0;
  }
}

}  // namespace

void Install(Machine& machine, BootImage boot) {
  // Starts from empty state, so nothing of an earlier game carries over. Only a pointer to the
  // machine is kept, so the machine must outlive the installation.
  Uninstall();
  StartUpState& s = S();
  s.machine = &machine;
  s.boot = std::move(boot);
  // The synthetic ROM, the reset vectors and 0xFF to its end, is written where the machine keeps
  // its ROM instead of being built aside and copied there.
  std::fill_n(machine.rom.begin(), std::min(kRomSize, machine.rom.size()), u8(0xFF));
  // Two pairs of start address and stack pointer, for power-on and manual reset, stored big-endian
  // below.
  const u32 vectors[] = {0x00001000, 0x06002000, 0x00001000, 0x06002000};
  u8 head[sizeof vectors];
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) head[i * 4 + b] = u8(vectors[i] >> (24 - 8 * b));
  machine.LoadRom(head, sizeof head);
}

void Uninstall() { S() = StartUpState{}; }

bool Active() { return S().machine != nullptr; }

std::vector<u32>& KeptUnlockValues() { return S().kept; }

bool Run(SH2& cpu, u32 pc) {
  StartUpState& s = S();
  if (!s.machine) return false;
  if (pc >= 0x2000 && pc <= 0x23FF) {
    if (s.reported.insert(pc).second)
      std::fprintf(stderr, "nemrecomp: BIOS service at 0x%08X is not implemented (called from %08X)\n",
                   pc + 0x05FFE000, cpu.PR);
    cpu.R[0] = 0;
    Return(cpu);
    cpu.cycles += 8;
    return true;
  }
  // Services stand on multiples of four up to 0x10F8, the entry of vector 0x5F. For other
  // addresses false tells the caller that nothing was done.
  if (pc < 0x1000 || (pc & 3) || pc > 0x10F8) return false;
  u32 cycles = 0;
  if (pc >= 0x107C) {
    // The entry address gives the vector: (0x1080 - 0xF7C) / 4 is 0x41.
    const u32 v = (pc - 0xF7C) / 4;
    const u32 m = R32(cpu, 0x06000348);
    const u32 w = R32(cpu, 0x06000980 + 4 * v);
    // The mask in force before the interrupt goes into the frame too, so that the return path at
    // 0x1018 can restore it.
    for (u32 r : {cpu.R[0], cpu.R[1], cpu.R[2], cpu.R[3], m, cpu.R[4], cpu.R[5]}) Push(cpu, r);
    SetSR(cpu, (w >> 16) & 0x3F3);
    const u32 mask = m | Sext16(w);
    W32(cpu, 0x06000348, mask);
    W32(cpu, 0x25FE00A0, mask);
    for (u32 r : {cpu.R[6], cpu.R[7], cpu.PR, cpu.GBR}) Push(cpu, r);
    cpu.R[0] = pc - 0xF7C;
    // The handler is an ordinary subroutine: its return leads to 0x1018, which unwinds the frame.
    cpu.PR = 0x1018;
    cpu.PC = R32(cpu, 0x06000900 + 4 * v);
    cycles = 40;
  } else if (pc >= 0x1054 && pc <= 0x1078) {
    BackupService(cpu, (pc - 0x1054) / 4);
    Return(cpu);
    cycles = 200;
  } else {
    cycles = Fixed(cpu, pc);
    if (!cycles) return false;
  }
  cpu.cycles += cycles;
  return true;
}

void Serialize(Archive& ar) {
  StartUpState& s = S();
  ar.Tag(0x42494F53);
  ar.Value(s.clockPending);
  ar.Value(s.clockMode);
  ar.Value(s.resumePC);
  ar.Value(s.resumeSR);
  ar.Value(s.cdWait);
  u64 count = s.kept.size();
  if (ar.Writing()) {
    ar.Value(count);
    for (u32& v : s.kept) ar.Value(v);
    return;
  }
  const size_t start = ar.pos;
  ar.Value(count);
  // Checked before the vector is allocated, so a damaged count cannot ask for more than the stream
  // holds; 40 bytes left allow 10 values.
  if (!ar.Ok() || count > ar.Remaining() / 4) {
    ar.pos = start;
    ar.Fail();
    return;
  }
  // Read into a separate vector, so that a refused count leaves the kept amounts as they were.
  std::vector<u32> kept(count);
  for (u32& v : kept) ar.Value(v);
  s.kept = std::move(kept);
}

}  // namespace nemrecomp::hle
