/*
 * Decides which covers are absent, hands them to one background worker and lets the frame follow
 * its progress. covers_step runs on the frame's side: it starts the first download, compares the
 * worker's counter with the last value seen, and collects the worker once it has ended. The
 * counters are atomic, while the status text goes through a mutex.
 */
#include "launcher/library/library_pictures.h"

#include <system_error>
#include <utility>
#include <vector>

#include "launcher/library/covers.h"

namespace launcher {
namespace fs = std::filesystem;

bool LibraryPictures::cover_pictures() const { return library_ && listing_.pictures_choice() == "cover"; }

std::string LibraryPictures::covers_status() const {
  std::lock_guard<std::mutex> lock(status_mutex_);
  return covers_status_;
}

void LibraryPictures::set_covers_status(std::string status) {
  std::lock_guard<std::mutex> lock(status_mutex_);
  covers_status_ = std::move(status);
}

void LibraryPictures::start_covers(bool again) {
  if (covers_running.load() || !library_ || library_->cover_source.empty()) return;
  // The flag can be down while the last future is still uncollected; taking it waits that worker
  // out before the counters are reset.
  if (covers_thread.valid()) covers_thread.get();
  const fs::path covers = covers_folder(data_home_);
  std::vector<CoverJob> jobs;
  for (const auto& slot : settings_.slots) {
    if (slot->id.empty() || !slot->base_id.empty() || own_cover(covers, slot->id)) continue;
    const std::vector<std::string> names = cover_names(slot->covers);
    for (size_t i = 0; i < names.size(); ++i) {
      const fs::path target = downloaded_cover(covers, slot->id, static_cast<int>(i));
      std::error_code ec;
      if (!again && fs::is_regular_file(target, ec)) continue;
      jobs.push_back({target, cover_url(library_->cover_source, names[i])});
    }
  }
  set_covers_status({});
  covers_missing.exchange(0);
  covers_downloaded.exchange(0);
  covers_done.exchange(0);
  covers_total.exchange(static_cast<int32_t>(jobs.size()));
  if (jobs.empty()) return;
  covers_stop.store(false);
  // Raised before the worker starts, else covers_step could find it down and block the frame in
  // get().
  covers_running.store(true);
  covers_thread = std::async(std::launch::async, [this, jobs = std::move(jobs)] { run_cover_jobs(*this, jobs); });
}

void LibraryPictures::covers_step() {
  // cover_pictures() is false without a library, so library_ isn't null when its source is read.
  if (!covers_started && cover_pictures() && !library_->cover_source.empty()) {
    covers_started = true;
    start_covers(false);
  }
  const int32_t done = covers_done.load();
  // Unequal rather than greater, as a new download sets the counter back to 0.
  if (done != covers_seen) {
    covers_seen = done;
    covers_changed = true;
  }
  if (!covers_running.load() && covers_thread.valid()) {
    covers_thread.get();
    covers_changed = true;
  }
}

}  // namespace launcher
