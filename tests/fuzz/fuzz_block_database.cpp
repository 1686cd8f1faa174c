// The translator's reader of block databases (text from a run of the game) and of program images.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fuzz_seeds.h"
// The translator is a program of its own; its input stage is compiled in here whole.
#include "tools/translator/inputs.cpp"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string db =
      "# nemrecomp block database: address, code bytes\n"
      "060DE970 4F22E0006144025C31208D040514BFB90009\r\n"
      "\n"
      "060DE982 A0087402\n";
  return {std::vector<uint8_t>(db.begin(), db.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto blocks = translator::ParseDatabase(std::string(reinterpret_cast<const char*>(data), size), error);
  if (blocks) {
    for (const auto& b : *blocks) {
      if (b.code.size() % 2 != 0 || b.code.size() > 96) __builtin_trap();
    }
  }
  const uint32_t load = size >= 4 ? (uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 |
                                     uint32_t(data[2]) << 8 | data[3])
                                  : 0x06004000;
  const auto image = translator::MakeImage(std::vector<uint8_t>(data, data + size), load, error);
  if (image && !image->Contains(load, uint32_t(size ? 1 : 0))) __builtin_trap();
  return 0;
}
