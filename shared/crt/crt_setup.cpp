/*
 * Runs the CRT adjustment screen: events step an edited geometry, which the drawing shows at once,
 * while the CRT output gets it only after the steps have settled. Three copies of the geometry
 * carry this: the one to return to on cancel, the one being edited and the one last handed over.
 * CrtSetupEvent only reports a keep or cancel; the caller must then call CloseCrtSetup, and must
 * call ApplySettledCrtSetup regularly in between for changes to show on the CRT.
 */
#include "shared/crt/crt_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "shared/menu/menu_draw.h"

namespace recomp {

namespace {

// Red sits in the lowest byte, so kRed is 0xFF3C3CFF.
constexpr uint32_t Opaque(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (b << 16) | (g << 8) | r; }

constexpr uint32_t kBlack = Opaque(0, 0, 0);
constexpr uint32_t kGrid = Opaque(70, 70, 70);
constexpr uint32_t kWhite = Opaque(255, 255, 255);
constexpr uint32_t kRed = Opaque(255, 60, 60);
constexpr uint32_t kGrey = Opaque(170, 170, 170);

constexpr int kGridStep = 16;
constexpr int kCornerSize = 12;
constexpr int kCrossArm = 12;
// Seven lines of kLineStep, 77, plus 4 above and 4 below; a new line of text needs this raised
// too.
constexpr int kPanelHeight = 85;
constexpr int kLineStep = 11;

// One event sets a single field: a direction by 1 or -1, or the reset.
struct Step {
  int width, across, down;
  bool reset;
};

// Anything but a key press is read as a gamepad button, so the caller must pass only those two
// event types. Key repeats are accepted, which lets a held key go on stepping.
bool StepFor(const sdl::Event& event, Step& step) {
  step = {};
  if (event.type == sdl::kEventKeyDown) {
    switch (event.key.scancode) {
      case SDL_SCANCODE_E: step.width = 1; return true;
      case SDL_SCANCODE_Q: step.width = -1; return true;
      case SDL_SCANCODE_RIGHT: step.across = 1; return true;
      case SDL_SCANCODE_LEFT: step.across = -1; return true;
      case SDL_SCANCODE_DOWN: step.down = 1; return true;
      case SDL_SCANCODE_UP: step.down = -1; return true;
      case SDL_SCANCODE_BACKSPACE:
      case SDL_SCANCODE_DELETE: step.reset = true; return true;
      default: return false;
    }
  }
  switch (event.gamepad.button) {
    case sdl::kGamepadButtonRightShoulder: step.width = 1; return true;
    case sdl::kGamepadButtonLeftShoulder: step.width = -1; return true;
    case sdl::kGamepadButtonDpadRight: step.across = 1; return true;
    case sdl::kGamepadButtonDpadLeft: step.across = -1; return true;
    case sdl::kGamepadButtonDpadDown: step.down = 1; return true;
    case sdl::kGamepadButtonDpadUp: step.down = -1; return true;
    case sdl::kGamepadButtonWest: step.reset = true; return true;
    default: return false;
  }
}

int Clamped(int v) { return std::clamp(v, -sdl::kCrtGeometrySteps, sdl::kCrtGeometrySteps); }

// Zero is shown without a sign.
std::string Signed(int v) {
  char text[16];
  std::snprintf(text, sizeof text, v > 0 ? "+%d" : "%d", v);
  return text;
}

// Rounds down for negative values too, where plain division rounds towards zero: -5 gives -3, not
// -2. Negative values occur when the text is wider than the picture.
int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

void OpenCrtSetup(CrtSetup& setup, const sdl::CrtGeometry& inForce) {
  setup.open = true;
  // With all three equal, a cancel before any change sends no geometry to the output.
  setup.starting = setup.edited = setup.applied = inForce;
  setup.changeTime = 0;
}

CrtSetupInput CrtSetupEvent(CrtSetup& setup, const sdl::Event& event) {
  switch (event.type) {
    case sdl::kEventKeyDown: {
      const SDL_Scancode key = event.key.scancode;
      // Repeats are swallowed so that a key still held from before the screen opened cannot close
      // it; a fresh press is needed.
      if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER)
        return event.key.repeat ? CrtSetupInput::kSwallowed : CrtSetupInput::kKeep;
      if (key == SDL_SCANCODE_ESCAPE) return event.key.repeat ? CrtSetupInput::kSwallowed : CrtSetupInput::kCancel;
      break;
    }
    case sdl::kEventGamepadButtonDown:
      if (event.gamepad.button == sdl::kGamepadButtonSouth) return CrtSetupInput::kKeep;
      if (event.gamepad.button == sdl::kGamepadButtonEast || event.gamepad.button == sdl::kGamepadButtonBack)
        return CrtSetupInput::kCancel;
      break;
    // Releases, text, mouse buttons and stick movement are kept from the window while the screen
    // is open; types not listed still reach it.
    case sdl::kEventKeyUp:
    case sdl::kEventTextInput:
    case sdl::kEventMouseButtonDown:
    case sdl::kEventMouseButtonUp:
    case sdl::kEventGamepadAxisMotion:
    case sdl::kEventGamepadButtonUp:
      return CrtSetupInput::kSwallowed;
    default:
      return CrtSetupInput::kNotTaken;
  }
  Step step;
  if (!StepFor(event, step)) return CrtSetupInput::kSwallowed;
  // A reset leaves this default-constructed; otherwise each value is stepped and clamped to
  // kCrtGeometrySteps either way.
  sdl::CrtGeometry next;
  if (!step.reset)
    next = {Clamped(setup.edited.width + step.width), Clamped(setup.edited.across + step.across),
            Clamped(setup.edited.down + step.down)};
  // A step against the limit changes nothing, so it does not restart the settling wait.
  if (next == setup.edited) return CrtSetupInput::kSwallowed;
  setup.edited = next;
  // Zero would mean that no change is pending, so an event without a timestamp counts as time 1.
  setup.changeTime = event.timestampNs ? event.timestampNs : 1;
  return CrtSetupInput::kChanged;
}

// What the output needs is judged against the applied copy. If width went from 0 to 3 and settled,
// a cancel sends 0 again; if it had not settled, a cancel sends nothing and a keep sends 3. A
// cancel leaves inForce as it was.
void CloseCrtSetup(CrtSetup& setup, bool keep, sdl::CrtGeometry& inForce, sdl::ArcadeScreen& output) {
  setup.open = false;
  setup.changeTime = 0;
  if (keep) {
    sdl::SaveCrtGeometry(setup.edited);
    inForce = setup.edited;
    if (!(setup.edited == setup.applied)) output.SetGeometry(setup.edited);
    setup.applied = setup.edited;
  } else if (!(setup.starting == setup.applied)) {
    output.SetGeometry(setup.starting);
    setup.applied = setup.starting;
  }
  output.Menu();
}

bool ApplySettledCrtSetup(CrtSetup& setup, uint64_t now, sdl::ArcadeScreen& output) {
  // The time must come from the same clock as the event timestamps. An event can be stamped later
  // than the caller's reading, and the unsigned difference would then wrap to a huge wait. A
  // change at 2.0 s is due at 2.5 s, but another at 2.3 s moves that to 2.8 s.
  if (setup.changeTime == 0 || now < setup.changeTime || now - setup.changeTime < kCrtSetupSettleNs) return false;
  // Stepping away and back within the wait ends on the applied value, so the output is not
  // disturbed.
  if (setup.edited == setup.applied) return false;
  setup.applied = setup.edited;
  setup.changeTime = 0;
  output.SetGeometry(setup.applied);
  return true;
}

void DrawCrtSetup(const CrtSetup& setup, uint32_t* pixels, int w, int h) {
  if (!pixels || w <= 0 || h <= 0) return;
  port::PixelView view{pixels, w, h};
  std::fill(pixels, pixels + size_t(w) * size_t(h), kBlack);
  if (w > kGridStep)
    for (int x = kGridStep; x < w; x += kGridStep) BlendRect(view, kGrid, x, 0, x + 1, h);
  if (h > kGridStep)
    for (int y = kGridStep; y < h; y += kGridStep) BlendRect(view, kGrid, 0, y, w, y + 1);
  BlendRect(view, kWhite, 0, 0, w, 1);
  BlendRect(view, kWhite, 0, h - 1, w, h);
  BlendRect(view, kWhite, 0, 0, 1, h);
  BlendRect(view, kWhite, w - 1, 0, w, h);
  // Drawn after the white border so that the corner blocks cover it.
  BlendRect(view, kRed, 0, 0, kCornerSize, kCornerSize);
  BlendRect(view, kRed, w - kCornerSize, 0, w, kCornerSize);
  BlendRect(view, kRed, 0, h - kCornerSize, kCornerSize, h);
  BlendRect(view, kRed, w - kCornerSize, h - kCornerSize, w, h);
  const int cx = w / 2, cy = h / 2;
  // Far bounds are exclusive, so the extra 1 gives each arm 12 dots on both sides of the centre
  // dot.
  BlendRect(view, kRed, cx, cy - kCrossArm, cx + 1, cy + kCrossArm + 1);
  BlendRect(view, kRed, cx - kCrossArm, cy, cx + kCrossArm + 1, cy + 1);

  const sdl::CrtGeometry& g = setup.edited;
  const std::string lines[] = {
      "CRT PICTURE",
      "Width " + Signed(g.width) + "   Across " + Signed(g.across) + "   Down " + Signed(g.down),
      "D-pad / arrows: move it",
      "LB RB / Q E: narrower, wider",
      "A / Enter: keep   B / Esc: cancel",
      "X / Delete: back to 0",
      "For every game on this computer",
  };
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, TextChars(line) * 6);
  // Characters are 6 dots wide: a widest line of 33 gives 198 + 12 = 210, which puts left at 55 on
  // a 320-wide picture.
  const int panelWidth = widest + 12;
  const int left = FloorHalf(w - panelWidth);
  // Ends the panel 16 rows above the middle, clear of the cross that starts 12 above it. At height
  // 480 top is 139; at 240 it would be 19, so the minimum of 20 applies.
  const int top = std::max(int(std::floor(h / 2.0 - 16 - kPanelHeight)), 20);
  BlendRect(view, kBlack, left, top, left + panelWidth, top + kPanelHeight);
  // The count must match the lines array. Each line is centred by itself, and the title and values
  // are white to stand out from the key help.
  for (int i = 0; i < 7; ++i) {
    const int x = FloorHalf(w - TextChars(lines[i]) * 6);
    port::DrawTextLines(view, i < 2 ? kWhite : kGrey, lines[i].c_str(), float(x), float(top + 4 + kLineStep * i), 1.0f,
                        float(w));
  }
}

}  // namespace recomp
