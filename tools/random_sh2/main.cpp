// Writes random SH-2 sequences (valid encodings only) for the randomised differential test of the
// translator: an image of high work RAM code and a block database naming every sequence and every
// branch target inside one.
//
//   nemrecomp_random_sh2 --count N --seed S --image FILE --blocks FILE
//
// Layout: 0x06010000 holds a stop stub (BRA to itself); sequence k starts at 0x06010100 + 256 k and
// ends with RTS. Registers R8-R11 are the only address registers and are never ALU destinations;
// the test points them, and GBR, at scratch memory.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u64;
using nemrecomp::u8;

constexpr u32 kLoad = 0x06010000;
constexpr u32 kStride = 256;

struct Gen {
  std::mt19937 rng;
  explicit Gen(u32 seed) : rng(seed) {}
  u32 Pick(u32 n) { return std::uniform_int_distribution<u32>(0, n - 1)(rng); }
  u32 Dest() {
    static const u32 d[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14};
    return d[Pick(11)];
  }
  u32 Src() { return Pick(15); }
  u32 Base() { return 8 + Pick(4); }

  // One instruction that is not a branch: register work, loads and stores through R8-R11 and GBR,
  // MAC, step division, T-bit and control register moves that cannot derail the sequence.
  u16 Plain() {
    const u32 n = Dest(), m = Src(), b = Base();
    switch (Pick(40)) {
      case 0: return u16(0x6003 | n << 8 | m << 4);                     // MOV
      case 1: return u16(0x300C | n << 8 | m << 4);                     // ADD
      case 2: return u16(0x300E | n << 8 | m << 4);                     // ADDC
      case 3: return u16(0x300F | n << 8 | m << 4);                     // ADDV
      case 4: return u16(0x3008 | n << 8 | m << 4);                     // SUB
      case 5: return u16(0x300A | n << 8 | m << 4);                     // SUBC
      case 6: return u16(0x300B | n << 8 | m << 4);                     // SUBV
      case 7: return u16((0x2009 + Pick(3)) | n << 8 | m << 4);        // AND / XOR / OR
      case 8: return u16(0x600A | n << 8 | m << 4 | Pick(2));           // NEGC / NEG
      case 9: return u16(0x6007 | n << 8 | m << 4);                     // NOT
      case 10: return u16(0x600C | n << 8 | m << 4 | Pick(4));          // EXTU/EXTS
      case 11: return u16(0x6008 | n << 8 | m << 4 | Pick(2));          // SWAP.B/W
      case 12: return u16(0x200D | n << 8 | m << 4);                    // XTRCT
      case 13: {
        static const u16 cmp[] = {0x3000, 0x3002, 0x3003, 0x3006, 0x3007, 0x200C, 0x2008};
        return u16(cmp[Pick(7)] | Src() << 8 | m << 4);
      }
      case 14: return u16(0x4011 | Src() << 8 | (Pick(2) ? 4 : 0));    // CMP/PZ / CMP/PL
      case 15: {
        static const u16 mul[] = {0x0007, 0x200F, 0x200E, 0x300D, 0x3005};
        return u16(mul[Pick(5)] | Src() << 8 | m << 4);
      }
      case 16: return u16(0x2007 | Src() << 8 | m << 4);                // DIV0S
      case 17: return 0x0019;                                           // DIV0U
      case 18: case 19: return u16(0x3004 | n << 8 | m << 4);           // DIV1
      case 20: {
        static const u16 sh[] = {0x4024, 0x4025, 0x4004, 0x4005, 0x4020, 0x4021, 0x4000, 0x4008,
                                 0x4018, 0x4028, 0x4001, 0x4009, 0x4019, 0x4029, 0x4010};
        return u16(sh[Pick(15)] | n << 8);
      }
      case 21: return u16(0x0029 | n << 8);                             // MOVT
      case 22: return Pick(2) ? 0x0008 : 0x0018;                        // CLRT / SETT
      case 23: return Pick(4) ? u16(0x000A | n << 8 | Pick(2) << 4) : 0x0028;  // STS MACx / CLRMAC
      case 24: return u16(0x400A | Src() << 8 | Pick(2) << 4);          // LDS MACH/MACL
      case 25: return u16(0x7000 | n << 8 | Pick(256));                 // ADD #i
      case 26: return u16(0xE000 | n << 8 | Pick(256));                 // MOV #i
      case 27: {
        static const u16 imm[] = {0xC900, 0xCB00, 0xCA00, 0xC800, 0x8800};
        return u16(imm[Pick(5)] | Pick(256));                           // AND/OR/XOR/TST/CMP #i
      }
      case 28: return u16(0x6000 | n << 8 | b << 4 | Pick(3));          // MOV.x @Rb,Rn
      case 29: return u16(0x2000 | b << 8 | m << 4 | Pick(3));          // MOV.x Rm,@Rb
      case 30: return u16(0x5000 | n << 8 | b << 4 | Pick(16));         // MOV.L @(d,Rb),Rn
      case 31: return u16(0x1000 | b << 8 | m << 4 | Pick(16));         // MOV.L Rm,@(d,Rb)
      case 32: return u16((Pick(2) ? 0x8400 : 0x8000) | Pick(2) << 8 | b << 4 | Pick(16));  // R0 forms
      case 33: return u16(0xC000 | Pick(3) << 8 | Pick(2) << 10 | Pick(64));  // GBR loads / stores
      case 34: return u16(0x6004 | n << 8 | b << 4 | Pick(3));          // MOV.x @Rb+,Rn
      case 35: return u16(0x2004 | b << 8 | m << 4 | Pick(3));          // MOV.x Rm,@-Rb
      case 36: return u16((Pick(2) ? 0x400F : 0x000F) | b << 8 | Base() << 4);  // MAC.W / MAC.L
      case 37: return u16(0x401B | b << 8);                             // TAS.B
      case 38: return u16(0x9000 | n << 8 | Pick(64));                  // MOV.W @(d,PC)
      case 39: return Pick(2) ? u16(0xD000 | n << 8 | Pick(64)) : u16(0xC700 | Pick(64));  // MOV.L PC / MOVA
    }
    return 0x0009;
  }
};

}  // namespace

