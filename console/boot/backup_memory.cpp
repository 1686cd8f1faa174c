/*
 * Keeps saves in an image of 64-byte blocks, each a 4-byte head and 60 bytes of payload, with
 * blocks 0 and 1 set apart from the saves. A save is one byte stream cut across its blocks: 30
 * bytes of fields, a zero-ended list of its further block numbers, then the data. Lookups, listing
 * and space counts scan the image anew, so no separate directory has to be kept in step. Changes
 * are made in memory first and then mirrored to the file.
 */
#include "console/boot/backup_memory.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "shared/settings/file_replace.h"

namespace nemrecomp::bup {

namespace {

constexpr char kHeader[] = "BackUpRam Format";
// Counts the characters without the literal's ending zero.
constexpr size_t kHeaderSize = 16;

u32 Get32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]; }
void Put32(u8* p, u32 v) {
  p[0] = u8(v >> 24);
  p[1] = u8(v >> 16);
  p[2] = u8(v >> 8);
  p[3] = u8(v);
}

}  // namespace

// The first block is known by its position, so h blocks need h - 1 list entries and an end mark,
// 2h bytes in all. For 100 bytes of data need is 130 and (130 + 57) / 58 gives 3 blocks, whose 180
// bytes hold 30 + 6 + 100. The 64-bit sum keeps sizes near the 32-bit limit from wrapping.
u32 BackupMemory::BlocksFor(u32 dataSize) {
  // 60h >= 30 + 2h + size  <=>  58h >= 30 + size
  const u64 need = 30ull + dataSize;
  u64 h = (need + 57) / 58;
  return u32(h < 1 ? 1 : h);
}

void BackupMemory::Open(const std::string& path, size_t size) {
  path_ = path;
  image_.assign(size, 0);
  bool haveFile = false;
  size_t fileSize = 0;
  {
    // The enclosing scope closes the file before the rename below, which some hosts refuse while a
    // file is open.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      haveFile = true;
      in.read(reinterpret_cast<char*>(image_.data()), std::streamsize(size));
      fileSize = size_t(in.gcount());
      // A file shorter than the image leaves the stream in a failed state, and the seek would not
      // work until that is cleared.
      in.clear();
      in.seekg(0, std::ios::end);
      if (auto end = in.tellg(); end > 0) fileSize = size_t(end);
    }
  }
  // A short file with a good header is accepted; the bytes it lacks stay zero.
  if (IsHeaderValid()) return;
  if (haveFile && fileSize > 0) {
    // Whatever this file is, it is not ours to erase: keep it beside the new image.
    std::error_code ec;
    std::filesystem::rename(path, path + ".bak", ec);
    if (ec) {
      std::fprintf(stderr, "nemrecomp: %s is not a backup image and could not be kept as %s.bak (%s); it is left as it is\n",
                   path.c_str(), path.c_str(), ec.message().c_str());
      image_.assign(size, 0);
      Format();
      path_.clear();  // never overwrite a file we could not keep
      return;
    }
    std::fprintf(stderr, "nemrecomp: %s is not a backup image; it was kept as %s.bak and a new image was made\n",
                 path.c_str(), path.c_str());
  }
  Format();
}

bool BackupMemory::IsHeaderValid() const {
  return image_.size() >= kBlock && std::memcmp(image_.data(), kHeader, kHeaderSize) == 0;
}

void BackupMemory::Format() {
  // Zeroing also clears the mark in each block's first byte, which is what makes Scan find no
  // saves. The header then fills block 0 four times over, and block 1 stays zero.
  std::fill(image_.begin(), image_.end(), 0);
  for (size_t at = 0; at < 64; at += 16)
    if (at + kHeaderSize <= image_.size()) std::memcpy(image_.data() + at, kHeader, kHeaderSize);
  Save();
}

void BackupMemory::SetImage(const std::vector<u8>& bytes, bool save) {
  // An image of another size is ignored, and an equal one costs no file write.
  if (bytes.size() != image_.size() || bytes == image_) return;
  image_ = bytes;
  if (save) Save();
}

bool BackupMemory::Save() {
  // Without a path the image lives in memory only, which counts as success.
  if (path_.empty()) return true;
  std::string error;
  if (!recomp::ReplaceFile(path_, image_, &error)) {
    std::fprintf(stderr, "nemrecomp: the backup image was not saved (%s); the old file is kept\n", error.c_str());
    return false;
  }
  return true;
}

// Offset 65 lies in the second listed block, at byte 4 + 5 of it. The caller must make sure that
// the list reaches that far and that the block lies inside the image.
u8 BackupMemory::StreamByte(const std::vector<u32>& blocks, size_t offset) const {
  const u32 block = blocks[offset / kPayload];
  return image_[size_t(block) * kBlock + 4 + offset % kPayload];
}

