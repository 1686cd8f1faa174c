#include "launcher/online/unwaited_jobs.h"

#include <mutex>
#include <vector>

namespace launcher {

void keep_until_exit(std::shared_ptr<void> held) {
  // Never destroyed: destroying an unfinished job's future at exit would wait for it after all.
  static auto* mutex = new std::mutex;
  static auto* kept = new std::vector<std::shared_ptr<void>>;
  const std::lock_guard<std::mutex> lock(*mutex);
  kept->push_back(std::move(held));
}

}  // namespace launcher