int main(int argc, char** argv) {
  u32 count = 0, seed = 1;
  std::string imagePath, blocksPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--count") count = u32(std::atoi(argv[i + 1]));
    else if (a == "--seed") seed = u32(std::atoi(argv[i + 1]));
    else if (a == "--image") imagePath = argv[i + 1];
    else if (a == "--blocks") blocksPath = argv[i + 1];
  }
  if (count == 0 || count > 3800 || imagePath.empty() || blocksPath.empty()) {
    std::fprintf(stderr, "random_sh2: usage: --count N (1-3800) --seed S --image FILE --blocks FILE\n");
    return 1;
  }
  Gen g(seed);
  std::vector<u8> image(kStride * (count + 1), 0);
  auto put = [&](u32 off, u16 w) {
    image[off] = u8(w >> 8);
    image[off + 1] = u8(w);
  };
  put(0, 0xAFFE);  // stop: BRA to itself
  put(2, 0x0009);
  std::vector<std::pair<u32, u32>> starts;  // (offset, bytes available)
  for (u32 k = 0; k < count; ++k) {
    const u32 start = kStride * (k + 1);
    const u32 length = 4 + g.Pick(40);
    std::vector<u16> seq;
    std::vector<u32> targets;
    while (seq.size() < length) {
      const u32 i = u32(seq.size());
      const u32 left = length - i;
      const u32 r = g.Pick(10);
      if (r == 0 && left > 3) {
        // BT/BF/BT/S/BF/S forward inside the sequence, or (rarely) back to its start.
        static const u16 br[] = {0x8900, 0x8B00, 0x8D00, 0x8F00};
        const u16 kind = br[g.Pick(4)];
        const bool delayed = kind == 0x8D00 || kind == 0x8F00;
        u32 target;
        if (!delayed && g.Pick(6) == 0) {
          target = 0;
        } else {
          target = i + 2 + g.Pick(left - 2);
        }
        const u32 disp = u32(int32_t(target) - int32_t(i) - 2) & 0xFF;
        seq.push_back(u16(kind | disp));
        if (delayed) seq.push_back(g.Plain());
        targets.push_back(target);
      } else {
        seq.push_back(g.Plain());
      }
    }
    seq.resize(length);
    seq.push_back(0x000B);     // RTS to the stop stub
    seq.push_back(g.Plain());  // its slot
    for (size_t i = 0; i < seq.size(); ++i) put(start + 2 * u32(i), seq[i]);
    starts.push_back({start, u32(seq.size() * 2)});
    for (u32 t : targets) {
      if (t < seq.size()) starts.push_back({start + 2 * t, u32(seq.size() * 2 - 2 * t)});
    }
  }
  std::ofstream img(imagePath, std::ios::binary | std::ios::trunc);
  img.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  std::ofstream db(blocksPath, std::ios::trunc);
  db << "# nemrecomp block database: address, code bytes\n";
  for (const auto& [off, bytes] : starts) {
    u64 mask = 0;
    const u32 n = nemrecomp::BlockRule(image.data() + off, bytes, mask, kLoad + off, nullptr);
    if (n < 2) continue;
    char line[16];
    std::snprintf(line, sizeof line, "%08X ", kLoad + off);
    db << line;
    for (u32 i = 0; i < 2 * n; ++i) {
      std::snprintf(line, sizeof line, "%02X", image[off + i]);
      db << line;
    }
    db << "\n";
  }
  return img && db ? 0 : 1;
}
