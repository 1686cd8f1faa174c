// The platform layer both programs stand on: the shapes, names and numbers of the newer SDL the
// window, menu and launcher code is written against, given over the SDL2 this system ships with.
// The game window names SDL's own types and keys only through this layer. The launcher still uses
// the SDL2 types whose meaning never changed directly (SDL_Window*, SDL_Renderer*, SDL_Texture*,
// SDL_Surface*, SDL_Rect, SDL_FRect, scancodes, SDL_GL_*): they are the types named here.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace recomp::sdl {

// ---- SDL's own types under the layer's names ---------------------------------------------------

// Aliases, not wrappers: a Window* is the SDL_Window* every function below takes.
using Window = SDL_Window;
using Renderer = SDL_Renderer;
using Texture = SDL_Texture;
using Surface = SDL_Surface;
using GlContext = SDL_GLContext;
using Rect = SDL_Rect;
using FRect = SDL_FRect;  // x, y, w, h in floating-point pixels
using ScaleMode = SDL_ScaleMode;

// ---- Start-up ---------------------------------------------------------------------------------

inline constexpr uint32_t kInitAudio = 0x10;
inline constexpr uint32_t kInitVideo = 0x20;
inline constexpr uint32_t kInitGamepad = 0x2000;

// Starts the subsystems. Gamepad face buttons are made positional first (south, east, west, north),
// whatever the pad's printed labels say.
bool Init(uint32_t flags);

// Before Init: keeps the program out of the Dock and the application switcher on macOS; elsewhere
// it does nothing.
void RunAsBackgroundApp();

// ---- Time (time.cpp) --------------------------------------------------------------------------

// Nanoseconds since an arbitrary start, monotonic.
uint64_t TicksNS();
// Milliseconds since SDL started.
uint64_t TicksMS();
// Waits at least ns nanoseconds and rarely much more: sleeps to just before the deadline, then
// yields until it has passed. Never returns early.
void DelayPrecise(uint64_t ns);

// ---- Events (events.cpp) ----------------------------------------------------------------------

inline constexpr uint32_t kEventQuit = 0x100;
inline constexpr uint32_t kEventWindowShown = 0x202;
inline constexpr uint32_t kEventWindowHidden = 0x203;
inline constexpr uint32_t kEventWindowExposed = 0x204;
inline constexpr uint32_t kEventWindowMoved = 0x205;
inline constexpr uint32_t kEventWindowResized = 0x206;
inline constexpr uint32_t kEventWindowPixelSizeChanged = 0x207;
inline constexpr uint32_t kEventWindowMinimized = 0x209;
inline constexpr uint32_t kEventWindowMaximized = 0x20A;
inline constexpr uint32_t kEventWindowRestored = 0x20B;
inline constexpr uint32_t kEventWindowMouseEnter = 0x20C;
inline constexpr uint32_t kEventWindowMouseLeave = 0x20D;
inline constexpr uint32_t kEventWindowFocusGained = 0x20E;
inline constexpr uint32_t kEventWindowFocusLost = 0x20F;
inline constexpr uint32_t kEventWindowCloseRequested = 0x210;
inline constexpr uint32_t kEventWindowHitTest = 0x211;
inline constexpr uint32_t kEventWindowIccProfileChanged = 0x212;
inline constexpr uint32_t kEventWindowDisplayChanged = 0x213;
inline constexpr uint32_t kEventKeyDown = 0x300;
inline constexpr uint32_t kEventKeyUp = 0x301;
inline constexpr uint32_t kEventTextEditing = 0x302;
inline constexpr uint32_t kEventTextInput = 0x303;
inline constexpr uint32_t kEventKeymapChanged = 0x304;
inline constexpr uint32_t kEventMouseMotion = 0x400;
inline constexpr uint32_t kEventMouseButtonDown = 0x401;
inline constexpr uint32_t kEventMouseButtonUp = 0x402;
inline constexpr uint32_t kEventMouseWheel = 0x403;
inline constexpr uint32_t kEventJoystickAxisMotion = 0x600;
inline constexpr uint32_t kEventJoystickHatMotion = 0x602;
inline constexpr uint32_t kEventJoystickButtonDown = 0x603;
inline constexpr uint32_t kEventJoystickButtonUp = 0x604;
inline constexpr uint32_t kEventJoystickAdded = 0x605;
inline constexpr uint32_t kEventJoystickRemoved = 0x606;
inline constexpr uint32_t kEventGamepadAxisMotion = 0x650;
inline constexpr uint32_t kEventGamepadButtonDown = 0x651;
inline constexpr uint32_t kEventGamepadButtonUp = 0x652;
inline constexpr uint32_t kEventGamepadAdded = 0x653;
inline constexpr uint32_t kEventGamepadRemoved = 0x654;
inline constexpr uint32_t kEventGamepadRemapped = 0x655;
inline constexpr uint32_t kEventFingerDown = 0x700;
inline constexpr uint32_t kEventFingerUp = 0x701;
inline constexpr uint32_t kEventFingerMotion = 0x702;
// Never produced here: the system ends a cancelled touch with a finger-up event.
inline constexpr uint32_t kEventFingerCanceled = 0x703;
inline constexpr uint32_t kEventClipboardUpdate = 0x900;
inline constexpr uint32_t kEventDropFile = 0x1000;
inline constexpr uint32_t kEventUser = 0x8000;

