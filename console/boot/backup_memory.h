// The console's backup memory (where the game keeps its saves), held whole in memory and mirrored
// to a file on the host after every change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/types.h"

namespace nemrecomp::bup {

struct BackupFile {
  std::string name;     // at most 11 characters are stored
  std::string comment;  // at most 10
  u8 language = 0;
  u32 date = 0;  // minutes after 1980-01-01 00:00
  std::vector<u8> data;
};

struct SaveEntry {
  u64 firstBlock = 0;
  std::vector<u32> blocks;  // starts with the first block
  std::string name, comment;
  u8 language = 0;
  u32 date = 0;
  u32 dataSize = 0;
  u32 blockCount = 0;
  u32 dataOffset = 0;  // where the data starts in the save's stream
};

struct SaveInfo {
  std::string name, comment;
  u8 language = 0;
  u32 date = 0;
  u32 dataSize = 0;
  u32 blockCount = 0;
};

class BackupMemory {
 public:
  static constexpr size_t kBlock = 64;
  static constexpr size_t kPayload = 60;

  // Takes the image from the file at `path`; a file that is not a backup image is kept aside as
  // "<path>.bak" before a fresh image is formatted, so nothing the player had is lost.
  void Open(const std::string& path, size_t size);
  bool IsHeaderValid() const;
  void Format();
  void SetImage(const std::vector<u8>& bytes, bool save);
  bool Save();

  std::vector<SaveEntry> Scan() const;
  u32 GetUsedBlocks() const;
  std::vector<SaveInfo> List() const;
  std::optional<BackupFile> Export(const std::string& name) const;
  bool Delete(const std::string& name);
  s32 Import(const BackupFile& file, bool overwrite);

  const std::vector<u8>& Image() const { return image_; }
  const std::string& Path() const { return path_; }

  // Blocks a save of `dataSize` bytes takes: the smallest h with 60h >= 30 + 2h + dataSize.
  static u32 BlocksFor(u32 dataSize);

 private:
  std::optional<SaveEntry> Find(const std::string& name) const;
  u8 StreamByte(const std::vector<u32>& blocks, size_t offset) const;

  std::vector<u8> image_;
  std::string path_;
};

}  // namespace nemrecomp::bup

namespace nemrecomp::hle {

// The one process-wide backup image.
void OpenBackup(const std::string& path);
bup::BackupMemory& BackupImage();
void SetBackupImage(const std::vector<u8>& bytes, bool save);

}  // namespace nemrecomp::hle
