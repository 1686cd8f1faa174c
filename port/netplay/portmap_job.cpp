/*
 * Runs Forward on its own thread through std::async and hands its Mapping over once, to
 * TakeIfReady or to Finish.
 */
#include "port/netplay/portmap_job.h"

#include <chrono>

namespace port::portmap {

void ForwardJob::Start(uint16_t port, const Options& options, int limitMs) {
  if (started_) return;
  started_ = true;
  result_ = std::async(std::launch::async, [port, options, limitMs] { return Forward(port, limitMs, options); });
}

bool ForwardJob::TakeIfReady(Mapping& mapping) {
  if (!Pending() || result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  // get() leaves the future invalid, so Pending turns false and get() is not called twice.
  mapping = result_.get();
  return true;
}

void ForwardJob::Finish(Mapping& mapping, int limitMs) {
  if (Pending()) mapping = result_.get();
  Remove(mapping, limitMs);
}

}  // namespace port::portmap
