// Takes the game's picture to a CRT or an arcade monitor: picks the full-screen mode that suits the
// console's picture near its rate, and paces frames against the screen's refreshes on such a mode.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/sdl/compat.h"
#include "shared/sdl/crt_geometry.h"
#include "shared/sdl/refresh_clock.h"

namespace recomp::sdl {

// The console's picture.
struct ArcadeBoard {
  int width = 320;
  int lines = 240;
  double rate = 59.826106213178456;
  bool flag = false;  // carried along unchanged
};

// The player's CRT choices.
struct ArcadeChoices {
  int output = 0;  // 0 desktop full screen, 1 a mode of exactly the picture's size, 2 super resolution
  int display = -1;  // -1 automatic, else an index for CrtDisplayFor
  bool switchres = false;
  int tvRanges = 0;
  bool unpaced = false;
};

// A mode made by the mode maker of other builds; only passed through.
struct MadeMode {
  int width = 0, height = 0;
  double rate = 0;
};

// The display for CRT output: automatic (-1) takes the display of the fewest lines within 1..576,
// an index k the k-th display other than the primary one; the primary one otherwise.
DisplayId CrtDisplayFor(const DisplayQuery& displays, int index);

// The best full-screen mode among `modes` for the board with output 1 (exact) or 2 (super
// resolution); none when no mode within 5 Hz of the rate has a fitting size.
std::optional<DisplayMode> FindArcadeMode(const std::vector<DisplayMode>& modes, int output, int width, int lines,
                                          double rate);

// The tick clock and the sleeps the pacing uses, so that tests can drive them by hand.
class PaceTime {
 public:
  virtual ~PaceTime() = default;
  virtual uint64_t Now() = 0;
  virtual void Sleep(uint64_t ns) = 0;
};
PaceTime& SystemPaceTime();

class ArcadeScreen {
 public:
  explicit ArcadeScreen(const DisplayQuery& displays = SystemDisplays(), PaceTime& time = SystemPaceTime(),
                        const DisplayLinks& links = SystemDisplayLinks())
      : displays_(displays), time_(time), clock_(links) {}

  void SetGeometry(const CrtGeometry& geometry) { geometry_ = geometry; }
  const CrtGeometry& Geometry() const { return geometry_; }
  void SetFullscreen(SDL_Window* window, const ArcadeChoices& choices, bool unused);
  bool SetBoard(SDL_Window* window, const ArcadeBoard& board);
  const ArcadeBoard& Board() const { return board_; }
  bool OnArcade(SDL_Window* window) const;
  bool Paced(SDL_Window* window, const ArcadeChoices& choices, bool notPaced, bool frameDelay);
  void WorkDone();
  uint64_t Shown();
  void BoardPace(bool on);
  void Menu();
  void Close();
  void Follow(SDL_Window* window, const ArcadeChoices& choices);
  uint64_t BoardStart(uint64_t plannedStart, uint64_t now);
  uint64_t Handed();

  // The mode for the output on the display the index names, with the lines that say what was
  // found; none means desktop full screen.
  std::optional<DisplayMode> ChooseMode(int output, int displayIndex) const;

  RefreshClock& Clock() { return clock_; }
  double ShownMargin() const { return shown_.margin; }
  double ShownWork() const { return shown_.work; }
  int ShownMissed() const { return shown_.missed; }

 private:
  struct FrameDelay {
    double work = 0, margin = 1500000;
    uint64_t target = 0, lastDeadline = 0, boardStart = 0;
    int missed = 0, calm = 0;
  };
  struct Statistics {
    uint64_t start = 0;
    int count = 0;
    double total = 0;
  };
  struct ShownRecord {
    uint64_t lastShown = 0, statsStart = 0;
    int count = 0;
    double work = 0, margin = 1500000, total = 0;
    uint64_t lastRefresh = 0, workDone = 0;
    int missed = 0, calm = 0;
  };

  void SetMode(SDL_Window* window, int output, int displayIndex);
  void ForgetShown();
  void ForgetTargets();

  const DisplayQuery& displays_;
  PaceTime& time_;
  ArcadeBoard board_;
  ArcadeChoices choices_;
  CrtGeometry geometry_;
  bool followed_ = false;
  ArcadeChoices followedChoices_;
  bool followedUnpaced_ = false;
  RefreshClock clock_;
  bool clockStarted_ = false;
  int clockW_ = 0, clockH_ = 0;
  DisplayId clockDisplay_ = 0;
  bool frameDelayOn_ = false;
  FrameDelay delay_;
  Statistics delayStats_;
  ShownRecord shown_;
  Statistics paceStats_;
};

// The mode maker is not part of this build; these stand in for it.
bool SwitchresBuilt();
bool SwitchresMake(int display, const char* name, int width, int lines, double rate, MadeMode& mode,
                   std::string& error, bool interlaced);
bool SwitchresAdjust(MadeMode& mode, std::string& error);
void SwitchresGeometry(const CrtGeometry& geometry, int width, int lines);
bool SwitchresActive();
void SwitchresRestore();

}  // namespace recomp::sdl
