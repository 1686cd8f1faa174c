// The router forward as the match start runs it: a job on its own thread whose one result is
// polled without blocking, and which the match's end waits for before it removes the forward.
#pragma once

#include <cstdint>
#include <future>

#include "port/netplay/portmap.h"

namespace port::portmap {

class ForwardJob {
 public:
  ForwardJob() = default;
  ForwardJob(const ForwardJob&) = delete;
  ForwardJob& operator=(const ForwardJob&) = delete;
  // Waits for a job still running (its sockets are its own until it ends).
  ~ForwardJob() = default;

  // Launches Forward at once on a thread of its own; a job already started is left as it is.
  void Start(uint16_t port, const Options& options, int limitMs = kForwardLimitMs);

  bool Started() const { return started_; }
  // Started, its result not taken yet and not given up.
  bool Pending() const { return result_.valid() && !givenUp_; }

  // With a zero wait: true and the result when the job has finished and its result was not taken.
  bool TakeIfReady(Mapping& mapping);

  // For a job that came too late: its result will never be taken, so Finish neither waits for it
  // nor removes its forward, which is left to its lease. The destructor still waits for it.
  void GiveUp() { givenUp_ = true; }

  // The match's end: waits for a job still running and takes its result into mapping when it was
  // not taken, then removes the mapping's forward within limitMs.
  void Finish(Mapping& mapping, int limitMs = kRemoveLimitMs);

 private:
  std::future<Mapping> result_;
  bool started_ = false;
  bool givenUp_ = false;
};

}  // namespace port::portmap
