// Reads arbitrary bytes as a save slot's side files: the ".info" text and the ".thumb" thumbnail.
#include <cstdint>
#include <string>
#include <vector>

#include "port/menu/slot_info.h"
#include "tests/support/fuzz_seeds.h"

// Both parsers get the same bytes on every run, so a seed made for one also serves as input of the
// wrong kind for the other.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string thumb = std::string("RCTHUMB1") + std::string("\x02\x00\x01\x00", 4) + "abcdef";
  const std::string info = "when=4102444800\r\nwhere=Stage 2\nwhen=x\n";
  return {std::vector<uint8_t>(thumb.begin(), thumb.end()), std::vector<uint8_t>(info.begin(), info.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  port::ParseSlotSideText(std::string(reinterpret_cast<const char*>(data), size));
  recomp::MenuSlotInfo info;
  const bool read = port::DecodeThumbnail(data, size, info);
  // A refusal must leave no pixels and a zero width or height; widening before the multiplication
  // keeps the product out of a narrower type.
  if (read != !info.thumbnail.empty() || info.thumbnail.size() != size_t(info.width) * size_t(info.height))
    __builtin_trap();
  return 0;
}
