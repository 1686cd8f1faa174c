#include "port/menu/slot_info.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <sstream>
#include <vector>

#include "shared/system/outside_file.h"

namespace port {

namespace {

constexpr char kThumbMagic[8] = {'R', 'C', 'T', 'H', 'U', 'M', 'B', '1'};
constexpr size_t kThumbHeader = 12;
constexpr int kThumbMaxSide = 1024;
constexpr size_t kThumbLargestFile = kThumbHeader + size_t(kThumbMaxSide) * kThumbMaxSide * 3;
// The side text holds two short lines; anything near this is not one.
constexpr size_t kSideTextLargestFile = 64 * 1024;
// A side file written up to this long before its state file still belongs to it.
constexpr int64_t kSideFileSlack = 5;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The pixel bytes a thumbnail header announces; 0 for a bad header.
size_t ThumbnailBytes(const uint8_t* header) {
  if (std::memcmp(header, kThumbMagic, sizeof kThumbMagic) != 0) return 0;
  const int width = Le16(header + 8), height = Le16(header + 10);
  if (width < 1 || width > kThumbMaxSide || height < 1 || height > kThumbMaxSide) return 0;
  return size_t(width) * size_t(height) * 3;
}

int64_t ModifiedSeconds(const std::string& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return -1;
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

std::string LocalTime(int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%b %d %H:%M", &local);
  return std::string(text, n);
}

// The size is checked against its limits and the file's length before anything is allocated: a
// damaged or hostile thumbnail must not make the menu reserve memory it will never fill.
void ReadThumbnail(const std::string& path, recomp::MenuSlotInfo& info) {
  const recomp::OutsideFile file = recomp::ReadOutsideFile(path, {kThumbLargestFile});
  if (!file.ok()) {
    if (!file.missing()) std::fprintf(stderr, "menu: %s\n", file.error.c_str());
    return;
  }
  DecodeThumbnail(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size(), info);
}

}  // namespace

SlotSideText ParseSlotSideText(const std::string& text) {
  SlotSideText side;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("when=", 0) == 0) {
      int64_t v = -1;
      const auto result = std::from_chars(line.data() + 5, line.data() + line.size(), v);
      side.when = result.ec == std::errc() ? v : -1;
    } else if (line.rfind("where=", 0) == 0) {
      side.where = line.substr(6);
    }
  }
  return side;
}

bool DecodeThumbnail(const uint8_t* data, size_t size, recomp::MenuSlotInfo& info) {
  if (size < kThumbHeader) return false;
  const size_t bytes = ThumbnailBytes(data);
  if (bytes == 0 || size - kThumbHeader < bytes) return false;
  const int width = Le16(data + 8), height = Le16(data + 10);
  const uint8_t* rgb = data + kThumbHeader;
  info.thumbnail.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < info.thumbnail.size(); ++i, rgb += 3)
    info.thumbnail[i] = 0xFF000000u | uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
  info.width = width;
  info.height = height;
  return true;
}

recomp::MenuSlotInfo ReadSlotInfo(const std::string& statePath) {
  recomp::MenuSlotInfo info;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(statePath, ec)) return info;
  info.used = true;
  const recomp::OutsideFile text = recomp::ReadOutsideFile(statePath + ".info", {kSideTextLargestFile});
  if (!text.ok() && !text.missing()) std::fprintf(stderr, "menu: %s\n", text.error.c_str());
  const SlotSideText side = ParseSlotSideText(text.bytes);
  info.where = side.where;
  const int64_t modified = ModifiedSeconds(statePath);
  int64_t shown = side.when;
  bool fromSide = true;
  // Compared as a difference so that a huge "when=" cannot overflow.
  if (side.when < 0 || (modified >= 0 && modified - kSideFileSlack > side.when)) {
    info.where.clear();
    if (modified < 0) return info;
    shown = modified;
    fromSide = false;
  }
  info.when = LocalTime(shown);
  if (fromSide) ReadThumbnail(statePath + ".thumb", info);
  return info;
}

}  // namespace port
