// The touch controls in play: their layout, fingers turned into pad bits, hiding and reading.
#include "port/window/touch_controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "shared/menu/button_legend.h"

namespace port {

namespace {

constexpr const char* kBuiltInLegend = "a Guard | b Punch | c Kick | ab G+P | ac G+K | bc P+K | abc G+P+K";
constexpr size_t kMaxFaces = 9;
constexpr size_t kMaxLabelBytes = 6;
// A tap shorter than this many reads is stretched to it, so the game sees every tap.
constexpr int kTapReads = 4;
constexpr int kMaxTapFrames = kTapReads - 1;
// The phone's Back key never hides the controls: it is how the player leaves the game.
constexpr recomp::sdl::Scancode kBackKey = recomp::sdl::Scancode(282);
// About half of an axis's range, so the drift of a resting stick does not hide the controls.
constexpr int kAxisHideThreshold = 16000;

// The stick's direction bits by sector of 45 degrees, counter-clockwise from the right.
constexpr uint16_t kSectorBits[8] = {0x8000, 0x9000, 0x1000, 0x5000, 0x4000, 0x6000, 0x2000, 0xA000};

bool IsFingerEvent(uint32_t type) {
  return type == recomp::sdl::kEventFingerDown || type == recomp::sdl::kEventFingerUp ||
         type == recomp::sdl::kEventFingerMotion || type == recomp::sdl::kEventFingerCanceled;
}

TouchControls::Platform SystemPlatform() {
  return {[] { return recomp::sdl::TicksMS(); }, [](uint64_t id) { return recomp::sdl::TouchDeviceType(id); }};
}

}  // namespace

TouchControls::TouchControls() : TouchControls(SystemPlatform()) {}

TouchControls::TouchControls(Platform platform) : platform_(std::move(platform)) {
  const Platform system = SystemPlatform();
  // A caller may supply just one of the two functions; an empty one is filled from the system.
  if (!platform_.nowMs) platform_.nowMs = system.nowMs;
  if (!platform_.deviceType) platform_.deviceType = system.deviceType;
  for (const LegendPair& pair : ParseButtonLegend(kBuiltInLegend)) {
    if (faces_.size() == kMaxFaces) break;
    Face face;
    face.bits = pair.bits;
    face.label = pair.label.substr(0, kMaxLabelBytes);
    for (char& c : face.label) c = char(std::toupper(static_cast<unsigned char>(c)));
    faces_.push_back(face);
  }
}

uint64_t TouchControls::Now() const { return platform_.nowMs(); }

void TouchControls::Layout(int width, int height, const recomp::sdl::FRect& picture) {
  // The picture's y and height are not compared, since nothing below depends on them.
  if (width == width_ && height == height_ && picture.x == picture_.x && picture.w == picture_.w) return;
  width_ = width;
  height_ = height;
  picture_ = picture;
  const float W = float(width), H = float(height);
  // The side margin is the bar left of the picture, but at least a fifth of the window: width 1000
  // with the picture at 120 gives 200, so controls may overlap the picture.
  const float m = std::max(0.2f * W, picture.x);

  stickRadius_ = std::min(0.2f * H, 0.4f * m);
  stickX_ = 0.5f * m;
  stickY_ = 0.66f * H;
  stickBaseRadius_ = stickRadius_;

  controls_.clear();
  std::vector<Face> faces = faces_;
  const bool padButtons = faces.empty();
  if (padButtons)
    faces = {{0x0040, "X"}, {0x0020, "Y"}, {0x0010, "Z"}, {0x0400, "A"}, {0x0100, "B"}, {0x0200, "C"}};
  const int n = int(faces.size());
  const float o = std::min(0.085f * H, 0.14f * m);
  const float D = 2.35f * o;
  const float x0 = W - 0.5f * m;
  for (int i = 0; i < n; ++i) {
    Control c;
    c.name = "b" + std::to_string(i);
    c.face = true;
    c.bits = faces[size_t(i)].bits;
    c.label = faces[size_t(i)].label;
    c.size = o;
    if (n < 4) {
      c.x = x0 + (float(i) - float(n - 1) / 2.0f) * D;
      c.y = 0.66f * H;
      c.colour = i;
    } else {
      const int v = i % 3, q = i / 3;
      // Larger y is lower. Configured faces fill rows from the bottom up: 0 to 2 get row 1, 3 to 5
      // row 0, and a seventh row -1. Pad buttons fill from the top, X Y Z above A B C.
      const int r = padButtons ? q : 1 - q;
      // Tilts each row: the left column sits 0.35 of a button size higher and the right one as
      // much lower.
      const float lean = v == 0 ? 0.35f * o : v == 1 ? 0.0f : -0.35f * o;
      c.x = x0 + float(v - 1) * D;
      c.y = 0.56f * H + float(r) * D - lean;
      c.colour = (i < 3 || padButtons) ? v : -1;
    }
    controls_.push_back(c);
  }

  const float s = std::min(0.12f * m, 0.06f * H);
  // The returned reference points into controls_, and the next push_back may invalidate it, so it
  // is used only within the same statement.
  auto top = [&](const char* label, const char* name, uint16_t bits, float x) -> Control& {
    Control c;
    c.label = label;
    c.name = name;
    c.bits = bits;
    c.x = x;
    c.y = 1.6f * s;
    c.size = s;
    controls_.push_back(c);
    return controls_.back();
  };
  top("MENU", "menu", 0, 0.25f * m).menu = true;
  top("ESC", "esc", 0, 0.25f * m + 2.6f * s).escape = true;
  if (padButtons) {
    top("L", "l", 0x0008, 0.75f * m);
    top("R", "r", 0x0080, W - 0.75f * m);
  }
  top("START", "start", 0x0800, W - 0.25f * m);

  // Taken before Apply runs, while size is still the value this layout computed.
  for (Control& c : controls_) c.baseSize = c.size;
  Apply();
  changed_ = true;
}

void TouchControls::SetMode(int mode) {
  if (mode == mode_) return;
  mode_ = mode;
  fingers_.clear();
  pulses_.clear();
  stickBits_ = 0;
  faded_ = false;
  lastTouch_ = Now();
  // Mode 1 shows the controls at once. Mode 0 starts hidden until a finger event reveals them, and
  // mode 2 ignores fingers altogether.
  shown_ = mode == 1;
  changed_ = true;
}

// Forgetting the fingers releases whatever they held. A finger still down shows the controls again
// with its next event, but has no entry, so it presses nothing until it lands anew.
void TouchControls::Hide() {
  shown_ = false;
  fingers_.clear();
  pulses_.clear();
  stickBits_ = 0;
  changed_ = true;
}

bool TouchControls::Event(const recomp::sdl::Event& event) {
  if (IsFingerEvent(event.type)) {
    if (mode_ == 2) return false;
    // Type 0 is SDL's direct touch screen; other devices, such as trackpads, are refused. Fingers
    // made by MouseEvent skip the lookup.
    if (event.finger.touchId != recomp::sdl::kMouseTouchId && platform_.deviceType(event.finger.touchId) != 0)
      return false;
    if (editing_) return EditEvent(event);
    lastTouch_ = Now();
    if (!shown_ || faded_) {
      shown_ = true;
      faded_ = false;
      changed_ = true;
    }
    // Finger positions arrive as fractions of the window: 0.25 on a width of 1280 is pixel 320.
    const float x = event.finger.x * float(width_), y = event.finger.y * float(height_);
    // A cancelled finger takes the same path as a lifted one, or its control would stay held.
    if (event.type == recomp::sdl::kEventFingerDown)
      FingerDown(event.finger.fingerId, x, y);
    else if (event.type == recomp::sdl::kEventFingerMotion)
      FingerMotion(event.finger.fingerId, x, y);
    else
      FingerUp(event.finger.fingerId);
    return true;
  }
  const bool padOrKey =
      event.type == recomp::sdl::kEventKeyDown || event.type == recomp::sdl::kEventGamepadButtonDown ||
      (event.type == recomp::sdl::kEventGamepadAxisMotion && std::abs(int(event.gamepad.value)) >= kAxisHideThreshold);
  if (!padOrKey || mode_ != 0) return false;
  // The result is false even after hiding, so the key or button is still free for its ordinary
  // use.
  if (shown_ && !editing_ && !(event.type == recomp::sdl::kEventKeyDown && event.key.scancode == kBackKey)) Hide();
  return false;
}

void TouchControls::FingerDown(uint64_t id, float x, float y) {
  const int k = Hit(x, y);
  if (k >= 0) {
    const Control& c = controls_[size_t(k)];
    // Latched on the way down, so a press that ends before TakeMenuPress is called still counts.
    if (c.menu) menuPress_ = true;
    if (c.escape) escPress_ = true;
    // If the id already has an entry, emplace leaves it alone and the finger keeps its earlier
    // control.
    if (fingers_.emplace(id, Finger{k, 0}).second) changed_ = true;
    return;
  }
  // A placed stick answers only within 1.6 radii of its centre. Otherwise the left margin and a
  // little more takes it at any height: a margin of 200 reaches to 230.
  bool takesStick;
  if (stickPlaced_)
    takesStick = std::hypot(x - stickX_, y - stickY_) < 1.6f * stickRadius_;
  else
    takesStick = x < 1.15f * std::max(0.2f * float(width_), picture_.x);
  if (!takesStick) return;
  auto [it, added] = fingers_.emplace(id, Finger{kStick, 0});
  // A finger that already holds a button keeps it and must not move the stick.
  if (it->second.control == kStick) MoveStick(x, y);
  changed_ = true;
}

void TouchControls::FingerMotion(uint64_t id, float x, float y) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  Finger& finger = it->second;
  if (finger.control == kStick) {
    MoveStick(x, y);
    changed_ = true;
    return;
  }
  const int k = Hit(x, y);
  // Sliding into empty space keeps the last button held; only reaching another control changes it.
  if (k < 0 || k == finger.control) return;
  const Control& from = controls_[size_t(finger.control)];
  const Control& to = controls_[size_t(k)];
  // Menu and escape can be neither entered nor left by sliding, so their presses come only from a
  // finger landing on them.
  if (from.menu || from.escape || to.menu || to.escape) return;
  // The count restarts, so the button slid onto gets its own full tap length.
  finger = Finger{k, 0};
  changed_ = true;
}

