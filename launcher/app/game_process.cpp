/*
 * Spawns a game with its own folder, log and copy of the environment, then hands its process id to
 * a waiter thread. That thread and the object share one state block, through which the end of the
 * run is reported.
 */
#include "launcher/app/game_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "shared/service/environment.h"
#include "shared/service/child_program.h"
#include "shared/sdl/compat.h"

namespace launcher {

namespace {

// The low seven bits of a wait status hold the signal and the next byte the exit status: 0x0300
// gives 3, while 9 gives -9.
int32_t code_of(int status) {
  if ((status & 0x7F) == 0x7F) return -1;
  if ((status & 0x7F) != 0) return -(status & 0x7F);
  return (status >> 8) & 0xFF;
}

}  // namespace

GameProcess::GameProcess() : state_(std::make_shared<State>()) {}

// Destroying a joinable thread would end the launcher, and joining would wait for the game.
GameProcess::~GameProcess() {
  if (waiter_.joinable()) waiter_.detach();
}

bool GameProcess::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder, std::string& error, const std::filesystem::path& log) {
  if (state_->running.load()) {
    error = "The game is already running.";
    return false;
  }
  // The old waiter has already cleared `running`, so this wait is short. Assigning over a joinable
  // thread would terminate the program.
  if (waiter_.joinable()) waiter_.join();

  const std::string program_text = program.string();
  std::vector<std::string> words{program_text};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into `words`, which must not change until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = environment_copy();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const std::string log_text = log.string();
  if (!log_text.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, log_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Stream 2 copies stream 1, so the log must be opened first.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program_text.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    error = "The game could not be started (" + std::to_string(failed) + ").";
    return false;
  }

  // Set before the waiter exists, so a game that ends at once cannot have its false overwritten.
  state_->running.exchange(true);
  waiter_ = std::thread([state = state_, pid] {
    int status = 0;
    pid_t waited = 0;
    do {
      waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Stored before `running` clears, so whoever sees the run ended reads its code.
    state->exit_code.exchange(waited == pid ? code_of(status) : -1);
    state->running.exchange(false);
    recomp::sdl::PushUserEvent();
  });
  return true;
}

std::string GameProcess::output_of(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string output;
  run_program(program.string(), arguments, &output);
  return output;
}

}  // namespace launcher