// The mouse id of mouse events made from touches, and the touch id of finger events made from the
// mouse by the touch controls.
inline constexpr uint32_t kTouchMouseId = 0xFFFFFFFFu;
inline constexpr uint64_t kMouseTouchId = 0xFFFFFFF0u;

using JoystickId = int32_t;
// No joystick: the platform numbers its joysticks from 0, so 0 names a real one.
inline constexpr JoystickId kNoJoystick = -1;

// ---- Keys and mouse buttons (events.cpp) -------------------------------------------------------

// Keys by their place on the keyboard, in SDL2's numbering (which event records carry).
using Scancode = SDL_Scancode;
inline constexpr Scancode kScancodeUnknown = SDL_SCANCODE_UNKNOWN;
inline constexpr Scancode kScancodeA = SDL_SCANCODE_A;
inline constexpr Scancode kScancodeE = SDL_SCANCODE_E;
inline constexpr Scancode kScancodeI = SDL_SCANCODE_I;
inline constexpr Scancode kScancodeJ = SDL_SCANCODE_J;
inline constexpr Scancode kScancodeK = SDL_SCANCODE_K;
inline constexpr Scancode kScancodeL = SDL_SCANCODE_L;
inline constexpr Scancode kScancodeO = SDL_SCANCODE_O;
inline constexpr Scancode kScancodeP = SDL_SCANCODE_P;
inline constexpr Scancode kScancodeU = SDL_SCANCODE_U;
inline constexpr Scancode kScancodeReturn = SDL_SCANCODE_RETURN;
inline constexpr Scancode kScancodeEscape = SDL_SCANCODE_ESCAPE;
inline constexpr Scancode kScancodeTab = SDL_SCANCODE_TAB;
inline constexpr Scancode kScancodeMinus = SDL_SCANCODE_MINUS;
inline constexpr Scancode kScancodeEquals = SDL_SCANCODE_EQUALS;
inline constexpr Scancode kScancodeF1 = SDL_SCANCODE_F1;
inline constexpr Scancode kScancodeF2 = SDL_SCANCODE_F2;
inline constexpr Scancode kScancodeF3 = SDL_SCANCODE_F3;
inline constexpr Scancode kScancodeF4 = SDL_SCANCODE_F4;
inline constexpr Scancode kScancodeF5 = SDL_SCANCODE_F5;
inline constexpr Scancode kScancodeF6 = SDL_SCANCODE_F6;
inline constexpr Scancode kScancodeF7 = SDL_SCANCODE_F7;
inline constexpr Scancode kScancodeF8 = SDL_SCANCODE_F8;
inline constexpr Scancode kScancodeF9 = SDL_SCANCODE_F9;
inline constexpr Scancode kScancodeF10 = SDL_SCANCODE_F10;
inline constexpr Scancode kScancodeF11 = SDL_SCANCODE_F11;
inline constexpr Scancode kScancodeF12 = SDL_SCANCODE_F12;
inline constexpr Scancode kScancodeAcBack = SDL_SCANCODE_AC_BACK;
// How many places the keyboard state has.
inline constexpr int kScancodeCount = SDL_NUM_SCANCODES;

