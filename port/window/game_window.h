// The game in a window: start-up with its presenter, audio and gamepads, the pass repeated until the
// player quits (events, fixed keys, pads, frames at the chosen speed or an online match's frame,
// sound, the picture, pacing), the menu, the CRT set-up screen and a match's waiting screen in place
// of the game, and the orderly end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/window/frame_pacer.h"
#include "port/window/presenter.h"
#include "port/window/sound_sink.h"
#include "port/window/touch_controls.h"
#include "port/window/window_clock.h"
#include "port/window/window_diagnostics.h"
#include "port/window/window_notes.h"
#include "port/window/window_port.h"
#include "shared/input/binding_table.h"
#include "shared/input/controller_slots.h"
#include "shared/crt/crt_setup.h"
#include "shared/menu/menu.h"
#include "shared/sdl/arcade_screen.h"
#include "shared/sdl/compat.h"

namespace port {

class Online;
class Port;

// What the window runs on; each part can be replaced by a test.
struct WindowSetup {
  WindowClock* clock = nullptr;           // null: SDL's clock
  PresenterMaker* presenters = nullptr;   // null: this build's presenters
  // Opens the audio device; null when it cannot be opened (the platform layer's LastError says why). Unset: the
  // default playback device.
  std::function<std::unique_ptr<SoundOut>()> openSound;
  std::optional<WindowDiagnostics> diagnostics;  // unset: from the environment
  // Whether the display paces the frames this pass; unset: the arcade screen decides.
  std::function<bool()> displayPaces;
  // Shows a message box over the window (kMessageWarning or kMessageInformation); unset: SDL's
  // own, which waits for the player.
  std::function<void(uint32_t flags, const std::string& title, const std::string& text)> showMessage;
  // The size of the display a new window opens on, in window units; false when unknown. Unset: the
  // primary display's.
  std::function<bool(int& width, int& height)> displaySize;
};

// SDL's message box kinds.
inline constexpr uint32_t kMessageWarning = 0x20;
inline constexpr uint32_t kMessageInformation = 0x40;

class GameWindow {
 public:
  GameWindow(WindowPort& port, WindowSetup setup = {});
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // SDL, the window and its presenter, audio, gamepads, touch controls. 0, or 1 when SDL or the
  // first window cannot start.
  int Start();
  // One pass; false once the loop has ended.
  bool Pass();
  // Releases everything Start made, in order.
  void Finish();

  // ---- What tests look at ----
  recomp::sdl::Window* Window() const { return window_; }
  Presenter* CurrentPresenter() const { return presenter_.get(); }
  const std::string& PresetPath() const { return presetPath_; }
  // The flags the window was last made with.
  uint64_t FlagsAsked() const { return flagsAsked_; }
  bool Paced() const { return paced_; }
  uint64_t PassCount() const { return pass_; }
  // The loop ended because the window could not be made again.
  bool Failed() const { return failed_; }
  const FramePacer& Pacer() const { return pacer_; }
  const WindowNotes& Notes() const { return notes_; }
  bool IsPaused() const { return paused_; }
  int WindowScaleUsed() const { return scale_; }
  const std::vector<int16_t>& Samples() const { return samples_; }
  TouchControls& Touch() { return touch_; }
  // The menu's picture as last drawn.
  const std::vector<uint32_t>& MenuBuffer() const { return menuBuffer_; }
  uint32_t MenuWidth() const { return menuWidth_; }
  uint32_t MenuHeight() const { return menuHeight_; }
  // Sound bytes handed to the device and their FNV-1a, for comparing with the headless run's.
  uint64_t QueuedBytes() const { return queuedBytes_; }
  uint64_t QueuedHash() const { return queuedHash_; }

  bool MakeWindow(int width, int height, uint64_t flags);
  // Shows a black picture with the HUD (the start note) before the first frame.
  void ShowFirstPicture();
  void CloseWindow();
  void ToggleMenu();
  // Fits the menu's background to the picture's place in the window and draws the menu anew.
  void FitMenuBackground();

 private:
  void ChangePreset();
  void FollowCrtBoard();
  void RunScriptedKeys();
  void RunScriptedWord(const std::string& word);
  void PushKey(recomp::sdl::Scancode key);
  void TakeEvents();
  void FixedKey(const recomp::sdl::Event& event);
  void GamepadButton(const recomp::sdl::Event& event);
  bool PointerToMenu(const recomp::sdl::Event& event);
  void ReadInput();
  void CrtSetupPass();
  void GamePass();
  void MenuPass();
  void ShowScreenPicture(const uint32_t* pixels, int width, int height);
  void PresentGame();
  void RefreshTouchOverlay();
  void FollowBorderless();
  void QueueSamples();
  // Online play: the start, the waiting screen's pass (true when it took the pass), the match's
  // frame (false when the pass ends early), the match page as the HUD's panel, and the leave.
  void StartOnline();
  bool OnlineWaitPass();
  bool OnlineFrame();
  void FollowMatchPanel();
  void DrawMatchPanel(uint32_t* pixels, int width, int height);
  void LeaveOnline();
  void ShowMessage(uint32_t flags, const std::string& text);
  bool OutputSize(int& width, int& height) const;
  // Where a picture goes in the output: the GPU path's own rule for its frames (and on a CRT for
  // every picture), else the player's display features.
  recomp::sdl::FRect PictureRect(int outputWidth, int outputHeight, float width, float height, bool shaded) const;
  void HandGpuPictureSettings();
  // The window keeps the GPU path's picture aspect while it is a plain window.
  void FollowGpuAspect();
  recomp::sdl::FRect MenuRect() const;
  bool KeyBoundToGame(int scancode) const;
  bool IsFrameStepKey(int scancode) const;
  bool ButtonPlaysGame(int button) const;
  unsigned StateBindingPresses(const uint8_t* keys);
  std::string HotkeyConflictText(recomp::Hotkey hotkey) const;
  void PlayerPadPointers(recomp::sdl::Gamepad* out[recomp::kMaxPlayers]) const;
  bool Offline() const { return online_ == nullptr; }
  bool MenuOpen() { return port_.GameMenu().menu.open; }

