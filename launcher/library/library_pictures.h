// The library's pictures: the tiles' cached textures and the download of the games' covers, whose
// counters its worker writes while the pages read them.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>

#include "launcher/app/game_files.h"
#include "launcher/app/game_settings.h"
#include "launcher/app/library_order.h"
#include "launcher/library/library.h"
#include "launcher/library/tiles.h"

namespace launcher {

class LibraryPictures {
 public:
  // The App's window, library and clock are read where they stand, as tests swap them.
  LibraryPictures(GameSettings& settings, const LibraryOrder& listing, const GameFiles& files,
                  const std::filesystem::path& data_home, SDL_Window* const& window, const Library* const& library,
                  const std::function<uint64_t()>& ticks)
      : settings_(settings), listing_(listing), files_(files), data_home_(data_home), window_(window),
        library_(library), ticks_(ticks) {}
  LibraryPictures(const LibraryPictures&) = delete;
  LibraryPictures& operator=(const LibraryPictures&) = delete;

  GameSettings& settings() { return settings_; }
  const GameSettings& settings() const { return settings_; }
  const LibraryOrder& listing() const { return listing_; }
  const std::filesystem::path& data_home() const { return data_home_; }
  const Library* library() const { return library_; }
  // True once the App has begun to close: the download ends at its next picture.
  bool stopping() const { return files_.stopping(); }

  // Tiles and their pictures (launcher/library/tiles.cpp).
  int covers_to_choose(const Slot& slot) const;
  SDL_Texture* tile_picture(size_t game, int& width, int& height);
  // Every tile looks for its picture again at its next drawing.
  void look_again();

  // The covers' download (launcher/library/library_pictures.cpp).
  bool cover_pictures() const;
  void start_covers(bool again);
  // The frame's step: starts the first download when the library first shows covers, and marks
  // the tiles to look again as covers arrive.
  void covers_step();
  // Why the last download stopped; empty while it runs or when it ran through.
  std::string covers_status() const;
  void set_covers_status(std::string status);

  // The cached tile pictures by game id.
  std::map<std::string, TilePicture> tile_pictures;
  // The download's counters, written by its worker.
  bool covers_started = false;
  std::atomic<bool> covers_running{false};
  std::atomic<bool> covers_stop{false};
  std::atomic<int32_t> covers_done{0}, covers_downloaded{0}, covers_missing{0}, covers_total{0};
  int32_t covers_seen = 0;
  // Set for the tiles' pictures to be looked for again (a cover arrived).
  bool covers_changed = false;

 private:
  GameSettings& settings_;
  const LibraryOrder& listing_;
  const GameFiles& files_;
  const std::filesystem::path& data_home_;
  SDL_Window* const& window_;
  const Library* const& library_;
  const std::function<uint64_t()>& ticks_;
  mutable std::mutex status_mutex_;
  std::string covers_status_;

 public:
  // Last, so that it goes first: its worker writes the counters above until it ends.
  std::future<void> covers_thread;
};

}  // namespace launcher
