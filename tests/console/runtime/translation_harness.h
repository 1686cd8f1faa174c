// Holds translations to the interpreter: two machines run the same program from the same state, one
// only through the interpreter, the other through its translations wherever one starts at the PC;
// after every return of a translation the interpreted one catches up to the same cycle count and
// the whole processor state and work RAM must agree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/runtime/block_tables.h"
#include "console/runtime/code_tracking.h"
#include "console/sh2/sh2.h"
#include "tests/console/sh2/sh2_rig.h"
#include "tests/support/translated_programs.h"

namespace sh2test {

using nemrecomp::machine::Op;
using nemrecomp::machine::SH2;

// What a translation leaves in exitCode after `op` was the last instruction it executed: the
// register it loaded from memory or from MACH/MACL, 16 for PR loaded from memory, else 255. Found
// without the translator's own table: the interpreter runs the instruction twice from the same
// registers, over two fillings of memory (work RAM and ROM, every byte different) and of MACH and
// MACL, and the register whose value differs between the two runs is the one loaded.
inline u8 ExpectedExitCode(u16 op) {
  static std::map<u16, u8> found;
  if (const auto it = found.find(op); it != found.end()) return it->second;
  static Rig rig;
  u32 after[2][17];
  for (int run = 0; run < 2; ++run) {
    const u8 flip = run ? 0xFF : 0x00;
    auto fill = [&](std::vector<u8>& memory, size_t bytes) {
      for (size_t i = 0; i < bytes && i < memory.size(); ++i) memory[i] = u8((i * 7 + 1) ^ flip);
    };
    fill(rig.machine->highRam, 0x40000);
    fill(rig.machine->rom, rig.machine->rom.size());
    SH2& c = rig.cpu;
    c.PC = 0x06010000;
    c.R[0] = 0x00000200;  // alone it reaches ROM; added to any other register, work RAM
    for (u32 r = 1; r < 16; ++r) c.R[r] = 0x06020000 + r * 0x100;
    c.GBR = 0x06030000;
    c.VBR = 0x06000000;
    c.PR = 0x06004000;
    c.SR = 0xF0;
    c.MAC = run ? 0xEDCBA98765432100ull : 0x123456789ABCDEF0ull;
    c.inDelaySlot = 0;
    c.Execute(op);
    for (u32 r = 0; r < 16; ++r) after[run][r] = c.R[r];
    after[run][16] = c.PR;
  }
  u8 loaded = 255;
  for (u8 r = 0; r <= 16; ++r) {
    if (after[0][r] == after[1][r]) continue;
    loaded = loaded == 255 ? r : 254;  // 254: more than one, which no instruction does
  }
  found[op] = loaded;
  return loaded;
}

// One place a translation can be entered: a block, or one entry of a function.
struct Candidate {
  nemrecomp::Translation function;
  unsigned entry = 0;
  const nemrecomp::FunctionRecord* record = nullptr;  // null for a block
};

struct TranslationIndex {
  std::map<u32, std::vector<Candidate>> byAddress;

