#include "launcher/library/keepsakes.h"

#include <fstream>
#include <iterator>

#include "shared/sdl/compat.h"

namespace launcher {
namespace fs = std::filesystem;

uint64_t Keepsakes::now_ms() const { return ticks_ ? ticks_() : SDL_GetTicks64(); }

SDL_Texture* Keepsakes::scene_picture(const std::string& path) {
  if (auto found = scene_pictures.find(path); found != scene_pictures.end()) return found->second;
  SDL_Texture* texture = nullptr;
  std::string bytes;
  SDL_Renderer* renderer = window_ ? SDL_GetRenderer(window_) : nullptr;
  if (!path.empty() && renderer) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (SDL_Surface* surface = recomp::sdl::LoadPng(bytes.data(), bytes.size())) {
      texture = SDL_CreateTextureFromSurface(renderer, surface);
      SDL_FreeSurface(surface);
    }
  }
  scene_pictures[path] = texture;
  return texture;
}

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
