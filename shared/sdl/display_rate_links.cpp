// This system's refresh times: SDL tells no presentation times here, so a link follows the refresh
// rate the display reports, on a grid of its own thread, which the clock then paces frames to.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>

#include "shared/sdl/compat.h"
#include "shared/sdl/refresh_clock.h"

namespace recomp::sdl {

namespace {

// Rates outside this range are a display's nonsense, not a screen to pace to.
constexpr double kLowestRate = 20, kHighestRate = 500;
// A display that tells no rate at all (a virtual X server, some remote desktops) is taken at the
// rate nearly every screen and SDL's own defaults keep to.
constexpr double kUntoldRate = 60;

class RateLink final : public DisplayLink {
 public:
  RateLink(double periodNs, std::shared_ptr<RefreshRecord> record)
      : thread_([this, periodNs, record = std::move(record)] { Run(periodNs, *record); }) {}
  ~RateLink() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  // Each refresh is recorded at its place on the grid rather than when the thread woke, so the
  // thread's own lateness never shows in the times.
  void Run(double periodNs, RefreshRecord& record) {
    const uint64_t start = TicksNS();
    std::unique_lock<std::mutex> hold(lock_);
    for (uint64_t k = 1; !stop_; ++k) {
      const uint64_t refresh = start + uint64_t(double(k) * periodNs);
      const uint64_t now = TicksNS();
      if (refresh > now) {
        if (wake_.wait_for(hold, std::chrono::nanoseconds(refresh - now), [this] { return stop_; })) return;
        if (TicksNS() < refresh) {
          --k;  // woken early: the same refresh again
          continue;
        }
      }
      record.Record(double(refresh));
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

class RateLinks final : public DisplayLinks {
 public:
  // The dummy and offscreen drivers have no screen to follow, nor has a program without video.
  bool Present() const override {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) != "dummy" && std::string_view(driver) != "offscreen";
  }
  std::unique_ptr<DisplayLink> Follow(SDL_Window* window, std::shared_ptr<RefreshRecord> record) const override {
    const std::optional<DisplayMode> mode = DesktopMode(DisplayForWindow(window));
    double rate = 0;
    if (mode && mode->refreshNumerator > 0 && mode->refreshDenominator > 0)
      rate = double(mode->refreshNumerator) / double(mode->refreshDenominator);
    else if (mode)
      rate = mode->refreshRate;
    if (mode && rate == 0) rate = kUntoldRate;
    if (!(rate >= kLowestRate && rate <= kHighestRate)) return nullptr;
    return std::make_unique<RateLink>(1e9 / rate, std::move(record));
  }
};

}  // namespace

const DisplayLinks& SystemDisplayLinks() {
  static const RateLinks links;
  return links;
}

}  // namespace recomp::sdl