  bool Load(const nemrecomp::BlockTable* tables, u64 count) {
    // Functions come first, as in the runtime's chains.
    for (u64 s = 0; s < count; ++s) {
      for (u64 i = 0; i < tables[s].functionCount; ++i) {
        const nemrecomp::FunctionRecord& f = tables[s].functions[i];
        for (unsigned e = 0; e < f.entryCount; ++e) {
          byAddress[f.address + u32(f.entries[e].offset)].push_back({f.function, e, &f});
        }
      }
    }
    for (u64 s = 0; s < count; ++s) {
      for (u64 i = 0; i < tables[s].blockCount; ++i) {
        const nemrecomp::BlockRecord& r = tables[s].blocks[i];
        byAddress[r.address].push_back({r.function, 0, nullptr});
      }
    }
    return !byAddress.empty();
  }
  // `variant` "sh2" names the translation with a block at every halfword, "fn" the one made as
  // the game's code is (static discovery, functions).
  bool Load(const std::string& program, const std::string& variant = "sh2") {
    const testprog::TranslatedProgram* t = testprog::FindTranslated(variant + "/" + program);
    if (t == nullptr) return false;
    u64 count = 0;
    const nemrecomp::BlockTable* tables = t->tables(&count);
    Load(tables, count);
    return true;  // a program with no translations at all runs interpreted on both sides
  }
  // Work RAM and mirrors share the records of the canonical address.
  const std::vector<Candidate>* At(u32 pc) const {
    if ((pc & 0xC6000000) != 0x06000000) return nullptr;
    auto it = byAddress.find(0x06000000 | (pc & 0xFFFFF));
    return it == byAddress.end() ? nullptr : &it->second;
  }
};

struct Differential {
  Rig interpreted;
  Rig translated;
  TranslationIndex index;
  // Every line of high RAM holds code, none of low RAM.
  std::vector<u8> codeMap = [] {
    std::vector<u8> lines(2 * 0x100000 / 64, 0);
    std::fill(lines.begin(), lines.begin() + 0x100000 / 64, 1);
    return lines;
  }();
  u64 translationRuns = 0;
  u64 loopReturns = 0;
  u64 functionRuns = 0;
  std::map<u32, u64> returnsAt;  // the PC each translation run left at, counted
  u64 budget = 200;  // cycles handed to each translation
  // High work RAM offsets [first, second) compared after each return; empty: all of work RAM.
  std::vector<std::pair<u32, u32>> compareRanges;
  std::string failure;

  // Loads the program into both machines; the translated machine's work RAM is what translated code
  // reaches, and every line of its high work RAM counts as translated code.
  bool Load(const std::string& program, const std::string& variant = "sh2") {
    if (!interpreted.Load(program) || !translated.Load(program) || !index.Load(program, variant)) {
      return false;
    }
    Attach();
    return true;
  }
  // Loads a raw image (and its translations) into both machines instead of a named program.
  bool LoadImage(const std::vector<u8>& image, u32 origin, const nemrecomp::BlockTable* tables,
                 u64 count) {
    for (Rig* r : {&interpreted, &translated}) {
      std::memcpy(r->machine->highRam.data() + (origin & 0xFFFFF), image.data(), image.size());
      r->origin = origin;
      r->size = u32(image.size());
    }
    if (index.byAddress.empty() && !index.Load(tables, count)) return false;
    Attach();
    return true;
  }

  void Attach() {
    nemrecomp::g_ramHigh = translated.machine->highRam.data();
    nemrecomp::g_ramLow = translated.machine->lowRam.data();
    nemrecomp::g_rom = translated.machine->rom.data();
    nemrecomp::machine::g_codeHigh = translated.machine->highRam.data();
    nemrecomp::machine::g_codeLow = translated.machine->lowRam.data();
    nemrecomp::machine::g_codeMap = codeMap.data();
    nemrecomp::machine::g_codeRamSize = 0x100000;
  }
  ~Differential() {
    nemrecomp::g_ramHigh = nemrecomp::g_ramLow = nemrecomp::g_rom = nullptr;
    nemrecomp::machine::g_codeMap = nullptr;
    nemrecomp::machine::g_codeHigh = nemrecomp::machine::g_codeLow = nullptr;
    nemrecomp::machine::g_codeRamSize = 0;
  }

  void SetRegisters(const std::map<int, u32>& regs) {
    for (const auto& [r, v] : regs) interpreted.cpu.R[r] = translated.cpu.R[r] = v;
  }

  // Executes instructions without accepting interrupts until the interpreted processor has run as
  // many cycles as the translated one; returns the last opcode executed.
  bool CatchUp(u16& last) {
    SH2& a = interpreted.cpu;
    for (int guard = 0; a.cycles < translated.cpu.cycles; ++guard) {
      if (guard > 10000000) return false;
      const u32 pc = a.PC;
      const u16 op = (pc & 0xC6000000) == 0x06000000
                         ? interpreted.OpcodeAt(pc)
                         : interpreted.machine->BusRead16(pc & 0x07FFFFFE);
      a.interruptsAllowed = 1;
      a.Execute(op);
      a.cycles += nemrecomp::machine::g_opCycles[op];
      last = op;
    }
    return a.cycles == translated.cpu.cycles;
  }

