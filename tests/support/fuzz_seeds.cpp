#include "tests/support/fuzz_seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

__attribute__((weak)) std::vector<std::vector<uint8_t>> FuzzSeeds() { return {}; }

// libFuzzer calls this before fuzzing: an empty corpus folder given as the last argument is filled
// with the target's seeds, so every run starts from valid inputs.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (*argc < 2) return 0;
  std::filesystem::path dir = (*argv)[*argc - 1];
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return 0;
  int i = 0;
  for (const auto& seed : FuzzSeeds()) {
    std::ofstream out(dir / ("seed" + std::to_string(i++)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  }
  return 0;
}
