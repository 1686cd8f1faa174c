// SIGINT and SIGTERM during a match without a window: while one of these is alive they end the
// match as the player's leave does (the caller sees Raised), not the process, so the other side
// hears the Leave, the logs are flushed whole and the router forward is taken away.
#pragma once

namespace port {

class LeaveSignal {
 public:
  // Installs the handlers; the earlier ones come back with the destructor.
  LeaveSignal();
  ~LeaveSignal();
  LeaveSignal(const LeaveSignal&) = delete;
  LeaveSignal& operator=(const LeaveSignal&) = delete;

  // True once either signal came while a LeaveSignal was alive.
  static bool Raised();
};

}  // namespace port
