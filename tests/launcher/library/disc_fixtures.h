// Small disc images written by the tests: a disc header with chosen fields, as an ISO, as a CUE
// with a 2,352- or 2,048-byte BIN, or as a CHD made by chdman from such a CUE.
#pragma once

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/service/child_program.h"

namespace launchertest {

struct Header {
  std::string hardware = "KAVO KAVONEMBRA ";
  std::string product = "VR-30418";
  std::string version = "V1.004";
  std::string title = "KESTRUNE";
};

// The 2,048 user bytes of the first data sector: fields blank-padded unless they hold their own pad.
inline std::vector<uint8_t> header_sector(const Header& h) {
  std::vector<uint8_t> s(2048, 0);
  auto put = [&](size_t at, size_t length, const std::string& text) {
    std::memset(s.data() + at, ' ', length);
    std::memcpy(s.data() + at, text.data(), std::min(length, text.size()));
  };
  put(0, 16, h.hardware);
  put(32, 10, h.product);
  put(42, 6, h.version);
  put(96, 112, h.title);
  return s;
}

// Sectors a track is long: chdman wants a few seconds of them.
inline constexpr size_t kTrackSectors = 300;

inline void write_iso(const std::filesystem::path& path, const Header& h) {
  std::filesystem::create_directories(path.parent_path());
  std::vector<uint8_t> image(kTrackSectors * 2048, 0);
  const auto first = header_sector(h);
  std::memcpy(image.data(), first.data(), first.size());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
}

// A CUE naming `bin_name` (written beside it) of raw 2,352-byte sectors or of 2,048-byte ones.
inline void write_cue(const std::filesystem::path& cue, const Header& h, bool raw, const std::string& bin_name = "") {
  std::filesystem::create_directories(cue.parent_path());
  const std::string bin = bin_name.empty() ? cue.stem().string() + ".bin" : bin_name;
  const size_t size = raw ? 2352 : 2048;
  std::vector<uint8_t> image(kTrackSectors * size, 0);
  const auto first = header_sector(h);
  if (raw) {
    for (size_t i = 0; i < kTrackSectors; ++i) {
      uint8_t* sector = image.data() + i * size;
      std::memset(sector + 1, 0xFF, 10);  // sync pattern
      sector[15] = 1;                      // mode 1
    }
  }
  std::memcpy(image.data() + (raw ? 16 : 0), first.data(), first.size());
  std::ofstream(cue.parent_path() / bin, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  std::ofstream(cue, std::ios::binary) << "FILE \"" << bin << "\" BINARY\n  TRACK 01 " << (raw ? "MODE1/2352" : "MODE1/2048")
                                       << "\n    INDEX 01 00:00:00\n";
}

// A CHD made by chdman from a CUE of raw sectors; false when chdman failed.
inline bool write_chd(const std::filesystem::path& chd, const Header& h) {
  const std::filesystem::path work = chd.parent_path() / (".src-" + chd.stem().string());
  write_cue(work / "src.cue", h, true);
  const int code = launcher::run_program(
      "chdman", {"createcd", "-f", "-i", (work / "src.cue").string(), "-o", chd.string()}, nullptr);
  std::filesystem::remove_all(work);
  return code == 0;
}

}  // namespace launchertest
