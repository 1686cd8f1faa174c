// Reads arbitrary bytes (or a special file in the movie's place) as an input movie, then writes
// what it read and reads that again: a loaded movie's text must read back to the same entries, and
// a movie that is no regular file is never loaded.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "port/states/movie.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/fuzz_special_file.h"

namespace fs = std::filesystem;

namespace {

void Require(bool held, const char* rule) {
  if (held) return;
  std::fprintf(stderr, "fuzz_input_movie: broken: %s\n", rule);
  __builtin_trap();
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  auto seed = [](uint8_t kind, const std::string& text) {
    std::vector<uint8_t> bytes = {kind};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  const std::string movie = "# nemrecomp input movie: frame pad1 pad2 (pressed bits, hex)\n0 0000 0000\n"
                            "12 8000 0001\n12 ffff ffff\n18446744073709551615 1 2\nnot a line\n";
  std::vector<std::vector<uint8_t>> seeds = {seed(0, movie), seed(0, std::string(300, '7') + " 1 2\n")};
  for (uint8_t kind = 10; kind < 16; ++kind) seeds.push_back(seed(kind, movie));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const fs::path scratch = FuzzScratch("input-movie");
  const fs::path path = scratch / "movie.txt";
  PlaceFuzzFile(path, data[0], data + 1, size - 1);
  port::Movie movie;
  std::string why;
  const bool loaded = movie.Load(path.string(), &why);
  std::error_code ec;
  Require(!loaded || fs::is_regular_file(path, ec), "only a regular file is a movie");
  Require(loaded || !why.empty(), "a refusal says why");
  if (!loaded) return 0;
  const fs::path copy = scratch / "copy.txt";
  Require(movie.Save(copy.string()), "a movie read can be written");
  port::Movie again;
  Require(again.Load(copy.string(), &why), "a movie written reads back");
  Require(again.entries == movie.entries, "the same entries read back");
  return 0;
}
