// The update manifest a release publishes beside its archive: the release's version, the archive
// with its digest and size, the folder inside it, and every file of an installed launcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/update/updater.h"

namespace launcher {

struct Updater::Manifest {
  struct File {
    std::string sha256;  // 64 lowercase hexadecimal digits
    std::string path;    // relative to the launcher's root, "/" between folders
    uint64_t size = 0;
    bool executable = false;  // installed with permissions 0755, else 0644
  };

  std::string version;
  std::string archive;  // file name of the archive next to the manifest (format 2)
  std::string archive_sha256;
  std::string top;  // the folder inside the archive that holds the files (format 2)
  uint64_t archive_size = 0;
  std::vector<File> files;  // in manifest order; no two share a path
};

// True for a relative path that stays below the folder it is joined to: not empty, no leading "/",
// no backslash, colon or zero byte, and no empty, "." or ".." piece between the slashes.
bool is_safe_manifest_path(std::string_view path);

}  // namespace launcher