// Either Alt key, in the modifier bits of a key event and of ModifierState.
inline constexpr uint16_t kModAlt = KMOD_ALT;

// Mouse buttons as a button event names them, and the left one's bit in a motion's held mask.
inline constexpr uint8_t kMouseButtonLeft = SDL_BUTTON_LEFT;
inline constexpr uint8_t kMouseButtonMiddle = SDL_BUTTON_MIDDLE;
inline constexpr uint8_t kMouseButtonRight = SDL_BUTTON_RIGHT;
inline constexpr uint32_t kMouseButtonLeftMask = SDL_BUTTON_LMASK;

// The keyboard's held keys now, one byte a scancode, count places; valid while SDL runs.
const uint8_t* KeyboardState(int& count);
// The modifier keys held now (kModAlt ...).
uint16_t ModifierState();

// One event. Only the record that belongs to the type is filled; the others stay zero.
struct Event {
  uint32_t type = 0;
  uint64_t timestampNs = 0;
  uint32_t windowId = 0;
  struct Window {
    int32_t data1 = 0, data2 = 0;  // the new size or place, where the event has one
  } window;
  struct Key {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    int32_t keycode = 0;
    uint16_t mod = 0;
    bool down = false;
    bool repeat = false;
  } key;
  char text[32] = {};  // text input, NUL-terminated UTF-8
  struct Mouse {
    uint32_t which = 0;
    float x = 0, y = 0;        // pointer position in window coordinates
    float xrel = 0, yrel = 0;  // motion only
    uint32_t state = 0;        // motion: the held buttons' mask
    uint8_t button = 0;        // press and release
    bool down = false;
    uint8_t clicks = 0;
    float wheelX = 0, wheelY = 0;  // wheel: fractional steps, positive away from the player
    bool flipped = false;          // wheel: the system reports natural scrolling
  } mouse;
  struct Gamepad {
    JoystickId which = 0;  // instance id, also for "added"
    uint8_t button = 0;  // also the hat of a hat motion
    uint8_t hat = 0;     // a hat motion's bits
    bool down = false;
    uint8_t axis = 0;
    int16_t value = 0;
  } gamepad;
  struct Finger {
    uint64_t touchId = 0;
    uint64_t fingerId = 0;
    float x = 0, y = 0, dx = 0, dy = 0;  // normalised to the window, 0..1
    float pressure = 0;
  } finger;
  std::string file;  // a dropped file's path
};

// Takes the next pending event, translated; false when none is left. Events without a counterpart
// in the numbering above are passed over.
bool PollEvent(Event& event);
// Waits up to ms milliseconds for the next event, then as PollEvent; false when none came.
bool WaitEventTimeout(Event& event, int ms);
// Puts a made-up event in the queue, as the system would send it: keys (scancode, key code,
// modifiers, down), text input, mouse motion (the window id, x, y, the held buttons' mask) and
// buttons (the window id, x, y, button, down). False for other kinds or when the queue refuses it.
bool PushEvent(const Event& event);

// What kind of device a touch id names: 0 a touch screen, 1 or 2 a trackpad, -1 unknown.
int TouchDeviceType(uint64_t touchId);

// Shows or hides the mouse pointer; false when the system refused.
bool ShowCursor(bool shown);
bool CursorShown();

// ---- Windows and displays (window.cpp) --------------------------------------------------------

inline constexpr uint64_t kWindowFullscreen = 0x1;
inline constexpr uint64_t kWindowOpenGl = 0x2;
inline constexpr uint64_t kWindowOccluded = 0x4;
inline constexpr uint64_t kWindowHidden = 0x8;
inline constexpr uint64_t kWindowBorderless = 0x10;
inline constexpr uint64_t kWindowResizable = 0x20;
inline constexpr uint64_t kWindowMinimized = 0x40;
inline constexpr uint64_t kWindowMaximized = 0x80;
inline constexpr uint64_t kWindowMouseGrabbed = 0x100;
inline constexpr uint64_t kWindowInputFocus = 0x200;
inline constexpr uint64_t kWindowMouseFocus = 0x400;
inline constexpr uint64_t kWindowExternal = 0x800;
inline constexpr uint64_t kWindowHighPixelDensity = 0x2000;
inline constexpr uint64_t kWindowMouseCapture = 0x4000;
inline constexpr uint64_t kWindowAlwaysOnTop = 0x10000;
inline constexpr uint64_t kWindowKeyboardGrabbed = 0x100000;

