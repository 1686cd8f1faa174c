/*
 * Picks a full-screen mode near the board's size and rate, then times frames against the screen's
 * refreshes. Two pacers share one refresh clock, which Paced starts and stops. On an arcade mode,
 * WorkDone and Shown measure a frame and sleep before the next one; otherwise BoardStart may delay
 * a frame's start and Handed returns the refresh it is due at. Paced has to run before BoardStart
 * and Handed, because it sets the flag they read. Each pacer learns its own work time and margin,
 * and pacing times are in nanoseconds.
 */
#include "shared/sdl/arcade_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace recomp::sdl {

namespace {

constexpr int kSuperWidth = 1920;
constexpr int kSuperLines = 240;
// In Hz: how far a mode may lie from the board's rate, and the difference below which two gaps
// count as equal.
constexpr double kRateReach = 5.0;
constexpr double kSameRate = 0.01;
constexpr int kStatisticsFrames = 600;
// The margin moves between 1.5 and 6 ms, up 0.5 ms on a miss and down 0.25 ms after a calm run.
constexpr double kMarginFloor = 1500000, kMarginCeiling = 6000000;
constexpr double kMarginRise = 500000, kMarginFall = 250000;
// Calmer tests the counter before raising it, so 599 makes the 600th calm frame lower the margin.
constexpr int kCalmFrames = 599;

class SdlPaceTime final : public PaceTime {
 public:
  uint64_t Now() override { return TicksNS(); }
  void Sleep(uint64_t ns) override { DelayPrecise(ns); }
};

// A density of zero or less counts as 1; 960 units at density 2 give 1920 pixels.
int PixelsOf(int units, float density) { return int(std::lround(units * (density > 0 ? density : 1.0f))); }

// w and h are in pixels, while the sizes inside mode are still in window units.
struct Candidate {
  DisplayMode mode;
  int w, h;
  double gap;
  bool ownLines;
};

// Ranks by the board's own line count if asked, then by the smaller rate gap, then by width. Gaps
// of 0.005 and 0.012 Hz count as equal, so the wider mode wins.
bool Better(const Candidate& a, const Candidate& b, bool linesFirst) {
  if (linesFirst && a.ownLines != b.ownLines) return a.ownLines;
  if (std::fabs(a.gap - b.gap) > kSameRate) return a.gap < b.gap;
  return a.w > b.w;
}

void Calmer(double& margin, int& calm) {
  if (calm >= kCalmFrames) {
    if (margin > kMarginFloor) margin = std::max(kMarginFloor, margin - kMarginFall);
    calm = 0;
  } else {
    ++calm;
  }
}

// Two misses take the margin from 1.5 to 2.5 ms, and four calm runs of 600 frames bring it back.
void Missed(double& margin, int& missed, int& calm) {
  ++missed;
  margin = std::min(kMarginCeiling, margin + kMarginRise);
  calm = 0;
}

double Ms(double ns) { return ns / 1000000.0; }

}  // namespace

PaceTime& SystemPaceTime() {
  static SdlPaceTime time;
  return time;
}

DisplayId CrtDisplayFor(const DisplayQuery& displays, int index) {
  const DisplayId primary = displays.PrimaryDisplay();
  const std::vector<DisplayId> all = displays.Displays();
  if (index < 0) {
    DisplayId best = 0;
    int fewest = 0;
    for (size_t i = 0; i < all.size() && i < 16; ++i) {
      const std::optional<DisplayMode> desktop = displays.DesktopMode(all[i]);
      const int lines = desktop ? PixelsOf(desktop->h, desktop->pixelDensity) : 0;
      // An unknown desktop mode has 0 lines and is skipped here too.
      if (lines < 1 || lines > 576) continue;
      if (best == 0 || lines < fewest) {
        best = all[i];
        fewest = lines;
      }
    }
    return best ? best : primary;
  }
  // Counts from 1 past the primary display, so index 0 matches none and falls through to the
  // primary. With 7 as primary among 7, 8 and 9, index 2 gives 9.
  int k = 0;
  for (DisplayId id : all) {
    if (id == primary) continue;
    if (++k == index) return id;
  }
  return primary;
}

