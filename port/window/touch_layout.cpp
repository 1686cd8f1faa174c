// The player's own touch layout: editing by drag and pinch, the edit panel, and touch_layout.ini.
#include "port/window/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shared/settings/file_replace.h"
#include "shared/system/outside_file.h"

namespace port {

namespace {

// Lets the player rearrange the on-screen controls and carries the result between runs. EditEvent
// turns fingers into drags, pinches and panel presses; drags and pinches end in Remember, which
// stores the new place as fractions in the map for the current orientation. EditDone writes those
// maps out through Save, and SetFolder reads them back through ReadLayout. Apply goes the other
// way, from fractions to drawable pixels, so the base radii and the drawable's size must be set
// before it runs. Setting changed_ is what gets the overlay redrawn after an edit.
constexpr const char* kLayoutFileName = "touch_layout.ini";
constexpr const char* kStickName = "stick";
constexpr float kMinOpacity = 0.2f, kMaxOpacity = 1.0f, kOpacityStep = 0.1f;
// Resize clamps to the same limits that ReadPlacement accepts, so a size made by pinching can be
// read back from the file.
constexpr float kMinScale = 0.4f, kMaxScale = 3.0f;
constexpr float kSizeStep = 1.12f;

float ClampOpacity(float value) { return std::min(kMaxOpacity, std::max(kMinOpacity, value)); }

// Reads one float at `p` (blanks before it allowed); false when there is none or it is not finite.
bool ReadFloat(const char*& p, float& out) {
  char* end = nullptr;
  // strtof also accepts "inf" and "nan", hence the isfinite test. `p` moves only on success, but
  // `out` is overwritten either way.
  out = std::strtof(p, &end);
  if (end == p || !std::isfinite(out)) return false;
  p = end;
  return true;
}

// "x,y,size" within the ranges a placement may have.
bool ReadPlacement(const std::string& value, TouchControls::Placement& out) {
  const char* p = value.c_str();
  // The comma must follow its number directly, and || stops at the first mismatch, so nothing is
  // read past the terminator of a short value. Text after the third number is ignored.
  if (!ReadFloat(p, out.x) || *p++ != ',' || !ReadFloat(p, out.y) || *p++ != ',' || !ReadFloat(p, out.size))
    return false;
  return out.x >= 0 && out.x <= 1 && out.y >= 0 && out.y <= 1 && out.size >= kMinScale && out.size <= kMaxScale;
}

// Steps up with the window's height: 720 gives 1.38 and so 1, 1080 gives 2.08 and so 2. Small
// windows stay at 1.
int TextScale(int height) { return std::max(1, int(std::lround(0.5 * double(height) / 260.0))); }

}  // namespace

void TouchControls::SetFolder(const std::string& settingsPath) {
  // Comes before the empty-path return, so the mouse option works without a settings folder too.
  // Setting lastTouch_ starts the idle time from now.
  if (std::getenv("NEMRECOMP_TOUCH_MOUSE")) {
    touchMouse_ = true;
    shown_ = true;
    lastTouch_ = Now();
  }
  if (settingsPath.empty()) return;
  layoutPath_ = (std::filesystem::path(settingsPath).parent_path() / kLayoutFileName).string();
  // A layout is a few dozen lines.
  constexpr size_t kLargestLayout = 64 * 1024;
  const recomp::OutsideFile file = recomp::ReadOutsideFile(layoutPath_, {kLargestLayout});
  if (!file.ok()) {
    // A missing file just means the default layout, so only other read failures are reported.
    if (!file.missing()) std::fprintf(stderr, "touch controls: %s\n", file.error.c_str());
    return;
  }
  ReadLayout(file.bytes);
}

void TouchControls::ReadLayout(std::string_view text) {
  // Placements that come before any header count as landscape.
  std::map<std::string, Placement>* section = &landscape_;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    // Moved on before the checks below, because each `continue` relies on it to reach the next
    // line.
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line == "[portrait]") {
      section = &portrait_;
      continue;
    }
    if (line == "[landscape]") {
      section = &landscape_;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Opacity is shared by both orientations, so it is taken from whichever section it stands in.
    if (key == "opacity") {
      const char* p = value.c_str();
      float number = 0;
      if (ReadFloat(p, number)) opacity_ = ClampOpacity(number);
      continue;
    }
    Placement placement;
    // A repeated key replaces the earlier one. Names that match no control are kept as well: Apply
    // passes over them and LayoutText writes them back.
    if (ReadPlacement(value, placement)) (*section)[key] = placement;
  }
}

