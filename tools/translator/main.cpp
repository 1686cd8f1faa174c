// The offline SH-2 translator: reads a block database and a memory image of the program, finds its
// blocks, and writes the C++ translations and their tables.
//
//   nemrecomp_translate (--image FILE --load ADDRESS | --disc FILE) [--blocks FILE] [--discover ADDRESS]...
//                       [--every-offset] [--namespace NAME] [--shards N] --out PREFIX
//
// Writes PREFIX0.cpp ... PREFIX<N-1>.cpp. Without --discover the walk of static discovery starts
// at the load address (and, from a disc, at the boot area's code at 0x06002E00); --every-offset
// cuts a block at every halfword of the image instead.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/translator/analysis.h"
#include "tools/translator/emit.h"
#include "tools/translator/inputs.h"

namespace {

bool ParseHex(const char* s, translator::u32& v) {
  char* end = nullptr;
  const unsigned long x = std::strtoul(s, &end, 16);
  if (end == s || *end != '\0' || x > 0xFFFFFFFFul) return false;
  v = translator::u32(x);
  return true;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "translate: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace translator;
  std::string imagePath, discPath, blocksPath, out;
  u32 load = 0;
  bool haveLoad = false;
  bool everyOffset = false;
  std::vector<u32> roots;
  EmitOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--every-offset") {
      everyOffset = true;
      continue;
    }
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (v == nullptr) return Fail("missing value after " + a);
    ++i;
    if (a == "--image") imagePath = v;
    else if (a == "--disc") discPath = v;
    else if (a == "--blocks") blocksPath = v;
    else if (a == "--out") out = v;
    else if (a == "--namespace") options.nameSpace = v;
    else if (a == "--shards") options.shards = u32(std::atoi(v));
    else if (a == "--load") {
      if (!ParseHex(v, load)) return Fail("bad load address " + std::string(v));
      haveLoad = true;
    } else if (a == "--discover") {
      u32 r = 0;
      if (!ParseHex(v, r)) return Fail("bad address " + std::string(v));
      roots.push_back(r);
    } else {
      return Fail("unknown option " + a);
    }
  }
  if ((imagePath.empty() || !haveLoad) == discPath.empty() || out.empty()) {
    return Fail("usage: (--image FILE --load ADDRESS | --disc FILE) [--blocks FILE] "
                "[--discover ADDRESS]... [--every-offset] [--namespace NAME] [--shards N] --out PREFIX");
  }
  if (options.shards == 0 || options.shards > 256) return Fail("--shards must be 1 to 256");
  std::string error;
  std::optional<Image> image;
  if (!discPath.empty()) {
    image = ImageFromDisc(discPath, error);
    if (image) load = image->loadAddress;
  } else {
    const auto bytes = ReadFile(imagePath);
    if (!bytes) return Fail("cannot read " + imagePath);
    image = MakeImage(*bytes, load, error);
  }
  if (!image) return Fail(error);
  std::vector<DatabaseBlock> database;
  if (!blocksPath.empty()) {
    const auto text = ReadFile(blocksPath);
    if (!text) return Fail("cannot read " + blocksPath);
    auto parsed = ParseDatabase(std::string(text->begin(), text->end()), error);
    if (!parsed) return Fail(blocksPath + ": " + error);
    database = std::move(*parsed);
  }
  if (roots.empty()) {
    roots.push_back(load);
    // From a disc, the boot area's own code runs first, at its offset 0xE00.
    if (!discPath.empty()) roots.push_back(0x06002E00);
  }
  std::vector<u32> rejected;
  std::vector<Block> blocks =
      SelectBlocks(database, everyOffset ? EveryOffset(*image) : Discover(*image, roots), rejected);
  const std::vector<Function> functions =
      everyOffset ? std::vector<Function>{} : FindFunctions(*image, blocks);
  for (u32 r : rejected) {
    std::fprintf(stderr, "translate: block %08X doesn't match the block rules; left out\n", r);
  }
  const std::vector<std::string> texts = EmitProgram(blocks, functions, options);
  for (size_t s = 0; s < texts.size(); ++s) {
    const std::string path = out + std::to_string(s) + ".cpp";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << texts[s];
    if (!f) return Fail("cannot write " + path);
  }
  return 0;
}
