#include "shared/service/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "shared/service/environment.h"

namespace launcher {

namespace {

constexpr size_t kChunk = 16384;

void close_if_open(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads the child's output and feeds its input at the same time, so a child that answers as it
// reads (or writes more than a pipe holds before reading) never waits on us. Keeps at most `kept`
// bytes; answers whether the child wrote more than that.
bool exchange(int& out_fd, int& in_fd, const std::string* input, std::string& buffer, size_t kept) {
  size_t sent = 0;
  if (in_fd >= 0 && input->empty()) close_if_open(in_fd);
  char chunk[kChunk];
  while (out_fd >= 0 || in_fd >= 0) {
    pollfd fds[2];
    nfds_t count = 0;
    if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
    if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        // A socket rather than a pipe, so a child that stops reading gives EPIPE and never SIGPIPE.
        const ssize_t n = ::send(in_fd, input->data() + sent, input->size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent += size_t(n);
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || sent == input->size()) close_if_open(in_fd);
      } else {
        const ssize_t n = ::read(out_fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
          close_if_open(out_fd);
        } else if (size_t(n) > kept - buffer.size()) {
          buffer.append(chunk, kept - buffer.size());
          close_if_open(out_fd);
          close_if_open(in_fd);
          return true;
        } else {
          buffer.append(chunk, size_t(n));
        }
      }
    }
  }
  return false;
}

}  // namespace

int run_program(const std::string& program, const std::vector<std::string>& arguments, std::string* output,
                const std::string* input, size_t kept) {
  // Close-on-exec from the start: a child started meanwhile by another thread must not hold our
  // write end, or our end of file would wait for that child to end.
  int out_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return -1;
  int in_pair[2] = {-1, -1};
  if (input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return -1;
  }

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child's own copy, and PATH read from it: the table behind environ may be rewritten by
  // another thread meanwhile, and posix_spawnp would read PATH from that table.
  std::vector<std::string> environment = environment_copy();
  const std::string path = program_on_path(program, environment);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (input) posix_spawn_file_actions_adddup2(&actions, in_pair[1], 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  if (input) ::close(in_pair[1]);

  int out_fd = out_pipe[0];
  int in_fd = input ? in_pair[0] : -1;
  if (spawned != 0) {
    close_if_open(out_fd);
    close_if_open(in_fd);
    return -1;
  }
  if (in_fd >= 0) ::fcntl(in_fd, F_SETFL, ::fcntl(in_fd, F_GETFL) | O_NONBLOCK);
  std::string buffer;
  const bool overflowed = exchange(out_fd, in_fd, input, buffer, kept);
  close_if_open(out_fd);
  close_if_open(in_fd);
  // A child that writes without end would otherwise hold this thread (and our memory) for as long
  // as it runs. It is ours and not yet waited for, so the id cannot name another process.
  if (overflowed) ::kill(pid, SIGKILL);

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (output) *output = std::move(buffer);
  if (overflowed || waited != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace launcher