  WindowPort& port_;
  WindowClock& clock_;
  PresenterMaker& presenters_;
  std::function<std::unique_ptr<SoundOut>()> openSound_;
  std::function<bool()> displayPaces_;
  std::function<void(uint32_t, const std::string&, const std::string&)> showMessage_;
  std::function<bool(int&, int&)> displaySize_;
  WindowDiagnostics diag_;
  WindowOptions options_;
  bool sdlStarted_ = false;

  // The window and its presenter.
  recomp::sdl::Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  std::string presetPath_;
  uint64_t flagsAsked_ = 0;
  int shaderSeen_ = 0;
  bool paced_ = false;
  int scale_ = 3;

  // Sound.
  std::unique_ptr<SoundOut> sound_;
  std::vector<int16_t> samples_;
  bool muteApplied_ = false;
  uint64_t queuedBytes_ = 0, queuedHash_ = 0;

  // Input.
  const recomp::Bindings& bindings_;
  recomp::BindTable table_;
  recomp::ControllerSlots slots_;
  std::vector<recomp::sdl::Gamepad*> gamepads_;
  int playerPads_[4] = {-1, -1, -1, -1};
  bool gamepadsChanged_ = true;
  uint16_t keptOut_ = 0, previousPad1_ = 0;
  uint16_t publishedPads_[2] = {0, 0};
  bool chordHeld_ = false, quitHeld_ = true;
  std::array<bool, 4> stateHeld_{true, true, true, true};
  recomp::MenuRepeat menuRepeat_;
  TouchControls touch_;

  // The CRT output and its set-up screen.
  recomp::sdl::ArcadeScreen arcade_;
  recomp::sdl::CrtGeometry geometry_;
  recomp::CrtSetup crtSetup_;
  bool crtLook_ = false;
  uint32_t crtReportedWidth_ = 0, crtReportedHeight_ = 0;
  double crtReportedPeriod_ = 0;
  bool crtCandidateSeen_ = false;
  recomp::sdl::ArcadeBoard crtCandidate_;
  int crtStableCount_ = 0;

  // Online play, for a match; null otherwise.
  Online* online_ = nullptr;
  static constexpr int kWaitStopped = -2;  // the player stopped the match's setting up

  // The pass.
  uint64_t pass_ = 0;
  bool keepRunning_ = true;
  bool ended_ = false;
  bool failed_ = false;
  bool paused_ = false, stepOne_ = false;
  FramePacer pacer_;
  uint64_t lastActivityMs_ = 0;
  bool cursorShown_ = true;
  WindowNotes notes_;
  WindowLog windowLog_;
  SpeedLog speedLog_;
  uint64_t loopStartNs_ = 0;
  std::optional<bool> borderlessSeen_;
  std::optional<float> aspectSeen_;

  // Pictures.
  std::vector<uint32_t> picture_;
  uint32_t pictureWidth_ = 0, pictureHeight_ = 0;
  uint64_t shownSerial_ = 0, hudSerial_ = 0;
  bool menuDirty_ = false;
  std::vector<uint32_t> menuBackground_, menuBuffer_;
  uint32_t menuWidth_ = 0, menuHeight_ = 0;
  // The picture the menu opened over, as the game left it: the background is made again from it
  // whenever the window's size or density changes.
  std::vector<uint32_t> menuPicture_;
  uint32_t menuPictureWidth_ = 0, menuPictureHeight_ = 0;
  bool menuShotWritten_ = false;
  // The match page over the running game: installed as the HUD's panel, its drawing kept until the
  // menu changes.
  bool panelInstalled_ = false;
  uint64_t menuSerial_ = 0, panelSerial_ = 0;
  std::vector<uint32_t> panel_;
  int panelWidth_ = 0, panelHeight_ = 0;
  std::vector<uint32_t> overlay_;
  int overlayWidth_ = 0, overlayHeight_ = 0;
  bool overlayUploaded_ = false;
  // The overlay is taken away while the menu is open, so no button lies over its rows.
  bool overlayHeldBack_ = false;
};

// The windowed run of the game program: 0 after the player quit, 1 when SDL or the first window
// cannot start.
int RunWindowed(WindowPort& port, WindowSetup setup = {});
int RunWindowed(Port& port);

}  // namespace port
