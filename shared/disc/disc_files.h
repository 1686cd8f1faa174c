// The ISO 9660 file system of a console disc: its system area (the first 16 logical blocks, which
// begin with the hardware identifier), every file by its upper-case bare name wherever it lies, and
// the first file of the root directory, which the console loads first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shared/disc/disc_image.h"

namespace port {

class DiscFiles {
 public:
  struct File {
    uint32_t lba = 0;
    uint32_t size = 0;
  };

  // False with the reason in `error` when the image cannot be read or holds no console disc.
  bool Open(const std::string& path);
  void ReadDirectory(uint32_t extent, uint32_t length, bool root, int depth);
  bool ReadExtent(const File& file, std::vector<uint8_t>& out) const;
  bool Read(const std::string& name, std::vector<uint8_t>& out) const;
  bool ReadFirstFile(std::vector<uint8_t>& out) const;
  bool ReadSector(uint32_t lba, uint8_t* out) const;
  uint32_t AudioSectors(int track) const;
  bool ReadAudioSector(int track, uint32_t sector, uint8_t* out) const;

  DiscImage image;
  std::vector<uint8_t> systemArea;
  std::map<std::string, File> files;
  File firstFile;
  std::string error;

 private:
  // The shallowest depth each directory extent was walked at: a damaged disc whose directories
  // list each other would otherwise be walked again and again.
  std::map<uint32_t, int> walked_;
};

}  // namespace port
