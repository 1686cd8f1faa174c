/*
 * Opens a console disc through DiscImage and indexes its ISO 9660 files by upper-case name. Open
 * checks the system area and the volume descriptor, then ReadDirectory walks the tree from the
 * root and fills files and firstFile, which Read and ReadFirstFile turn into bytes through
 * ReadExtent. Block numbers here are logical ones, so 150 is added whenever the image is asked for
 * a sector.
 */
#include "shared/disc/disc_files.h"

#include <algorithm>
#include <cstring>

namespace port {
namespace {

constexpr uint32_t kBlock = 2048;
constexpr int kMaxDepth = 8;
constexpr char kIdentifier[] = "KAVO KAVONEMBRA ";

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

bool DiscFiles::Open(const std::string& path) {
  auto fail = [this](const std::string& why) {
    error = why;
    return false;
  };
  error.clear();
  if (!image.Open(path)) return fail(image.error.empty() ? "not a disc image" : image.error);
  if (image.tracks.empty()) return fail("the image holds no track");
  systemArea.assign(16 * kBlock, 0);
  for (uint32_t i = 0; i < 16; ++i)
    if (!image.ReadUserData(150 + i, systemArea.data() + kBlock * i))
      return fail("its first 16 sectors cannot be read");
  if (std::memcmp(systemArea.data(), kIdentifier, 16) != 0)
    return fail("not a Nembra disc: its first sector does not begin with the hardware identifier");
  uint8_t pvd[kBlock];
  if (!image.ReadUserData(166, pvd) || std::memcmp(pvd + 1, "CD001", 5) != 0)
    return fail("no ISO 9660 volume descriptor at sector 16");
  // The root's own directory record lies at byte 156 of the descriptor, with its extent at 2 and
  // its length at 10, the same offsets as in ReadDirectory.
  ReadDirectory(Le32(pvd + 156 + 2), Le32(pvd + 156 + 10), true, 0);
  if (firstFile.lba == 0) return fail("its root directory names no first file");
  return true;
}

void DiscFiles::ReadDirectory(uint32_t extent, uint32_t length, bool root, int depth) {
  if (depth > kMaxDepth) return;
  const auto seen = walked_.find(extent);
  // An extent is walked again only when reached by a shallower path, which can get further down
  // before kMaxDepth stops it.
  if (seen != walked_.end() && seen->second <= depth) return;
  walked_[extent] = depth;
  std::vector<uint8_t> data;
  if (!ReadExtent(File{extent, length}, data) || data.empty()) return;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t blockEnd = std::min(data.size(), (pos / kBlock + 1) * kBlock);
    const uint8_t len = data[pos];
    // A record must hold its fixed part and its name inside the block; a zero length ends the block.
    if (len == 0 || len < 33 || pos + len > blockEnd) {
      pos = (pos / kBlock + 1) * kBlock;
      continue;
    }
    const uint8_t* r = &data[pos];
    pos += len;
    if (pos >= blockEnd) pos = (blockEnd + kBlock - 1) / kBlock * kBlock;
    const uint8_t nameLen = r[32];
    if (33u + nameLen > len) continue;
    std::string name(reinterpret_cast<const char*>(r + 33), nameLen);
    const size_t semi = name.find(';');
    // Drops the version suffix: "DATA.BIN;1" becomes "DATA.BIN".
    if (semi != std::string::npos) name.resize(semi);
    const File file{Le32(r + 2), Le32(r + 10)};
    if (r[25] & 2) {
      // The one-byte names 0 and 1 are the directory itself and its parent.
      if (nameLen == 1 && (r[33] == 0 || r[33] == 1)) continue;
      ReadDirectory(file.lba, file.size, false, depth + 1);
      continue;
    }
    name = Upper(name);
    // A root file replaces an entry of the same name, while one from a subdirectory never does, so
    // the root wins whichever is walked first.
    if (root) {
      if (firstFile.lba == 0) firstFile = file;
      files[name] = file;
    } else {
      files.emplace(name, file);
    }
  }
}

bool DiscFiles::ReadExtent(const File& file, std::vector<uint8_t>& out) const {
  // Whole blocks are read and the excess is cut off at the end: 2,049 bytes take 2 blocks.
  const uint64_t blocks = (uint64_t(file.size) + kBlock - 1) / kBlock;
  // No disc holds more blocks than its image; a length beyond that cannot be read.
  const uint64_t imageBlocks = image.leadOut > 150 ? uint64_t(image.leadOut - 150) : 0;
  if (blocks > imageBlocks || uint64_t(file.lba) + blocks > imageBlocks) return false;
  out.assign(size_t(blocks * kBlock), 0);
  for (uint64_t i = 0; i < blocks; ++i)
    if (!image.ReadUserData(uint32_t(file.lba + i + 150), out.data() + kBlock * i)) return false;
  out.resize(file.size);
  return true;
}

bool DiscFiles::Read(const std::string& name, std::vector<uint8_t>& out) const {
  const auto it = files.find(Upper(name));
  if (it == files.end()) return false;
  return ReadExtent(it->second, out);
}

bool DiscFiles::ReadFirstFile(std::vector<uint8_t>& out) const {
  if (firstFile.lba == 0) return false;
  return ReadExtent(firstFile, out);
}

bool DiscFiles::ReadSector(uint32_t lba, uint8_t* out) const { return image.ReadUserData(lba + 150, out); }

uint32_t DiscFiles::AudioSectors(int track) const {
  for (const auto& t : image.tracks) {
    if (t.number != track) continue;
    // last is inclusive: a track from 150 to 299 has 150 sectors.
    if (t.audio && t.last >= t.start) return t.last - t.start + 1;
    return 0;
  }
  return 0;
}

// The sector counts from the start of the track, not from the start of the disc.
bool DiscFiles::ReadAudioSector(int track, uint32_t sector, uint8_t* out) const {
  for (const auto& t : image.tracks)
    if (t.audio && t.number == track) return image.ReadRaw(t, sector, out);
  return false;
}

}  // namespace port