std::optional<DisplayMode> FindArcadeMode(const std::vector<DisplayMode>& modes, int output, int width, int lines,
                                          double rate) {
  // A board of 224 lines may take a 240-line super resolution, but a fitting 224-line mode
  // outranks it even when its rate is further off.
  const bool linesFirst = output == 2 && lines < kSuperLines;
  std::optional<Candidate> best;
  for (const DisplayMode& mode : modes) {
    const double gap = std::fabs(double(mode.refreshRate) - rate);
    // Written as a negation so that a gap that is not a number is refused as well.
    if (!(gap <= kRateReach)) continue;
    const int w = PixelsOf(mode.w, mode.pixelDensity), h = PixelsOf(mode.h, mode.pixelDensity);
    bool fits = false;
    if (output == 1)
      fits = w == width && h == lines;
    else if (output == 2)
      fits = w >= kSuperWidth && (h == lines || (linesFirst && h == kSuperLines));
    if (!fits) continue;
    const Candidate candidate{mode, w, h, gap, h == lines};
    if (!best || Better(candidate, *best, linesFirst)) best = candidate;
  }
  if (!best) return std::nullopt;
  return best->mode;
}

std::optional<DisplayMode> ArcadeScreen::ChooseMode(int output, int displayIndex) const {
  if (output == 0) return std::nullopt;
  const DisplayId display = CrtDisplayFor(displays_, displayIndex);
  const std::vector<DisplayMode> modes = displays_.FullscreenModes(display);
  const ArcadeBoard& b = board_;
  std::optional<DisplayMode> found = FindArcadeMode(modes, output, b.width, b.lines, b.rate);
  if (!found && output == 2) {
    // Without a super resolution, a mode of exactly the picture's size is tried before giving up.
    found = FindArcadeMode(modes, 1, b.width, b.lines, b.rate);
    if (!found)
      std::fprintf(stderr,
                   "full screen: the screen has no super resolution (%d columns or more) of %d lines%s, nor %dx%d, "
                   "near %.2f Hz; full screen stays at its own resolution\n",
                   kSuperWidth, b.lines, b.lines < kSuperLines ? " or of 240" : "", b.width, b.lines, b.rate);
  } else if (!found) {
    std::fprintf(stderr,
                 "full screen: the screen has no %dx%d mode near %.2f Hz; full screen stays at its own resolution\n",
                 b.width, b.lines, b.rate);
  }
  return found;
}

void ArcadeScreen::SetMode(SDL_Window* window, int output, int displayIndex) {
  const std::optional<DisplayMode> mode = ChooseMode(output, displayIndex);
  if (!window) return;
  if (!mode) {
    SetFullscreenMode(window, nullptr);
    return;
  }
  if (SetFullscreenMode(window, &*mode))
    std::fprintf(stderr, "full screen: arcade mode %dx%d at %.3f Hz (%d/%d)\n", mode->w, mode->h,
                 double(mode->refreshRate), mode->refreshNumerator, mode->refreshDenominator);
  else
    std::fprintf(stderr, "full screen %dx%d at %.2f Hz: %s\n", mode->w, mode->h, double(mode->refreshRate),
                 SDL_GetError());
}

// Keeps the choices for SetBoard and sets the window's mode only; it does not itself enter full
// screen.
void ArcadeScreen::SetFullscreen(SDL_Window* window, const ArcadeChoices& choices, bool) {
  choices_ = choices;
  SetMode(window, choices_.output, choices_.display);
}

bool ArcadeScreen::SetBoard(SDL_Window* window, const ArcadeBoard& board) {
  const ArcadeBoard before = board_;
  // Stored before the early returns, since pacing needs the new rate even when the mode stays.
  board_ = board;
  if (choices_.output == 0) return false;
  // A change of width alone matters only for output 1, whose mode has the picture's exact width.
  // Under super resolution, going from 320 to 256 columns keeps the mode.
  const bool sameShape = before.lines == board.lines && std::fabs(before.rate - board.rate) < 0.001;
  if (!sameShape) {
    if (!window) return false;
  } else if (!(choices_.output == 1 && window && before.width != board.width)) {
    return false;
  }
  if (!OnArcade(window)) return false;
  std::fprintf(stderr, "full screen: the picture is now %dx%d at %.3f Hz; its mode made again\n", board.width,
               board.lines, board.rate);
  // The window leaves full screen before the mode is chosen again and returns after it. Menu then
  // drops the times measured on the old mode.
  recomp::sdl::SetFullscreen(window, false);
  SyncWindow(window);
  SetMode(window, choices_.output, choices_.display);
  recomp::sdl::SetFullscreen(window, true);
  SyncWindow(window);
  Menu();
  return true;
}

