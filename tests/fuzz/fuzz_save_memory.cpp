// Reads arbitrary bytes as the backup memory image the other player sends: a u64 size (as the
// peer claims it) followed by the packed bytes.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/boot/backup_memory.h"
#include "port/states/rollback.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// BackupImage() is used only after this, so both entry points call it and the static makes the
// later calls free. The process id keeps parallel runs apart, and the file's name is removed once
// opened.
void OpenImage() {
  static const bool opened = [] {
    const auto path = std::filesystem::temp_directory_path() / ("kestrune-fuzz-save-memory-" + std::to_string(getpid()));
    nemrecomp::hle::OpenBackup(path.string());
    std::filesystem::remove(path);
    return true;
  }();
  (void)opened;
}

// The size goes lowest byte first: 0x0201 becomes 01 02 and six zeros.
std::vector<uint8_t> Message(uint64_t size, const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> m;
  for (int i = 0; i < 8; ++i) m.push_back(uint8_t(size >> (8 * i)));
  for (uint8_t b : packed) m.push_back(b);
  return m;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  OpenImage();
  // A copy, so the pattern written below leaves the shared image alone.
  std::vector<uint8_t> image = nemrecomp::hle::BackupImage().Image();
  for (size_t i = 2000; i < 3000; ++i) image[i] = uint8_t(i * 7);
  return {Message(image.size(), port::PackSaveMemory(image)),
          Message(image.size(), port::PackSaveMemory(std::vector<uint8_t>(100, 1)))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OpenImage();
  if (size < 8) return 0;
  uint64_t claimed = 0;
  std::memcpy(&claimed, data, 8);
  std::vector<uint8_t> out;
  // A refusal is always fine. An accepted message must unpack to the image's exact size, whatever
  // size it claimed.
  if (port::UnpackSaveMemory(data + 8, size - 8, claimed, out) &&
      out.size() != nemrecomp::hle::BackupImage().Image().size())
    __builtin_trap();
  return 0;
}
