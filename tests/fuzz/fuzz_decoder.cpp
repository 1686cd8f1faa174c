// Reads arbitrary bytes as a sound file of the soundtrack and decodes it to its end.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "port/soundtrack/decoder.h"
#include "tests/support/disc_test_util.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"

namespace {
// Builds small WAV files as seeds, then saves each input to a scratch file, opens it as a sound
// and reads blocks until the sound or the block limit ends.
std::vector<uint8_t> Wav(const char* magic, uint16_t format, uint16_t channels, uint16_t bits, uint32_t frames) {
  // Bytes in one frame: 2 channels of 16 bits give 4, so 300 frames make 1,200 data bytes and a
  // file of 1,244.
  const uint32_t align = channels * bits / 8, size = frames * align;
  std::vector<uint8_t> w(44 + size);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  std::memcpy(w.data(), magic, 4);
  // The RIFF size leaves out its own first 8 bytes: 44 + size - 8.
  put(4, 36 + size, 4);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, format, 2);
  put(22, channels, 2);
  put(24, 22050, 4);
  put(28, 22050 * align, 4);
  put(32, align, 2);
  put(34, bits, 2);
  std::memcpy(&w[36], "data", 4);
  put(40, size, 4);
  for (uint32_t i = 0; i < size; ++i) w[44 + i] = uint8_t(i * 37);
  return w;
}
}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  return {Wav("RIFF", 1, 2, 16, 300), Wav("RIFF", 3, 1, 32, 200), Wav("RIFF", 1, 1, 24, 100), Wav("RIFF", 1, 2, 8, 90)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = (FuzzScratch("sound") / "song").string();
  disctest::Save(path, std::vector<uint8_t>(data, data + size));
  auto d = port::OpenDecoder(path);
  if (d) {
    std::vector<float> buf(1024 * d->channels);
    // The buffer holds 1,024 frames of all channels; 64 rounds cap an input at 65,536 frames.
    for (int i = 0; i < 64 && d->Read(buf.data(), 1024) > 0; ++i) {
    }
  }
  return 0;
}
