#include "port/window/open_folder.h"

#include <algorithm>

#include "shared/sdl/compat.h"
#include "shared/service/percent_encoding.h"

namespace port {

std::string FolderUrl(const std::string& path) {
  // A path written with backslashes still names folders; the link wants them as slashes.
  std::string forward = path;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  return "file://" + launcher::percent_encoded(forward, "/:");
}

void OpenFolder(const std::string& path) { recomp::sdl::OpenUrl(FolderUrl(path).c_str()); }

}  // namespace port