// Desktop full screen has no mode of its own and so gives false.
bool ArcadeScreen::OnArcade(SDL_Window* window) const {
  return window && (WindowFlags(window) & kWindowFullscreen) && FullscreenMode(window).has_value();
}

// Zero stands for unknown. The learned work and margin stay, so pacing resumes with them.
void ArcadeScreen::ForgetShown() {
  shown_.lastRefresh = 0;
  shown_.lastShown = 0;
  shown_.statsStart = 0;
}

void ArcadeScreen::ForgetTargets() {
  delay_.target = 0;
  delay_.lastDeadline = 0;
  delay_.boardStart = 0;
}

bool ArcadeScreen::Paced(SDL_Window* window, const ArcadeChoices& choices, bool notPaced, bool frameDelay) {
  if (!window) {
    frameDelayOn_ = false;
    if (clockStarted_) {
      clock_.Stop();
      clockStarted_ = false;
    }
    ForgetShown();
    ForgetTargets();
    delayStats_.start = 0;
    return false;
  }
  const bool onMode = OnArcade(window) && !notPaced && !choices.unpaced;
  // The frame delay gives way on an arcade mode, so both pacers are never on together.
  frameDelayOn_ = frameDelay && !onMode;
  if (onMode || frameDelayOn_) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    const DisplayId display = DisplayForWindow(window);
    // Refreshes timed at another size or on another display no longer apply, so the clock starts
    // again and the old targets go.
    if (!clockStarted_ || w != clockW_ || h != clockH_ || display != clockDisplay_) {
      clock_.Start(window);
      clockStarted_ = true;
      clockW_ = w;
      clockH_ = h;
      clockDisplay_ = display;
      ForgetTargets();
    }
  } else if (clockStarted_) {
    clock_.Stop();
    clockStarted_ = false;
  }
  if (!onMode) ForgetShown();
  if (!frameDelayOn_) {
    ForgetTargets();
    delayStats_.start = 0;
  }
  return onMode;
}

// Belongs between the end of a frame's work and the call of Shown, which measures work from the
// previous Shown to this stamp.
void ArcadeScreen::WorkDone() { shown_.workDone = time_.Now(); }

uint64_t ArcadeScreen::Shown() {
  const double framePeriod = 1e9 / board_.rate;
  const uint64_t now = time_.Now();
  uint64_t refresh = 0;
  double p = 0;
  // The first frame after ForgetShown has no earlier time to measure from, so it only records one
  // and does not sleep.
  const bool predicted = shown_.lastShown != 0 && clock_.Next(now, refresh, p);
  if (predicted) {
    double measured = 0;
    if (shown_.workDone > shown_.lastShown) measured = std::min(double(shown_.workDone - shown_.lastShown), p);
    // Rises at once but falls by at most 2% a frame: after 8 ms, a 5 ms frame gives 7.84 ms.
    shown_.work = std::max(shown_.work * 0.98, measured);
    // With a 16 ms period, a refresh more than 24 ms after the last one means one was skipped.
    if (shown_.lastRefresh != 0 && double(refresh) > double(shown_.lastRefresh) + 1.5 * p)
      Missed(shown_.margin, shown_.missed, shown_.calm);
    else
      Calmer(shown_.margin, shown_.calm);
    // The clock may still name the refresh already used; aiming one period further keeps two
    // frames off the same one.
    if (shown_.lastRefresh != 0 && double(refresh) < double(shown_.lastRefresh) + 0.5 * p)
      refresh = shown_.lastRefresh + uint64_t(p);
    shown_.lastRefresh = refresh;
    // With the refresh 14 ms away, 4 ms of work and a 1.5 ms margin, this sleeps 8.5 ms.
    const double wait = std::clamp(double(refresh) - shown_.work - shown_.margin - double(now), 0.0, p);
    if (wait > 0) time_.Sleep(uint64_t(wait));
    shown_.total += wait;
  } else {
    shown_.lastRefresh = 0;
    if (shown_.lastShown != 0) {
      // Without a prediction, frames are held to 0.9 of the board's period, which is 15 ms at 60
      // Hz.
      const double until = double(shown_.lastShown) + 0.9 * framePeriod;
      if (until > double(now)) time_.Sleep(uint64_t(until - double(now)));
    }
  }
  const uint64_t after = time_.Now();
  shown_.lastShown = after;
  // The first frame opens the window uncounted, so 600 counts span 600 intervals: 10 seconds gives
  // 60 frames a second.
  if (shown_.statsStart == 0) {
    shown_.statsStart = after;
    shown_.count = 0;
    shown_.total = 0;
  } else if (++shown_.count >= kStatisticsFrames) {
    const double elapsed = double(after - shown_.statsStart);
    std::fprintf(stderr,
                 "sync to the screen: %.3f frames a second (the board's: %.3f), frame delay %.1f ms%s (work %.1f ms, "
                 "margin %.1f ms), %d refreshes missed\n",
                 elapsed > 0 ? 600e9 / elapsed : 0.0, board_.rate, Ms(shown_.total / kStatisticsFrames),
                 predicted ? "" : " (the screen's refreshes not followed: none)", Ms(shown_.work), Ms(shown_.margin),
                 shown_.missed);
    shown_.statsStart = after;
    shown_.count = 0;
    shown_.total = 0;
    shown_.missed = 0;
  }
  return after;
}

