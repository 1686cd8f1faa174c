// Window flags, the two kinds of full screen, waiting for the window system, displays and modes.
#include "shared/sdl/compat.h"

#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace recomp::sdl {

namespace {

// The longest SyncWindow waits, 100 ms, before it reports that the window has not arrived.
constexpr uint64_t kSyncTimeoutNs = 100'000'000;

// What this layer keeps about each window: the chosen kind of full screen, and the states asked
// for since the last SyncWindow.
struct WindowRecord {
  // A lasting choice that SyncWindow carries over. The optionals below are requests: empty means
  // not asked for, so Arrived leaves that state untested.
  bool exclusive = false;
  std::optional<bool> fullscreen;
  std::optional<bool> bordered;
  std::optional<bool> maximized;
  // The size when maximizing was asked for; it is read only while maximized holds true.
  std::pair<int, int> sizeBeforeMaximize{0, 0};
  std::optional<std::pair<int, int>> size;
  std::optional<std::pair<int, int>> position;
};

// Guards Records(). The mutex is not recursive, so a function given to ChangeRecord must not call
// ChangeRecord or RecordOf itself.
std::mutex& RecordsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Window ids are never handed out twice, so a record cannot outlive its window into another one.
std::map<uint32_t, WindowRecord>& Records() {
  static std::map<uint32_t, WindowRecord> records;
  return records;
}

// Runs the change under the lock, on a record that is created if the window has none yet.
template <typename Change>
void ChangeRecord(SDL_Window* window, Change change) {
  std::lock_guard lock(RecordsMutex());
  change(Records()[SDL_GetWindowID(window)]);
}

// Returns a copy, so callers can read it without the lock. A window without a record reads as not
// exclusive, with nothing asked for.
WindowRecord RecordOf(SDL_Window* window) {
  std::lock_guard lock(RecordsMutex());
  const auto found = Records().find(SDL_GetWindowID(window));
  return found == Records().end() ? WindowRecord{} : found->second;
}

// Flag bits that mean the same in both numberings.
constexpr uint64_t kSameBits = kWindowFullscreen | kWindowOpenGl | kWindowHidden | kWindowBorderless |
                               kWindowResizable | kWindowMinimized | kWindowMaximized |
                               kWindowMouseGrabbed | kWindowInputFocus | kWindowMouseFocus |
                               kWindowExternal | kWindowHighPixelDensity | kWindowMouseCapture |
                               kWindowKeyboardGrabbed;

// The flags CreateWindow hands on bit for bit; full screen and always-on-top are translated there
// one by one.
constexpr uint32_t kCreationBits = uint32_t(kWindowOpenGl | kWindowHidden | kWindowBorderless |
                                            kWindowResizable | kWindowMinimized | kWindowMaximized |
                                            kWindowMouseGrabbed | kWindowHighPixelDensity |
                                            kWindowKeyboardGrabbed);

// Ids are SDL's display indices plus one, which leaves 0 free to mean no display.
int DisplayIndex(DisplayId display) { return int(display) - 1; }

// SDL gives the rate here in whole hertz, so 60 becomes 60/1. An unreported rate of 0 becomes 0/0,
// so check the denominator before dividing.
DisplayMode ModeFrom(DisplayId display, const SDL_DisplayMode& mode) {
  DisplayMode out;
  out.display = display;
  out.w = mode.w;
  out.h = mode.h;
  out.pixelDensity = 1.0f;
  out.refreshRate = float(mode.refresh_rate);
  out.refreshNumerator = mode.refresh_rate;
  out.refreshDenominator = mode.refresh_rate > 0 ? 1 : 0;
  return out;
}

std::pair<int, int> WindowSize(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return {w, h};
}

// Whether the window now shows the state recorded for it.
bool Arrived(SDL_Window* window, const WindowRecord& asked) {
  const uint64_t flags = WindowFlags(window);
  if (asked.fullscreen && ((flags & kWindowFullscreen) != 0) != *asked.fullscreen) return false;
  if (asked.bordered && ((flags & kWindowBorderless) == 0) != *asked.bordered) return false;
  if (asked.maximized && ((flags & kWindowMaximized) != 0) != *asked.maximized) return false;
  // The system sets the flags it asked the window manager for at once; only the new size shows that
  // a window manager really did it.
  if (asked.maximized && *asked.maximized && WindowSize(window) == asked.sizeBeforeMaximize) return false;
  // The flag alone is not enough for full screen: the window must also have the size of the
  // display it is on.
  if (asked.fullscreen && *asked.fullscreen) {
    SDL_Rect bounds;
    const int index = SDL_GetWindowDisplayIndex(window);
    if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return false;
    if (WindowSize(window) != std::pair(bounds.w, bounds.h)) return false;
  }
  if (asked.size && WindowSize(window) != *asked.size) return false;
  if (asked.position) {
    // Copies, because the loop below replaces a centred place with real coordinates while the
    // request itself stays as recorded.
    auto [x, y] = *asked.position;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A centred place is compared with where centring puts the window now.
    for (auto [place, extent] : {std::pair{&x, w}, std::pair{&y, h}}) {
      if (SDL_WINDOWPOS_ISCENTERED(*place)) {
        SDL_Rect bounds;
        // The low 16 bits of a centred place hold the index of the display to centre on.
        if (SDL_GetDisplayBounds(*place & 0xFFFF, &bounds) != 0) return false;
        // The pointer tells which axis this is. A 1280 wide window on a 1920 wide display that
        // starts at x 1920 belongs at 1920 + 320 = 2240.
        const bool isX = place == &x;
        *place = isX ? bounds.x + (bounds.w - extent) / 2 : bounds.y + (bounds.h - extent) / 2;
      }
    }
    int nowX = 0, nowY = 0;
    SDL_GetWindowPosition(window, &nowX, &nowY);
    // An undefined coordinate leaves the place to the system, so wherever the window is counts as
    // arrived.
    if (!SDL_WINDOWPOS_ISUNDEFINED(x) && nowX != x) return false;
    if (!SDL_WINDOWPOS_ISUNDEFINED(y) && nowY != y) return false;
  }
  return true;
}

// Hands the display functions of this layer on as a DisplayQuery. The calls need their full names:
// inside the class a bare Displays() would find the member and call itself without end.
class SdlDisplays final : public DisplayQuery {
 public:
  std::vector<DisplayId> Displays() const override { return recomp::sdl::Displays(); }
  DisplayId PrimaryDisplay() const override { return recomp::sdl::PrimaryDisplay(); }
  std::optional<DisplayMode> DesktopMode(DisplayId display) const override {
    return recomp::sdl::DesktopMode(display);
  }
  std::vector<DisplayMode> FullscreenModes(DisplayId display) const override {
    return recomp::sdl::FullscreenModes(display);
  }
};

}  // namespace

