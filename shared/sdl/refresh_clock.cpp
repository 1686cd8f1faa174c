/*
 * Estimates a screen's refresh period and extrapolates from the latest refresh to the next. Start
 * makes a record and a link that feeds it through Record; Next asks the same record through
 * Predict, and the record's mutex guards the numbers both sides touch.
 */
#include "shared/sdl/refresh_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace recomp::sdl {

namespace {

constexpr int kRefreshesBeforePredicting = 30;

}  // namespace

void RefreshRecord::Record(double refreshNs) {
  // Written as a negation so that NaN is turned away too.
  if (!(refreshNs > 0)) return;
  // Beyond the tick clock's range the time means nothing.
  if (refreshNs >= 18446744073709549568.0) return;
  uint64_t t = uint64_t(refreshNs);
  const uint64_t lead = uint64_t(lead_);
  // A time no later than the lead stays as it is, since the unsigned subtraction would wrap.
  if (lead < t) t -= lead;
  std::lock_guard<std::mutex> hold(lock_);
  if (last_ == 0) {
    last_ = t;
    ++count_;
    return;
  }
  if (t <= last_) return;
  const double interval = double(t - last_);
  // The first interval is taken whole, later ones count for 1/64: at 16 ms, an interval of 16.64
  // ms gives 16.01 ms.
  if (period_ == 0)
    period_ = interval;
  else if (interval < 1.5 * period_)
    period_ += (interval - period_) / 64;
  last_ = t;
  ++count_;
}

bool RefreshRecord::Predict(uint64_t now, uint64_t& next, double& period) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (count_ < kRefreshesBeforePredicting || !(period_ > 0)) return false;
  if (now > last_ + uint64_t(4 * period_)) return false;
  // Signed, as now may lie before last_. With last_ 100 and period 10, now 125 gives 130, 120 also
  // gives 130, and 95 gives 100.
  const double since = double(int64_t(now - last_));
  next = last_ + uint64_t(int64_t((std::floor(since / period_) + 1) * period_));
  period = period_;
  return true;
}

uint64_t RefreshRecord::LastRefresh() const {
  std::lock_guard<std::mutex> hold(lock_);
  return last_;
}
double RefreshRecord::Period() const {
  std::lock_guard<std::mutex> hold(lock_);
  return period_;
}
int RefreshRecord::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return count_;
}

double RefreshTicksFromHost(uint64_t ticksNow, uint64_t refreshHost, uint64_t hostNow, double nsPerHostUnit) {
  // The smaller is taken from the larger because the unsigned difference would wrap.
  const double ahead = refreshHost >= hostNow ? double(refreshHost - hostNow) : -double(hostNow - refreshHost);
  return double(ticksNow) + ahead * nsPerHostUnit;
}

double LeadFromSetting(const char* text) {
  double ms = 5;
  if (text && *text) ms = std::clamp(std::atof(text), 0.0, 12.0);
  // atof can return NaN, which clamp passes through.
  if (ms != ms) ms = 0;  // not a number
  return ms * 1000000.0;
}

void RefreshClock::Start(SDL_Window* window) {
  Stop();
  if (!links_.Present() || !window) return;
  auto running = std::make_unique<Following>();
  running->record = std::make_shared<RefreshRecord>(LeadFromSetting(std::getenv("RECOMP_SCREEN_LEAD_MS")));
  running->link = links_.Follow(window, running->record);
  if (!running->link) {
    std::fprintf(stderr, "sync to the screen: the screen's refreshes can't be followed (no display link)\n");
    return;
  }
  running_ = std::move(running);
}

void RefreshClock::Stop() {
  if (!running_) return;
  // The link goes first: a callback still under way holds its own reference to the record.
  running_->link.reset();
  running_.reset();
}

bool RefreshClock::Next(uint64_t now, uint64_t& next, double& period) const {
  return running_ && running_->record->Predict(now, next, period);
}

double RefreshClock::Lead() const { return running_ ? running_->record->Lead() : 0.0; }

}  // namespace recomp::sdl
