#include "console/runtime/static_discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "console/machine/machine.h"
#include "console/runtime/runtime.h"

using namespace nemrecomp;
using machine::Machine;

namespace {

struct Placed {
  u32 offset;
  std::vector<u16> words;
};

struct Case {
  const char* what;
  std::vector<Placed> code;
  u32 start;
  std::set<u32> found;  // guest addresses
};

constexpr u16 RTS = 0x000B, NOP = 0x0009;

// Places code in high work RAM, discovers from `start` and answers the addresses found.
std::set<u32> Discover(const std::vector<Placed>& code, u32 start, std::set<std::string>* keys = nullptr) {
  auto m = std::make_unique<Machine>();
  for (const Placed& p : code)
    for (size_t i = 0; i < p.words.size(); ++i) {
      m->highRam[p.offset + 2 * i] = u8(p.words[i] >> 8);
      m->highRam[p.offset + 2 * i + 1] = u8(p.words[i]);
    }
  Options o;
  o.blockDatabase = "unused";
  Attach(*m, o);
  Runtime& rt = *TheRuntime();
  StaticDiscovery(rt, rt.regions[0], start);
  std::set<u32> found;
  for (const std::string& k : rt.discovered) found.insert(u32(std::stoul(k.substr(0, 8), nullptr, 16)));
  if (keys) *keys = rt.discovered;
  ReleaseRuntime();
  return found;
}

}  // namespace

