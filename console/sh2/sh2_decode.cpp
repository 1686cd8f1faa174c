// The SH-2 decode table, the per-opcode kind and cycle tables built from it before main, and the
// processor diagnostics that the environment switches on (write watch, call graph).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "console/sh2/sh2.h"
#include "console/sh2/sh2_diagnostics.h"
#include "console/sh2/sh2_memory.h"

namespace nemrecomp::machine {

// Turns opcodes into instruction kinds and cycle counts, and gathers optional diagnostics on
// writes and calls. While static objects are being built, g_decodeStartup expands this table into
// g_opKinds and g_opCycles, then reads the environment to set g_writeWatch and g_callGraphOn.
// During the run CountWriter and RecordCall add to maps, and ReportWatchedWrite prints at once.
// ReportAtExit writes the gathered counts when the process ends, if it was registered at startup.
const DecodeEntry g_decodeTable[142] = {
    {0, 0xFFFF, 0x0009},   {1, 0xFFFF, 0x001B},   {2, 0xF00F, 0x6003},   {3, 0xF00F, 0x6000},
    {4, 0xF00F, 0x6001},   {5, 0xF00F, 0x6002},   {6, 0xF00F, 0x000C},   {7, 0xF00F, 0x000D},
    {8, 0xF00F, 0x000E},   {9, 0xFF00, 0x8400},   {10, 0xFF00, 0x8500},  {11, 0xF000, 0x5000},
    {12, 0xFF00, 0xC400},  {13, 0xFF00, 0xC500},  {14, 0xFF00, 0xC600},  {15, 0xF00F, 0x2004},
    {16, 0xF00F, 0x2005},  {17, 0xF00F, 0x2006},  {18, 0xF00F, 0x6004},  {19, 0xF00F, 0x6005},
    {20, 0xF00F, 0x6006},  {21, 0xF00F, 0x2000},  {22, 0xF00F, 0x2001},  {23, 0xF00F, 0x2002},
    {24, 0xF00F, 0x0004},  {25, 0xF00F, 0x0005},  {26, 0xF00F, 0x0006},  {27, 0xFF00, 0x8000},
    {28, 0xFF00, 0x8100},  {29, 0xF000, 0x1000},  {30, 0xFF00, 0xC000},  {31, 0xFF00, 0xC100},
    {32, 0xFF00, 0xC200},  {33, 0xF000, 0xE000},  {34, 0xF000, 0x9000},  {35, 0xF000, 0xD000},
    {36, 0xFF00, 0xC700},  {37, 0xF0FF, 0x0029},  {38, 0xFFFF, 0x0008},  {39, 0xFFFF, 0x0018},
    {40, 0xF00F, 0x600C},  {41, 0xF00F, 0x600D},  {42, 0xF00F, 0x600E},  {43, 0xF00F, 0x600F},
    {44, 0xF00F, 0x6008},  {45, 0xF00F, 0x6009},  {46, 0xF00F, 0x200D},  {47, 0xF0FF, 0x401E},
    {48, 0xF0FF, 0x400E},  {49, 0xF0FF, 0x402E},  {50, 0xF0FF, 0x400A},  {51, 0xF0FF, 0x401A},
    {52, 0xF0FF, 0x402A},  {53, 0xF0FF, 0x0012},  {54, 0xF0FF, 0x0002},  {55, 0xF0FF, 0x0022},
    {56, 0xF0FF, 0x000A},  {57, 0xF0FF, 0x001A},  {58, 0xF0FF, 0x002A},  {59, 0xF0FF, 0x4017},
    {60, 0xF0FF, 0x4007},  {61, 0xF0FF, 0x4027},  {62, 0xF0FF, 0x4006},  {63, 0xF0FF, 0x4016},
    {64, 0xF0FF, 0x4026},  {65, 0xF0FF, 0x4013},  {66, 0xF0FF, 0x4003},  {67, 0xF0FF, 0x4023},
    {68, 0xF0FF, 0x4002},  {69, 0xF0FF, 0x4012},  {70, 0xF0FF, 0x4022},  {71, 0xF00F, 0x300C},
    {72, 0xF000, 0x7000},  {73, 0xF00F, 0x300E},  {74, 0xF00F, 0x300F},  {75, 0xF00F, 0x2009},
    {76, 0xFF00, 0xC900},  {77, 0xFF00, 0xCD00},  {78, 0xF00F, 0x600B},  {79, 0xF00F, 0x600A},
    {80, 0xF00F, 0x6007},  {81, 0xF00F, 0x200B},  {82, 0xFF00, 0xCB00},  {83, 0xFF00, 0xCF00},
    {84, 0xF0FF, 0x4024},  {85, 0xF0FF, 0x4025},  {86, 0xF0FF, 0x4004},  {87, 0xF0FF, 0x4005},
    {88, 0xF0FF, 0x4020},  {89, 0xF0FF, 0x4021},  {90, 0xF0FF, 0x4000},  {91, 0xF0FF, 0x4008},
    {92, 0xF0FF, 0x4018},  {93, 0xF0FF, 0x4028},  {94, 0xF0FF, 0x4001},  {95, 0xF0FF, 0x4009},
    {96, 0xF0FF, 0x4019},  {97, 0xF0FF, 0x4029},  {98, 0xF00F, 0x3008},  {99, 0xF00F, 0x300A},
    {100, 0xF00F, 0x300B}, {101, 0xF00F, 0x200A}, {102, 0xFF00, 0xCA00}, {103, 0xFF00, 0xCE00},
    {104, 0xF0FF, 0x4010}, {105, 0xFFFF, 0x0028}, {106, 0xF00F, 0x400F}, {107, 0xF00F, 0x000F},
    {108, 0xF00F, 0x0007}, {109, 0xF00F, 0x200F}, {110, 0xF00F, 0x200E}, {111, 0xF00F, 0x300D},
    {112, 0xF00F, 0x3005}, {113, 0xF00F, 0x2007}, {114, 0xFFFF, 0x0019}, {115, 0xF00F, 0x3004},
    {116, 0xFF00, 0x8800}, {117, 0xF00F, 0x3000}, {118, 0xF00F, 0x3003}, {119, 0xF00F, 0x3007},
    {120, 0xF00F, 0x3006}, {121, 0xF00F, 0x3002}, {122, 0xF0FF, 0x4015}, {123, 0xF0FF, 0x4011},
    {124, 0xF00F, 0x200C}, {125, 0xF0FF, 0x401B}, {126, 0xF00F, 0x2008}, {127, 0xFF00, 0xC800},
    {128, 0xFF00, 0xCC00}, {129, 0xFF00, 0x8B00}, {130, 0xFF00, 0x8F00}, {131, 0xFF00, 0x8900},
    {132, 0xFF00, 0x8D00}, {133, 0xF000, 0xA000}, {134, 0xF0FF, 0x0023}, {135, 0xF000, 0xB000},
    {136, 0xF0FF, 0x0003}, {137, 0xF0FF, 0x402B}, {138, 0xF0FF, 0x400B}, {139, 0xFF00, 0xC300},
    {140, 0xFFFF, 0x002B}, {141, 0xFFFF, 0x000B},
};

// Until g_decodeStartup has run, every entry is 0, which reads as NOP, so a static initialiser in
// another file must not decode through this table.
u8 g_opKinds[65536];
u8 g_opCycles[65536];
// Keep this above g_decodeStartup: objects in one file are initialised in the order they are
// defined, and that constructor writes into it.
WriteWatch g_writeWatch;
bool g_callGraphOn = false;

namespace {

// (PC | isMaster << 32) -> count, for writes into the watched range.
std::map<u64, u64>& Writers() {
  static auto* writers = new std::map<u64, u64>;  // outlives the report at exit
  return *writers;
}

// Created on first use, so the startup constructor can already store the path, and never
// destroyed, so the exit report can still read it.
std::string& CallGraphPath() {
  static auto* path = new std::string;
  return *path;
}

// (processor, call site, target) -> count; the slave sorts first.
std::map<std::tuple<u8, u32, u32>, u64>& CallCounts() {
  static auto* counts = new std::map<std::tuple<u8, u32, u32>, u64>;
  return *counts;
}

void ReportAtExit() {
  // The processor bit sits above the PC, so the slave's writers come first, each group in PC
  // order. With no counts nothing is printed.
  for (const auto& [key, count] : Writers()) {
    std::fprintf(stderr, "writer %c %08X: %llu\n", (key >> 32) ? 'M' : 'S', u32(key),
                 static_cast<unsigned long long>(count));
  }
  if (g_callGraphOn) {
    // An existing file is replaced. If the file cannot be opened the call counts are dropped
    // without a message.
    if (FILE* f = std::fopen(CallGraphPath().c_str(), "w")) {
      for (const auto& [key, count] : CallCounts()) {
        std::fprintf(f, "%c %08X %08X %llu\n", std::get<0>(key) ? 'M' : 'S', std::get<1>(key),
                     std::get<2>(key), static_cast<unsigned long long>(count));
      }
      std::fclose(f);
    }
  }
}

// Each entry writes its kind into every opcode it matches, the last entry first, so that the first
// entry an opcode matches writes last: some 60,000 stores where searching the table for each
// opcode took milliseconds of every start.
void BuildOpTables() {
  // Opcodes that no entry matches keep this value.
  std::memset(g_opKinds, u8(Op::ILLEGAL), sizeof g_opKinds);
  // The test comes before the decrement, so the unsigned index stops after entry 0 instead of
  // wrapping round.
  for (size_t i = std::size(g_decodeTable); i-- > 0;) {
    // An opcode belongs to an entry when its masked bits equal `match`: 0x6123 & 0xF00F is 0x6003,
    // which is kind 2, MOV, with n = 1 and m = 2.
    const DecodeEntry& e = g_decodeTable[i];
    if (e.match & ~e.mask) continue;  // no opcode has these bits both set and masked off
    const u16 free = u16(~e.mask);
    // Subtracting one and masking steps through every combination of the free bits, downwards. For
    // mask 0xF00F the free bits are 0x0FF0, and the walk goes 0x0FF0, 0x0FE0 and so on to 0, 256
    // opcodes in all.
    for (u16 bits = free;; bits = u16((bits - 1) & free)) {
      g_opKinds[e.match | bits] = e.kind;
      // Zero has to be stored before leaving, and the loop has to end here: the next step from 0
      // would give `free` again and never finish.
      if (bits == 0) break;
    }
  }
  u8 cycles[256];
  for (u32 kind = 0; kind < 256; ++kind) cycles[kind] = OpCycles(u8(kind));
  // Needs the finished kind table. The counter is wider than an opcode because a 16-bit one would
  // wrap before reaching 65536.
  for (u32 op = 0; op < 65536; ++op) g_opCycles[op] = cycles[g_opKinds[op]];
}

struct DecodeStartup {
  DecodeStartup() {
    BuildOpTables();
    if (const char* w = std::getenv("NEMRECOMP_WRITERS")) {
      unsigned low = 0, high = 0;
      // Expects two hexadecimal numbers such as 06001000-06002000, the second one exclusive. If
      // either is missing the range stays as it was.
      if (std::sscanf(w, "%x-%x", &low, &high) == 2) {
        g_writeWatch.low = low;
        g_writeWatch.high = high;
      }
    }
    if (const char* w = std::getenv("NEMRECOMP_WATCH_WRITE")) {
      g_writeWatch.watchAddress = u32(std::strtoul(w, nullptr, 16));
    }
    // One flag covers both watches, so the write paths test a single value while neither is in
    // use. A watch address of 1 counts as none, and no aligned long write can equal it.
    g_writeWatch.active = g_writeWatch.high > g_writeWatch.low || g_writeWatch.watchAddress != 1;
    if (const char* p = std::getenv("NEMRECOMP_CALL_GRAPH")) {
      CallGraphPath() = p;
      g_callGraphOn = true;
    }
    // A watch address alone needs no exit report, since its writes are printed as they happen.
    if (g_writeWatch.high > g_writeWatch.low || g_callGraphOn) std::atexit(ReportAtExit);
  }
};
const DecodeStartup g_decodeStartup;

}  // namespace

void CountWriter(const SH2& cpu, u32 address) {
  // Folds the cached and uncached views together: a write to 0x26001000 counts as 0x06001000. The
  // bounds must therefore be given below 0x08000000.
  const u32 a = address & 0x07FFFFFF;
  // When high is not above low, every address fails one of the two tests, so a run with only a
  // watch address counts nothing.
  if (a < g_writeWatch.low || a >= g_writeWatch.high) return;
  ++Writers()[u64(cpu.PC) | (u64(cpu.isMaster) << 32)];
}

void ReportWatchedWrite(const SH2& cpu, u32 address, u32 value) {
  // Prints the address as Write32 passes it, aligned but with its upper bits kept, so the view the
  // program used remains visible.
  std::fprintf(stderr, "write %08X = %08X at PC %08X PR %08X\n", address, value, cpu.PC, cpu.PR);
}

void RecordCall(const SH2& cpu, u32 site, u32 target) {
  // Counts without looking at g_callGraphOn; the totals are written out only if that flag was set
  // at startup.
  ++CallCounts()[{cpu.isMaster, site, target}];
}

}  // namespace nemrecomp::machine
