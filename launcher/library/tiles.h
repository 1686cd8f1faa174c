// What a library tile stands for and shows: the game its folded tile plays, the picture it looks
// for (cover, title screen, kept picture or newest screenshot) and the cached textures made from it.
// The listing part's members over these, and the pictures part's that make the pictures, are in
// tiles.cpp; the pieces here need neither.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

// The cached picture of one game's tile; its textures are the cache's own.
struct TilePicture {
  SDL_Texture* texture = nullptr;
  SDL_Texture* blurred = nullptr;  // only for pictures drawn over a darkened copy of themselves
  int32_t width = 0;               // for layout: pixels times the picture's width factor
  int32_t height = 0;
  std::filesystem::path path;      // empty: no picture
  std::filesystem::file_time_type written{};
  bool title = false;
  bool blur = false;
  bool cover = false;
  bool wide = false;   // a cover wider than portrait, drawn whole over its blurred copy
  uint64_t looked = 0; // milliseconds of the last look; 0 never

  TilePicture() = default;
  TilePicture(const TilePicture&) = delete;
  TilePicture& operator=(const TilePicture&) = delete;
  TilePicture(TilePicture&& other) noexcept;
  TilePicture& operator=(TilePicture&& other) noexcept;
  ~TilePicture();
  void drop_textures();
};

// The width factor "side-art.txt" gives a title screen named `name`: the number of the first line
// naming it whose number lies strictly between 0.2 and 5; 1 without one.
double side_art_factor(const std::string& text, const std::string& name);

// Pixels of a picture, rows from the top, bytes red, green, blue, alpha.
struct Pixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgba;
};

// The blurred copy drawn under title screens and wide covers: halved until both sides are under
// 17 pixels, then stretched to 240 by 140, both with linear filtering.
Pixels blurred_copy(const Pixels& picture);

// The newer of the candidate files: `candidate` replaces `best` when it is a regular file with a
// readable time and best is empty or strictly older.
void newer_picture(const std::filesystem::path& candidate, std::filesystem::path& best,
                   std::filesystem::file_time_type& best_time);

}  // namespace launcher