void TouchControls::FingerUp(uint64_t id) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  const Finger finger = it->second;
  if (finger.control == kStick) {
    // A short touch leaves a pulse for the reads it lacked: lifted after 1 read it adds 3, lifted
    // before any read it adds 4. This must come before stickBits_ is cleared.
    if (finger.framesHeld <= kMaxTapFrames && stickBits_ != 0)
      pulses_.push_back({stickBits_, kTapReads - finger.framesHeld});
    stickBits_ = 0;
    knobX_ = stickX_;
    knobY_ = stickY_;
  } else if (finger.framesHeld <= kMaxTapFrames) {
    pulses_.push_back({controls_[size_t(finger.control)].bits, kTapReads - finger.framesHeld});
  }
  fingers_.erase(it);
  changed_ = true;
}

void TouchControls::MoveStick(float x, float y) {
  const float dx = x - stickX_, dy = y - stickY_;
  const float dist = std::hypot(dx, dy);
  if (dist > 0) {
    // The knob stops at the stick's radius, while the direction still follows a finger that has
    // gone further out.
    const float reach = std::min(stickRadius_, dist);
    knobX_ = stickX_ + reach * dx / dist;
    knobY_ = stickY_ + reach * dy / dist;
  } else {
    knobX_ = stickX_;
    knobY_ = stickY_;
  }
  // The inner fifth of the radius is a dead zone that gives no direction.
  if (dist > 0.2f * stickRadius_) {
    const float angle = std::atan2(-dy, dx) * 180.0f / float(M_PI);
    // The 22.5 centres each sector on its direction and the 360 keeps the sum positive. Straight
    // up is 90 degrees: 472.5 / 45 = 10.5, floored to 10, modulo 8 is sector 2, bits 0x1000.
    const int sector = int(std::floor((angle + 360.0f + 22.5f) / 45.0f)) % 8;
    stickBits_ = kSectorBits[sector];
  } else {
    stickBits_ = 0;
  }
}

