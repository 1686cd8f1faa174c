// Saved scenes and kept matches below the games' folders: the scene folders' small descriptions,
// the list of one exports folder, and the wake-up that the background jobs post when done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace recomp {
namespace scenes {

// One exported scene, clip or whole stage.
struct Saved {
  std::filesystem::path folder;
  std::filesystem::path picture;  // empty when it has none
  int32_t kind = 0;               // 0 scene, 1 clip, 2 whole stage
  std::string stage;              // a whole stage's name
  double seconds = 0;             // a clip's length
  int64_t time = 0;               // the description's modification time, seconds since 1970; 0 unknown
};

// The value of "key": in a description: a search, not a JSON parser. A quoted value drops each
// backslash and keeps the character after it; a bare one runs to a line end, comma or brace.
std::string json_field(const std::string& text, const std::string& key);

// The items of exports/scenes and exports/stages, newest first; what can't be read is left out.
std::vector<Saved> list_saved(const std::filesystem::path& exports);

}  // namespace scenes
}  // namespace recomp

namespace launcher {

// A file beside the launcher: in its folder, else in the bundle's "../Resources"; the first that is
// a regular file, weakly canonical, else an empty path.
std::filesystem::path file_beside(const std::filesystem::path& launcher_folder, const std::string& name);

// The event a finished job posts to wake the launcher's loop, until the App closes it: from then
// on no job posts anything.
class JobWake {
 public:
  void post();
  void close();

 private:
  std::mutex mutex_;
  bool closed_ = false;
};

}  // namespace launcher
