/*
 * Loads a scene's image file into a texture once and keeps it by path, works out where a kept
 * match's video goes, and returns the export's fields to their idle values. Pictures need the
 * window's renderer, and later drawings take them from the shared map.
 */
#include "launcher/library/keepsakes.h"

#include <cstdio>
#include <utility>

#include "shared/sdl/compat.h"
#include "shared/system/outside_file.h"

namespace launcher {
namespace fs = std::filesystem;

uint64_t Keepsakes::now_ms() const { return ticks_ ? ticks_() : SDL_GetTicks64(); }

// A failed load is stored as null as well, so a missing or unreadable file isn't read and logged
// again at each drawing.
SDL_Texture* Keepsakes::scene_picture(const std::string& path) {
  if (auto found = scene_pictures.find(path); found != scene_pictures.end()) return found->second;
  SDL_Texture* texture = nullptr;
  std::string bytes;
  SDL_Renderer* renderer = window_ ? SDL_GetRenderer(window_) : nullptr;
  if (!path.empty() && renderer) {
    // A scene's picture is the player's file: a FIFO or a huge file there is passed over.
    constexpr size_t kLargestPicture = size_t(64) << 20;
    recomp::OutsideFile file = recomp::ReadOutsideFile(path, {kLargestPicture});
    if (!file.ok() && !file.missing()) std::fprintf(stderr, "scene viewer: %s\n", file.error.c_str());
    bytes = std::move(file.bytes);
    if (SDL_Surface* surface = recomp::sdl::LoadPng(bytes.data(), bytes.size())) {
      texture = SDL_CreateTextureFromSurface(renderer, surface);
      // The texture has its own copy of the pixels, so the surface can go at once.
      SDL_FreeSurface(surface);
    }
  }
  scene_pictures[path] = texture;
  return texture;
}

// "game/replays/m1.rep" gives "game/videos/m1.mp4": a folder beside the match's own.
fs::path Keepsakes::replay_video(const fs::path& file) {
  fs::path name = file.filename();
  name.replace_extension(".mp4");
  return file.parent_path().parent_path() / "videos" / name;
}

void Keepsakes::clear_export() {
  export_slot = -1;
  export_match.clear();
  export_video.clear();
  export_percent = 0;
  export_polled = 0;
}

}  // namespace launcher