bool TouchControls::MouseEvent(const recomp::sdl::Event& event, recomp::sdl::Window* window) {
  if (!window || !touchMouse_) return false;
  uint32_t type;
  if (event.type == recomp::sdl::kEventMouseButtonDown && event.mouse.button == 1)
    type = recomp::sdl::kEventFingerDown;
  else if (event.type == recomp::sdl::kEventMouseButtonUp && event.mouse.button == 1)
    type = recomp::sdl::kEventFingerUp;
  else if (event.type == recomp::sdl::kEventMouseMotion && (event.mouse.state & recomp::sdl::kMouseButtonLeftMask))
    type = recomp::sdl::kEventFingerMotion;
  else
    return false;
  // Mouse positions are in window units, not pixels, so dividing by the size in the same units
  // gives the fractions that Event expects.
  int w = 0, h = 0;
  if (!recomp::sdl::WindowUnitSize(window, w, h) || w <= 0 || h <= 0) return false;
  recomp::sdl::Event finger;
  finger.type = type;
  finger.timestampNs = event.timestampNs;
  finger.windowId = event.windowId;
  finger.finger.touchId = recomp::sdl::kMouseTouchId;
  // One fixed id ties the press, the drag and the release to the same entry in fingers_.
  finger.finger.fingerId = 1;
  finger.finger.x = event.mouse.x / float(w);
  finger.finger.y = event.mouse.y / float(h);
  return Event(finger);
}

