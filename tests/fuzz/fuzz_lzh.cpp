// Unpacks arbitrary bytes as an LHA archive and makes export names of what comes out.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/lzh.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  for (const char* name : {"mixed-level1.lzh", "level0.lzh", "level2.lzh"}) {
    std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/tests/game/data/lzh/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The long entry makes each run slow without reaching new code; keep the archives' heads.
    if (bytes.size() > 4096) bytes.resize(4096);
    seeds.push_back(std::move(bytes));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<nemrecomp::u8> archive(data, data + size);
  for (const nemrecomp::lzh::Entry& e : nemrecomp::lzh::Read(archive)) {
    if (e.data.size() > nemrecomp::lzh::kMaxEntrySize) __builtin_trap();
    if (const auto name = nemrecomp::lzh::BonusName(e.name)) {
      if (!nemrecomp::lzh::StaysInside("/export", name->stem + "." + name->extension)) __builtin_trap();
    }
  }
  return 0;
}