// Full screen asked for here is the desktop kind. Nothing is recorded, so a following SyncWindow
// does not wait for these flags.
SDL_Window* CreateWindow(const char* title, int w, int h, uint64_t flags) {
  uint32_t native = uint32_t(flags) & kCreationBits;
  if (flags & kWindowFullscreen) native |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (flags & kWindowAlwaysOnTop) native |= SDL_WINDOW_ALWAYS_ON_TOP;
  return SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, native);
}

void DestroyWindow(SDL_Window* window) {
  if (!window) return;
  {
    // The id can only be read while the window exists, so the record goes before the window does.
    // The inner block releases the lock before SDL destroys the window.
    std::lock_guard lock(RecordsMutex());
    Records().erase(SDL_GetWindowID(window));
  }
  SDL_DestroyWindow(window);
}

uint64_t WindowFlags(SDL_Window* window) {
  const uint32_t native = SDL_GetWindowFlags(window);
  // SDL_WINDOW_SHOWN (0x4) has no counterpart: its bit means "occluded" in the other numbering.
  uint64_t flags = native & kSameBits;
  if (native & SDL_WINDOW_ALWAYS_ON_TOP) flags |= kWindowAlwaysOnTop;
  return flags;
}

bool SetFullscreen(SDL_Window* window, bool on) {
  const bool exclusive = RecordOf(window).exclusive;
  // Leaving full screen is 0 for both kinds; entering follows the choice SetFullscreenMode
  // recorded.
  const uint32_t kind = !on ? 0u : exclusive ? uint32_t(SDL_WINDOW_FULLSCREEN) : uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP);
  ChangeRecord(window, [&](WindowRecord& r) { r.fullscreen = on; });
  return SDL_SetWindowFullscreen(window, kind) == 0;
}