// Finds the control nearest in proportion to its size, or -1. Each reaches 1.3 sizes, so 40 pixels
// from a control of size 50 (ratio 0.62) beats 40 pixels from one of size 40 (0.77). A tie goes to
// the earlier control.
int TouchControls::Hit(float x, float y) const {
  int best = -1;
  float bestRatio = 1.0f;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const Control& c = controls_[i];
    const float ratio = std::hypot(x - c.x, y - c.y) / (1.3f * c.size);
    if (ratio < bestRatio) {
      bestRatio = ratio;
      best = int(i);
    }
  }
  return best;
}

// Each call advances the tap and repeat counts, so it has to run once per pad read; an extra call
// shortens taps.
uint16_t TouchControls::Read(bool menuOpen) {
  if (editing_) return 0;
  uint16_t word = stickBits_;
  // A new direction starts at 0, so the first gap falls at count 20, the 21st read. Buttons are
  // added after the gap is applied and do not repeat.
  if (stickBits_ != 0 && stickBits_ == stickRepeatBits_)
    ++stickRepeatCount_;
  else
    stickRepeatCount_ = 0;
  stickRepeatBits_ = stickBits_;
  // In the menu a held direction repeats: held for 20 reads, then let go every fourth.
  if (menuOpen && stickRepeatCount_ >= 19 && stickRepeatCount_ % 4 == 0) word = 0;
  for (auto& [id, finger] : fingers_) {
    // The stick's finger is passed over because its bits are already in word.
    if (finger.control >= 0) word |= controls_[size_t(finger.control)].bits;
    ++finger.framesHeld;
  }
  for (Pulse& pulse : pulses_) {
    word |= pulse.bits;
    --pulse.readsLeft;
  }
  pulses_.erase(std::remove_if(pulses_.begin(), pulses_.end(), [](const Pulse& p) { return p.readsLeft <= 0; }),
                pulses_.end());
  // Counts run on while the controls are hidden, but the result is 0. Menu works from this stored
  // value.
  lastRead_ = shown_ ? word : 0;
  return lastRead_;
}

// Reflects the last Read, so that has to come first. A face may stand for several pad bits, and
// all of them must be set for it to count.
int TouchControls::Menu() const {
  std::vector<uint16_t> faceBits;
  for (const Face& f : faces_) faceBits.push_back(f.bits);
  if (faceBits.empty()) faceBits = {0x0400, 0x0100};
  const bool first = (lastRead_ & faceBits[0]) == faceBits[0];
  const bool second = faceBits.size() > 1 && (lastRead_ & faceBits[1]) == faceBits[1];
  int flags = 0;
  if (first) flags |= kMenuConfirm;
  // With both faces held, confirm wins; a finger on the escape control adds back regardless.
  bool back = second && !first;
  for (const auto& [id, finger] : fingers_)
    if (finger.control >= 0 && controls_[size_t(finger.control)].escape) back = true;
  if (back) flags |= kMenuBack;
  return flags;
}

// Hands over a press once: the call clears it, and several presses between two calls count as one.
bool TouchControls::TakeMenuPress() {
  const bool press = menuPress_;
  menuPress_ = false;
  return press;
}

// Unlike the back flag in Menu, which lasts while the finger stays on the control, this reports a
// press once.
bool TouchControls::TakeEscPress() {
  const bool press = escPress_;
  escPress_ = false;
  return press;
}

}  // namespace port
