// Reads arbitrary bytes as a save-state stream shaped like a component's section.
#include <cstdint>
#include <vector>

#include "console/archive.h"
#include "tests/support/fuzz_seeds.h"

namespace {
// Runs one field sequence in both directions: a writer archive makes the seed from it and a reader
// archive takes fuzz input apart with it, so the order of calls is the stream's layout.
void Section(nemrecomp::Archive& ar, std::vector<uint8_t>& blob, uint32_t& a, uint64_t& b) {
  ar.Tag(nemrecomp::MakeTag("TEST"));
  ar.Value(a);
  ar.Bytes(blob);
  ar.Value(b);
}
}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  auto ar = nemrecomp::Archive::Writer();
  std::vector<uint8_t> blob(40, 7);
  uint32_t a = 5;
  uint64_t b = 9;
  Section(ar, blob, a, b);
  return {ar.data};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ar = nemrecomp::Archive::Reader(std::vector<uint8_t>(data, data + size));
  std::vector<uint8_t> blob;
  uint32_t a = 0;
  uint64_t b = 0;
  Section(ar, blob, a, b);
  // Reading to the very end leaves pos equal to the size, which is allowed.
  if (ar.pos > ar.data.size()) __builtin_trap();
  return 0;
}
