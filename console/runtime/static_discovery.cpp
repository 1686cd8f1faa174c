/*
 * Walks high work RAM from one block with a list of pending offsets, adding each accepted block's
 * address and bytes to rt.discovered. BlockRule sets each block's length, so the blocks are cut as
 * the runtime cuts them. The targets of the block's branches, and the code after it when control
 * can go on there, become pending in turn. The walk ends because a block already in the set isn't
 * followed again.
 */
#include "console/runtime/static_discovery.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/runtime/jump_table.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

using machine::Op;

constexpr u32 kLowCodeLimit = 0x2000;  // the first 8 KB of high work RAM hold no game code

u16 Word(const u8* p) { return u16((p[0] << 8) | p[1]); }
u32 Long(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]; }

s32 Disp8(u16 op) { return s32(s8(op & 0xFF)); }
// Sign-extends the 12-bit field: 0xFFE becomes -2.
s32 Disp12(u16 op) { return (op & 0x800) ? s32(op & 0xFFF) - 0x1000 : s32(op & 0xFFF); }

// The target of JMP/JSR @Rm when the nearest earlier instruction of the block that names Rm in its
// first register field is a PC-relative literal load of an even high work RAM address.
bool LiteralJumpTarget(const CodeRegion& region, u32 blockStart, u32 jumpIndex, unsigned m, u32& target) {
  // Searches backwards from the instruction before the jump, within the block only.
  for (u32 j = jumpIndex; j-- > 0;) {
    const u32 at = blockStart + 2 * j;
    const u16 op = Word(region.host + at);
    if (((op >> 8) & 15) != m) continue;
    // Any other instruction with m in that field ends the search, whether or not it writes the
    // register, so the answer errs towards no target.
    if ((op & 0xF000) != 0xD000) return false;
    // The load counts from its own address rounded down to 4, plus 4: 0xD102 at 0x4006 reads from
    // 0x4004 + 4 + 8 = 0x4010.
    const u64 literal = u64(at & ~3u) + 4 + 4 * u64(op & 0xFF);
    if (literal + 4 > region.size) return false;
    const u32 value = Long(region.host + literal);
    // The mask wants bits 25 and 26 set and bits 0, 30 and 31 clear; bits 27 to 29 are ignored, so
    // 0x26004000 also passes and gives offset 0x4000.
    if ((value & 0xC6000001) != 0x06000000) return false;
    target = value & 0xFFFFE;
    return true;
  }
  return false;
}

}  // namespace

void StaticDiscovery(Runtime& rt, const CodeRegion& region, u32 offset) {
  if (&region != &rt.regions[0] || !region.host) return;
  std::vector<u32> pending{offset};
  while (!pending.empty()) {
    const u32 a = pending.back();
    pending.pop_back();
    // Targets are pushed unchecked and sorted out here. One before the region's start has wrapped
    // to a large number and fails the size test.
    if (a < kLowCodeLimit || (a & 1) || u64(a) + 2 > region.size) continue;

    u64 slots = 0;
    const u32 n = BlockRule(region.host + a, region.size - a, slots, region.base + a, &rt.options.syncPoints);
    // An empty block must stop here, as n - 1 is used as a shift count below.
    if (n == 0) continue;
    const u8* code = region.host + a;
    // Three or more equal words in a row are taken as filler, not code.
    if (n >= 3) {
      bool filler = true;
      for (u32 i = 1; i < n && filler; ++i) filler = Word(code + 2 * i) == Word(code);
      if (filler) continue;
    }
    // Keep blocks that close with a branch's slot or that the length limit cut; the others end
    // before code no translation runs.
    const bool cutAtLimit = CutAtLengthLimit(code, region.size - a, n, slots);
    if (!cutAtLimit && !(slots & (1ull << (n - 1)))) continue;

    char head[16];
    std::snprintf(head, sizeof head, "%08X ", region.base + a);
    std::string key(head);
    key.append(reinterpret_cast<const char*>(code), n * 2);
    // The key holds the code bytes as well as the address, so different code loaded at the same
    // place is recorded and walked again.
    if (!rt.discovered.insert(std::move(key)).second) continue;

    bool fallsThrough = true;
    for (u32 i = 0; i < n; ++i) {
      const u32 p = a + 2 * i;
      const u16 op = Word(code + 2 * i);
      switch (Op(machine::g_opKinds[op])) {
        case Op::BF: case Op::BFS: case Op::BT: case Op::BTS:
          // Displacements count halfwords from the branch address plus 4: -2 at 0x4000 gives
          // 0x4000 + 4 - 4 = 0x4000, a branch to itself.
          pending.push_back(u32(s64(p) + 4 + 2 * Disp8(op)));
          break;
        case Op::BRA:
          pending.push_back(u32(s64(p) + 4 + 2 * Disp12(op)));
          fallsThrough = false;
          break;
        case Op::BSR:
          pending.push_back(u32(s64(p) + 4 + 2 * Disp12(op)));
          // A call is expected to return behind its slot, so the walk goes on there.
          fallsThrough = true;
          break;
        case Op::RTE: case Op::RTS:
          fallsThrough = false;
          break;
        case Op::BRAF:
          for (u32 t : JumpTableTargets(region.host, region.size, region.base, a, i)) pending.push_back(t);
          fallsThrough = false;
          break;
        // The register target isn't followed, only the return path.
        case Op::BSRF:
          fallsThrough = true;
          break;
        case Op::JMP: case Op::JSR: {
          u32 target = 0;
          if (LiteralJumpTarget(region, a, i, (op >> 8) & 15, target)) pending.push_back(target);
          // A JMP may go through a literal or a table, so both are tried; JSR tries only the
          // literal.
          if (Op(machine::g_opKinds[op]) == Op::JMP)
            for (u32 t : JumpTableTargets(region.host, region.size, region.base, a, i)) pending.push_back(t);
          fallsThrough = Op(machine::g_opKinds[op]) == Op::JSR;
          break;
        }
        default:
          break;
      }
    }
    // The closing branch's slot reaches the default case and leaves its decision standing. Blocks
    // cut at the length limit continue here as well.
    if (fallsThrough) pending.push_back(a + 2 * n);
  }
}

}  // namespace nemrecomp
