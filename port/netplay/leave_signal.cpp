#include "port/netplay/leave_signal.h"

#include <csignal>

namespace port {

namespace {

volatile std::sig_atomic_t raised = 0;
struct sigaction earlierInt, earlierTerm;

void Note(int) { raised = 1; }

}  // namespace

LeaveSignal::LeaveSignal() {
  struct sigaction action = {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in a system call ends early, so the match loop sees the leave at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &earlierInt);
  sigaction(SIGTERM, &action, &earlierTerm);
}

LeaveSignal::~LeaveSignal() {
  sigaction(SIGINT, &earlierInt, nullptr);
  sigaction(SIGTERM, &earlierTerm, nullptr);
}

bool LeaveSignal::Raised() { return raised != 0; }

}  // namespace port
