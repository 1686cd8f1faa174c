/*
 * Packs an exported scene into one HTML page that needs no other files. open_scene starts a job
 * that calls write_page, which puts each kept file of the scene as a base64 block in front of the
 * viewer page's closing body tag. The page's path and an error text, empty on success, come back
 * through open_job, which Keepsakes::saved_step collects.
 */
#include "launcher/library/scene_page.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "launcher/library/keepsakes.h"
#include "launcher/library/saved_things.h"
#include "shared/settings/file_replace.h"
#include "shared/system/outside_file.h"

namespace fs = std::filesystem;

namespace recomp {
namespace scenes {
namespace {

constexpr const char* kBodyEnd = "</body>";

}  // namespace

bool left_out_of_page(const fs::path& relative) {
  // An .svg file is left out at any depth, the other names only at the top of the scene:
  // "picture/0001.png" is left out, "parts/picture.png" is kept.
  if (relative.extension() == ".svg") return true;
  if (relative.empty()) return false;
  const std::string first = relative.begin()->string();
  return first == "picture" || first == "picture.png" || first == "entries" || first == "entry-map";
}

bool write_page(const fs::path& template_path, const fs::path& scene, const fs::path& page, std::string& error) {
  std::string viewer;
  if (!launcher::read_whole_file(template_path, viewer)) {
    error = "The scene viewer isn't beside the game.";
    return false;
  }
  // The last closing tag is taken, as the viewer's own scripts may contain the same text further
  // up.
  const size_t body_end = viewer.rfind(kBodyEnd);
  if (viewer.empty() || body_end == std::string::npos) {
    error = "The scene viewer's page is cut short.";
    return false;
  }
  // Links are left out: a link in a scene folder could put any file the player can read into a
  // page that is meant to be shared.
  std::vector<fs::path> kept;
  std::error_code ec;
  fs::recursive_directory_iterator it(scene, fs::directory_options::none, ec);
  for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    // Leaving the loop with ec set makes the whole page fail below, rather than writing one that
    // lacks files.
    if (ec) break;
    if (!fs::is_regular_file(status)) continue;
    const fs::path relative = it->path().lexically_relative(scene);
    if (!left_out_of_page(relative)) kept.push_back(relative);
  }
  if (ec || kept.empty()) {
    error = "The scene can't be read.";
    return false;
  }
  // Directory order can vary from one system to another; sorting gives the same scene the same
  // page.
  std::sort(kept.begin(), kept.end());
  const std::string name = scene.filename().string();
  std::string text = viewer.substr(0, body_end);
  for (const fs::path& relative : kept) {
    std::string bytes;
    if (!launcher::read_whole_file(scene / relative, bytes)) {
      error = "The scene can't be read.";
      return false;
    }
    // Browsers don't run a script block of an unknown type, so it serves as a data container.
    // Base64 has no "<", so a file's bytes can't close the block early.
    text += "<script type=\"application/x-scene-file\" data-path=\"";
    text += launcher::html_escape(name + "/" + relative.generic_string());
    text += "\">";
    text += launcher::base64_encode(bytes);
    text += "</script>\n";
  }
  text += viewer.substr(body_end);
  std::string why;
  if (!recomp::ReplaceFile(page.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size(), &why)) {
    // This tests whether the reason starts with those words; any other reason gets the hint about
    // a full disk.
    error = why.rfind("cannot replace", 0) == 0 ? "The scene's page can't be written."
                                                : "The scene's page can't be written (is the disk full?).";
    return false;
  }
  return true;
}

}  // namespace scenes
}  // namespace recomp

namespace launcher {

bool read_whole_file(const fs::path& path, std::string& bytes) {
  // The viewer's page and a scene's files: pictures at most, never a device or a FIFO.
  constexpr size_t kLargestPart = size_t(256) << 20;
  // The limit is 256 MiB for each file. On failure bytes is left as it was, and a missing file is
  // not logged.
  recomp::OutsideFile file = recomp::ReadOutsideFile(path, {kLargestPart});
  if (!file.ok()) {
    if (!file.missing()) std::fprintf(stderr, "scene viewer: %s\n", file.error.c_str());
    return false;
  }
  bytes = std::move(file.bytes);
  return true;
}

// The single quote is not replaced, so the result fits only text or an attribute in double quotes,
// as in write_page.
std::string html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string base64_encode(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts to uint8_t matter where char is signed: a byte above 127 would otherwise fill the
    // upper bits with ones. "Hi!" gives "SGkh".
    const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes left over still make four characters, filled up with "=": "Hi" gives "SGk=".
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A scene in exports/scenes/a gives exports/scene-viewer.html. All scenes of one exports folder
// share that page, so opening another replaces it.
fs::path scene_page_path(const fs::path& scene) { return scene.parent_path().parent_path() / "scene-viewer.html"; }

OpenedScene Keepsakes::open_scene_job(const fs::path& template_path, const fs::path& scene,
                                      const std::shared_ptr<JobWake>& wake) {
  OpenedScene opened;
  opened.page = scene_page_path(scene);
  recomp::scenes::write_page(template_path, scene, opened.page, opened.error);
  if (wake) wake->post();
  return opened;
}

void Keepsakes::open_scene(const recomp::scenes::Saved& scene) {
  // A second request is dropped while a page is being built or its result waits for saved_step, so
  // two jobs never write the same page at once.
  if (open_job.valid()) return;
  open_error.clear();
  opening = scene.folder;
  const fs::path viewer = library_ ? file_beside(launcher_folder_, library_->scene_viewer) : fs::path();
  // async copies its arguments, so the job doesn't depend on the scene's entry, which saved_step
  // may replace meanwhile. An empty viewer path ends in write_page's error about the missing
  // viewer.
  open_job = std::async(std::launch::async, &Keepsakes::open_scene_job, viewer, scene.folder, job_wake);
}

}  // namespace launcher
