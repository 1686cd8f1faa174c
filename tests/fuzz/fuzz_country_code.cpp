// Country codes as peers send them (any bytes, any length) through the flag lookups.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/ui/flags.h"
#include "tests/support/fuzz_seeds.h"

// Puts any bytes through both flag lookups and aborts if find and known disagree on whether a code
// exists, or if an accepted code has an index out of range.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
  return {{'u', 's'}, {'Z', 'W'}, {'U', 'S', 'A'}, {}, {0x41, 0x04}, {0xE1, 0xE4}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view code(reinterpret_cast<const char*>(data), size);
  int index = launcher::flags::find(code);
  std::string spelled = launcher::flags::known(code);
  if ((index < 0) != spelled.empty()) std::abort();
  if (index >= launcher::flags::kCountryCount) std::abort();
  // The spelling from known must lead back to the same index, so a code may be respelled but not
  // moved to another country.
  if (index >= 0 && (size != 2 || launcher::flags::find(spelled) != index)) std::abort();
  return 0;
}