std::string TouchControls::LayoutText() const {
  std::string text =
      "# The touch controls' layout (Edit touch layout, on the Controls page of the menu). Each control: the "
      "middle as a\n"
      "# fraction of the window (x,y) and the size as a multiple of the default one. Delete the file for the "
      "default.\n";
  char line[512];
  std::snprintf(line, sizeof line, "opacity=%.2f\n", double(opacity_));
  text += line;
  auto section = [&](const char* header, const std::map<std::string, Placement>& map) {
    if (map.empty()) return;
    text += header;
    text += '\n';
    for (const auto& [name, p] : map) {
      // The name is appended separately, so its length is not limited by the buffer. Rounding to
      // three decimals also brings a size that fell a hair under 0.4 in the division back to
      // 0.400, which ReadPlacement accepts.
      std::snprintf(line, sizeof line, "=%.4f,%.4f,%.3f\n", double(p.x), double(p.y), double(p.size));
      text += name;
      text += line;
    }
  };
  section("[landscape]", landscape_);
  section("[portrait]", portrait_);
  return text;
}

void TouchControls::Save() const {
  if (layoutPath_.empty()) return;
  // An untouched layout is represented by having no file, so after a reset the old one is removed.
  // The error code keeps a failed removal from throwing.
  if (landscape_.empty() && portrait_.empty() && opacity_ >= 1.0f) {
    std::error_code ec;
    std::filesystem::remove(layoutPath_, ec);
    return;
  }
  const std::string text = LayoutText();
  // A failure leaves the old file in place; the layout still holds for this run.
  recomp::ReplaceFile(layoutPath_, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Controls without an entry keep the place and size they already have. Sizes are worked out from
// the base radius, not the current one, so applying twice does not scale twice: 1.5 on a base of
// 60 gives 90 each time.
void TouchControls::Apply() {
  const std::map<std::string, Placement>& map = MapInUse();
  const float W = float(width_), H = float(height_);
  stickPlaced_ = false;
  if (auto it = map.find(kStickName); it != map.end()) {
    stickX_ = it->second.x * W;
    stickY_ = it->second.y * H;
    stickRadius_ = stickBaseRadius_ * it->second.size;
    stickPlaced_ = true;
  }
  knobX_ = stickX_;
  knobY_ = stickY_;
  for (Control& c : controls_) {
    auto it = map.find(c.name);
    if (it == map.end()) continue;
    c.x = it->second.x * W;
    c.y = it->second.y * H;
    c.size = c.baseSize * it->second.size;
  }
}

TouchControls::Placement TouchControls::Remember(int index) {
  Placement p;
  std::string name;
  if (index < 0) {
    // The inverse of Apply, dividing by the drawable's size and the base radius, which must not be
    // zero. Any negative index means the stick, kNoSelection included.
    p = {stickX_ / float(width_), stickY_ / float(height_), stickRadius_ / stickBaseRadius_};
    name = kStickName;
    stickPlaced_ = true;
  } else {
    const Control& c = controls_[size_t(index)];
    p = {c.x / float(width_), c.y / float(height_), c.size / c.baseSize};
    name = c.name;
  }
  MapInUse()[name] = p;
  return p;
}

void TouchControls::HoldInside(float& x, float& y, float radius) const {
  auto hold = [radius](float& v, float extent) {
    // With radius 100 and extent 1000 the centre stays within 100 to 900. When the control is
    // wider than the drawable, both limits meet in the middle, so low never exceeds high.
    const float low = std::min(radius, extent / 2), high = std::max(extent - radius, extent / 2);
    if (v < low) v = low;
    if (v > high) v = high;
  };
  hold(x, float(width_));
  hold(y, float(height_));
}

TouchControls::Placement TouchControls::Resize(int index, float size) {
  const float base = index < 0 ? stickBaseRadius_ : controls_[size_t(index)].baseSize;
  const float fresh = size < kMinScale * base ? kMinScale * base : std::min(size, kMaxScale * base);
  if (index < 0) {
    stickRadius_ = fresh;
    // Growing near an edge would push the circle over it, so the centre moves inward before
    // Remember stores both.
    HoldInside(stickX_, stickY_, fresh);
    knobX_ = stickX_;
    knobY_ = stickY_;
  } else {
    Control& c = controls_[size_t(index)];
    c.size = fresh;
    HoldInside(c.x, c.y, fresh);
  }
  const Placement p = Remember(index);
  changed_ = true;
  return p;
}

float TouchControls::SelectionSize() const {
  return selection_ < 0 ? stickRadius_ : controls_[size_t(selection_)].size;
}

void TouchControls::EditStart() {
  editing_ = true;
  shown_ = true;
  faded_ = false;
  // Dropping held fingers and pending taps keeps a button that was down when editing began from
  // staying pressed in the game.
  fingers_.clear();
  pulses_.clear();
  editFingers_.clear();
  stickBits_ = 0;
  dragging_ = false;
  selection_ = kNoSelection;
  pinchStartDistance_ = 0;
  changed_ = true;
}

void TouchControls::EditDone() {
  if (!editing_) return;
  editing_ = false;
  // Restarts the idle time, so the pad does not fade the moment editing ends.
  lastTouch_ = Now();
  Save();
  changed_ = true;
}

std::vector<TouchControls::PanelButton> TouchControls::Panel() const {
  const float u = 2.0f * float(TextScale(height_));
  // At 1920 by 1080, u is 4: buttons are 248 by 68 with gaps of 12, the first at x 576, y 466. The
  // rows lie evenly about the middle of the window.
  const float w = 62 * u, h = 17 * u, g = 3 * u;
  const float x0 = float(width_) / 2 - (3 * w + 2 * g) / 2;
  const float y0 = float(height_) / 2 - g / 2 - h;
  const struct {
    const char* label;
    // Draw takes the first and last buttons as the panel's opposite corners, so this order also
    // fixes its backdrop.
    int action;
  } kButtons[] = {{"SIZE -", kActSizeDown},    {"SIZE +", kActSizeUp},        {"DONE", kActDone},
                  {"OPACITY -", kActOpacityDown}, {"OPACITY +", kActOpacityUp}, {"RESET", kActReset}};
  std::vector<PanelButton> panel;
  for (int i = 0; i < 6; ++i) {
    const int row = i / 3, column = i % 3;
    panel.push_back({x0 + float(column) * (w + g), y0 + float(row) * (h + g), w, h, kButtons[i].label,
                     kButtons[i].action});
  }
  return panel;
}

void TouchControls::EditAct(int action) {
  switch (action) {
    case kActDone:
      EditDone();
      break;
    case kActReset:
      landscape_.clear();
      portrait_.clear();
      opacity_ = 1.0f;
      selection_ = kNoSelection;
      width_ = 0;  // the next Layout computes the default places again
      break;
    case kActSizeDown:
    case kActSizeUp:
      // The step is a factor, so one press up and one down cancel out unless a limit was hit.
      if (selection_ != kNoSelection)
        Resize(selection_, SelectionSize() * (action == kActSizeDown ? 1.0f / kSizeStep : kSizeStep));
      break;
    case kActOpacityDown:
    case kActOpacityUp:
      opacity_ = ClampOpacity(opacity_ + (action == kActOpacityDown ? -kOpacityStep : kOpacityStep));
      break;
    default:
      break;
  }
  changed_ = true;
}

bool TouchControls::EditEvent(const recomp::sdl::Event& event) {
  changed_ = true;
  const float x = event.finger.x * float(width_), y = event.finger.y * float(height_);
  const uint64_t id = event.finger.fingerId;
  // The distance between the two fingers that came down first.
  auto spread = [this] {
    auto first = editFingers_.begin(), second = std::next(first);
    return std::hypot(second->second.x - first->second.x, second->second.y - first->second.y);
  };
  if (event.type == recomp::sdl::kEventFingerDown) {
    // Buttons are tested before the controls beneath them. A finger that presses one is not
    // recorded, so it cannot drag or pinch afterwards.
    for (const PanelButton& b : Panel()) {
      if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) {
        EditAct(b.action);
        return true;
      }
    }
    // Hits are compared as distance over grab radius, and the smallest ratio below 1 wins. A
    // finger 39 pixels from a control of size 50 scores 0.6 and beats a stick of radius 100 that
    // is 77 away, at 0.7. The stick wins ties.
    const float s = std::hypot(x - stickX_, y - stickY_) / (1.1f * stickRadius_);
    int c = -1;
    float cRatio = 1.0f;
    for (size_t i = 0; i < controls_.size(); ++i) {
      const float ratio = std::hypot(x - controls_[i].x, y - controls_[i].y) / (1.3f * controls_[i].size);
      if (ratio < cRatio) {
        cRatio = ratio;
        c = int(i);
      }
    }
    int target = kNoSelection;
    if (c >= 0)
      target = s <= cRatio ? kStick : c;
    else if (s < 1)
      target = kStick;
    // Recorded even when it hits nothing, so a finger on empty space can be one half of a pinch.
    editFingers_[id] = {x, y};
    if (target == kNoSelection) return true;
    if (editFingers_.size() == 2 && target == selection_) {
      dragging_ = false;
      // At least 1, because it is a divisor later and a value above 0 marks a pinch in progress.
      pinchStartDistance_ = std::max(1.0f, spread());
      pinchStartSize_ = SelectionSize();
    } else {
      selection_ = target;
      dragging_ = true;
      dragFinger_ = id;
      const float cx = target < 0 ? stickX_ : controls_[size_t(target)].x;
      const float cy = target < 0 ? stickY_ : controls_[size_t(target)].y;
      // Keeps the grabbed spot under the finger, so the control does not jump its centre to the
      // touch.
      dragOffset_ = {x - cx, y - cy};
      pinchStartDistance_ = 0;
    }
    return true;
  }
  if (event.type == recomp::sdl::kEventFingerMotion) {
    auto it = editFingers_.find(id);
    if (it == editFingers_.end()) return true;
    it->second = {x, y};
    if (pinchStartDistance_ > 0 && editFingers_.size() >= 2 && selection_ != kNoSelection) {
      // Scales from the size at the pinch's start, so errors do not build up: from 200 pixels
      // apart to 300, size 60 becomes 90.
      Resize(selection_, spread() * pinchStartSize_ / pinchStartDistance_);
    } else if (dragging_ && id == dragFinger_) {
      float nx = x - dragOffset_.x, ny = y - dragOffset_.y;
      HoldInside(nx, ny, SelectionSize());
      if (selection_ < 0) {
        stickX_ = knobX_ = nx;
        stickY_ = knobY_ = ny;
      } else {
        controls_[size_t(selection_)].x = nx;
        controls_[size_t(selection_)].y = ny;
      }
      Remember(selection_);
    }
    return true;
  }
  // Up or cancelled.
  editFingers_.erase(id);
  if (dragging_ && id == dragFinger_) {
    dragging_ = false;
    Remember(selection_);
  }
  // Lifting a finger ends the pinch. Starting it cleared dragging_, so the one left moves nothing
  // until a new touch.
  pinchStartDistance_ = 0;
  return true;
}

}  // namespace port
