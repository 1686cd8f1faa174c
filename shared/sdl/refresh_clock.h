// Follows the refreshes of the screen that shows a window, so that frames can be handed over just in
// time for one: a smoothed refresh period and the latest refresh, in the tick clock of TicksNS.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace recomp::sdl {

// What the display link's thread and the main thread share. Times are tick nanoseconds.
class RefreshRecord {
 public:
  explicit RefreshRecord(double leadNs) : lead_(leadNs) {}

  // One refresh at tick time `refreshNs` (before the lead is taken off). Intervals over 1.5 periods
  // are refreshes that were missed and leave the period alone.
  void Record(double refreshNs);
  // The first refresh after `now` on the grid of recorded refreshes; false until 30 refreshes have
  // been seen or once none has been for four periods, rather than guessing.
  bool Predict(uint64_t now, uint64_t& next, double& period) const;

  double Lead() const { return lead_; }
  uint64_t LastRefresh() const;
  double Period() const;
  int Count() const;

 private:
  mutable std::mutex lock_;
  uint64_t last_ = 0;
  double period_ = 0;
  int count_ = 0;
  const double lead_;
};

// The refresh time in tick nanoseconds of a refresh the system announces in its host units.
double RefreshTicksFromHost(uint64_t ticksNow, uint64_t refreshHost, uint64_t hostNow, double nsPerHostUnit);

// The lead in nanoseconds from the text of RECOMP_SCREEN_LEAD_MS: milliseconds, 5 when unset or
// empty, within 0 to 12.
double LeadFromSetting(const char* text);

// A running display link; it calls its record back once a refresh until it is destroyed.
class DisplayLink {
 public:
  virtual ~DisplayLink() = default;
};

// The system's way of following a screen's refreshes.
class DisplayLinks {
 public:
  virtual ~DisplayLinks() = default;
  // Whether the system offers display links at all.
  virtual bool Present() const = 0;
  // A link for the screen under the window's centre that feeds `record`; null when none could be
  // made. The link keeps its own reference to the record.
  virtual std::unique_ptr<DisplayLink> Follow(SDL_Window* window, std::shared_ptr<RefreshRecord> record) const = 0;
};
// This system's: a link keeps to the refresh rate the window's display reports, 60 Hz when it
// reports none (no link when it reports a rate no screen has, and pacing falls back). Without a
// screen (no video, or the dummy and offscreen drivers) there are no links.
const DisplayLinks& SystemDisplayLinks();

class RefreshClock {
 public:
  explicit RefreshClock(const DisplayLinks& links = SystemDisplayLinks()) : links_(links) {}
  ~RefreshClock() { Stop(); }
  RefreshClock(const RefreshClock&) = delete;
  RefreshClock& operator=(const RefreshClock&) = delete;

  // Starts following the screen under the window's centre, afresh; stays stopped without links.
  void Start(SDL_Window* window);
  void Stop();
  bool Next(uint64_t now, uint64_t& next, double& period) const;
  // Nanoseconds; 0 when stopped.
  double Lead() const;
  static bool FollowsWindows() { return true; }
  bool Started() const { return running_ != nullptr; }

 private:
  struct Following {
    std::shared_ptr<RefreshRecord> record;
    std::unique_ptr<DisplayLink> link;
  };
  const DisplayLinks& links_;
  std::unique_ptr<Following> running_;
};

}  // namespace recomp::sdl