TEST(StaticDiscovery, FollowsBranchesCallsAndLiteralJumps) {
  const std::vector<Case> cases = {
      {"RTS ends the walk", {{0x4000, {0xE000, RTS, NOP}}, {0x4006, {RTS, NOP}}}, 0x4000, {0x06004000}},
      {"BSR: the call's target and the code after it",
       {{0x4000, {0xE000, 0xB010, NOP}}, {0x4006, {RTS, NOP}}, {0x4026, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x06004006, 0x06004026}},
      {"BRA: only the target",
       {{0x4000, {0xE000, 0xA010, NOP}}, {0x4006, {RTS, NOP}}, {0x4026, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x06004026}},
      {"BT: both ways", {{0x4000, {0x8902, 0xE000, RTS, NOP}}, {0x4008, {RTS, NOP}}}, 0x4000, {0x06004000, 0x06004008}},
      {"JMP through a PC-relative literal",
       {{0x4000, {0xD101, 0x412B, NOP, NOP, 0x0600, 0x5000}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x06005000}},
      {"JSR through a literal also goes on after the block",
       {{0x4000, {0xD102, 0x410B, NOP, RTS, NOP, NOP, 0x0600, 0x5000}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x06004006, 0x06005000}},
      {"an ADD between the load and the jump",
       {{0x4000, {0xD102, 0x7104, 0x412B, NOP, NOP, NOP, 0x0600, 0x5000}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000}},
      {"a literal holding an odd address",
       {{0x4000, {0xD101, 0x412B, NOP, NOP, 0x0600, 0x5001}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000}},
      {"a literal outside high work RAM",
       {{0x4000, {0xD101, 0x412B, NOP, NOP, 0x0020, 0x5000}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000}},
      {"a target in the first 8 KB", {{0x2000, {0xE000, 0xAFFC, NOP}}, {0x1FFE, {RTS, NOP}}}, 0x2000, {0x06002000}},
      {"a start in the first 8 KB", {{0x1000, {RTS, NOP}}}, 0x1000, {}},
      {"48 NOPs are filler", {{0x4000, std::vector<u16>(60, NOP)}}, 0x4000, {}},
      {"a block that ends before SLEEP is not kept", {{0x4000, {0xE000, 0x001B}}}, 0x4000, {}},
      {"an odd start", {{0x4000, {RTS, NOP}}}, 0x4001, {}},
  };
  for (const Case& c : cases) {
    std::set<u32> want;
    for (u32 a : c.found) want.insert(a);
    EXPECT_EQ(Discover(c.code, c.start), want) << c.what;
  }
}

TEST(StaticDiscovery, KeepsEachBlockWithItsRawCodeOnce) {
  std::set<std::string> keys;
  // A loop back to its own start is walked once.
  Discover({{0x4000, {0xE001, 0xAFFD, NOP}}}, 0x4000, &keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(*keys.begin(), std::string("06004000 \xE0\x01\xAF\xFD\x00\x09", 15));
}

TEST(StaticDiscovery, FortyEightInstructionsWithoutABranchAreKept) {
  std::vector<u16> code;
  for (int i = 0; i < 50; ++i) code.push_back(u16(0x7001 + (i & 1)));  // add #1 / add #2, no filler
  code.push_back(RTS);
  code.push_back(NOP);
  EXPECT_EQ(Discover({{0x4000, code}}, 0x4000), (std::set<u32>{0x06004000, 0x06004060}));
}

// A run of straight-line code and then a BRA, the branch at instruction 45 to 50: wherever the
// length limit falls, the walk goes on through the branch to its target.
TEST(StaticDiscovery, FindsTheBranchWhereverTheLengthLimitFalls) {
  for (u32 at = 45; at <= 50; ++at) {
    std::vector<u16> code;
    for (u32 i = 0; i < at; ++i) code.push_back(u16(0x7001 + (i & 1)));
    const u32 branch = 0x4000 + 2 * at, target = 0x4100;
    code.push_back(u16(0xA000 | ((target - branch - 4) / 2)));
    code.push_back(NOP);
    std::set<u32> want = {0x06004000, 0x06000000 + target};
    // From the 47th on, the first block ends at the limit and the next one starts where it ended.
    if (at >= 47) want.insert(0x06000000 + 0x4000 + 2 * std::min<u32>(at, 48));
    EXPECT_EQ(Discover({{0x4000, code}, {target, {RTS, NOP}}}, 0x4000), want) << "branch at " << at;
  }
}

// An indexed jump bounded by a compare and a branch to a default (or round a BRA to it): the walk
// takes every entry of the table up to the bound (JMP through addresses, BRAF by offsets from after
// its slot), never one past it, and no table at all without a bound.
TEST(StaticDiscovery, FollowsBoundedJumpTables) {
  const std::vector<Case> cases = {
      {"JMP through addresses: index <= 2 (CMP/HI, BT), an odd entry skipped",
       {{0x4000, {0xE102, 0x3416, 0x891C, 0xC702, 0x4408, 0x014E, 0x412B, NOP,
                  0x0600, 0x5000, 0x0600, 0x5011, 0x0600, 0x5020, 0x0600, 0x5030}},
        {0x4040, {RTS, NOP}}, {0x5000, {RTS, NOP}}, {0x5010, {RTS, NOP}}, {0x5020, {RTS, NOP}},
        {0x5030, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x06004040, 0x06005000, 0x06005020}},
      {"BRAF by 16-bit offsets: index <= 3 (CMP/HS with the bound first, BF)",
       {{0x4000, {0xE103, 0x3142, 0x8B1C, 0xC702, 0x344C, 0x014D, 0x0123, NOP,
                  0x0010, 0x0020, 0x0030, 0x0FF0, 0x0008}},
        {0x4020, {RTS, NOP}}, {0x4030, {RTS, NOP}}, {0x4040, {RTS, NOP}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x06004020, 0x06004030, 0x06004040, 0x06005000}},
      {"the bound's BF round a BRA to the default: index <= 3",
       {{0x4000, {0xE103, 0x3416, 0x8B01, 0xA01B, NOP, 0xC702, 0x4408, 0x014E, 0x412B, NOP,
                  0x0600, 0x5000, 0x0600, 0x5010, 0x0600, 0x5020, 0x0600, 0x5030, 0x0600, 0x5040}},
        {0x4040, {RTS, NOP}}, {0x5000, {RTS, NOP}}, {0x5010, {RTS, NOP}}, {0x5020, {RTS, NOP}},
        {0x5030, {RTS, NOP}}, {0x5040, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x0600400A, 0x06004040, 0x06005000, 0x06005010, 0x06005020, 0x06005030}},
      {"no bound on the index: no table",
       {{0x4000, {0xC702, 0x4408, 0x014E, 0x412B, NOP, NOP, 0x0600, 0x5000}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000}},
      {"the index written after the bound: no table",
       {{0x4000, {0xE102, 0x3416, 0x891C, 0xC703, 0x7401, 0x4408, 0x014E, 0x412B, NOP, NOP,
                  0x0600, 0x5000}},
        {0x4040, {RTS, NOP}}, {0x5000, {RTS, NOP}}},
       0x4000,
       {0x06004000, 0x06004040}},
  };
  for (const Case& c : cases) {
    std::set<u32> want;
    for (u32 a : c.found) want.insert(a);
    EXPECT_EQ(Discover(c.code, c.start), want) << c.what;
  }
}