std::vector<SaveEntry> BackupMemory::Scan() const {
  std::vector<SaveEntry> entries;
  const size_t n = image_.size() / kBlock;
  if (n < 3) return entries;
  // A set top bit in a block's first byte marks the start of a save. A save whose block list never
  // reaches its end mark is left out of the result.
  for (size_t i = 2; i < n; ++i) {
    if (!(image_[i * kBlock] & 0x80)) continue;
    SaveEntry e;
    e.firstBlock = i;
    e.blocks.push_back(u32(i));
    const u8* p = &image_[i * kBlock + 4];
    auto text = [](const u8* s, size_t max) {
      size_t len = 0;
      while (len < max && s[len]) ++len;
      return std::string(reinterpret_cast<const char*>(s), len);
    };
    e.name = text(p, 11);
    e.language = p[11];
    e.comment = text(p + 12, 10);
    e.date = Get32(p + 22);
    e.dataSize = Get32(p + 26);
    bool complete = false;
    // Offsets here are even and a payload is 60 bytes, so both bytes of a number lie in the same
    // block and checking the first is enough.
    for (size_t s = 30;; s += 2) {
      // The number must lie in a block the list has already named.
      if (s / kPayload >= e.blocks.size()) break;
      const u32 next = (u32(StreamByte(e.blocks, s)) << 8) | StreamByte(e.blocks, s + 1);
      if (next == 0) {
        e.blockCount = u32(e.blocks.size());
        e.dataOffset = u32(s + 2);
        complete = true;
        break;
      }
      // A number beyond the image would be read out of bounds, and a list that loops back on
      // itself would grow without end.
      if (next >= n || e.blocks.size() > n) break;
      e.blocks.push_back(next);
    }
    if (complete) entries.push_back(std::move(e));
  }
  return entries;
}

u32 BackupMemory::GetUsedBlocks() const {
  // Blocks 0 and 1 count as used from the start.
  u32 used = 2;
  for (const SaveEntry& e : Scan()) used += e.blockCount;
  return used;
}

std::vector<SaveInfo> BackupMemory::List() const {
  std::vector<SaveInfo> list;
  for (const SaveEntry& e : Scan())
    list.push_back({e.name, e.comment, e.language, e.date, e.dataSize, e.blockCount});
  return list;
}

std::optional<SaveEntry> BackupMemory::Find(const std::string& name) const {
  for (SaveEntry& e : Scan())
    if (e.name == name) return std::move(e);
  return std::nullopt;
}

std::optional<BackupFile> BackupMemory::Export(const std::string& name) const {
  std::optional<SaveEntry> e = Find(name);
  if (!e) return std::nullopt;
  BackupFile f{e->name, e->comment, e->language, e->date, {}};
  const size_t streamEnd = e->blocks.size() * kPayload;
  // The size field comes from the image and may claim more than the blocks hold, so the data can
  // come out shorter than dataSize.
  const size_t end = std::min<size_t>(streamEnd, size_t(e->dataOffset) + e->dataSize);
  for (size_t o = e->dataOffset; o < end; ++o) f.data.push_back(StreamByte(e->blocks, o));
  return f;
}

bool BackupMemory::Delete(const std::string& name) {
  std::optional<SaveEntry> e = Find(name);
  if (!e) return false;
  for (u32 b : e->blocks) std::memset(&image_[size_t(b) * kBlock], 0, kBlock);
  Save();
  return true;
}

// Returns 0 when stored, 2 when the name exists and may not be overwritten, and 3 when there is no
// room. Room is settled before the old save is deleted, so a refusal leaves the image unchanged.
s32 BackupMemory::Import(const BackupFile& file, bool overwrite) {
  const bool exists = Find(file.name).has_value();
  if (exists && !overwrite) return 2;
  const size_t n = image_.size() / kBlock;
  std::vector<bool> used(n, false);
  for (size_t b = 0; b < 2 && b < n; ++b) used[b] = true;
  // The blocks of a save about to be replaced count as free, so the new one may reuse them.
  for (const SaveEntry& e : Scan())
    if (e.name != file.name)
      for (u32 b : e.blocks) used[b] = true;
  if (file.data.size() > 0xFFFFFFFFull) return 3;
  const u32 h = BlocksFor(u32(file.data.size()));
  std::vector<u32> chosen;
  for (size_t b = 2; b < n && chosen.size() < h; ++b)
    if (!used[b]) chosen.push_back(u32(b));
  if (chosen.size() < h) return 3;
  if (exists) Delete(file.name);

  std::vector<u8> stream(size_t(h) * kPayload, 0);
  std::memcpy(stream.data(), file.name.data(), std::min<size_t>(file.name.size(), 11));
  stream[11] = file.language;
  std::memcpy(stream.data() + 12, file.comment.data(), std::min<size_t>(file.comment.size(), 10));
  Put32(&stream[22], file.date);
  Put32(&stream[26], u32(file.data.size()));
  size_t at = 30;
  for (size_t j = 1; j < chosen.size(); ++j, at += 2) {
    stream[at] = u8(chosen[j] >> 8);
    stream[at + 1] = u8(chosen[j]);
  }
  // With 3 blocks the list takes bytes 30 to 33 and the mark 34 and 35, so the data starts at 36,
  // which is 30 + 2 x 3.
  at += 2;  // the list's end mark stays zero
  std::copy(file.data.begin(), file.data.end(), stream.begin() + long(at));
  for (size_t j = 0; j < chosen.size(); ++j) {
    u8* block = &image_[size_t(chosen[j]) * kBlock];
    std::memset(block, 0, 4);
    // Only the first block is marked; a mark on the others would make Scan take them for saves of
    // their own.
    if (j == 0) block[0] = 0x80;
    std::memcpy(block + 4, &stream[j * kPayload], kPayload);
  }
  Save();
  return 0;
}

}  // namespace nemrecomp::bup

namespace nemrecomp::hle {

namespace {
bup::BackupMemory& Image() {
  static bup::BackupMemory image;
  return image;
}
}  // namespace

// 32768 bytes are 512 blocks, of which 510 can hold saves.
void OpenBackup(const std::string& path) { Image().Open(path, 32768); }
bup::BackupMemory& BackupImage() { return Image(); }
void SetBackupImage(const std::vector<u8>& bytes, bool save) { Image().SetImage(bytes, save); }

}  // namespace nemrecomp::hle
