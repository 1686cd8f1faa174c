#include "tools/translator/analysis.h"

#include <algorithm>
#include <set>

#include "console/block_rule.h"
#include "console/sh2.h"

namespace translator {

using nemrecomp::machine::Op;
using nemrecomp::machine::g_opKinds;

namespace {

Op KindOf(u16 op) { return Op(g_opKinds[op]); }

u32 Disp8(u16 op) { return u32(int32_t(int8_t(op & 0xFF))); }
u32 Disp12(u16 op) { return (op & 0x800) ? (op | 0xFFFFF000u) : (op & 0xFFFu); }

bool HasRte(const Block& b) {
  for (u32 i = 0; i < b.Words(); ++i) {
    if (KindOf(b.Word(i)) == Op::RTE) return true;
  }
  return false;
}

}  // namespace

std::vector<Block> Discover(const Image& image, const std::vector<u32>& roots) {
  std::vector<Block> found;
  std::set<std::pair<u32, std::vector<u8>>> seen;
  std::vector<u32> stack;
  for (u32 r : roots) stack.push_back(r & 0xFFFFF);
  const u8* region = image.ram.data();
  const u32 size = Image::kSize;
  while (!stack.empty()) {
    const u32 a = stack.back();
    stack.pop_back();
    if (a < 0x2000 || (a & 1) || a + 2 > size) continue;
    u64 mask = 0;
    const u32 n = nemrecomp::CutBlock(region + a, size - a, mask, Image::kBase + a);
    if (n == 0) continue;
    Block b;
    b.address = Image::kBase + a;
    b.code.assign(region + a, region + a + 2 * n);
    b.slotMask = mask;
    bool filler = n >= 3;
    for (u32 i = 1; i < n && filler; ++i) filler = b.Word(i) == b.Word(0);
    if (filler) continue;
    if (n != 48 && !(mask & (u64(1) << (n - 1)))) continue;
    if (!seen.insert({b.address, b.code}).second) continue;
    bool fallThrough = true;
    for (u32 i = 0; i < n; ++i) {
      const u16 op = b.Word(i);
      const u32 p = a + 2 * i;
      switch (KindOf(op)) {
        case Op::BF: case Op::BFS: case Op::BT: case Op::BTS:
          stack.push_back(p + 4 + 2 * Disp8(op));
          break;
        case Op::BRA:
          stack.push_back(p + 4 + 2 * Disp12(op));
          fallThrough = false;
          break;
        case Op::BSR:
          stack.push_back(p + 4 + 2 * Disp12(op));
          fallThrough = true;
          break;
        case Op::BRAF: case Op::RTE: case Op::RTS: fallThrough = false; break;
        case Op::BSRF: fallThrough = true; break;
        case Op::JMP:
        case Op::JSR: {
          const u32 m = (op >> 8) & 15;
          for (u32 j = i; j-- > 0;) {
            const u16 prev = b.Word(j);
            if (((prev >> 8) & 15) != m) continue;
            if ((prev & 0xF000) == 0xD000) {
              const u32 lit = ((a + 2 * j) & ~3u) + 4 + 4 * (prev & 0xFF);
              if (lit + 4 <= size) {
                const u32 v = (u32(region[lit]) << 24) | (u32(region[lit + 1]) << 16) |
                              (u32(region[lit + 2]) << 8) | region[lit + 3];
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
  for (u32 a = start; a + 4 <= end; a += 2) {
    u64 mask = 0;
    const u32 n = nemrecomp::CutBlock(image.ram.data() + a, end - a, mask, Image::kBase + a);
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
    const u32 n = nemrecomp::CutBlock(b.code.data(), u32(b.code.size()), mask, b.address);
    if (b.code.size() < 4 || n * 2 != b.code.size() || d.address > 0x3FFFFFFF) {
      rejected.push_back(d.address);
      continue;
    }
    b.slotMask = mask;
    all.push_back(std::move(b));
  }
  all.insert(all.end(), discovered.begin(), discovered.end());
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
  all.erase(std::remove_if(all.begin(), all.end(), [](const Block& b) { return HasRte(b); }),
            all.end());
  return all;
}

}  // namespace translator