// A mode chooses exclusive full screen, null the desktop kind. The choice is recorded only after
// SDL accepts the mode, so a refusal leaves the earlier kind in force. The rate is rounded to
// whole hertz: 59.94 asks for 60.
bool SetFullscreenMode(SDL_Window* window, const DisplayMode* mode) {
  if (mode) {
    SDL_DisplayMode native{};
    native.w = mode->w;
    native.h = mode->h;
    native.refresh_rate = int(std::lround(mode->refreshRate));
    if (SDL_SetWindowDisplayMode(window, &native) != 0) return false;
  }
  ChangeRecord(window, [&](WindowRecord& r) { r.exclusive = mode != nullptr; });
  // Already in full screen: switch to the new kind now, as a later SetFullscreen would.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return SetFullscreen(window, true);
  return true;
}

std::optional<DisplayMode> FullscreenMode(SDL_Window* window) {
  // In the desktop kind there is no chosen mode to report, even if SDL still holds one from
  // before.
  if (!RecordOf(window).exclusive) return std::nullopt;
  SDL_DisplayMode native{};
  if (SDL_GetWindowDisplayMode(window, &native) != 0) return std::nullopt;
  return ModeFrom(DisplayForWindow(window), native);
}

bool SetWindowBordered(SDL_Window* window, bool bordered) {
  ChangeRecord(window, [&](WindowRecord& r) { r.bordered = bordered; });
  SDL_SetWindowBordered(window, bordered ? SDL_TRUE : SDL_FALSE);
  return true;
}

bool SetWindowSize(SDL_Window* window, int w, int h) {
  // The comma sets SDL's error text first and then returns false.
  if (w <= 0 || h <= 0) return SDL_SetError("window size %dx%d", w, h), false;
  ChangeRecord(window, [&](WindowRecord& r) { r.size = std::pair(w, h); });
  SDL_SetWindowSize(window, w, h);
  return true;
}

bool SetWindowMinimumSize(SDL_Window* window, int w, int h) {
  if (!window || w <= 0 || h <= 0) return SDL_SetError("minimum window size %dx%d", w, h), false;
  SDL_SetWindowMinimumSize(window, w, h);
  return true;
}

// SDL's centred and undefined values are recorded as given; Arrived works out what they mean when
// it compares.
bool SetWindowPosition(SDL_Window* window, int x, int y) {
  ChangeRecord(window, [&](WindowRecord& r) { r.position = std::pair(x, y); });
  SDL_SetWindowPosition(window, x, y);
  return true;
}

bool MaximizeWindow(SDL_Window* window) {
  // Asking again would record the maximized size as the size before, and Arrived would then wait
  // for a change that does not come.
  if (WindowFlags(window) & kWindowMaximized) return true;
  ChangeRecord(window, [&](WindowRecord& r) {
    r.maximized = true;
    r.sizeBeforeMaximize = WindowSize(window);
  });
  SDL_MaximizeWindow(window);
  return true;
}

// Overwrites an earlier request to maximize, so SyncWindow waits for the latest of the two.
bool RestoreWindow(SDL_Window* window) {
  ChangeRecord(window, [&](WindowRecord& r) { r.maximized = false; });
  SDL_RestoreWindow(window);
  return true;
}

bool SyncWindow(SDL_Window* window) {
  WindowRecord asked = RecordOf(window);
  // The requests are taken out before the wait, so a timeout drops them as well and the next
  // SyncWindow waits only for newer ones. The choice of full screen kind stays.
  ChangeRecord(window, [](WindowRecord& r) {
    WindowRecord fresh;
    fresh.exclusive = r.exclusive;
    r = fresh;
  });
  const uint64_t start = TicksNS();
  for (;;) {
    // SDL learns of window changes from system events, so without pumping them the state compared
    // below could stay stale.
    SDL_PumpEvents();
    if (Arrived(window, asked)) return true;
    // Tested after Arrived, so a window that is already there, or has no requests, succeeds on the
    // first pass without a delay.
    if (TicksNS() - start >= kSyncTimeoutNs) return false;
    SDL_Delay(1);
  }
}