// Display ids count from 1; 0 means none.
using DisplayId = uint32_t;

struct DisplayMode {
  DisplayId display = 0;
  int w = 0, h = 0;                 // in pixels
  float pixelDensity = 1.0f;        // always 1 here
  float refreshRate = 0.0f;         // Hz; whole numbers here, 0 when unknown
  int refreshNumerator = 0;         // Hz
  int refreshDenominator = 0;       // 1, or 0 when the rate is unknown
};

// A window of w by h window units at an undefined place. FULLSCREEN alone means full screen on the
// desktop's own mode; bits the system has no counterpart for are dropped.
SDL_Window* CreateWindow(const char* title, int w, int h, uint64_t flags);
// Destroys the window and forgets what this layer kept about it.
void DestroyWindow(SDL_Window* window);
uint64_t WindowFlags(SDL_Window* window);

// Full screen in the kind last chosen with SetFullscreenMode: a set mode (exclusive) or the desktop.
bool SetFullscreen(SDL_Window* window, bool on);
// A mode makes full screen exclusive in that mode; null makes it desktop full screen. Takes effect at
// once when the window is in full screen.
bool SetFullscreenMode(SDL_Window* window, const DisplayMode* mode);
// The exclusive mode; none while full screen is the desktop kind.
std::optional<DisplayMode> FullscreenMode(SDL_Window* window);

// Setters whose outcome the window system decides; SyncWindow waits for it.
bool SetWindowBordered(SDL_Window* window, bool bordered);
bool SetWindowSize(SDL_Window* window, int w, int h);
// The smallest size the player can give the window, in window coordinates.
bool SetWindowMinimumSize(SDL_Window* window, int w, int h);
bool SetWindowPosition(SDL_Window* window, int x, int y);
bool MaximizeWindow(SDL_Window* window);
bool RestoreWindow(SDL_Window* window);
// Waits up to 100 ms, reading events, until the window shows every state asked for since the last
// call. False on time-out, for example without a window manager; the caller goes on either way.
bool SyncWindow(SDL_Window* window);

// The window's size in window units; false when the system cannot tell.
bool WindowUnitSize(SDL_Window* window, int& w, int& h);
// The window's size in pixels, and its place in window units; zero and false without a window.
bool WindowPixelSize(SDL_Window* window, int& w, int& h);
bool WindowPosition(SDL_Window* window, int& x, int& y);
// The id event records name the window by; 0 without a window.
uint32_t WindowId(SDL_Window* window);
void SetWindowTitle(SDL_Window* window, const char* title);
// The window system keeps its own copy of the picture; the caller still frees the surface.
void SetWindowIcon(SDL_Window* window, SDL_Surface* icon);

// Pixels per window unit; 1 when unknown.
float WindowPixelDensity(SDL_Window* window);

std::vector<DisplayId> Displays();
DisplayId PrimaryDisplay();
DisplayId DisplayForWindow(SDL_Window* window);
std::optional<DisplayMode> DesktopMode(DisplayId display);
bool DisplayBounds(DisplayId display, SDL_Rect& bounds);
// The display's full-screen modes, largest first.
std::vector<DisplayMode> FullscreenModes(DisplayId display);
// How much larger than usual the desktop draws its content; 1 when unknown.
float DisplayContentScale(DisplayId display);
// The window position that centres a window on the display (for x and y alike).
constexpr int CenteredOn(DisplayId display) {
  return int(0x2FFF0000u | (display == 0 ? 0u : display - 1u));
}

// What the code that picks a display or a mode asks of the displays, so that tests can hand it a
// made-up set of screens.
class DisplayQuery {
 public:
  virtual ~DisplayQuery() = default;
  virtual std::vector<DisplayId> Displays() const = 0;
  virtual DisplayId PrimaryDisplay() const = 0;
  virtual std::optional<DisplayMode> DesktopMode(DisplayId display) const = 0;
  virtual std::vector<DisplayMode> FullscreenModes(DisplayId display) const = 0;
};
// The real displays.
const DisplayQuery& SystemDisplays();

