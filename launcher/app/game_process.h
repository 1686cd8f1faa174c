// One started game program: spawned beside the launcher with its output in a log file, and watched
// by a waiter thread that stores how it ended and wakes the launcher's loop. A running game
// outlives the object, and the launcher too.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace launcher {

class GameProcess {
 public:
  GameProcess();
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Starts the program in `folder` with its standard output and error in `log` (truncated; an
  // empty log keeps the launcher's streams). False with `error` set when it did not start.
  bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& folder, std::string& error, const std::filesystem::path& log);

  // Everything the program wrote on its standard output; empty when it could not run.
  static std::string output_of(const std::filesystem::path& program, const std::vector<std::string>& arguments);

  bool running() const { return state_->running.load(); }
  // Its exit status 0 to 255, minus the signal that ended it, or -1 for a failed wait or a stop;
  // the previous run's until this one has ended.
  int32_t exit_code() const { return state_->exit_code.load(); }

 private:
  // What the waiter writes; shared with it, so it stays valid after the object is gone.
  struct State {
    std::atomic<bool> running{false};
    std::atomic<int32_t> exit_code{0};
  };

  std::thread waiter_;
  std::shared_ptr<State> state_;
};

}  // namespace launcher