  bool Same(u8 exitCode, u32 blockAddress, const Candidate* ran = nullptr) {
    const SH2& a = interpreted.cpu;
    const SH2& b = translated.cpu;
    std::string d;
    for (int r = 0; r < 16; ++r) {
      if (a.R[r] != b.R[r]) d += " R" + std::to_string(r);
    }
    if (a.PC != b.PC) d += " PC";
    if (a.PR != b.PR) d += " PR";
    if (a.GBR != b.GBR) d += " GBR";
    if (a.VBR != b.VBR) d += " VBR";
    if (a.MAC != b.MAC) d += " MAC";
    if (a.SR != b.SR) d += " SR";
    if (a.interruptPending != b.interruptPending) d += " interruptPending";
    if (a.interruptsAllowed != b.interruptsAllowed) d += " interruptsAllowed";
    if (a.inDelaySlot != b.inDelaySlot) d += " inDelaySlot";
    if (a.inDelaySlot && a.delayTarget != b.delayTarget) d += " delayTarget";
    if (a.cycles != b.cycles) d += " cycles";
    if (b.exitCode != exitCode) d += " exitCode(" + std::to_string(b.exitCode) + "!=" + std::to_string(exitCode) + ")";
    if (ran != nullptr && ran->record != nullptr) {
      const nemrecomp::FunctionRecord& f = *ran->record;
      if (b.resumeWord > f.entryCount ||
          (b.resumeWord != 0 &&
           (b.PC & 0xFFFFF) != ((f.address + u32(f.entries[b.resumeWord - 1].offset)) & 0xFFFFF))) {
        d += " resumeWord";
      }
    } else if (b.resumeWord > 1 ||
               (b.resumeWord == 1 && (b.PC & 0xFFFFF) != (blockAddress & 0xFFFFF))) {
      d += " resumeWord";
    }
    const u8* ha = interpreted.machine->highRam.data();
    const u8* hb = translated.machine->highRam.data();
    if (compareRanges.empty()) {
      if (std::memcmp(ha, hb, 0x100000) != 0) d += " highRam";
      if (std::memcmp(interpreted.machine->lowRam.data(), translated.machine->lowRam.data(),
                      0x100000) != 0) {
        d += " lowRam";
      }
      if (interpreted.machine->soundRam != translated.machine->soundRam) d += " soundRam";
    } else {
      for (const auto& [from, to] : compareRanges) {
        if (std::memcmp(ha + from, hb + from, to - from) != 0) d += " highRam";
      }
    }
    if (!d.empty()) {
      char head[96];
      std::snprintf(head, sizeof head, "after the translation at %08X (PC %08X / %08X):", blockAddress,
                    a.PC, b.PC);
      failure = head + d;
      return false;
    }
    return true;
  }

  // Runs until the program's closing self-branch (or maxSteps); false with `failure` set when the
  // two machines disagree.
  bool Run(u64 maxSteps = 200000, unsigned pick = 0) {
    SH2& a = interpreted.cpu;
    SH2& b = translated.cpu;
    for (u64 step = 0; step < maxSteps; ++step) {
      if (translated.AtStop() && interpreted.AtStop()) return true;
      const auto* t = index.At(b.PC);
      if (t != nullptr && !b.inDelaySlot && !b.interruptPending) {
        const u32 blockAddress = b.PC;
        b.resumeWord = 0;
        const Candidate& c = (*t)[pick % t->size()];
        c.function(b, b.cycles + budget, c.entry);
        ++translationRuns;
        if (c.record != nullptr) ++functionRuns;
        if (b.resumeWord) ++loopReturns;
        ++returnsAt[b.PC];
        u16 last = 0;
        if (!CatchUp(last)) {
          failure = "the interpreter overshot the translation's cycle count";
          return false;
        }
        if (!Same(ExpectedExitCode(last), blockAddress, &c)) return false;
        b.resumeWord = 0;
        continue;
      }
      b.cycles += b.RecompInterpretNext();
      a.cycles += a.RecompInterpretNext();
      if (!Same(b.exitCode, b.PC)) return false;
    }
    return true;
  }
};

}  // namespace sh2test
