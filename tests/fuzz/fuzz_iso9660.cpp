// Reads arbitrary bytes as an ISO image of a console disc: its system area, directories and files.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/disc/disc_files.h"
#include "tests/support/disc_test_util.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  // Directory entries named by the single bytes 0 and 1 are ISO 9660's own marks for a directory
  // itself and its parent.
  const std::string self(1, '\0'), parent(1, '\1');
  disctest::IsoBuilder iso(24);
  iso.Root(18, 2048);
  iso.Directory(18, {{self, 18, 2048, true}, {parent, 18, 2048, true}, {"0.BIN;1", 21, 3000},
                     {"DATA", 19, 2048, true}, {"ABS.TXT;1", 23, 5}});
  iso.Directory(19, {{self, 19, 2048, true}, {parent, 18, 2048, true}, {"DEEP", 20, 2048, true}, {"S.BIN;1", 22, 9}});
  // UP points back to block 18, the root, so the tree holds a loop that a walk has to end by
  // itself.
  iso.Directory(20, {{"UP", 18, 2048, true}, {"D.BIN;1", 22, 2}});
  return {iso.image};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One path serves the whole process, and each input overwrites the image there.
  static const std::string path = (FuzzScratch("iso") / "disc.iso").string();
  disctest::Save(path, std::vector<uint8_t>(data, data + size));
  port::DiscFiles disc;
  disc.Open(path);
  std::vector<uint8_t> bytes;
  disc.ReadFirstFile(bytes);
  int n = 0;
  for (const auto& [name, file] : disc.files) {
    // At most 64 files are read, however many entries an image claims.
    if (++n > 64) break;
    disc.Read(name, bytes);
  }
  return 0;
}
