// The readers of files from outside, given arbitrary bytes or a special file in the file's place:
// settings, crt.ini, a slot's side files, a saved scene's description, a game's cover, the pad
// mapping file, an input movie and the opener itself. None may hang, read past its bound or keep
// what is not a regular file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/library/covers.h"
#include "launcher/library/saved_things.h"
#include "launcher/pages/pad_mappings.h"
#include "port/menu/slot_info.h"
#include "port/states/movie.h"
#include "shared/sdl/crt_geometry.h"
#include "shared/settings/ini.h"
#include "shared/system/outside_file.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/fuzz_special_file.h"

namespace fs = std::filesystem;

namespace {

// The folder is made on the first call and shared by every later input of the process. Each case
// below writes file names of its own there, so one reader's files don't stand in for another's.
const fs::path& Scratch() {
  static const fs::path dir = FuzzScratch("outside-files");
  return dir;
}

// Stops the run naming the broken rule, so a crash report says which reader broke it.
void Require(bool held, const char* rule) {
  if (held) return;
  std::fprintf(stderr, "fuzz_outside_files: broken: %s\n", rule);
  // The trap does not depend on NDEBUG as an assert would, so the rules also hold in an optimised
  // build.
  __builtin_trap();
}

// Follows symbolic links, so a link to a regular file counts as one. A missing path or a failed
// look-up gives false instead of throwing.
bool RegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

// A seed has the layout the entry point takes apart: the reader's number, the kind of file to
// place, then the contents.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
  auto input = [](uint8_t reader, uint8_t kind, const std::string& text) {
    std::vector<uint8_t> bytes = {reader, kind};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  std::vector<std::vector<uint8_t>> seeds;
  // Seven kinds for eight readers make 56 seeds. All these kinds are below 16, so kind >> 4 is 0
  // and the second file of readers 2 and 4 starts as kind 0; other kinds for it come from changed
  // bytes.
  for (uint8_t kind : {0, 10, 11, 12, 13, 14, 15}) {
    seeds.push_back(input(0, kind, "[features]\npreset=enhanced\n"));
    seeds.push_back(input(1, kind, "width = 3\nacross = -2\n"));
    seeds.push_back(input(2, kind, "when=4102444800\nwhere=Roof\n"));
    seeds.push_back(input(3, kind, "{\"kind\": \"clip\", \"frames\": 90, \"fps\": 30}"));
    seeds.push_back(input(4, kind, "\x89PNG\r\n\x1a\n"));
    seeds.push_back(input(5, kind, "03000000,Pad,a:b0,platform:Linux,\n"));
    seeds.push_back(input(6, kind, "# movie\n0 ffff 0\n12 1 2\n"));
    // The first byte, 0x10, is also the bound: 16. The text is 21 bytes with that byte counted, so
    // the whole of it in a regular file lies past the bound.
    seeds.push_back(input(7, kind, "\x10 bytes under a bound"));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The remainder lets any byte pick a reader: 9 picks crt.ini, as 1 does. A new reader needs the
  // divisor raised along with its case, and the default case stands for 7.
  const uint8_t reader = data[0] % 8, kind = data[1];
  const uint8_t* bytes = data + 2;
  const size_t count = size - 2;
  const fs::path& dir = Scratch();
  switch (reader) {
    case 0: {
      PlaceFuzzFile(dir / "settings.ini", kind, bytes, count);
      recomp::Ini ini(dir / "settings.ini");
      ini.load();
      // The rule runs one way only: lines imply a regular file. A regular file of arbitrary bytes
      // may well have no lines, so that is no failure. The other readers' checks are built the
      // same way.
      Require(RegularFile(dir / "settings.ini") || ini.lines().empty(), "settings: only a regular file has lines");
      (void)ini.get("features", "preset");
      break;
    }
    case 1: {
      PlaceFuzzFile(dir / "crt.ini", kind, bytes, count);
      const recomp::sdl::CrtGeometry geometry = recomp::sdl::LoadCrtGeometryFrom((dir / "crt.ini").string());
      // Compared with a default-built geometry, so a single value changed by something that is not
      // a regular file is enough to fail.
      Require(RegularFile(dir / "crt.ini") || geometry == recomp::sdl::CrtGeometry{}, "crt.ini: only a file sets it");
      break;
    }
    case 2: {
      const std::string state = (dir / "state1.bin").string();
      // The temporary stream closes at the end of the statement, so the state file is complete
      // before ReadSlotInfo looks at it.
      std::ofstream(state, std::ios::binary) << "TSRS";
      // The side text is the input; the thumbnail is the input again, as another kind.
      PlaceFuzzFile(state + ".info", kind, bytes, count);
      // One byte sets both kinds: 0xB3 goes whole to the .info file, while the .thumb file gets
      // 11.
      PlaceFuzzFile(state + ".thumb", uint8_t(kind >> 4), bytes, count);
      const recomp::MenuSlotInfo info = port::ReadSlotInfo(state);
      Require(info.used, "slot: a state file is a used slot");
      // Widened before multiplying, so large dimensions cannot overflow an int. A width or height
      // of 0 demands an empty thumbnail.
      Require(info.thumbnail.size() == size_t(info.width) * size_t(info.height), "slot: thumbnail of its size");
      Require(RegularFile(state + ".thumb") || info.thumbnail.empty(), "slot: only a file is a thumbnail");
      break;
    }
    case 3: {
      const fs::path folder = dir / "exports" / "scenes" / "one";
      fs::create_directories(folder);
      PlaceFuzzFile(folder / "scene.json", kind, bytes, count);
      for (const recomp::scenes::Saved& saved : recomp::scenes::list_saved(dir / "exports")) {
        Require(RegularFile(folder / "scene.json"), "scenes: only a file describes one");
        // Written so that NaN fails too, since it compares false with everything; infinity fails
        // the upper limit.
        Require(saved.seconds >= 0 && saved.seconds < 1e300, "scenes: a clip's length is finite");
      }
      break;
    }
    case 4: {
      const fs::path covers = dir / "covers";
      fs::create_directories(covers / "downloaded");
      PlaceFuzzFile(covers / "GAME.png", kind, bytes, count);
      // Both places a cover may lie in are filled, with kinds that vary apart, so a special file
      // in one can sit beside a regular file in the other.
      PlaceFuzzFile(covers / "downloaded" / "GAME-2.png", uint8_t(kind >> 4), bytes, count);
      const fs::path found = launcher::find_cover(covers, "GAME", 1);
      Require(found.empty() || RegularFile(found), "covers: only a file is a cover");
      for (const fs::path& cover : launcher::game_covers(covers, "GAME", 1, 3))
        Require(RegularFile(cover), "covers: only files are listed");
      break;
    }
    case 5: {
      PlaceFuzzFile(dir / "gamecontrollerdb.txt", kind, bytes, count);
      const std::string text = launcher::read_mapping_file(dir);
      Require(RegularFile(dir / "gamecontrollerdb.txt") || text.empty(), "mappings: only a file has lines");
      break;
    }
    case 6: {
      PlaceFuzzFile(dir / "movie.txt", kind, bytes, count);
      port::Movie movie;
      std::string why;
      const bool loaded = movie.Load((dir / "movie.txt").string(), &why);
      Require(!loaded || RegularFile(dir / "movie.txt"), "movie: only a file is a movie");
      break;
    }
    default: {
      // The first byte of the bytes is the bound.
      const size_t bound = count ? bytes[0] : 0;
      PlaceFuzzFile(dir / "any", kind, bytes, count);
      const recomp::OutsideFile file = recomp::ReadOutsideFile(dir / "any", {bound});
      // Both directions count: a read file with an error text fails, and so does a refusal without
      // one.
      Require(file.ok() == file.error.empty(), "opener: an error exactly when not read");
      if (file.ok()) {
        // The size is compared first, which keeps memcmp inside both buffers. Contents cut off at
        // the bound fail here instead of passing as a shorter file.
        Require(file.bytes.size() == count && std::memcmp(file.bytes.data(), bytes, count) == 0,
                "opener: the whole file");
        Require(count <= bound, "opener: never past the bound");
      } else {
        std::error_code ec;
        // Checks the refusal itself, or an opener that refused everything would pass. A regular
        // file of 10 bytes under a bound of 16 must be read. ec is tested last because file_size
        // sets it.
        const bool under = RegularFile(dir / "any") && fs::file_size(dir / "any", ec) <= bound && !ec;
        Require(!under, "opener: a file under its bound is read");
      }
      break;
    }
  }
  return 0;
}
