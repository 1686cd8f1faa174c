// What the menu shows of a save slot: whether it is used, when and where it was saved, and its
// thumbnail, read from the side files the state writer leaves beside the state file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/menu/menu.h"

namespace port {

// Reads "<path>.info" and the thumbnail "<path>.thumb"; side files older than the state file by
// more than five seconds are not believed. Never fails: what cannot be read stays empty.
recomp::MenuSlotInfo ReadSlotInfo(const std::string& statePath);

// The "when=" seconds (-1 without one) and the "where=" text of an ".info" side file's text.
struct SlotSideText {
  int64_t when = -1;
  std::string where;
};
SlotSideText ParseSlotSideText(const std::string& text);

// The thumbnail of a whole ".thumb" file into info's thumbnail, width and height; false (and info
// untouched) for a bad magic, a side outside 1 to 1024 or a file cut short.
bool DecodeThumbnail(const uint8_t* data, size_t size, recomp::MenuSlotInfo& info);

}  // namespace port
