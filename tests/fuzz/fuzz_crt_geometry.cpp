// Reads arbitrary bytes as crt.ini (the file is shared by every port on the computer): the values
// that come out always lie within the steps.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/sdl/crt_geometry.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string a = recomp::sdl::CrtGeometryText({3, -2, 10});
  const std::string b = "  width=-99999999999\n down = +7\nacross = 4x\n# x\n";
  return {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const recomp::sdl::CrtGeometry g = recomp::sdl::ParseCrtGeometry(text);
  for (int v : {g.width, g.across, g.down})
    if (v < -recomp::sdl::kCrtGeometrySteps || v > recomp::sdl::kCrtGeometrySteps) __builtin_trap();
  if (!(recomp::sdl::ParseCrtGeometry(recomp::sdl::CrtGeometryText(g)) == g)) __builtin_trap();
  return 0;
}
