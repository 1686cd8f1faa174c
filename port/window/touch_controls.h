// port/window: what the game's window owns besides the picture itself.
//
// The on-screen pad for touch screens: a stick on the left, the game's face buttons on the right and
// MENU, ESC and START along the top. Fingers become pad bits; the player can move and resize every
// control (kept in touch_layout.ini) and the controls draw themselves into a picture of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shared/sdl/compat.h"

namespace port {

class TouchControls {
 public:
  // Where the controls ask the system for the time and for the kind of a touch device, so that tests
  // can stand in for both.
  struct Platform {
    std::function<uint64_t()> nowMs;                  // milliseconds, monotonic
    std::function<int(uint64_t touchId)> deviceType;  // 0 for a touch screen
  };

  struct Face {
    uint16_t bits = 0;
    std::string label;  // upper case, at most 6 bytes
  };

  struct Control {
    float x = 0, y = 0;  // centre, drawable pixels
    float size = 0;      // radius now, drawable pixels
    uint16_t bits = 0;   // pad bits a finger on it holds
    std::string label;
    int colour = -1;  // 0, 1, 2 a colour column; -1 grey
    bool menu = false;
    bool escape = false;  // while held it is also the menu's back button
    bool face = false;    // the face cluster shares one label size
    std::string name;     // its key in the layout file
    float baseSize = 0;   // the radius the layout computed
  };

  struct Finger {
    int control = -1;  // -1 the stick
    int framesHeld = 0;
  };

  // A short tap that has ended but must still be seen by the game for a few reads.
  struct Pulse {
    uint16_t bits = 0;
    int readsLeft = 0;
  };

  // One remembered control: centre as fractions of the drawable, size as a multiple of its own.
  struct Placement {
    float x = 0, y = 0, size = 1;
  };

  struct PanelButton {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, drawable pixels
    std::string label;
    int action = 0;
  };

  // Panel actions.
  static constexpr int kActDone = 1, kActReset = 2, kActSizeDown = 3, kActSizeUp = 4, kActOpacityDown = 5,
                       kActOpacityUp = 6;
  // Menu button flags of Menu().
  static constexpr int kMenuConfirm = 0x10, kMenuBack = 0x20;
  // Selection values besides a control index.
  static constexpr int kNoSelection = -2, kStick = -1;

  TouchControls();
  explicit TouchControls(Platform platform);

  // ---- Play (touch_controls.cpp) ----
  void Layout(int width, int height, const recomp::sdl::FRect& picture);
  void SetMode(int mode);  // 0 automatic, 1 on, 2 off
  // True when the event was the controls' own; the window then leaves it alone.
  bool Event(const recomp::sdl::Event& event);
  // Left-button mouse events as a finger, when NEMRECOMP_TOUCH_MOUSE asked for it.
  bool MouseEvent(const recomp::sdl::Event& event, recomp::sdl::Window* window);
  int Hit(float x, float y) const;
  uint16_t Read(bool menuOpen);
  int Menu() const;
  bool TakeMenuPress();
  bool TakeEscPress();

  // ---- The layout file and editing (touch_layout.cpp) ----
  void SetFolder(const std::string& settingsPath);
  void EditStart();
  void EditDone();
  std::vector<PanelButton> Panel() const;
  void EditAct(int action);
  bool EditEvent(const recomp::sdl::Event& event);
  void Apply();
  Placement Remember(int index);
  Placement Resize(int index, float size);
  void Save() const;
  // The layout file's lines applied over what is held: a bad line is skipped, the rest still count.
  void ReadLayout(std::string_view text);
  // What Save writes.
  std::string LayoutText() const;

  // ---- The overlay picture (touch_overlay.cpp) ----
  // False when nothing changed since the last call; on true, `pixels` is the new overlay (premultiplied
  // RGBA, red in the low byte), empty when nothing is to be shown.
  bool TakePicture(std::vector<uint32_t>& pixels, int& width, int& height);
  // Where each control's label goes in the overlay picture (its pixels), in the controls' order: the
  // bitmap font at the largest scale its group allows; where even scale 1 would spill out of the
  // circle, the small capitals, and on the smallest circles the label without its "+" signs or its
  // first letter alone.
  struct LabelPlace {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int scale = 1;
    bool small = false;
    std::string text;
  };
  std::vector<LabelPlace> LabelPlaces() const;
  void Draw();

  // ---- What tests and the window look at ----
  bool Shown() const { return shown_; }
  bool Faded() const { return faded_; }
  bool Editing() const { return editing_; }
  bool TouchMouse() const { return touchMouse_; }
  int Selection() const { return selection_; }
  float Opacity() const { return opacity_; }
  const std::string& LayoutFilePath() const { return layoutPath_; }
  const std::vector<Control>& Controls() const { return controls_; }
  const std::vector<Face>& Faces() const { return faces_; }
  float StickX() const { return stickX_; }
  float StickY() const { return stickY_; }
  float StickRadius() const { return stickRadius_; }
  float StickBaseRadius() const { return stickBaseRadius_; }
  float KnobX() const { return knobX_; }
  float KnobY() const { return knobY_; }
  uint16_t StickBits() const { return stickBits_; }
  const std::map<std::string, Placement>& Landscape() const { return landscape_; }
  const std::map<std::string, Placement>& Portrait() const { return portrait_; }

 private:
  uint64_t Now() const;
  bool InPortrait() const { return width_ < height_; }
  std::map<std::string, Placement>& MapInUse() { return InPortrait() ? portrait_ : landscape_; }
  const std::map<std::string, Placement>& MapInUse() const { return InPortrait() ? portrait_ : landscape_; }
  void Hide();
  void MoveStick(float x, float y);
  void FingerDown(uint64_t id, float x, float y);
  void FingerMotion(uint64_t id, float x, float y);
  void FingerUp(uint64_t id);
  void ReadLayoutFile();
  // Keeps a centre inside the drawable for a control of this radius.
  void HoldInside(float& x, float& y, float radius) const;
  float SelectionSize() const;

  Platform platform_;
  bool shown_ = false;
  bool changed_ = true;
  bool menuPress_ = false;
  bool escPress_ = false;
  int mode_ = 0;
  bool faded_ = false;
  uint64_t lastTouch_ = 0;
  int width_ = 0, height_ = 0;
  recomp::sdl::FRect picture_{0, 0, 0, 0};
  float stickX_ = 0, stickY_ = 0;
  float stickRadius_ = 0;
  float knobX_ = 0, knobY_ = 0;
  std::vector<Control> controls_;
  std::vector<Face> faces_;
  std::map<uint64_t, Finger> fingers_;
  std::vector<Pulse> pulses_;
  uint16_t stickBits_ = 0;
  uint16_t lastRead_ = 0;
  uint16_t stickRepeatBits_ = 0;
  int stickRepeatCount_ = 0;
  float stickBaseRadius_ = 0;
  bool stickPlaced_ = false;
  std::map<std::string, Placement> landscape_, portrait_;
  float opacity_ = 1.0f;
  std::string layoutPath_;
  bool editing_ = false;
  int selection_ = kNoSelection;
  struct Point {
    float x = 0, y = 0;
  };
  std::map<uint64_t, Point> editFingers_;
  uint64_t dragFinger_ = 0;
  Point dragOffset_;
  bool dragging_ = false;
  float pinchStartDistance_ = 0;
  float pinchStartSize_ = 0;
  bool touchMouse_ = false;
  std::vector<uint32_t> pixels_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
};

}  // namespace port
