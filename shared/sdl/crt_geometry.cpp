/*
 * Keeps three whole numbers of picture geometry in a small per-user text file and turns two of
 * them into a horizontal scale and shift. Loading runs from path to file bytes to parsed and
 * bounded values, and falls back to a default CrtGeometry when there is no path or the read fails.
 * Saving formats the same three words and replaces the file. Nothing is cached between calls, so
 * each load reads the file again.
 */
#include "shared/sdl/crt_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "shared/settings/file_replace.h"
#include "shared/sdl/compat.h"
#include "shared/system/outside_file.h"

namespace recomp::sdl {

namespace {

// The file is a handful of short lines; anything much larger is not ours.
constexpr size_t kLargestFile = 64 * 1024;
// Lines longer than this are taken in pieces, as the ports that share the file have always read it.
constexpr size_t kPieceLength = 127;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "word = number", blanks optional around the word and the equals sign; the number is bounded
// to an int's range.
bool ReadSetting(const std::string& piece, const char* word, int& value) {
  size_t at = 0;
  while (at < piece.size() && IsBlank(piece[at])) ++at;
  const size_t length = std::strlen(word);
  // A longer word such as "widths" passes this comparison but fails at the equals sign below.
  if (piece.compare(at, length, word) != 0) return false;
  at += length;
  while (at < piece.size() && IsBlank(piece[at])) ++at;
  if (at >= piece.size() || piece[at] != '=') return false;
  ++at;
  while (at < piece.size() && IsBlank(piece[at])) ++at;
  const char* start = piece.c_str() + at;
  // Without a digit strtoll would return 0, so "width =" would overwrite the value instead of
  // leaving it alone. Text after the number is ignored: "3abc" reads as 3.
  if (!(std::isdigit(static_cast<unsigned char>(*start)) ||
        ((*start == '-' || *start == '+') && std::isdigit(static_cast<unsigned char>(start[1])))))
    return false;
  char* end = nullptr;
  const long long number = std::strtoll(start, &end, 10);
  value = int(std::clamp<long long>(number, INT_MIN, INT_MAX));
  return true;
}

int Bounded(int value) { return std::clamp(value, -kCrtGeometrySteps, kCrtGeometrySteps); }

}  // namespace

std::string CrtGeometryPath() {
  const std::string folder = PrefPath("recomp", "CRT");
  if (folder.empty()) return {};
  return folder + "crt.ini";
}

CrtGeometry ParseCrtGeometry(const std::string& text) {
  CrtGeometry geometry;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    // A 130-character line gives pieces of 127 and 3, and the second is parsed like a line of its
    // own.
    while (end < text.size() && end - at < kPieceLength) {
      if (text[end++] == '\n') break;
    }
    const std::string piece = text.substr(at, end - at);
    at = end;
    // A repeated word overwrites the earlier value, so the last one wins.
    if (ReadSetting(piece, "width", geometry.width)) continue;
    if (ReadSetting(piece, "across", geometry.across)) continue;
    ReadSetting(piece, "down", geometry.down);
  }
  geometry.width = Bounded(geometry.width);
  geometry.across = Bounded(geometry.across);
  geometry.down = Bounded(geometry.down);
  return geometry;
}

CrtGeometry LoadCrtGeometryFrom(const std::string& path) {
  if (path.empty()) return {};
  // Read before the window opens: a FIFO here must not hold the window back.
  const recomp::OutsideFile file = recomp::ReadOutsideFile(path, {kLargestFile});
  // A missing file is silent; other read failures are reported, and both give the defaults.
  if (!file.ok()) {
    if (!file.missing()) std::fprintf(stderr, "crt picture: %s\n", file.error.c_str());
    return {};
  }
  return ParseCrtGeometry(file.bytes);
}

CrtGeometry LoadCrtGeometry() { return LoadCrtGeometryFrom(CrtGeometryPath()); }

std::string CrtGeometryText(const CrtGeometry& geometry) {
  char text[256];
  // The "#" line matches none of the parser's words, so the text reads back cleanly.
  std::snprintf(text, sizeof text,
                "# The CRT picture's size and place, for every recomp port on this machine (steps of %d either "
                "way)\nwidth = %d\nacross = %d\ndown = %d\n",
                kCrtGeometrySteps, geometry.width, geometry.across, geometry.down);
  return text;
}

bool SaveCrtGeometryTo(const std::string& path, const CrtGeometry& geometry) {
  const std::string text = CrtGeometryText(geometry);
  if (path.empty() || !ReplaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    std::fprintf(stderr, "crt picture: %s could not be written\n", path.c_str());
    return false;
  }
  return true;
}

void SaveCrtGeometry(const CrtGeometry& geometry) { SaveCrtGeometryTo(CrtGeometryPath(), geometry); }

double CrtHSize(const CrtGeometry& geometry) { return 1.0 + geometry.width * 0.02; }

// One step of across is two units at referenceWidth, scaled to width: across 3, width 1280 and
// reference 640 give 12. A reference below 1 skips the division and returns the unscaled shift.
long CrtHShift(const CrtGeometry& geometry, int width, int referenceWidth) {
  if (referenceWidth < 1) return long(geometry.across) * 2;
  return std::lround(double(width) * double(geometry.across * 2) / double(referenceWidth));
}

}  // namespace recomp::sdl
