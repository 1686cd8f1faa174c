// One slow task of online play (a service request, the relay grant, a name look-up) on a thread of
// its own, whose single result the main thread polls without ever blocking. Starting reports a
// thread the system refused instead of throwing, so the caller can log the job and go on without it.
#pragma once

#include <pthread.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace port {

template <typename Result>
class BackgroundJob {
 public:
  BackgroundJob() = default;
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;
  // Waits for a task still running: its inputs are copies, but its result must not outlive the wait.
  ~BackgroundJob() { Release(); }

  // Releases any earlier job (waiting for it), then starts the task at once. False when no thread
  // could be started; the job is then empty.
  bool Start(std::function<Result()> task) {
    Release();
    auto running = std::make_unique<Running>();
    running->task = std::move(task);
    result_ = running->promise.get_future();
    if (pthread_create(&thread_, nullptr, &BackgroundJob::Run, running.get()) != 0) {
      result_ = {};
      return false;
    }
    running.release();  // the thread owns it now
    joinable_ = true;
    return true;
  }

  // Started and its result not taken yet.
  bool Pending() const { return result_.valid(); }

  // With a zero wait: true and the result when the task has finished and its result was not taken.
  bool TakeIfReady(Result& out) {
    if (!result_.valid() || result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    out = result_.get();
    Join();
    return true;
  }

  // Forgets the job without waiting: a task still running goes on alone and its result is thrown
  // away when it ends. Only for tasks that hold nothing of their caller (a name look-up can take
  // far longer than a player should wait for the end of a match).
  void Abandon() {
    if (joinable_) pthread_detach(thread_);
    joinable_ = false;
    result_ = {};
  }

  // Forgets the job, waiting for its task when it still runs.
  void Release() {
    Join();
    result_ = {};
  }

 private:
  struct Running {
    std::function<Result()> task;
    std::promise<Result> promise;
  };

  static void* Run(void* argument) {
    std::unique_ptr<Running> running(static_cast<Running*>(argument));
    running->promise.set_value(running->task());
    return nullptr;
  }

  void Join() {
    if (joinable_) pthread_join(thread_, nullptr);
    joinable_ = false;
  }

  std::future<Result> result_;
  pthread_t thread_{};
  bool joinable_ = false;
};

}  // namespace port