// ---- Gamepads (gamepad.cpp) -------------------------------------------------------------------

// Button numbers by position; names "a" ... "touchpad" in this order.
inline constexpr int kGamepadButtonInvalid = -1;
inline constexpr int kGamepadButtonSouth = 0;
inline constexpr int kGamepadButtonEast = 1;
inline constexpr int kGamepadButtonWest = 2;
inline constexpr int kGamepadButtonNorth = 3;
inline constexpr int kGamepadButtonBack = 4;
inline constexpr int kGamepadButtonGuide = 5;
inline constexpr int kGamepadButtonStart = 6;
inline constexpr int kGamepadButtonLeftStick = 7;
inline constexpr int kGamepadButtonRightStick = 8;
inline constexpr int kGamepadButtonLeftShoulder = 9;
inline constexpr int kGamepadButtonRightShoulder = 10;
inline constexpr int kGamepadButtonDpadUp = 11;
inline constexpr int kGamepadButtonDpadDown = 12;
inline constexpr int kGamepadButtonDpadLeft = 13;
inline constexpr int kGamepadButtonDpadRight = 14;
inline constexpr int kGamepadButtonMisc1 = 15;
inline constexpr int kGamepadButtonRightPaddle1 = 16;
inline constexpr int kGamepadButtonLeftPaddle1 = 17;
inline constexpr int kGamepadButtonRightPaddle2 = 18;
inline constexpr int kGamepadButtonLeftPaddle2 = 19;
inline constexpr int kGamepadButtonTouchpad = 20;
inline constexpr int kGamepadButtonCount = 21;
// Axis numbers; names "leftx" ... "righttrigger" in this order.
inline constexpr int kGamepadAxisInvalid = -1;
inline constexpr int kGamepadAxisLeftX = 0;
inline constexpr int kGamepadAxisLeftY = 1;
inline constexpr int kGamepadAxisRightX = 2;
inline constexpr int kGamepadAxisRightY = 3;
inline constexpr int kGamepadAxisLeftTrigger = 4;
inline constexpr int kGamepadAxisRightTrigger = 5;
inline constexpr int kGamepadAxisCount = 6;

// An open gamepad; only this layer sees inside.
struct Gamepad;

// The instance ids of the connected gamepads, in the system's order.
std::vector<JoystickId> Gamepads();
// Null when no connected gamepad has this instance id or it cannot be opened.
Gamepad* OpenGamepad(JoystickId id);
void CloseGamepad(Gamepad* pad);
JoystickId GamepadId(Gamepad* pad);
bool GamepadButton(Gamepad* pad, int button);
int16_t GamepadAxis(Gamepad* pad, int axis);
// The gamepad's model as 32 hexadecimal characters; empty for an unknown id.
std::string GamepadGuidText(JoystickId id);
// The GUID text, with "-" and n + 1 appended when n earlier gamepads in Gamepads() share the GUID,
// so identical pads keep apart; empty for an unknown id.
std::string GamepadIdentity(JoystickId id);
std::string GamepadNameForId(JoystickId id);
// kGamepadButtonInvalid / kGamepadAxisInvalid for an unknown name.
int GamepadButtonFromString(const char* name);
int GamepadAxisFromString(const char* name);
// Null for a number out of range.
const char* GamepadButtonName(int button);
const char* GamepadAxisName(int axis);

// ---- Joysticks and gamepad mappings (joystick.cpp) -------------------------------------------

// An open joystick (any device, gamepad or not); only this layer sees inside.
struct Joystick;

// The hat bits of a hat motion's value.
inline constexpr int kHatUp = 1;
inline constexpr int kHatRight = 2;
inline constexpr int kHatDown = 4;
inline constexpr int kHatLeft = 8;

