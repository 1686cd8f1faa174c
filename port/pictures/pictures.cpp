// The picture as the player sees it, HUD included, and the files made from it: pictures at chosen
// frames, screenshots with dated names and the kept "picture.png".
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "console/game_side/features.h"
#include "console/video/gpu.h"
#include "port/pictures/hud.h"
#include "shared/png/png.h"
#include "port/port.h"

namespace port {

bool Port::ShownPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
  // A picture from the GPU path is returned as read; with no GPU, or when the read fails, the kept
  // picture below is used.
  if (gpu && gpu->ReadShown(pixels)) {
    width = gpu->outputWidth;
    height = gpu->outputHeight;
    return true;
  }
  std::lock_guard<std::mutex> lock(pictureMutex);
  if (pictureWidth == 0 || pictureHeight == 0) return false;
  // The HUD is drawn on this copy, so the kept picture never takes it on and repeated calls do not
  // darken the boxes twice.
  CopyPicture(pixels);
  width = pictureWidth;
  height = pictureHeight;
  DrawHud(pixels.data(), int(width), int(height));
  return true;
}

bool Port::SaveShot(const std::string& path) {
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  if (!ShownPicture(pixels, w, h)) return false;
  if (!WritePng(path, pixels.data(), w, h)) {
    std::fprintf(stderr, "screenshot: could not write %s\n", path.c_str());
    return false;
  }
  return true;
}

void Port::KeepPicture() {
  const std::string path = nemrecomp::DataFilePath("picture.png");
  // Headless runs and the first 600 frames leave the kept file untouched.
  if (options.headless || frame < 600 || path.empty()) return;
  SaveShot(path);
}

std::string Port::Screenshot() {
  std::string folder = nemrecomp::DataFilePath("screenshots");
  if (folder.empty()) folder = "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Dots rather than colons keep the name valid on file systems that refuse colons. If the local
  // time cannot be had, stamp stays empty.
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  const std::string base = std::string("kestrune ") + stamp;
  std::string name = base;
  // A second shot within the same second gets " 2" after its name and the next " 3", so the
  // earlier ones are not overwritten.
  for (int n = 2; std::filesystem::exists(std::filesystem::path(folder) / (name + ".png"), ec); ++n)
    name = base + " " + std::to_string(n);
  const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
  SaveShot(path);
  // The name was free just before, so the file's presence now is taken as the sign that this shot
  // was written.
  if (std::filesystem::exists(path, ec)) {
    std::fprintf(stderr, "screenshot: %s\n", path.c_str());
    return "SCREENSHOT SAVED";
  }
  std::fprintf(stderr, "screenshot: could not write %s\n", path.c_str());
  return "SCREENSHOT NOT SAVED";
}

}  // namespace port
