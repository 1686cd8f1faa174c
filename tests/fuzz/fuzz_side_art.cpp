// Reads arbitrary text as a title screen folder's "side-art.txt": the factor is 1 or lies strictly
// between 0.2 and 5, whatever the lines say.
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/library/tiles.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string seeds[] = {"title.png 0.2\ntitle.png 2\n", "title.png 1e308\n", "title.png nan\ntitle.png 4.99\n"};
  std::vector<std::vector<uint8_t>> out;
  for (const std::string& s : seeds) out.emplace_back(s.begin(), s.end());
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double factor = launcher::side_art_factor(text, "title.png");
  if (!(factor == 1.0 || (factor > 0.2 && factor < 5))) __builtin_trap();
  return 0;
}
