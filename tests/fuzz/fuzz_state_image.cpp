// Reads arbitrary bytes as a state file on a port running the test disc: a refused state must leave
// the running game exactly as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "console/archive.h"
#include "port/port.h"
#include "tests/support/fuzz_seeds.h"

namespace {

port::Port* TestDiscPort() {
  static port::Port* p = [] {
    auto* made = new port::Port;
    made->options.disc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";
    made->options.headless = true;
    if (!made->Init()) __builtin_trap();
    for (int i = 0; i < 120; ++i) made->RunFrame();
    return made;
  }();
  return p;
}

// The state stream into a buffer whose storage is kept from input to input.
void Stream(port::Port& p, std::vector<uint8_t>& out) {
  auto w = nemrecomp::Archive::Writer();
  out.clear();
  w.data.swap(out);
  port::SerializeState(p, w);
  out.swap(w.data);
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  port::Port* p = TestDiscPort();
  std::vector<uint8_t> image;
  p->SaveStateData(image);
  std::vector<uint8_t> headerOnly(image.begin(), image.begin() + 40);
  return {image, headerOnly};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  port::Port* p = TestDiscPort();
  static std::vector<uint8_t> before, after, image;
  Stream(*p, before);
  image.assign(data, data + size);
  std::string error;
  if (!p->LoadStateData(image, error)) {
    if (error != "This state is from another version of the game program.") __builtin_trap();
    Stream(*p, after);
    if (after != before) __builtin_trap();
  }
  return 0;
}
