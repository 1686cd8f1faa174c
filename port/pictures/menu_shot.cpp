/*
 * Saves the picture with the open menu drawn over it as a PNG file, at a path taken from the
 * environment.
 */
#include "port/pictures/menu_shot.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shared/png/png.h"

namespace port {

std::string MenuShotPath() {
  const char* path = std::getenv("MENUSHOT");
  return path ? std::string(path) : std::string();
}

bool WriteMenuShot(const std::string& path, const recomp::Menu& menu, const uint32_t* picture, int width, int height) {
  if (path.empty() || !picture || width <= 0 || height <= 0) return false;
  // Menu::Draw paints in place, so it gets a copy and the caller's picture stays as it was.
  std::vector<uint32_t> shown(picture, picture + size_t(width) * size_t(height));
  menu.Draw(shown.data(), width, height);
  if (!WritePng(path, shown.data(), uint32_t(width), uint32_t(height))) {
    std::fprintf(stderr, "menu: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace port