// Only measures and reports the rate, without sleeping. It also makes Shown start over.
void ArcadeScreen::BoardPace(bool on) {
  ForgetShown();
  if (!on) {
    paceStats_.start = 0;
    return;
  }
  const uint64_t now = time_.Now();
  if (paceStats_.start == 0) {
    paceStats_.start = now;
    paceStats_.count = 0;
    return;
  }
  if (++paceStats_.count >= kStatisticsFrames) {
    const double elapsed = double(now - paceStats_.start);
    std::fprintf(stderr, "board's pace: %.3f frames a second (the board's: %.3f)\n",
                 elapsed > 0 ? 600e9 / elapsed : 0.0, board_.rate);
    paceStats_.start = now;
    paceStats_.count = 0;
  }
}

// Keeps an interruption out of the statistics and from counting as a missed refresh; the learned
// work and margins remain.
void ArcadeScreen::Menu() {
  delayStats_.start = 0;
  paceStats_.start = 0;
  ForgetTargets();
  ForgetShown();
}

void ArcadeScreen::Close() {
  clock_.Stop();
  clockStarted_ = false;
}

// Applies changed choices to an open window. The first call only records them, and a change seen
// without a window stays pending, because followedChoices_ is updated last.
void ArcadeScreen::Follow(SDL_Window* window, const ArcadeChoices& choices) {
  followedUnpaced_ = choices.unpaced;
  if (!followed_) {
    followed_ = true;
    followedChoices_ = choices;
    return;
  }
  // A reference, so followedChoices_ must not be overwritten before the last use of was.
  const ArcadeChoices& was = followedChoices_;
  if (!window || (was.output == choices.output && was.display == choices.display &&
                  was.switchres == choices.switchres && was.tvRanges == choices.tvRanges))
    return;
  const bool full = (WindowFlags(window) & kWindowFullscreen) != 0;
  if (full) {
    recomp::sdl::SetFullscreen(window, false);
    SyncWindow(window);
  }
  if (was.display != choices.display) {
    const int at = CenteredOn(CrtDisplayFor(displays_, choices.display));
    SetWindowPosition(window, at, at);
  }
  choices_ = choices;
  SetMode(window, choices_.output, choices_.display);
  if (full) recomp::sdl::SetFullscreen(window, true);
  SyncWindow(window);
  followedChoices_ = choices;
}

uint64_t ArcadeScreen::BoardStart(uint64_t plannedStart, uint64_t now) {
  // Read once, at the first call; later changes to the variable have no effect.
  static const bool turnedOff = [] {
    const char* text = std::getenv("RECOMP_FRAME_DELAY");
    return text && std::strcmp(text, "0") == 0;
  }();
  uint64_t refresh = 0;
  double p = 0;
  if (!frameDelayOn_ || turnedOff || !clock_.Next(now, refresh, p)) {
    ForgetTargets();
    return plannedStart;
  }
  // A planned start already in the past becomes now.
  const uint64_t earliest = std::max(plannedStart, now);
  uint64_t start = earliest;
  delay_.boardStart = start;
  delay_.target = 0;
  const double framePeriod = 1e9 / board_.rate;
  // Delays only when the screen is faster than the board, work has been measured, and work plus
  // margin fit in 90% of a refresh. A 60 Hz board qualifies at 120 Hz but not at 60 Hz.
  if (p <= 0.998 * framePeriod && delay_.work > 0 && delay_.work + delay_.margin < 0.9 * p) {
    const double next = double(refresh);
    // Takes the first refresh the work can reach. In ms, with next 100, period 8, start 98 and
    // work 4, the target is 108; a margin of 1.5 then moves the start to 102.5.
    double target = next + std::ceil((double(start) + delay_.work - next) / p) * p;
    // Keeps the target at least half a period past the last deadline, so two frames do not aim at
    // one refresh.
    if (delay_.lastDeadline != 0 && target < double(delay_.lastDeadline) + 0.5 * p)
      target = next + std::ceil((double(delay_.lastDeadline) + 0.5 * p - next) / p) * p;
    delay_.target = uint64_t(target);
    const double late = target - (delay_.work + delay_.margin);
    if (late > double(start)) start = uint64_t(late);
    delay_.boardStart = start;
  }
  delayStats_.total += double(start - earliest);
  return start;
}