// Gamepad types in the newer numbering: 0 unknown, 1 standard, then the known models.
enum GamepadType : int { kGamepadTypeUnknown = 0, kGamepadTypeStandard = 1, kGamepadTypeXbox360 = 2,
                         kGamepadTypeXboxOne = 3, kGamepadTypePs3 = 4, kGamepadTypePs4 = 5, kGamepadTypePs5 = 6,
                         kGamepadTypeSwitchPro = 7, kGamepadTypeJoyConLeft = 8, kGamepadTypeJoyConRight = 9,
                         kGamepadTypeJoyConPair = 10 };

// Every connected joystick's instance id, in the system's order.
std::vector<JoystickId> Joysticks();
// Null when no connected joystick has the id or it cannot be opened; each open is closed once.
Joystick* OpenJoystick(JoystickId id);
void CloseJoystick(Joystick* joystick);
// The joystick with this id when something holds it open, else null; not to be closed.
Joystick* JoystickFromId(JoystickId id);
JoystickId JoystickIdOf(Joystick* joystick);
int JoystickButtonCount(Joystick* joystick);
int JoystickAxisCount(Joystick* joystick);
int JoystickHatCount(Joystick* joystick);
int16_t JoystickAxis(Joystick* joystick, int axis);
// The value the axis reported when the joystick appeared, when the system knows it.
std::optional<int16_t> JoystickAxisInitialState(Joystick* joystick, int axis);
// Any connected joystick's GUID text (32 lowercase hexadecimal digits) and name; empty when unknown.
std::string JoystickGuidText(JoystickId id);
std::string JoystickNameForId(JoystickId id);
// Whether a mapping makes the joystick a gamepad.
bool IsGamepad(JoystickId id);
// The mapping line in use for the joystick, empty for none.
std::string GamepadMappingForId(JoystickId id);
GamepadType GamepadTypeForId(JoystickId id);
// 1 a new mapping, 0 one replaced, -1 refused (LastError says why).
int AddGamepadMapping(const std::string& line);
// The number of lines taken, -1 when the file cannot be read.
int AddGamepadMappingsFromFile(const std::string& path);
// The platform's name: "Linux", "Windows", "Mac OS X", ...
std::string Platform();
std::string LastError();

// A joystick the program makes itself, for tests and stand-ins; its GUID comes from vendor and
// product. -1 when it cannot be attached.
struct VirtualJoystickDesc {
  int buttons = 0;
  int axes = 0;
  int hats = 0;
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::string name;
  bool gamepad = false;  // announced as a gamepad (SDL then maps it itself)
};
JoystickId AttachVirtualJoystick(const VirtualJoystickDesc& desc);
bool DetachVirtualJoystick(JoystickId id);
// Sets an input of an open virtual joystick; its event follows at the next update.
bool SetVirtualButton(Joystick* joystick, int button, bool down);
bool SetVirtualAxis(Joystick* joystick, int axis, int16_t value);
bool SetVirtualHat(Joystick* joystick, int hat, int bits);
// Lets the joysticks report what changed (events follow).
void UpdateJoysticks();

// ---- Pictures (png.cpp) -----------------------------------------------------------------------

// Decodes a PNG held in memory into a surface of pixel format ABGR8888 (bytes red, green, blue,
// alpha); null when the bytes are no picture it can read. The caller frees it with FreeSurface.
SDL_Surface* LoadPng(const void* bytes, size_t size);
void FreeSurface(SDL_Surface* surface);

// ---- 2D renderer (renderer.cpp) ---------------------------------------------------------------

// Pixel formats by their bytes in memory: XBGR8888 red, green, blue, unused; ABGR8888 with alpha.
inline constexpr uint32_t kPixelFormatXbgr8888 = SDL_PIXELFORMAT_XBGR8888;
inline constexpr uint32_t kPixelFormatAbgr8888 = SDL_PIXELFORMAT_ABGR8888;
// A texture written rarely (static) or about every frame (streaming).
inline constexpr int kTextureStatic = SDL_TEXTUREACCESS_STATIC;
inline constexpr int kTextureStreaming = SDL_TEXTUREACCESS_STREAMING;
inline constexpr ScaleMode kScaleNearest = SDL_ScaleModeNearest;
inline constexpr ScaleMode kScaleLinear = SDL_ScaleModeLinear;

