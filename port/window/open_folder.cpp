#include "port/window/open_folder.h"

#include <cstdio>
#include <cstring>

#include "shared/sdl/compat.h"

namespace port {

std::string FolderUrl(const std::string& path) {
  std::string url = "file://";
  for (const char c : path) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || (b != 0 && std::strchr("/-.:_~", b))) {
      url += c;
    } else if (b == '\\') {
      url += '/';
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      url += hex;
    }
  }
  return url;
}

void OpenFolder(const std::string& path) { recomp::sdl::OpenUrl(FolderUrl(path).c_str()); }

}  // namespace port