// Closes the frame BoardStart opened: learns its work time, judges its target and returns its
// deadline. The result is 0 when the delay is off, or when there is neither a met target nor a
// known refresh.
uint64_t ArcadeScreen::Handed() {
  if (!frameDelayOn_) return 0;
  const uint64_t now = time_.Now();
  uint64_t refresh = 0;
  double p = 0;
  if (!clock_.Next(now, refresh, p)) {
    refresh = 0;
    p = 0;
  }
  // A frame handed over before its delayed start gives no usable time and is not measured.
  if (delay_.boardStart != 0 && delay_.boardStart < now && p > 0)
    delay_.work = std::max(delay_.work * 0.98, std::min(double(now - delay_.boardStart), p));
  delay_.boardStart = 0;
  uint64_t result = 0;
  bool haveResult = false;
  if (delay_.target != 0) {
    // A target already past counts as a miss, and a new deadline is worked out from now below.
    if (delay_.target >= now) {
      Calmer(delay_.margin, delay_.calm);
      result = delay_.target;
      haveResult = true;
    } else {
      Missed(delay_.margin, delay_.missed, delay_.calm);
    }
    delay_.target = 0;
  }
  if (!haveResult && p > 0) {
    const double r = double(refresh);
    // The added 1 puts the deadline after now: exactly on a refresh, it gives the following one.
    double deadline = r + std::ceil((double(now) - r + 1) / p) * p;
    if (delay_.lastDeadline != 0 && deadline < double(delay_.lastDeadline) + 0.5 * p)
      deadline = r + std::ceil((double(delay_.lastDeadline) + 0.5 * p - r) / p) * p;
    result = uint64_t(deadline);
  }
  // With no refresh known, the earlier deadline stays in force for later frames.
  if (haveResult || p > 0) delay_.lastDeadline = result;
  if (delayStats_.start == 0) {
    delayStats_.start = now;
    delayStats_.count = 0;
    delayStats_.total = 0;
    delay_.missed = 0;
  } else if (++delayStats_.count >= kStatisticsFrames) {
    const double elapsed = double(now - delayStats_.start);
    std::fprintf(stderr,
                 "vsync: the screen at %.3f Hz%s, %.3f frames a second (the board's: %.3f), frame delay %.1f ms (work "
                 "%.1f ms, margin %.1f ms, lead %.1f ms), %d refreshes missed\n",
                 p > 0 ? 1e9 / p : 0.0, p > 0 ? "" : " (its refreshes not followed: no frame delay)",
                 elapsed > 0 ? 600e9 / elapsed : 0.0, board_.rate, Ms(delayStats_.total / kStatisticsFrames),
                 Ms(delay_.work), Ms(delay_.margin), Ms(clock_.Lead()), delay_.missed);
    delayStats_.start = now;
    delayStats_.count = 0;
    delayStats_.total = 0;
    delay_.missed = 0;
  }
  return result;
}

namespace {
constexpr const char* kNoSwitchres = "this build has no Switchres (Windows only)";
}  // namespace

bool SwitchresBuilt() { return false; }
// Fails with a message in error and leaves the mode as it was.
bool SwitchresMake(int, const char*, int, int, double, MadeMode&, std::string& error, bool) {
  error = kNoSwitchres;
  return false;
}
bool SwitchresAdjust(MadeMode&, std::string& error) {
  error = kNoSwitchres;
  return false;
}
void SwitchresGeometry(const CrtGeometry&, int, int) {}
bool SwitchresActive() { return false; }
void SwitchresRestore() {}

}  // namespace recomp::sdl
