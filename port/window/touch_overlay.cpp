// The touch controls' overlay: a transparent picture at half the drawable's size, drawn in software
// with anti-aliased discs, rectangles and bitmap text, redrawn only when something changed.
#include "port/window/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "port/window/touch_canvas.h"

namespace port {

namespace {

// An idle pad fades out after this long, so it does not sit over a game played with a keyboard;
// set to On it stays, as the option promises.
constexpr uint64_t kFadeAfterMs = 5000;

constexpr Rgb kColumns[3] = {{70, 140, 255}, {80, 200, 110}, {240, 70, 70}};
constexpr Rgb kGrey = {200, 200, 200};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kSelection = {255, 220, 60};
constexpr Rgb kDoneButton = {40, 150, 60};
constexpr Rgb kPanelButton = {60, 60, 70};

// The largest font scale at which a label fits a control of this radius (drawable pixels).
int FittingScale(const std::string& label, float radius, int k) {
  // Works in overlay pixels, where a circle is as wide as its drawable radius: five characters at
  // radius 60 give 48 / 30, so scale 1. Labels under four characters take k whatever the radius.
  const size_t n = CharacterCount(label);
  if (n < 4) return k;
  return std::max(1, int(std::floor(0.8f * radius / (6.0f * float(n)))));
}

}  // namespace

bool TouchControls::TakePicture(std::vector<uint32_t>& pixels, int& width, int& height) {
  // Time passing raises no event, so the fade is noticed here, when the picture is asked for. A
  // resting finger or an open editor holds it off.
  if (mode_ != 1 && shown_ && !faded_ && !editing_ && fingers_.empty() && Now() - lastTouch_ > kFadeAfterMs) {
    faded_ = true;
    changed_ = true;
  }
  if (!changed_) return false;
  changed_ = false;
  if (shown_ && !faded_ && width_ >= 1 && height_ >= 1) {
    Draw();
    pixels = pixels_;
    width = pictureWidth_;
    height = pictureHeight_;
  } else {
    // Hiding is also a change: the caller gets true once with no pixels, and width and height are
    // left as they were.
    pixels.clear();
  }
  return true;
}

std::vector<TouchControls::LabelPlace> TouchControls::LabelPlaces() const {
  const int k = std::max(1, RoundHalfAway(0.5f * float(height_) / 260.0f));
  int faceScale = k, otherScale = k;
  for (const Control& c : controls_) {
    int& group = c.face ? faceScale : otherScale;
    // Each group takes the scale of its tightest label, so its labels match. Base sizes are used
    // so that resizing one control leaves the others' text alone.
    group = std::min(group, FittingScale(c.label, c.baseSize, k));
  }
  std::vector<LabelPlace> places;
  for (const Control& c : controls_) {
    int scale = c.face ? faceScale : otherScale;
    // A resized control leaves its group's scale. With k at 2, a four-letter label on a base of 60
    // has scale 2; enlarged to 90 it gets 3, which still fits.
    if (c.size != c.baseSize)
      scale = std::min(FittingScale(c.label, c.size, k), std::max(1, RoundHalfAway(c.size * float(scale) / c.baseSize)));
    // The circle is c.size / 2 layer pixels in radius, its ring the last pixel: a label's box keeps
    // its corners inside, and never takes more than 0.8 of the circle's width.
    const float radius = c.size / 2 - 1, room = 0.8f * c.size;
    auto fits = [&](float width, float height) {
      return width <= room && std::hypot(width / 2, height / 2) <= radius;
    };
    LabelPlace place;
    place.text = c.label;
    // A character takes six columns, less the gap after the last: four at scale 2 are 46 wide and
    // 14 high.
    const float n = float(CharacterCount(c.label));
    while (scale > 1 && !fits(6 * float(scale) * n - float(scale), 7 * float(scale))) --scale;
    place.scale = scale;
    float width = n == 0 ? 0 : 6 * float(scale) * n - float(scale), height = 7 * float(scale);
    if (n > 0 && !fits(width, height)) {
      place.small = true;
      std::string shorter = c.label;
      shorter.erase(std::remove(shorter.begin(), shorter.end(), '+'), shorter.end());
      // Tried from fullest to shortest, and the last is kept even if it does not fit. On a circle
      // of size 12, "A+B" is 11 wide against a room of 9.6, while "AB" at 7 fits.
      for (const std::string& candidate : {c.label, shorter, c.label.substr(0, 1)}) {
        place.text = candidate;
        width = 4 * float(CharacterCount(candidate)) - 1;
        height = 5;
        if (fits(width, height)) break;
      }
    }
    const float cx = c.x / 2, cy = c.y / 2;
    place.x0 = cx - width / 2, place.y0 = cy - height / 2, place.x1 = cx + width / 2, place.y1 = cy + height / 2;
    places.push_back(std::move(place));
  }
  return places;
}

void TouchControls::Draw() {
  pictureWidth_ = std::max(1, width_ / 2);
  pictureHeight_ = std::max(1, height_ / 2);
  // Starts from a fully transparent picture each time, so nothing of the previous one shows
  // through. Positions are kept in drawable pixels and halved as they are drawn.
  pixels_.assign(size_t(pictureWidth_) * size_t(pictureHeight_), 0);
  TouchCanvas canvas{pixels_.data(), pictureWidth_, pictureHeight_};
  const int k = std::max(1, RoundHalfAway(0.5f * float(height_) / 260.0f));
  const float fk = float(k);
  const float q = opacity_;

  canvas.Circle(kWhite, stickX_ / 2, stickY_ / 2, stickRadius_ / 2, 0, 0.1f * q);
  canvas.Circle(kWhite, stickX_ / 2, stickY_ / 2, stickRadius_ / 2, 2 * fk, 0.35f * q);
  canvas.Circle(kWhite, knobX_ / 2, knobY_ / 2, 0.42f * stickRadius_ / 2, 0, (stickBits_ ? 0.55f : 0.35f) * q);

  const std::vector<LabelPlace> labels = LabelPlaces();
  std::vector<bool> held(controls_.size(), false);
  // The stick's finger has control -1 and must not be used as an index; the knob shows its state
  // through stickBits_ instead.
  for (const auto& [id, finger] : fingers_)
    if (finger.control >= 0) held[size_t(finger.control)] = true;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const Control& c = controls_[i];
    const Rgb colour = c.colour >= 0 && c.colour < 3 ? kColumns[c.colour] : kGrey;
    canvas.Circle(colour, c.x / 2, c.y / 2, c.size / 2, 0, (held[i] ? 0.65f : 0.25f) * q);
    canvas.Circle(colour, c.x / 2, c.y / 2, c.size / 2, 1.5f * fk, 0.7f * q);
    const LabelPlace& place = labels[i];
    if (place.small)
      canvas.SmallText(place.text, c.x / 2, c.y / 2, 0.85f * q);
    else
      canvas.Text(c.label, c.x / 2, c.y / 2, place.scale, 0.85f * q);
  }

