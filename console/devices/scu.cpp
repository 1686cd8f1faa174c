// The system control unit: interrupt collection and delivery to the master, its register file, and
// the three DMA levels. The line timers are stepped by the video timing.
#include <cstdio>
#include <cstdlib>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"

namespace nemrecomp::machine {
namespace {

constexpr u32 kSourceCount = 14;
// Indexed by status bit. Levels never rise along the table, so the lowest pending bit is always
// among the highest levels; ScuUpdateInterrupt relies on this.
constexpr u8 kSourceLevel[kSourceCount] = {15, 14, 13, 12, 11, 10, 9, 8, 8, 6, 6, 5, 3, 2};
constexpr u32 kEndBit[3] = {11, 10, 9};

// A table without its last-entry bit would otherwise keep a transfer going for ever.
constexpr u32 kMaxIndirectEntries = 65536;

constexpr u32 kTraceLimit = 400;

bool IsScuRegister(u32 address) { return address >= 0x05FE0000 && address < 0x06000000; }

// The A/B-bus devices (sound, VDP1, VDP2) take DMA writes as 16-bit words.
bool IsWordBus(u32 address) { return address >= 0x05A00000 && address < 0x05FE0000; }

// A programmed count of 0 stands for the largest transfer: 0x100000 bytes on level 0, 0x1000 on
// the others.
u32 DefaultCount(u32 level) { return level == 0 ? 0x100000 : 0x1000; }

struct DmaTrace {
  bool checked = false;
  bool on = false;
  u32 printed = 0;
};
DmaTrace g_dmaTrace;

}  // namespace

void Machine::ScuReset() {
  scu = ScuBlock{};
  scu.scuMask = 0xBFFF;
  for (ScuDmaLevel& level : scu.dmaLevels) {
    level.readAdd = 4;
    level.writeAdd = 2;
    // Factor 7 is the setting under which a register write, not a trigger, starts the transfer.
    level.factor = 7;
  }
  master.SetExternalInterrupt(0, 0);
  slave.SetExternalInterrupt(0, 0);
}

void Machine::ScuRaise(u32 bit) {
  if (bit >= 32) return;
  const u32 flag = 1u << bit;
  // A source that is already pending is not counted twice; raises merge until it is presented.
  if (scu.scuStatus & flag) return;
  scu.scuStatus |= flag;
  ScuUpdateInterrupt();
}

// Offers the master the lowest-numbered pending, unmasked source. scuInService packs the source
// above its level: source 2 at level 13 is stored as 0x2D and sent with vector 0x42. No level is
// 0, so 0 can mean that nothing is presented. If source 9 is waiting and 1 arrives, 9 returns to
// the status and 1 replaces it.
void Machine::ScuUpdateInterrupt() {
  const u32 pending = scu.scuStatus & ~scu.scuMask & 0x3FFF;
  if (pending == 0) return;
  const u32 k = static_cast<u32>(__builtin_ctz(pending));
  if (scu.scuInService != 0) {
    const u32 presented = scu.scuInService >> 4;
    if (k >= presented) return;
    // The displaced interrupt is presented again once the higher one has been taken.
    scu.scuStatus |= 1u << presented;
  }
  const u8 level = kSourceLevel[k];
  scu.scuInService = static_cast<u8>(level | (k << 4));
  scu.scuStatus &= ~(1u << k);
  master.SetExternalInterrupt(level, static_cast<u8>(0x40 + k));
}

void Machine::AcknowledgeExternalInterrupt(SH2& cpu) {
  if (&cpu == &master && scu.scuInService != 0) {
    // Sources still pending stay in scuStatus and are offered when the mask write calls
    // ScuUpdateInterrupt.
    scu.scuInService = 0;
    // Everything stays masked until the handler writes the mask again.
    scu.scuMask = 0xBFFF;
  }
  cpu.SetExternalInterrupt(0, 0);
}

u32 Machine::ScuRead(u32 offset) {
  offset &= 0xFC;
  switch (offset) {
    case 0x7C: return 0;
    case 0xA0: return scu.scuMask;
    case 0xA4: return scu.scuStatus;
    case 0xC8: return 4;
    default: return scu.scuRegs[offset >> 2];
  }
}

void Machine::ScuWrite(u32 offset, u32 value) {
  offset &= 0xFC;
  // The raw value is kept for ScuRead, while transfers use and advance the decoded copy in
  // dmaLevels. An address register therefore reads back as written, even after an updating
  // transfer.
  scu.scuRegs[offset >> 2] = value;
  if (offset < 0x60) {
    // Each level has 0x20 bytes of registers: offset 0x2C is level 1, register 0x0C.
    const u32 level = offset >> 5;
    ScuDmaLevel& d = scu.dmaLevels[level];
    switch (offset & 0x1F) {
      case 0x00: d.readAddress = value & 0x07FFFFFF; break;
      case 0x04: d.writeAddress = value & 0x07FFFFFF; break;
      case 0x08: d.count = value & (level == 0 ? 0xFFFFF : 0xFFF); break;
      case 0x0C:
        d.readAdd = (value & 0x100) ? 4 : 0;
        // The low three bits are a power of two, with 0 for a fixed address: 0x101 gives a read
        // step of 4 and a write step of 2.
        d.writeAdd = (value & 7) ? (1u << (value & 7)) : 0;
        break;
      case 0x10:
        d.enabled = (value >> 8) & 1;
        // The transfer runs inside this write, so the level's addresses, count and mode must be
        // set beforehand.
        if ((value & 0x101) == 0x101 && d.factor == 7) ScuRunDma(level);
        break;
      case 0x14:
        d.indirect = (value >> 24) & 1;
        d.readUpdate = (value >> 16) & 1;
        d.writeUpdate = (value >> 8) & 1;
        d.factor = value & 7;
        break;
      default: break;
    }
    return;
  }
  switch (offset) {
    case 0x90: scu.timer0Compare = value & 0x3FF; break;
    case 0x94: scu.timer1Set = value & 0x1FF; break;
    case 0x98:
      scu.timerEnable = value & 1;
      scu.timer1Mode = (value >> 8) & 1;
      break;
    case 0xA0:
      scu.scuMask = value & 0xBFFF;
      // Unmasking can present a source that was raised while masked.
      ScuUpdateInterrupt();
      break;
    case 0xA4: scu.scuStatus &= value; break;
    default: break;
  }
}

void Machine::ScuTriggerDma(u8 factor) {
  // Levels sharing a factor run in order from 0, each finishing before the next starts.
  for (u32 level = 0; level < 3; ++level) {
    const ScuDmaLevel& d = scu.dmaLevels[level];
    if (d.enabled && d.factor == factor) ScuRunDma(level);
  }
}

namespace {

// One transfer of `bytes` from `source` to `dest`; both are left just past the last word read and
// the last unit written.
struct DmaTransfer {
  Machine& m;
  u32 source;
  u32 dest;
  u32 readAdd;
  u32 writeAdd;

