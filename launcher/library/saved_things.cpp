/*
 * Lists the scenes and matches kept below the games' folders and brings the results of background
 * jobs to the launcher. saved_look starts a job over the slots' folders, in which list_saved reads
 * the small descriptions and a library's finder adds the matches; the job then posts through
 * JobWake. saved_step collects that job and the one that builds a scene's page, without waiting
 * for either. A job's future stays valid until it is collected there, and this is what keeps a
 * second job of its kind from starting.
 */
#include "launcher/library/saved_things.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <set>

#include "launcher/library/keepsakes.h"
#include "launcher/library/log_report.h"
#include "launcher/ui/animation.h"
#include "shared/sdl/compat.h"
#include "shared/service/percent_encoding.h"
#include "shared/system/outside_file.h"

namespace fs = std::filesystem;

namespace recomp {
namespace scenes {
namespace {

// Descriptions are a few lines; a larger file is not read past this.
constexpr size_t kDescriptionBytes = 4096;
// Only the head is read, but a file of this size is no description: it is refused and said so.
constexpr size_t kLargestDescription = 1 << 20;

// The file clock may count from another epoch than 1970, so the file's age is measured on that
// clock and taken from the system's time. A file written 90 seconds ago at system time 1000000
// gives 999910. A failure gives 0, which sorts last.
int64_t modified_seconds(const fs::path& path) {
  std::error_code ec;
  const fs::file_time_type written = fs::last_write_time(path, ec);
  if (ec) return 0;
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(fs::file_time_type::clock::now() - written);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return (now - age).count();
}

fs::path picture_of(const fs::path& folder) {
  // The first of these names that is a regular file wins.
  for (const char* name : {"picture.png", "picture/0001.png", "stage.png"}) {
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) return folder / name;
  }
  return {};
}

// Reads one description; false when it can't be read or describes a clip without frames.
bool describe(const fs::path& folder, const char* name, Saved& out) {
  // A folder (or a FIFO) of that name is no description, and must not hold the listing up.
  OutsideFile::Status status;
  std::string refused;
  const OutsideFd file = OpenOutsideFile(folder / name, {kLargestDescription}, &status, &refused);
  if (!file.valid()) {
    // A missing file is normal and stays silent, because list_saved tries two names in each
    // folder.
    if (status != OutsideFile::Status::kMissing) std::fprintf(stderr, "saved scenes: %s\n", refused.c_str());
    return false;
  }
  std::string text(kDescriptionBytes, '\0');
  size_t got = 0;
  // One read may return less than asked for, so reading goes on until the buffer is full, the file
  // ends or an error comes. An interrupted call is repeated.
  while (got < text.size()) {
    const ssize_t n = ::read(file.fd(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  text.resize(got);
  Saved saved;
  saved.folder = folder;
  const std::string kind = json_field(text, "kind");
  saved.kind = kind == "clip" ? 1 : kind == "stage" ? 2 : 0;
  if (saved.kind == 1) {
    // A missing field reads as 0 and fails the test for at least one frame. The test is written as
    // a negation so that NaN fails it too.
    const double frames = std::atof(json_field(text, "frames").c_str());
    const double fps = std::atof(json_field(text, "fps").c_str());
    // "1e999" reads as infinity: no clip lasts that long.
    if (!(frames >= 1) || !std::isfinite(frames)) return false;
    // 150 frames at 30 fps last 5 seconds. Without a usable fps 60 is taken, and the same clip
    // lasts 2.5.
    saved.seconds = frames / (fps > 0 && std::isfinite(fps) ? fps : 60.0);
  } else if (saved.kind == 2) {
    saved.stage = json_field(text, "stage");
  }
  saved.picture = picture_of(folder);
  saved.time = modified_seconds(folder / name);
  // The result is written only on success, so list_saved can pass the same object again for the
  // second name.
  out = std::move(saved);
  return true;
}

}  // namespace

std::string json_field(const std::string& text, const std::string& key) {
  const size_t found = text.find("\"" + key + "\":");
  if (found == std::string::npos) return {};
  // The 3 covers the key's two quotes and the colon. In {"kind": "clip"} the key is found at 1, so
  // the search goes on at 1 + 4 + 3 = 8, the space before the value.
  size_t at = found + key.size() + 3;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  std::string value;
  if (at < text.size() && text[at] == '"') {
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] == '\\' && at + 1 < text.size()) ++at;
      value += text[at];
    }
    return value;
  }
  const size_t end = text.find_first_of("\n\r,}", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<Saved> list_saved(const fs::path& exports) {
  std::vector<Saved> out;
  for (const char* word : {"scenes", "stages"}) {
    std::error_code ec;
    // If the folder doesn't exist, ec is set and the loop ends before its first round.
    for (fs::directory_iterator it(exports / word, ec), end; !ec && it != end; it.increment(ec)) {
      Saved saved;
      if (describe(it->path(), "scene.json", saved) || describe(it->path(), "stage.json", saved)) {
        out.push_back(std::move(saved));
      }
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Saved& a, const Saved& b) { return a.time > b.time; });
  return out;
}

}  // namespace scenes
}  // namespace recomp

namespace launcher {

fs::path file_beside(const fs::path& launcher_folder, const std::string& name) {
  if (name.empty()) return {};
  for (const fs::path& candidate : {launcher_folder / name, launcher_folder / ".." / "Resources" / name}) {
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    const fs::path canonical = fs::weakly_canonical(candidate, ec);
    // The canonical form removes the ".." of the bundle path; if it can't be had, the path as
    // built still names the file.
    return ec ? candidate : canonical;
  }
  return {};
}

void JobWake::post() {
  // The lock is held while the event is pushed, so close waits for a post under way and none can
  // follow once it has returned.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!closed_) recomp::sdl::PushUserEvent();
}

void JobWake::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
}

// Runs on another thread and works only on its arguments, so it needs no lock on the slots or the
// library.
SavedThings Keepsakes::saved_look_job(const std::vector<std::pair<size_t, fs::path>>& places, bool scan,
                                      const ReplayFinder& finder, const std::shared_ptr<JobWake>& wake) {
  SavedThings things;
  for (const auto& [slot, folder] : places) {
    if (scan) {
      for (recomp::scenes::Saved& saved : recomp::scenes::list_saved(folder / "exports")) {
        things.scenes.push_back({slot, std::move(saved)});
      }
    }
    if (finder) {
      for (KeptMatch& match : finder(folder)) {
        things.replays.push_back({slot, fs::path(match.file), std::move(match.text), match.time, match.playable});
      }
    }
  }
  // list_saved sorts one folder's items only; the merged list needs its own sort to be newest
  // first across all games.
  std::stable_sort(things.scenes.begin(), things.scenes.end(),
                   [](const SavedScene& a, const SavedScene& b) { return a.saved.time > b.saved.time; });
  std::stable_sort(things.replays.begin(), things.replays.end(),
                   [](const SavedReplay& a, const SavedReplay& b) { return a.time > b.time; });
  // The event goes out before the future turns ready, so saved_step may still find the job
  // unfinished. It then asks for more frames to look again.
  if (wake) wake->post();
  return things;
}

void Keepsakes::saved_look() {
  if (look_job.valid()) return;
  const uint64_t now = now_ms();
  if (last_look != 0 && now - last_look < kLookEveryMs) return;
  // Zero means that no look has been made, so a clock reading of 0 is stored as 1.
  last_look = now == 0 ? 1 : now;
  std::vector<std::pair<size_t, fs::path>> places;
  std::set<fs::path> met;
  const auto& slots = settings_.slots;
  for (size_t i = 0; i < slots.size(); ++i) {
    const Slot& slot = *slots[i];
    // Slots that share a folder are looked at once, under the first of them; otherwise their items
    // would be listed twice.
    if (!slot.has_program() || !met.insert(slot.folder).second) continue;
    places.emplace_back(i, slot.folder / "saves");
    places.emplace_back(i, slot.folder);
  }
  const Library* library = library_;
  const bool scan = library && !library->scene_viewer.empty();
  ReplayFinder finder = library && !library->replay_option.empty() ? library->replay_finder : ReplayFinder();
  // The async policy is needed: a deferred job would never report ready to saved_step, which only
  // polls.
  look_job = std::async(std::launch::async, &Keepsakes::saved_look_job, std::move(places), scan, std::move(finder), job_wake);
}

void Keepsakes::saved_step() {
  if (look_job.valid()) {
    if (look_job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      // Taking the result makes the future invalid, which lets saved_look start the next job.
      SavedThings things = look_job.get();
      scenes = std::move(things.scenes);
      matches = std::move(things.replays);
      videos_known.clear();
      looked = true;
    } else {
      ui::request_frames(2);
    }
  }
  if (open_job.valid()) {
    if (open_job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      OpenedScene opened = open_job.get();
      opening.clear();
      open_error = opened.error;
      if (open_error.empty()) {
        if (runs_.interactive) {
          if (SDL_OpenURL(file_url(opened.page).c_str()) != 0) open_error = SDL_GetError();
        } else {
          std::fprintf(stderr, "scene viewer: %s\n", opened.page.c_str());
        }
      }
    } else {
      ui::request_frames(2);
    }
  }
}

}  // namespace launcher