SDL_Renderer* CreateRenderer(SDL_Window* window);
void DestroyRenderer(SDL_Renderer* renderer);
// Null with LastError set when the renderer refuses the format or size.
SDL_Texture* CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int w, int h);
void DestroyTexture(SDL_Texture* texture);
// Replaces the whole texture's pixels, pitch bytes a row.
bool UpdateTexture(SDL_Texture* texture, const void* pixels, int pitch);
// Ordinary alpha blending of the texture over what is drawn.
bool SetAlphaBlend(SDL_Texture* texture);
bool SetRenderDrawColor(SDL_Renderer* renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
bool RenderClear(SDL_Renderer* renderer);
void RenderPresent(SDL_Renderer* renderer);
// The whole drawn output in the format, pitch bytes a row; false when it cannot be read.
bool RenderReadPixels(SDL_Renderer* renderer, uint32_t format, void* pixels, int pitch);
bool SetRenderVSync(SDL_Renderer* renderer, int interval);
bool RenderTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* source,
                   const SDL_FRect* target);
bool CurrentRenderOutputSize(SDL_Renderer* renderer, int& w, int& h);
bool SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode);
// Blending of pictures whose colours are already multiplied by their alpha. False when the renderer
// refuses it; the caller then uploads the picture through Unpremultiply and blends normally.
bool SetPremultipliedBlend(SDL_Texture* texture);
// Divides each pixel's colours by its alpha (bytes red, green, blue, alpha), in place.
void Unpremultiply(uint32_t* pixels, size_t count);

// ---- OpenGL (gl.cpp) --------------------------------------------------------------------------

// The attributes every OpenGL window of the programs asks for: 3.3 core, double-buffered, 8 bits a
// colour channel, no depth or stencil; a debug context when asked.
void SetGlAttributes(bool debug);
SDL_GLContext CreateGlContext(SDL_Window* window);
bool MakeGlCurrent(SDL_Window* window, SDL_GLContext context);
void DestroyGlContext(SDL_GLContext context);
// After SetGlAttributes: asks the next context to be forward-compatible, in place of the debug flag.
void SetGlForwardCompatible();
// The window's drawable in pixels; left as they were without a window.
void GlDrawableSize(SDL_Window* window, int& w, int& h);
// For the current context: 0 off, 1 vertical sync. False when the driver refused.
bool SetGlSwapInterval(int interval);
void SwapGlWindow(SDL_Window* window);
// SDL's own lookup of the current driver's OpenGL functions, for a library that takes the lookup
// itself and calls it as it needs.
using GlLookup = void* (*)(const char* name);
GlLookup GlProcAddressLookup();

// ---- Desktop (desktop.cpp) --------------------------------------------------------------------

// The program's own folder and the per-user folder for its files, both with a trailing "/"; empty
// when the system cannot tell.
std::string BasePath();
std::string PrefPath(const char* org, const char* app);
bool OpenUrl(const char* url);
// Flags: 0x10 error, 0x20 warning, 0x40 information.
bool ShowSimpleMessageBox(uint32_t flags, const char* title, const char* message, SDL_Window* window);
// A message box with two buttons, the first the default for Return, the second for Escape, and no
// parent window. 1: the first was chosen, 0: the second or the box was closed, -1: no box shown.
int AskTwoWays(uint32_t flags, const char* title, const char* message, const char* first, const char* second);
// One button of a message box; the Return and Escape keys choose the buttons marked for them.
struct BoxButton {
  int id = 0;
  const char* text = nullptr;
  bool return_key = false;
  bool escape_key = false;
};
// A message box with the buttons in the given order and no parent window: the chosen button's id,
// or -1 when no box could be shown.
int AskButtons(uint32_t flags, const char* title, const char* message, const std::vector<BoxButton>& buttons);
// The system's preferred locales in its order, each as its language and, when it has one, "-" and
// its country ("pt-BR", "de").
std::vector<std::string> PreferredLocales();
// Wakes a loop waiting for events with an empty user event; safe from any thread.
void PushUserEvent();
// Puts text on the system clipboard. A copy counts only where other programs can paste it: the
// dummy and offscreen drivers keep the text inside this process, so there it is refused (false).
bool CopyToClipboard(const std::string& text);
// The clipboard's text; empty when it holds none or no video driver runs.
std::string ClipboardText();

}  // namespace recomp::sdl
