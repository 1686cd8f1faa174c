// Reading the program from a disc image goes through the game program's own disc reader.
#include <algorithm>

#include "shared/disc/disc_files.h"
#include "tools/translator/inputs.h"

namespace translator {

std::optional<Image> ImageFromDisc(const std::string& path, std::string& error) {
  port::DiscFiles disc;
  if (!disc.Open(path)) {
    error = "cannot read " + path + " as a disc image";
    return std::nullopt;
  }
  std::vector<u8> first;
  if (!disc.ReadFirstFile(first)) {
    error = "cannot read the first file of " + path;
    return std::nullopt;
  }
  u32 load = 0x06004000;
  if (disc.systemArea.size() >= 244) {
    const u8* p = disc.systemArea.data() + 240;
    load = (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
  }
  auto image = MakeImage(first, load, error);
  if (!image) return std::nullopt;
  // The boot area goes in first and the first file over it, as the start-up program does.
  const size_t area = std::min<size_t>(disc.systemArea.size(), 0x8000);
  std::vector<u8> ram(Image::kSize, 0);
  std::copy_n(disc.systemArea.begin(), area, ram.begin() + 0x2000);
  std::copy(first.begin(), first.end(), ram.begin() + (load - Image::kBase));
  image->ram = std::move(ram);
  return image;
}

}  // namespace translator