  // What follows is drawn over the pad and does not use opacity_, so the panel stays readable
  // while the player turns the controls down to 0.2.
  if (!editing_) return;
  if (selection_ != kNoSelection) {
    const float sx = selection_ < 0 ? stickX_ : controls_[size_t(selection_)].x;
    const float sy = selection_ < 0 ? stickY_ : controls_[size_t(selection_)].y;
    canvas.Circle(kSelection, sx / 2, sy / 2, (SelectionSize() + 6 * fk) / 2, 2 * fk, 0.95f);
  }
  const std::vector<PanelButton> panel = Panel();
  const float left = panel.front().x, top = panel.front().y;
  const float right = panel.back().x + panel.back().w, bottom = panel.back().y + panel.back().h;
  canvas.Rect({0, 0, 0}, (left - 10 * fk) / 2, (top - 26 * fk) / 2, (right + 10 * fk) / 2, (bottom + 24 * fk) / 2,
              0.55f);
  // Divided by 4 because the midpoint is halved once more for the overlay: edges 576 and 1344 give
  // 480, the centre of a picture 960 wide.
  canvas.Text("DRAG: MOVE   PINCH: SIZE", (left + right) / 4, (top - 14 * fk) / 2, k, 0.95f);
  for (const PanelButton& b : panel) {
    canvas.Rect(b.action == kActDone ? kDoneButton : kPanelButton, b.x / 2, b.y / 2, (b.x + b.w) / 2,
                (b.y + b.h) / 2, 0.9f);
    canvas.Text(b.label, (b.x + b.w / 2) / 2, (b.y + b.h / 2) / 2, k, 1.0f);
  }
  char line[32];
  // Repeated steps of 0.1 do not add up exactly in floats, so the percentage is rounded, not cut
  // off, to keep 70 from showing as 69.
  std::snprintf(line, sizeof line, "OPACITY %d%%", RoundHalfAway(opacity_ * 100.0f));
  canvas.Text(line, (left + right) / 4, (bottom + 13 * fk) / 2, k, 0.95f);
}

}  // namespace port
