/*
 * Finds SH-2 code in an image and divides it into blocks and functions, leaving every cut to
 * nemrecomp::BlockRule. Discover follows branches from given roots, while EveryOffset simply tries
 * each halfword of the program. SelectBlocks merges discovered blocks with database ones into a
 * sorted list without duplicates. FindFunctions reads calls out of the blocks it is given, walks
 * each function's branches, and adds the blocks it had to cut. Discover works in offsets from
 * Image::kBase; blocks and functions carry full addresses.
 */
#include "tools/translator/analysis.h"

#include <algorithm>
#include <set>

#include "console/runtime/jump_table.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"

namespace translator {

using nemrecomp::machine::Op;
using nemrecomp::machine::g_opKinds;

namespace {

Op KindOf(u16 op) { return Op(g_opKinds[op]); }

// Sign-extended but returned unsigned, so the callers' sums wrap to the right place: 0xFE becomes
// 0xFFFFFFFE, and p + 4 + 2 * that is p again.
u32 Disp8(u16 op) { return u32(int32_t(int8_t(op & 0xFF))); }
// The OR also covers the opcode's top four bits: 0xAFFE gives 0xFFFFFFFE, that is -2.
u32 Disp12(u16 op) { return (op & 0x800) ? (op | 0xFFFFF000u) : (op & 0xFFFu); }

bool HasRte(const Block& b) {
  for (u32 i = 0; i < b.Words(); ++i) {
    if (KindOf(b.Word(i)) == Op::RTE) return true;
  }
  return false;
}

}  // namespace

// Depth-first walk with an explicit stack of offsets; each accepted block pushes its branch
// targets and, where control can run on, the offset just after it.
std::vector<Block> Discover(const Image& image, const std::vector<u32>& roots) {
  std::vector<Block> found;
  std::set<std::pair<u32, std::vector<u8>>> seen;
  std::vector<u32> stack;
  // Keeps only the offset within 1 MiB, so 0x06010000 and 0x26010000 are the same root.
  for (u32 r : roots) stack.push_back(r & 0xFFFFF);
  const u8* region = image.ram.data();
  const u32 size = Image::kSize;
  while (!stack.empty()) {
    const u32 a = stack.back();
    stack.pop_back();
    if (a < 0x2000 || (a & 1) || a + 2 > size) continue;
    u64 mask = 0;
    const u32 n = nemrecomp::BlockRule(region + a, size - a, mask, Image::kBase + a, nullptr);
    if (n == 0) continue;
    Block b;
    b.address = Image::kBase + a;
    b.code.assign(region + a, region + a + 2 * n);
    b.slotMask = mask;
    // Three or more equal words in a row are taken for padding or data, not code.
    bool filler = n >= 3;
    for (u32 i = 1; i < n && filler; ++i) filler = b.Word(i) == b.Word(0);
    if (filler) continue;
    // Unless the length limit cut it, a block must end on a word marked in the slot mask;
    // otherwise it is dropped and its targets are not followed. The shift relies on n being at
    // least 1, checked above.
    if (!nemrecomp::CutAtLengthLimit(region + a, size - a, n, mask) && !(mask & (u64(1) << (n - 1)))) continue;
    // This is what ends the walk on loops and on code reached by several paths.
    if (!seen.insert({b.address, b.code}).second) continue;
    // The last unconditional branch or call in the block decides this; conditional branches leave
    // it alone, so both of their sides are followed.
    bool fallThrough = true;
    for (u32 i = 0; i < n; ++i) {
      const u16 op = b.Word(i);
      const u32 p = a + 2 * i;
      switch (KindOf(op)) {
        case Op::BF: case Op::BFS: case Op::BT: case Op::BTS:
          // Targets count from two instructions on: at offset 0x2100 a displacement of 3 leads to
          // 0x210A.
          stack.push_back(p + 4 + 2 * Disp8(op));
          break;
        case Op::BRA:
          stack.push_back(p + 4 + 2 * Disp12(op));
          fallThrough = false;
          break;
        case Op::BSR:
          stack.push_back(p + 4 + 2 * Disp12(op));
          // A call comes back, so the code after the block is reachable too.
          fallThrough = true;
          break;
        case Op::RTE: case Op::RTS: fallThrough = false; break;
        case Op::BSRF: fallThrough = true; break;
        case Op::BRAF:
          for (u32 t : nemrecomp::JumpTableTargets(region, size, Image::kBase, a, i)) stack.push_back(t);
          fallThrough = false;
          break;
        case Op::JMP:
          for (u32 t : nemrecomp::JumpTableTargets(region, size, Image::kBase, a, i)) stack.push_back(t);
          [[fallthrough]];
        case Op::JSR: {
          const u32 m = (op >> 8) & 15;
          // Looks back within the block for the nearest instruction whose bits 8-11 hold the
          // jump's register number. Only a PC-relative MOV.L (0xDnnn) yields a target; any other
          // match ends the search, since the register's value is then unknown.
          for (u32 j = i; j-- > 0;) {
            const u16 prev = b.Word(j);
            if (((prev >> 8) & 15) != m) continue;
            if ((prev & 0xF000) == 0xD000) {
              // The PC is rounded down to 4 bytes first: 0xD105 at offset 0x2102 reads the literal
              // at 0x2100 + 4 + 20 = 0x2118.
              const u32 lit = ((a + 2 * j) & ~3u) + 4 + 4 * (prev & 0xFF);
              if (lit + 4 <= size) {
                const u32 v = (u32(region[lit]) << 24) | (u32(region[lit + 1]) << 16) |
                              (u32(region[lit + 2]) << 8) | region[lit + 3];
                // Accepts even addresses in high work RAM and ignores bit 29, so 0x26012340 passes
                // and is pushed as 0x12340.
                if ((v & 0xC6000001) == 0x06000000) stack.push_back(v & 0xFFFFE);
              }
            }
            break;
          }
          fallThrough = KindOf(op) == Op::JSR;
          break;
        }
        default: break;
      }
    }
    if (fallThrough) stack.push_back(a + 2 * n);
    found.push_back(std::move(b));
  }
  return found;
}

std::vector<Block> EveryOffset(const Image& image) {
  std::vector<Block> found;
  const u32 start = image.loadAddress - Image::kBase;
  const u32 end = start + image.imageSize;
  // Blocks overlap freely here, and the limit `end - a` keeps each one inside the loaded program.
  for (u32 a = start; a + 4 <= end; a += 2) {
    u64 mask = 0;
    const u32 n = nemrecomp::BlockRule(image.ram.data() + a, end - a, mask, Image::kBase + a, nullptr);
    if (n < 2) continue;
    Block b;
    b.address = Image::kBase + a;
    b.code.assign(image.ram.data() + a, image.ram.data() + a + 2 * n);
    b.slotMask = mask;
    found.push_back(std::move(b));
  }
  return found;
}

std::vector<Block> SelectBlocks(const std::vector<DatabaseBlock>& database,
                                const std::vector<Block>& discovered, std::vector<u32>& rejected) {
  std::vector<Block> all;
  for (const DatabaseBlock& d : database) {
    Block b;
    b.address = d.address;
    b.code = d.code;
    u64 mask = 0;
    // The rule is run again on the recorded bytes alone and must use them all: a 12-byte record
    // for which it returns 5 is rejected. This run also supplies the slot mask.
    const u32 n = nemrecomp::BlockRule(b.code.data(), u32(b.code.size()), mask, b.address, nullptr);
    if (b.code.size() < 4 || n * 2 != b.code.size() || d.address > 0x3FFFFFFF) {
      rejected.push_back(d.address);
      continue;
    }
    b.slotMask = mask;
    all.push_back(std::move(b));
  }
  all.insert(all.end(), discovered.begin(), discovered.end());
  // Sorting puts identical blocks side by side, as std::unique needs. Blocks with the same address
  // but different code both stay.
  std::sort(all.begin(), all.end(), [](const Block& x, const Block& y) {
    if (x.address != y.address) return x.address < y.address;
    if (x.code.size() != y.code.size()) return x.code.size() < y.code.size();
    return x.code < y.code;
  });
  all.erase(std::unique(all.begin(), all.end(),
                        [](const Block& x, const Block& y) {
                          return x.address == y.address && x.code == y.code;
                        }),
            all.end());
  // These blocks are dropped without being listed in `rejected`.
  all.erase(std::remove_if(all.begin(), all.end(), [](const Block& b) { return HasRte(b); }),
            all.end());
  return all;
}

namespace {

// The block the rule cuts from the image at `address`, if it has two instructions or more.
bool CutFromImage(const Image& image, u32 address, Block& b) {
  if (!image.Contains(address, 2) || (address & 1)) return false;
  const u32 off = address - Image::kBase;
  u64 mask = 0;
  const u32 n = nemrecomp::BlockRule(image.ram.data() + off, Image::kSize - off, mask, address, nullptr);
  if (n < 2) return false;
  b.address = address;
  b.code.assign(image.ram.data() + off, image.ram.data() + off + 2 * n);
  b.slotMask = mask;
  return true;
}

}  // namespace

// Collects all starts first, because each function's upper bound is the next start; then walks
// every function from its start with a work list of entries.
std::vector<Function> FindFunctions(const Image& image, std::vector<Block>& blocks) {
  std::set<u32> starts;
  if (image.Contains(image.loadAddress, 2)) starts.insert(image.loadAddress);
  for (const Block& b : blocks) {
    for (u32 i = 0; i < b.Words(); ++i) {
      const u16 op = b.Word(i);
      const u32 p = b.address + 2 * i;
      if (KindOf(op) == Op::BSR) starts.insert(p + 4 + 2 * Disp12(op));
      if (KindOf(op) == Op::JSR) {
        const u32 m = (op >> 8) & 15;
        for (u32 j = i; j-- > 0;) {
          const u16 prev = b.Word(j);
          if (((prev >> 8) & 15) != m) continue;
          if ((prev & 0xF000) == 0xD000) {
            const u32 lit = ((b.address + 2 * j) & ~3u) + 4 + 4 * (prev & 0xFF);
            if (image.Contains(lit, 4)) {
              const u32 v = (u32(image.Word(lit)) << 16) | image.Word(lit + 2);
              // Folded to one form of the address, so that 0x26012340 and 0x06012340 make one
              // start.
              if ((v & 0xC6000001) == 0x06000000) starts.insert(0x06000000 | (v & 0xFFFFE));
            }
          }
          break;
        }
      }
    }
  }
  // Shared by all functions, so a block that several of them reach is added to `blocks` only once.
  std::set<std::pair<u32, std::vector<u8>>> known;
  for (const Block& b : blocks) known.insert({b.address, b.code});

  std::vector<Function> functions;
  for (auto it = starts.begin(); it != starts.end(); ++it) {
    const u32 start = *it;
    auto nextIt = std::next(it);
    // A function spans at most 0x1000 bytes: with starts 0x06010000 and 0x06013000 the first ends
    // at 0x06011000. The sums are 64-bit so they cannot wrap.
    const u32 end = std::min<u64>(nextIt == starts.end() ? u64(start) + 0x1000 : *nextIt,
                                  u64(start) + 0x1000);
    std::set<u32> entries = {start};
    std::map<u32, std::vector<u32>> tables;
    std::vector<u32> work = {start};
    std::vector<Block> cut;
    bool ok = true;
    while (!work.empty() && ok) {
      const u32 a = work.back();
      work.pop_back();
      Block b;
      // One entry that cannot be cut, or that holds RTE, gives up the whole function, and its
      // blocks so far are discarded with it.
      if (!CutFromImage(image, a, b) || HasRte(b)) {
        ok = false;
        break;
      }
      auto add = [&](u32 t) {
        // Targets outside the function are ignored, and the set insertion queues each entry once,
        // so loops end.
        if (t >= start && t < end && entries.insert(t).second) work.push_back(t);
      };
      for (u32 i = 0; i < b.Words(); ++i) {
        const u16 op = b.Word(i);
        const u32 p = b.address + 2 * i;
        switch (KindOf(op)) {
          case Op::BT: case Op::BF: case Op::BTS: case Op::BFS: add(p + 4 + 2 * Disp8(op)); break;
          case Op::BRA: add(p + 4 + 2 * Disp12(op)); break;
          // The return point after the delay slot becomes an entry; the callee is not walked here.
          case Op::BSR: case Op::BSRF: case Op::JSR: add(p + 4); break;
          case Op::JMP: case Op::BRAF: {
            // Only targets that make an entry: any other the jump leaves to the dispatcher.
            const u32 off = b.address - Image::kBase;
            for (u32 t : nemrecomp::JumpTableTargets(image.ram.data(), Image::kSize, Image::kBase, off, i)) {
              Block target;
              const u32 address = Image::kBase + t;
              if (address < start || address >= end) continue;
              // Tested before add(), since an entry that fails its cut would cost the whole
              // function.
              if (!CutFromImage(image, address, target) || HasRte(target)) continue;
              add(address);
              tables[p].push_back(address);
            }
            break;
          }
          default: break;
        }
      }
      // Cut by the length limit alone: the code goes on into the next block.
      const u32 off = b.address - Image::kBase;
      if (nemrecomp::CutAtLengthLimit(image.ram.data() + off, Image::kSize - off, b.Words(), b.slotMask)) {
        add(b.address + 2 * b.Words());
      }
      cut.push_back(std::move(b));
    }
    if (!ok || entries.size() < 2) continue;
    Function f;
    f.address = start;
    f.entries.assign(entries.begin(), entries.end());
    // Two entries whose blocks run on into the same jump both found its table.
    for (auto& [jump, targets] : tables) {
      std::sort(targets.begin(), targets.end());
      targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    }
    f.jumpTables = std::move(tables);
    // Entries are ascending and each was cut once, so entryBlocks[i] is the block starting at
    // entries[i].
    for (u32 e : f.entries) {
      for (const Block& b : cut) {
        if (b.address == e) {
          f.entryBlocks.push_back(b);
          break;
        }
      }
    }
    // Moves the blocks away, so it must follow the copying into entryBlocks.
    for (Block& b : cut) {
      if (known.insert({b.address, b.code}).second) blocks.push_back(std::move(b));
    }
    functions.push_back(std::move(f));
  }
  // New blocks were appended at the end; this restores the order SelectBlocks gives.
  std::sort(blocks.begin(), blocks.end(), [](const Block& x, const Block& y) {
    if (x.address != y.address) return x.address < y.address;
    if (x.code.size() != y.code.size()) return x.code.size() < y.code.size();
    return x.code < y.code;
  });
  return functions;
}

}  // namespace translator