bool WindowUnitSize(SDL_Window* window, int& w, int& h) {
  w = h = 0;
  if (!window) return false;
  SDL_GetWindowSize(window, &w, &h);
  return true;
}

bool WindowPixelSize(SDL_Window* window, int& w, int& h) {
  w = h = 0;
  if (!window) return false;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  return true;
}

bool WindowPosition(SDL_Window* window, int& x, int& y) {
  x = y = 0;
  if (!window) return false;
  SDL_GetWindowPosition(window, &x, &y);
  return true;
}

uint32_t WindowId(SDL_Window* window) { return window ? SDL_GetWindowID(window) : 0; }

void SetWindowTitle(SDL_Window* window, const char* title) { SDL_SetWindowTitle(window, title); }

void SetWindowIcon(SDL_Window* window, SDL_Surface* icon) { SDL_SetWindowIcon(window, icon); }

// Pixels per window unit, taken from the widths: 2560 pixels over 1280 units gives 2. A size that
// can't be read counts as 1.
float WindowPixelDensity(SDL_Window* window) {
  int w = 0, h = 0, pixelW = 0, pixelH = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowSizeInPixels(window, &pixelW, &pixelH);
  if (w <= 0 || pixelW <= 0) return 1.0f;
  return float(pixelW) / float(w);
}

std::vector<DisplayId> Displays() {
  std::vector<DisplayId> ids;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) ids.push_back(DisplayId(i + 1));
  return ids;
}

// SDL's display 0 is the primary one, which is id 1 here.
DisplayId PrimaryDisplay() { return SDL_GetNumVideoDisplays() > 0 ? 1 : 0; }

DisplayId DisplayForWindow(SDL_Window* window) {
  const int index = SDL_GetWindowDisplayIndex(window);
  return index < 0 ? 0 : DisplayId(index + 1);
}

std::optional<DisplayMode> DesktopMode(DisplayId display) {
  SDL_DisplayMode native{};
  if (display == 0 || SDL_GetDesktopDisplayMode(DisplayIndex(display), &native) != 0) return std::nullopt;
  return ModeFrom(display, native);
}

bool DisplayBounds(DisplayId display, SDL_Rect& bounds) {
  if (display == 0) return SDL_SetError("no display"), false;
  return SDL_GetDisplayBounds(DisplayIndex(display), &bounds) == 0;
}

std::vector<DisplayMode> FullscreenModes(DisplayId display) {
  std::vector<DisplayMode> modes;
  if (display == 0) return modes;
  const int count = SDL_GetNumDisplayModes(DisplayIndex(display));
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode native{};
    // One unreadable mode is passed over, and the rest are still listed.
    if (SDL_GetDisplayMode(DisplayIndex(display), i, &native) != 0) continue;
    const DisplayMode mode = ModeFrom(display, native);
    if (mode.w <= 0 || mode.h <= 0) continue;
    // The same size and rate in several pixel formats is one mode here.
    if (!modes.empty() && modes.back().w == mode.w && modes.back().h == mode.h &&
        modes.back().refreshNumerator == mode.refreshNumerator) {
      continue;
    }
    modes.push_back(mode);
  }
  return modes;
}

float DisplayContentScale(DisplayId display) {
  float diagonal = 0, horizontal = 0, vertical = 0;
  // Without a usable density the scale is 1; the negated comparison catches NaN as well as 0.
  if (display == 0 || SDL_GetDisplayDPI(DisplayIndex(display), &diagonal, &horizontal, &vertical) != 0 ||
      !(horizontal > 0)) {
    return 1.0f;
  }
  // Quarter steps from the usual 96 dots an inch; screens a little denser than usual stay at 1.
  const float scale = std::round(horizontal / 96.0f * 4.0f) / 4.0f;
  // 144 dots an inch gives 1.5, while 105 gives 4.375 quarters, rounded to 4, and so 1. At 72 the
  // 0.75 is raised to 1, as the scale never shrinks content.
  return scale < 1.0f ? 1.0f : scale;
}

const DisplayQuery& SystemDisplays() {
  static const SdlDisplays displays;
  return displays;
}

}  // namespace recomp::sdl
