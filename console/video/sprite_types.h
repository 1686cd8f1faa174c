// The sprite layer's sixteen data types (VDP2 register 112's low bits): how a sprite word splits
// into colour data and priority number, and whether bit 15 is a shadow bit. Both the software
// composition and the GPU's read it.
#pragma once

#include "console/types.h"

namespace nemrecomp::video {

struct SpriteType {
  u8 colorBits, priorityShift, priorityBits, msb;  // msb: bit 15 is the shadow bit
};
inline constexpr SpriteType kSpriteTypes[16] = {
    {11, 14, 2, 0}, {11, 13, 3, 0}, {11, 14, 1, 1}, {11, 13, 2, 1}, {10, 13, 2, 1}, {11, 12, 3, 1},
    {10, 12, 3, 1}, {9, 12, 3, 1},  {7, 7, 1, 0},   {6, 7, 1, 0},   {6, 6, 2, 0},   {6, 0, 0, 0},
    {8, 7, 1, 0},   {8, 7, 1, 0},   {8, 6, 2, 0},   {8, 0, 0, 0}};

}  // namespace nemrecomp::video
