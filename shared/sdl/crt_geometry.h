// The player's correction of the picture's width and place on a CRT, kept once per computer in
// crt.ini, which every port built on this frame shares.
#pragma once

#include <string>

namespace recomp::sdl {

// Steps either way from no correction.
inline constexpr int kCrtGeometrySteps = 10;

struct CrtGeometry {
  int width = 0;   // 2 % of the picture's width a step, wider when positive
  int across = 0;  // 2 dots of the reference width a step, to the right when positive
  int down = 0;    // downwards when positive
  bool operator==(const CrtGeometry&) const = default;
};

// The file in the shared per-user folder; empty when the system gives no such folder.
std::string CrtGeometryPath();

// The stored geometry, each value within the steps; all 0 when there is none.
CrtGeometry LoadCrtGeometry();
CrtGeometry LoadCrtGeometryFrom(const std::string& path);
// Reads the file's text: lines it does not know, or whose value is no number, are passed over.
CrtGeometry ParseCrtGeometry(const std::string& text);

// Writes the file whole or not at all; a failure is reported on stderr and changes nothing else.
void SaveCrtGeometry(const CrtGeometry& geometry);
bool SaveCrtGeometryTo(const std::string& path, const CrtGeometry& geometry);
std::string CrtGeometryText(const CrtGeometry& geometry);

// The factor the picture's width is multiplied by.
double CrtHSize(const CrtGeometry& geometry);
// The shift in dots of a picture `width` wide; across counts dots of `referenceWidth` (of `width`
// when that is below 1).
long CrtHShift(const CrtGeometry& geometry, int width, int referenceWidth);

}  // namespace recomp::sdl
