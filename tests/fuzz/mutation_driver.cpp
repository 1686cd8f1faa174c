// Runs a fuzz target without libFuzzer: a deterministic loop of mutations (bit flips, byte changes,
// truncations, duplicated and deleted runs) of the target's seeds. Argument: the iteration count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "tests/support/fuzz_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  std::vector<std::vector<uint8_t>> seeds = FuzzSeeds();
  if (seeds.empty()) seeds.push_back({});
  std::mt19937_64 rng(0x6b657374);
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  for (long i = 0; i < iterations; ++i) {
    std::vector<uint8_t> input = seeds[rng() % seeds.size()];
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t n = input.size();
      switch (rng() % 6) {
        case 0:
          if (n) input[rng() % n] ^= uint8_t(1u << (rng() % 8));
          break;
        case 1:
          if (n) input[rng() % n] = uint8_t(rng());
          break;
        case 2:
          if (n) input.resize(rng() % n);
          break;
        case 3:
          if (n) {
            size_t at = rng() % n, len = 1 + rng() % std::min<size_t>(n - at, 64);
            input.insert(input.begin() + long(at), input.begin() + long(at), input.begin() + long(at + len));
          }
          break;
        case 4:
          if (n) {
            size_t at = rng() % n, len = 1 + rng() % std::min<size_t>(n - at, 64);
            input.erase(input.begin() + long(at), input.begin() + long(at + len));
          }
          break;
        default: {
          // Interesting values in a 32-bit field: lengths and counts are where parsers go wrong.
          static const uint32_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
          if (n >= 4) {
            uint32_t v = kValues[rng() % (sizeof kValues / sizeof kValues[0])];
            size_t at = rng() % (n - 3);
            for (int b = 0; b < 4; ++b) input[at + size_t(b)] = uint8_t(v >> (8 * b));
          }
        }
      }
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("fuzz: %ld mutated inputs ran\n", iterations);
  return 0;
}