  u32 ReadWord(u32 address) {
    address &= 0x07FFFFFC;
    if (IsScuRegister(address)) return m.ScuRead(address & 0xFC);
    return (u32(m.BusRead16(address)) << 16) | m.BusRead16(address + 2);
  }

  void Run(u32 bytes) {
    u32 word = 0;
    u32 have = 0;  // stream bytes of `word` not yet used, taken from its top
    bool first = true;
    // Hands out the source as a byte stream, fetching a long word when the last is used up. A
    // source ending in 2 skips two bytes of its first word and is aligned from then on. A readAdd
    // of 0 fetches the same long word again each time.
    auto next = [&]() -> u8 {
      if (have == 0) {
        word = ReadWord(source);
        const u32 skip = first ? (source & 3) : 0;
        first = false;
        word <<= 8 * skip;
        have = 4 - skip;
        source = (source & ~3u) + readAdd;
      }
      const u8 byte = static_cast<u8>(word >> 24);
      word <<= 8;
      --have;
      return byte;
    };
    while (bytes > 0) {
      const u32 at = dest & 0x07FFFFFF;
      if (IsWordBus(at)) {
        if (bytes >= 2) {
          // Two statements fix the order; C++ would not promise it for two calls within one
          // expression.
          const u8 hi = next();
          const u8 lo = next();
          m.BusWrite16(at & ~1u, static_cast<u16>((hi << 8) | lo));
          // The step applies to each 16-bit word here: 2 writes words side by side, 4 leaves a gap
          // of one word, and 0 keeps hitting one address.
          dest += writeAdd;
          bytes -= 2;
        } else {
          m.BusWrite8(at, next());
          bytes = 0;
        }
      } else if (bytes >= 4 && (at & 3) == 0) {
        u32 value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | next();
        if (IsScuRegister(at)) {
          m.ScuWrite(at & 0xFC, value);
        } else if (at >= 0x01000000 && at < 0x02000000) {
          // In this range each long word becomes a single 16-bit write of its low half.
          m.BusWrite16(at, static_cast<u16>(value));
        } else {
          m.BusWrite16(at, static_cast<u16>(value >> 16));
          m.BusWrite16(at | 2, static_cast<u16>(value));
        }
        // Off the word bus, any nonzero step means contiguous writes; its size is not used.
        if (writeAdd) dest += 4;
        bytes -= 4;
      } else {
        // Single bytes lead up to a long boundary and finish the tail: 6 bytes to an address
        // ending in 2 go as two bytes, then one long.
        m.BusWrite8(at, next());
        if (writeAdd) dest += 1;
        bytes -= 1;
      }
    }
  }
};

}  // namespace

void Machine::ScuRunDma(u32 level) {
  if (level >= 3) return;
  ScuDmaLevel& d = scu.dmaLevels[level];
  if (!g_dmaTrace.checked) {
    g_dmaTrace.checked = true;
    g_dmaTrace.on = std::getenv("NEMRECOMP_DMA_TRACE") != nullptr;
  }
  // Tracing starts after 60 seconds of machine time, so start-up transfers do not use up the line
  // limit.
  const bool trace = g_dmaTrace.on && clockHz != 0 && now / clockHz >= 60;
  auto traceLine = [&](u32 source, u32 dest, u32 bytes, u32 readAdd) {
    if (!trace || g_dmaTrace.printed >= kTraceLimit) return;
    ++g_dmaTrace.printed;
    std::fprintf(stderr, "dma%u %s %08X -> %08X, %X bytes (+%u/+%u) trigger %u\n", level,
                 d.indirect ? "indirect" : "direct", source, dest, bytes, readAdd, d.writeAdd,
                 d.factor);
  };

  if (!d.indirect) {
    const u32 bytes = d.count ? d.count : DefaultCount(level);
    traceLine(d.readAddress, d.writeAddress, bytes, d.readAdd);
    DmaTransfer t{*this, d.readAddress, d.writeAddress, d.readAdd, d.writeAdd};
    t.Run(bytes);
    // Without the update flags the addresses stay put, and the next trigger repeats the same
    // transfer.
    if (d.readUpdate) d.readAddress = t.source & 0x07FFFFFF;
    if (d.writeUpdate) d.writeAddress = t.dest & 0x07FFFFFF;
  } else {
    DmaTransfer table{*this, 0, 0, 4, 0};
    // In indirect mode the write address points to a table of 12-byte entries: count, destination,
    // source. The source's top bit marks the last entry and is masked off before use.
    u32 entry = d.writeAddress;
    bool last = false;
    u32 entries = 0;
    while (!last) {
      if (entries == kMaxIndirectEntries) {
        std::fprintf(stderr,
                     "nemrecomp: DMA level %u table at %08X has no last entry after %u entries; "
                     "transfer stopped\n",
                     level, d.writeAddress, kMaxIndirectEntries);
        break;
      }
      ++entries;
      const u32 countWord = table.ReadWord(entry);
      const u32 destWord = table.ReadWord(entry + 4);
      const u32 sourceWord = table.ReadWord(entry + 8);
      entry = (entry + 12) & 0x07FFFFFF;
      last = (sourceWord & 0x80000000u) != 0;
      const u32 count = countWord & 0xFFFFF;
      const u32 bytes = count ? count : DefaultCount(level);
      const u32 source = sourceWord & 0x07FFFFFF;
      const u32 dest = destWord & 0x07FFFFFF;
      traceLine(source, dest, bytes, 4);
      DmaTransfer t{*this, source, dest, 4, d.writeAdd};
      t.Run(bytes);
    }
    // The next trigger then carries on with the table behind this one; after a stop at the entry
    // limit the address is left alone.
    if (last && d.writeUpdate) d.writeAddress = entry;
  }
  ++g_activity[0];
  // Raised last, so the data is in place before the master can be interrupted.
  ScuRaise(kEndBit[level]);
}

}  // namespace nemrecomp::machine
