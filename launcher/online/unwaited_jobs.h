// Service requests still under way when their owner goes: releasing a job's future would wait for
// the request (up to the client's 8 seconds), so the futures are kept here instead and the requests
// end on their own, or with the process.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <utility>

namespace launcher {

// Keeps `held` (a finished job's result, or an unfinished job) until the process ends.
void keep_until_exit(std::shared_ptr<void> held);

// Lets a job that has not finished run out without anyone waiting for it; a finished one is just
// released. The job must own everything it touches.
template <typename T>
void leave_running(std::future<T>& job) {
  if (!job.valid()) return;
  if (job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    job = std::future<T>();
    return;
  }
  keep_until_exit(std::make_shared<std::future<T>>(std::move(job)));
}

}  // namespace launcher
