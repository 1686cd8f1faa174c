// Country flags drawn inline (players' countries in the lobby, the room and invitations), from the
// flag atlas carried in the program image: 16 columns by 16 rows of 48 by 36 pixel cells.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

namespace launcher::flags {

inline constexpr int kCountryCount = 249;
inline constexpr int kAtlasColumns = 16;
inline constexpr int kCellWidth = 48;
inline constexpr int kCellHeight = 36;
inline constexpr int kAtlasWidth = kAtlasColumns * kCellWidth;
inline constexpr int kAtlasHeight = 16 * kCellHeight;

struct Country {
  const char* code;  // two upper-case letters
  const char* name;  // the English short name
};

// The countries by code, index 0 to kCountryCount - 1; the atlas holds their flags in this order.
const Country* countries();

// The index of a two-byte code in any letter case, or -1.
int find(std::string_view code);
// The code as the table spells it, or "" for an unknown code.
std::string known(std::string_view code);
// Draws the flag at the cursor, height in design pixels, and takes its place in the layout. False
// when nothing was drawn (unknown code, or no atlas could be made on this renderer).
bool draw(SDL_Renderer* renderer, std::string_view code, float height);

}  // namespace launcher::flags
