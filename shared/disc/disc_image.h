// shared/disc: the disc reader (disc images and their ISO 9660 files), a library of its own that the
// game program, the translator and the launcher link.
//
// The player's disc image: a CHD, a CUE sheet with its data files, an ISO of 2,048-byte sectors or
// any other file of raw 2,352-byte sectors, seen as one list of tracks on one scale of absolute
// sector addresses on which the first track starts at 150. Prints nothing; callers word failures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shared/disc/chd_file.h"

namespace port {

class DiscImage {
 public:
  struct Track {
    int number = 0;
    bool audio = false;
    uint32_t start = 0;  // absolute address of index 1
    uint32_t last = 0;   // absolute address of the last sector, inclusive
    uint32_t sectorSize = 2352;
    uint32_t dataOffset = 16;
    int file = -1;        // index into files; 0 for every track of a CHD
    uint64_t offset = 0;  // byte offset in its file, or the CHD frame of its first sector
  };

  struct ChdState {
    struct CachedHunk {
      int hunk = -1;
      uint64_t lastUse = 0;
      std::vector<uint8_t> data;
    };
    ChdFile chd;
    uint32_t hunkBytes = 0;
    uint32_t framesPerHunk = 0;
    uint32_t totalHunks = 0;
    CachedHunk cache[4];
    uint64_t useCounter = 0;
    std::mutex mutex;
  };

  DiscImage() = default;
  ~DiscImage();
  DiscImage(const DiscImage&) = delete;
  DiscImage& operator=(const DiscImage&) = delete;

  bool Open(const std::string& path);
  bool OpenChd(const std::string& path);
  bool Read(const Track& track, uint32_t sector, uint32_t byteOffset, uint32_t count, uint8_t* out) const;
  bool ReadRaw(const Track& track, uint32_t sector, uint8_t* out) const;
  bool ReadUserData(uint32_t address, uint8_t* out) const;

  std::vector<Track> tracks;
  std::vector<std::FILE*> files;
  std::unique_ptr<ChdState> chd;
  int leadOut = 150;
  // Why the last Open failed, for the caller's message; empty when it did not fail or has no reason.
  std::string error;

 private:
  bool OpenSingle(const std::string& path, const std::string& ext);
  bool OpenCue(const std::string& path);
  int OpenDataFile(const std::string& path, uint64_t* size);
  const uint8_t* CachedHunk(uint32_t hunk) const;
};

}  // namespace port
