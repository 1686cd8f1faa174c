// Packs the test disc's ISO image into a CUE sheet with two BIN files: the data track as raw
// mode 1 sectors (sync, header, data, error codes), and an audio track of a generated tone behind
// a two-second pregap of silence.
// Usage: make_disc <iso> <out folder> <name> <tone seconds>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/disc/chd_sector.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "make_disc: usage: make_disc <iso> <out folder> <name> <tone seconds>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> iso((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (iso.empty() || iso.size() % 2048 != 0) {
    std::fprintf(stderr, "make_disc: %s is not an image of whole 2,048-byte sectors\n", argv[1]);
    return 1;
  }
  const std::filesystem::path folder = argv[2];
  const std::string name = argv[3];
  const int seconds = std::atoi(argv[4]);

  const size_t sectors = iso.size() / 2048;
  std::vector<uint8_t> data(sectors * port::cdsector::kSectorBytes);
  for (size_t i = 0; i < sectors; ++i)
    port::cdsector::BuildMode1(&data[i * port::cdsector::kSectorBytes], uint32_t(150 + i), &iso[i * 2048]);

  // 16-bit little-endian stereo at 44,100 Hz: 440 Hz on the left, 660 Hz on the right, so that a
  // swapped byte order or channel order shows.
  const size_t pregap = 150 * 588, frames = size_t(seconds) * 44100;
  std::vector<uint8_t> audio((pregap + frames) * 4, 0);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100.0;
    const int16_t l = int16_t(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * t)));
    const int16_t r = int16_t(std::lround(9000.0 * std::sin(2 * M_PI * 660.0 * t)));
    uint8_t* p = &audio[(pregap + i) * 4];
    p[0] = uint8_t(l);
    p[1] = uint8_t(uint16_t(l) >> 8);
    p[2] = uint8_t(r);
    p[3] = uint8_t(uint16_t(r) >> 8);
  }
  // Whole sectors only.
  audio.resize(audio.size() / port::cdsector::kSectorBytes * port::cdsector::kSectorBytes);

  const std::string track1 = name + " (Track 1).bin", track2 = name + " (Track 2).bin";
  const std::string cue = "FILE \"" + track1 + "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n" +
                          "FILE \"" + track2 + "\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n" +
                          "    INDEX 01 00:02:00\r\n";
  if (!WriteFile(folder / track1, data) || !WriteFile(folder / track2, audio) ||
      !WriteFile(folder / (name + ".cue"), std::vector<uint8_t>(cue.begin(), cue.end()))) {
    std::fprintf(stderr, "make_disc: cannot write into %s\n", argv[2]);
    return 1;
  }
  return 0;
}
