// One pass of the window loop: the CRT board, the scripted keys, events and the fixed keys, the
// held input turned into pad words, then the game's frames, the menu or the CRT set-up screen.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/fnv1a.h"
#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/game_side/hud.h"
#include "console/video/gpu.h"
#include "port/netplay/online.h"
#include "shared/png/png.h"
#include "port/window/fullscreen.h"
#include "port/window/game_window.h"
#include "port/window/touch_shot.h"
#include "shared/sdl/pad_input.h"

namespace port {

namespace sdl = recomp::sdl;

namespace {

// Drives the window: GameWindow::Pass is called once per turn of the loop until it returns false,
// and it fixes the order of the work. Settings and the CRT board are brought up to date first,
// then scripted words push their events, TakeEvents drains the queue and ReadInput publishes the
// pads, so a scripted key takes effect in the pass that pushed it. After that one screen owns the
// rest of the pass. The steps share members rather than arguments: paused_ and stepOne_ steer the
// frame count, menuDirty_ asks for a menu redraw, and keptOut_ holds back buttons that are still
// down from the menu.
constexpr uint16_t kPadUp = 0x1000, kPadDown = 0x2000, kPadLeft = 0x4000, kPadRight = 0x8000;
// About half of a stick's travel (16000 of 32767); ReadInput holds sticks and axis bindings to the
// same limit.
constexpr int kStickThreshold = 16000;
constexpr uint64_t kCursorHideMs = 2000;
constexpr int kCrtStablePasses = 30;
constexpr uint64_t kCrtModeFromFrame = 300;
// The position in this list is the bit StateBindingPresses sets: save 1, load 2, previous slot 4,
// next slot 8. The flags go straight to StateAction, so a new order here changes what a press
// does.
constexpr const char* kStateBindings[4] = {"state_save", "state_load", "state_slot_prev", "state_slot_next"};

bool IsMouseEvent(uint32_t type) { return type >= sdl::kEventMouseMotion && type <= sdl::kEventMouseWheel; }

}  // namespace

// Returns false once the run is over and keeps doing so, because ended_ is set and tested first. A
// quit asked for during a pass clears keepRunning_, so that pass still finishes and the next call
// ends the run.
bool GameWindow::Pass() {
  if (ended_ || !keepRunning_ || port_.QuitRequested() ||
      (options_.frames != 0 && port_.Frame() >= options_.frames)) {
    ended_ = true;
    return false;
  }
  // The pointer hides after two seconds without use, except over the screens it works.
  const uint64_t nowMs = clock_.NowMs();
  // Counts the start of the run as use, so the two seconds begin at the first pass.
  if (pass_ == 0) lastActivityMs_ = nowMs;
  bool wantCursor = true;
  // These screens keep renewing the time of last use, so the pointer stays for a full two seconds
  // after they close.
  if (MenuOpen() || crtSetup_.open)
    lastActivityMs_ = nowMs;
  else
    wantCursor = nowMs - lastActivityMs_ < kCursorHideMs;
  if (wantCursor != cursorShown_) {
    sdl::ShowCursor(wantCursor);
    cursorShown_ = wantCursor;
  }

  const int shader = nemrecomp::FeatureValue("display_shader");
  // Counted up before the scripted keys are looked at, so the call that finds pass_ at 0 runs the
  // words given for pass 1.
  ++pass_;
  if (shader != shaderSeen_) {
    shaderSeen_ = shader;
    ChangePreset();
    // ChangePreset can end the run, and then nothing further in this pass may touch the window.
    if (ended_) return false;
  }

  // Only the rate is used here; width is there because ScreenMode fills both.
  uint32_t width = 320;
  double rate = 0;
  port_.ScreenMode(width, rate, false);
  pacer_.FollowRate(rate);
  if (nemrecomp::FeatureValue("crt_output") > 0 && window_) FollowCrtBoard();

  crtLook_ = diag_.crtLook || arcade_.OnArcade(window_);
  // When displayPaces_ is set its answer replaces the arcade's. GamePass reads the result to
  // choose between the display's timing and the pacer's own wait.
  bool paced = arcade_.Paced(window_, CrtChoices(), false, false);
  if (displayPaces_) paced = window_ && displayPaces_();
  if (paced != paced_ && window_) {
    paced_ = paced;
    if (presenter_) presenter_->SetPaced(paced);
  }
  HandGpuPictureSettings();
  recomp::Menu& menu = port_.GameMenu().menu;
  // The look changes how the menu is drawn, so a picture drawn with the old one has to be made
  // again.
  if (menu.crt != crtLook_) {
    menu.crt = crtLook_;
    menuDirty_ = true;
  }

  keepRunning_ = true;
  // About twice a second: the first save of a run without --backup says that it goes with the run
  // (a match's save memory is the match's, and goes with it anyway).
  if (pass_ % 30 == 0 && !online_ && port_.ScratchRun() && port_.SavedSomething()) notes_.ScratchSave("SAVED");
  RunScriptedKeys();
  if (diag_.log) {
    const std::string text = WindowLogText(MenuOpen(), paused_, port_.GameMenu().Rate().label, menu.slot,
                                           notes_.Text());
    const std::string line =
        windowLog_.Line(pass_, port_.Frame(), double(clock_.NowNs() - loopStartNs_) / 1e6, text);
    if (!line.empty()) std::fputs(line.c_str(), stderr);
  }
  TakeEvents();
  // While a movie plays, the held input is left unread and nothing is published from here; events
  // are still taken.
  if (!options_.moviePlays) ReadInput();

  // The gain is set only when the choice differs from what was last applied.
  if (sound_ && port_.GameMenu().muted != muteApplied_) {
    sound_->SetGain(port_.GameMenu().muted ? 0.0f : 1.0f);
    muteApplied_ = port_.GameMenu().muted;
  }
  if (port_.TakeTouchEditRequest()) touch_.EditStart();
  // The menu closes first, as the set-up screen takes its place; the crtSetup_.open test below
  // then acts in this same pass.
  if (port_.TakeCrtSetupRequest()) {
    menu.open = false;
    recomp::OpenCrtSetup(crtSetup_, geometry_);
  }
  // OnlineWaitPass returning true means it has used up the pass, so neither the game nor the menu
  // runs.
  if (online_ && online_->waitState != 1 && OnlineWaitPass()) return true;
  if (crtSetup_.open) {
    CrtSetupPass();
    return true;
  }
  FollowMatchPanel();
  // During a match the menu is its page over the running game.
  if (!MenuOpen() || port_.GameMenu().matchMode)
    GamePass();
  else
    MenuPass();
  return true;
}

// Moves the CRT's board to the game's rate, but only after that rate has held for a while, so a
// short change of mode does not remake the CRT's mode. A board that already has the rate is handed
// over at once, since then only the width can differ.
void GameWindow::FollowCrtBoard() {
  uint32_t w = 0, h = 0;
  port_.ConsolePictureSize(w, h);
  const double period = pacer_.Period();
  uint32_t fixedWidth = 352;
  double fixedRate = 0;
  port_.ScreenMode(fixedWidth, fixedRate, true);
  // Printed only when the size or the period changes, not on each pass. The period is in
  // nanoseconds, hence 1e9 / period for frames a second.
  if (w != crtReportedWidth_ || h != crtReportedHeight_ || period != crtReportedPeriod_) {
    crtReportedWidth_ = w;
    crtReportedHeight_ = h;
    crtReportedPeriod_ = period;
    std::fprintf(stderr,
                 "crt: the Nembra's picture is %ux%u at %.3f frames a second (frame %llu); the CRT's mode at %.3f Hz\n",
                 w, h, 1e9 / period, (unsigned long long)port_.Frame(), fixedRate);
  }
  sdl::ArcadeBoard candidate;
  candidate.width = int(fixedWidth);
  candidate.rate = fixedRate;
  if (!crtCandidateSeen_) {
    crtCandidateSeen_ = true;
    crtCandidate_ = candidate;
  }
  // The count stops at kCrtStablePasses. A new rate sets it to 0, so it takes 30 more passes at
  // exactly that rate before the mode may change; one differing pass starts the wait again.
  if (candidate.rate == crtCandidate_.rate) {
    crtStableCount_ = std::min(crtStableCount_ + 1, kCrtStablePasses);
  } else {
    crtCandidate_ = candidate;
    crtStableCount_ = 0;
  }
  if (candidate.rate == arcade_.Board().rate) {
    // Needs no waiting, as the rate is the one the board has.
    arcade_.SetBoard(window_, candidate);
  } else if (crtStableCount_ >= kCrtStablePasses && port_.Frame() >= kCrtModeFromFrame) {
    const bool made = arcade_.SetBoard(window_, candidate);
    std::fprintf(stderr, "crt: the CRT's mode for %.3f Hz from frame %llu%s\n", candidate.rate,
                 (unsigned long long)port_.Frame(), made ? ": made again" : " (not on the CRT's mode: none made)");
  }
}

// ---- Scripted keys ----------------------------------------------------------------------------

void GameWindow::RunScriptedKeys() {
  for (const ScriptedKey& key : diag_.keys)
    if (key.pass == pass_) RunScriptedWord(key.word);
}

// Queues a key press with no release. It acts through FixedKey and the other event handlers;
// ReadInput looks at the keyboard's state, which a queued event does not change.
void GameWindow::PushKey(sdl::Scancode key) {
  sdl::Event e;
  e.type = sdl::kEventKeyDown;
  e.windowId = sdl::WindowId(window_);
  e.key.scancode = key;
  e.key.down = true;
  sdl::PushEvent(e);
}

// Runs one word of the script. Pointer and key words become queued events and so pass through the
// same handlers as real ones, while the others act at once. Every word but QUIT also reaches the
// key lookup at the end, which pushes nothing for an unknown scancode.
void GameWindow::RunScriptedWord(const std::string& word) {
  if (word == "QUIT") {
    keepRunning_ = false;
    return;
  }
  auto begins = [&](const char* prefix) { return word.rfind(prefix, 0) == 0; };
  const uint32_t windowId = sdl::WindowId(window_);
  // These three prefixes are all six characters long, which is what substr(6) relies on.
  if (begins("MOUSE=") || begins("CLICK=") || begins("RIGHT=")) {
    float x = 0, y = 0;
    ScriptedPoint(word.substr(6), x, y);
    sdl::Event e;
    e.type = sdl::kEventMouseMotion;
    e.windowId = windowId;
    e.mouse.x = x;
    e.mouse.y = y;
    sdl::PushEvent(e);
    // A click follows a motion to the same point, so the pointer is there before the button goes
    // down.
    if (!begins("MOUSE=")) {
      sdl::Event b;
      b.type = sdl::kEventMouseButtonDown;
      b.windowId = windowId;
      b.mouse.button = begins("CLICK=") ? sdl::kMouseButtonLeft : sdl::kMouseButtonRight;
      b.mouse.down = true;
      b.mouse.clicks = 1;
      b.mouse.x = x;
      b.mouse.y = y;
      sdl::PushEvent(b);
    }
  } else if (begins("DOWN=") || begins("DRAG=") || begins("UP=")) {
    float x = 0, y = 0;
    ScriptedPoint(word.substr(word.find('=') + 1), x, y);
    sdl::Event e;
    e.windowId = windowId;
    e.mouse.x = x;
    e.mouse.y = y;
    if (begins("DRAG=")) {
      e.type = sdl::kEventMouseMotion;
      // The motion says that the left button is held, which tells a drag from a plain MOUSE= move.
      e.mouse.state = sdl::kMouseButtonLeftMask;
    } else {
      e.type = begins("DOWN=") ? sdl::kEventMouseButtonDown : sdl::kEventMouseButtonUp;
      e.mouse.button = sdl::kMouseButtonLeft;
      e.mouse.down = begins("DOWN=");
      e.mouse.clicks = 1;
    }
    sdl::PushEvent(e);
  } else if (word == "EDITTOUCH") {
    port_.RequestTouchEdit();
  } else if (begins("TOUCHSHOT=")) {
    // The overlay as it stands now, even when no picture has been shown since it last changed.
    RefreshTouchOverlay();
    if (!overlay_.empty()) WriteTouchShot(word.substr(10), overlay_, overlayWidth_, overlayHeight_);
  } else if (begins("FEATURE=") && word.size() >= 9) {
    // The search starts after the prefix, to find the second equals sign. In
    // FEATURE=display_shader=2 it is at 22, so the name is the 14 characters from 8 and the value
    // is 2. A value that is no number becomes 0. Pass has already read display_shader by now, so a
    // new preset is taken up in the next pass.
    const size_t equals = word.find('=', 8);
    if (equals != std::string::npos)
      nemrecomp::SetFeatureValue(word.substr(8, equals - 8), std::atoi(word.c_str() + equals + 1));
  } else if (begins("SHOT=")) {
    const std::string path = word.substr(5);
    std::vector<uint32_t> kept;
    int w = 0, h = 0;
    // Takes what the window shows where it can: the menu as last drawn, then the OpenGL read-back,
    // and the port's own shot when there is neither or the read-back fails.
    if (MenuOpen() && !menuBuffer_.empty())
      WritePng(path, menuBuffer_.data(), menuWidth_, menuHeight_);
    else if (presenter_ && presenter_->Kind() == PresenterKind::kOpenGl && presenter_->ReadBack(kept, w, h))
      WritePng(path, kept.data(), uint32_t(w), uint32_t(h));
    else
      port_.SaveShot(path);
  }
  if (begins("MENUKEYS=")) {
    for (size_t i = 9; i < word.size(); ++i) {
      const unsigned bit = ScriptedMenuBit(word[i]);
      // The menu is tested again for each letter, as the key before may have closed it.
      if (bit && MenuOpen()) {
        port_.MenuAct(port_.GameMenu().Press(bit));
        menuDirty_ = true;
      }
    }
  } else if (begins("MENUSHOT=")) {
    port_.SaveShot(word.substr(9));
  }
  const sdl::Scancode key = ScriptedKeyScancode(word);
  if (key != sdl::kScancodeUnknown) PushKey(key);
}

// ---- Events -----------------------------------------------------------------------------------

std::string GameWindow::HotkeyConflictText(recomp::Hotkey hotkey) const {
  if (hotkey.key != 0 && KeyBoundToGame(hotkey.key)) return "That key plays the game.";
  if (hotkey.button != -1 && ButtonPlaysGame(hotkey.button)) return "That button plays the game.";
  return "";
}

// Empties the queue, offering each event to one taker after another: the CRT set-up screen, the
// touch controls, a menu row listening for a hotkey, the hotkeys themselves, then the fixed keys
// and the rest. A taker that uses the event ends its way with continue, so the order decides who
// wins.
void GameWindow::TakeEvents() {
  sdl::Event e;
  Menu& menu = port_.GameMenu();
  while (sdl::PollEvent(e)) {
    // Mouse events made from touches don't count as use of the pointer, so a finger on the screen
    // does not bring it up.
    if (IsMouseEvent(e.type) && e.mouse.which != sdl::kTouchMouseId) {
      lastActivityMs_ = clock_.NowMs();
      if (!cursorShown_) {
        sdl::ShowCursor(true);
        cursorShown_ = true;
      }
    }
    if (crtSetup_.open) {
      if (e.type == sdl::kEventKeyDown || e.type == sdl::kEventGamepadButtonDown) {
        const recomp::CrtSetupInput input = recomp::CrtSetupEvent(crtSetup_, e);
        if (input == recomp::CrtSetupInput::kKeep || input == recomp::CrtSetupInput::kCancel)
          recomp::CloseCrtSetup(crtSetup_, input == recomp::CrtSetupInput::kKeep, geometry_, arcade_);
        // Input the screen did not take goes on to the handlers below.
        if (input != recomp::CrtSetupInput::kNotTaken) continue;
      } else if (e.type == sdl::kEventKeyUp || e.type == sdl::kEventTextInput ||
                 e.type == sdl::kEventMouseButtonDown || e.type == sdl::kEventMouseButtonUp ||
                 e.type == sdl::kEventGamepadAxisMotion || e.type == sdl::kEventGamepadButtonUp) {
        continue;
      }
    }
    if (touch_.Event(e)) continue;
    // With the menu open the mouse belongs to the menu, unless the touch controls are being
    // edited.
    if (!(menu.menu.open && !touch_.Editing()) && touch_.MouseEvent(e, window_)) continue;
    if (menu.HotkeyListen(e, [this](recomp::Hotkey h) { return HotkeyConflictText(h); })) {
      menuDirty_ = true;
      continue;
    }
    // Hotkeys rest while the menu is open. An empty text means the event was no hotkey, and it
    // goes on.
    if (!menu.menu.open) {
      std::string text = menu.HotkeyPress(e);
      if (!text.empty()) {
        // The cast matters: toupper is undefined for a negative char.
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        notes_.Show(text);
        continue;
      }
    }
    switch (e.type) {
      case sdl::kEventQuit:
        keepRunning_ = false;
        port_.KeepPicture();
        break;
      case sdl::kEventWindowPixelSizeChanged:
        // Has the overlay handed to the presenter again for the new size.
        overlayUploaded_ = false;
        // The background was scaled for the old size. A match has no frozen picture to refit.
        if (menu.menu.open && !online_ && !menuPicture_.empty()) FitMenuBackground();
        break;
      case sdl::kEventKeyDown:
        FixedKey(e);
        break;
      case sdl::kEventMouseMotion:
      case sdl::kEventMouseButtonDown:
      case sdl::kEventMouseWheel:
        if (menu.menu.open && !menu.matchMode) PointerToMenu(e);
        break;
      case sdl::kEventGamepadButtonDown:
        GamepadButton(e);
        break;
      case sdl::kEventGamepadAdded:
        // A pad that fails to open is left out. ReadInput deals the pads out to the players when
        // it sees gamepadsChanged_.
        if (sdl::Gamepad* pad = sdl::OpenGamepad(e.gamepad.which)) {
          gamepads_.push_back(pad);
          gamepadsChanged_ = true;
        }
        break;
      case sdl::kEventGamepadRemoved:
        for (auto it = gamepads_.begin(); it != gamepads_.end(); ++it)
          if (sdl::GamepadId(*it) == e.gamepad.which) {
            sdl::CloseGamepad(*it);
            // erase makes the iterator invalid, so the loop has to be left straight after it.
            gamepads_.erase(it);
            gamepadsChanged_ = true;
            break;
          }
        break;
      default:
        break;
    }
  }
}

// The keys with a fixed meaning, tested in order; a branch that knows its key returns even when it
// does nothing, so the key can't fall through to a later one. Tab, P and O give way when the
// game's bindings use them.
void GameWindow::FixedKey(const recomp::sdl::Event& e) {
  const sdl::Scancode key = e.key.scancode;
  const bool repeat = e.key.repeat;
  const bool open = MenuOpen();
  Menu& menu = port_.GameMenu();
  const bool menuKey = key == sdl::kScancodeEscape || key == sdl::kScancodeF1 || key == sdl::kScancodeAcBack ||
                       (key == sdl::kScancodeTab && !KeyBoundToGame(sdl::kScancodeTab));
  if (menuKey) {
    // A held key would otherwise open and close the menu over and over.
    if (repeat) return;
    if (touch_.Editing())
      touch_.EditDone();
    else
      ToggleMenu();
    return;
  }
  if ((key == sdl::kScancodeP && !KeyBoundToGame(sdl::kScancodeP)) || key == sdl::kScancodeF4) {
    if (!repeat && !open && Offline()) paused_ = !paused_;
    return;
  }
  // Repeats are let through, so holding the key keeps changing the speed.
  if (key == sdl::kScancodeMinus || key == sdl::kScancodeEquals) {
    if (!Offline()) return;
    menu.Faster(key == sdl::kScancodeMinus ? -1 : 1);
    notes_.Show(notes_.SpeedNote());
    menuDirty_ = true;
    return;
  }
  if (key == sdl::kScancodeF12) {
    if (!repeat && !open) notes_.Show(port_.Screenshot());
    return;
  }
  if (key == sdl::kScancodeF6 || key == sdl::kScancodeF7) {
    // In the menu only the selected slot moves; over the running game the step goes through
    // StateAction, and not during a match.
    if (open) {
      menu.menu.slot = StepSlot(menu.menu.slot, menu.menu.config.slots, key == sdl::kScancodeF7);
      menuDirty_ = true;
    } else if (Offline()) {
      notes_.StateAction(key == sdl::kScancodeF6 ? kSlotBefore : kSlotAfter);
    }
    return;
  }
  // ReadInput ignores the bound keys while Alt is down, so Alt+Return does not also press a game
  // button.
  if (key == sdl::kScancodeF11 || (key == sdl::kScancodeReturn && (sdl::ModifierState() & sdl::kModAlt))) {
    SetFullscreen(window_, !InFullscreen(window_), arcade_);
    return;
  }
  // What follows changes the running game, so it needs the menu closed and no match.
  if (open || !Offline()) return;
  // F2 passes true and F3 false, F5 saves and F9 loads. A frame step pauses the game and asks for
  // one frame, so the first press on a running game also stops it.
  if (key == sdl::kScancodeF2 || key == sdl::kScancodeF3)
    notes_.ResetPointAction(key == sdl::kScancodeF2);
  else if (key == sdl::kScancodeF5 || key == sdl::kScancodeF9)
    notes_.StateAction(key == sdl::kScancodeF5 ? kStateSave : kStateLoad);
  else if (IsFrameStepKey(key))
    paused_ = stepOne_ = true;
}

// A button bound to the game does nothing else here, even one that would open the menu.
void GameWindow::GamepadButton(const recomp::sdl::Event& e) {
  const int button = e.gamepad.button;
  if (ButtonPlaysGame(button)) return;
  if (sdl::MenuButton(button)) {
    ToggleMenu();
  } else if (button == sdl::kGamepadButtonRightStick && !MenuOpen() && Offline()) {
    // One button does both jobs: with no reset point yet it acts as F2 does, and afterwards as F3.
    notes_.ResetPointAction(!port_.HasResetPoint());
  }
}

// ---- Bindings ---------------------------------------------------------------------------------

bool GameWindow::KeyBoundToGame(int scancode) const {
  for (int p = 0; p < 2 && p < bindings_.players; ++p)
    for (int i = 0; i < bindings_.count; ++i)
      if (table_.keys[p][i] == scancode) return true;
  return false;
}

// F8 steps in any case. O steps only when no binding uses it and the game's menuKey hook, which
// may be null, does not claim it.
bool GameWindow::IsFrameStepKey(int scancode) const {
  if (scancode == sdl::kScancodeF8) return true;
  if (scancode != sdl::kScancodeO) return false;
  const auto claims = nemrecomp::TheGame()->menuKey;
  return !KeyBoundToGame(sdl::kScancodeO) && !(claims && claims());
}

// A row that also names an axis is not counted, so its button stays free for the window.
bool GameWindow::ButtonPlaysGame(int button) const {
  for (int p = 0; p < bindings_.players; ++p)
    for (int i = 0; i < bindings_.count; ++i)
      if (table_.pads[p][i].button == button && table_.pads[p][i].axis < 0) return true;
  return false;
}

// Gives null for a player without a pad. The bounds test also covers an index left over from
// before a pad was removed.
void GameWindow::PlayerPadPointers(sdl::Gamepad* out[recomp::kMaxPlayers]) const {
  for (int p = 0; p < recomp::kMaxPlayers; ++p) {
    const int index = playerPads_[p];
    out[p] = index >= 0 && size_t(index) < gamepads_.size() ? gamepads_[index] : nullptr;
  }
}

// Returns the state bindings that went down since the last call. It must run on every input pass,
// even with the menu open, or a key held while the menu closes would look like a new press.
unsigned GameWindow::StateBindingPresses(const uint8_t* keys) {
  sdl::Gamepad* pads[recomp::kMaxPlayers];
  PlayerPadPointers(pads);
  unsigned flags = 0;
  for (int b = 0; b < 4; ++b) {
    const int index = BindingIndex(bindings_, kStateBindings[b]);
    const bool held = index >= 0 && sdl::BindingHeld(table_, bindings_, index, keys, sdl::kScancodeCount, pads);
    if (held && !stateHeld_[b]) flags |= 1u << b;
    stateHeld_[b] = held;
  }
  return flags;
}

// ---- Held input -------------------------------------------------------------------------------

void GameWindow::ReadInput() {
  int keyCount = 0;
  const uint8_t* keys = sdl::KeyboardState(keyCount);
  const bool alt = (sdl::ModifierState() & sdl::kModAlt) != 0;
  uint16_t pad[2] = {0, 0};
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < bindings_.count; ++i) {
      const int key = table_.keys[p][i];
      // Key 0 marks an empty binding, and the upper bound keeps the index inside SDL's array.
      if (!alt && key > 0 && key < keyCount && keys[key]) pad[p] |= bindings_.buttons[i].pad_bits;
    }
  // Players are matched to pads by identity, and only when a pad came or went. This has to happen
  // before playerPads_ is used below.
  if (gamepadsChanged_) {
    std::vector<std::string> identities;
    for (sdl::Gamepad* g : gamepads_) identities.push_back(sdl::GamepadIdentity(sdl::GamepadId(g)));
    recomp::ChoosePlayerPads(slots_, identities, 2, playerPads_);
    gamepadsChanged_ = false;
  }
  sdl::Gamepad* players[recomp::kMaxPlayers];
  PlayerPadPointers(players);
  for (int p = 0; p < 2; ++p) {
    const int index = playerPads_[p];
    if (index < 0 || size_t(index) >= gamepads_.size()) continue;
    sdl::Gamepad* g = gamepads_[index];
    for (int i = 0; i < bindings_.count; ++i) {
      const recomp::PadInput in = table_.pads[p][i];
      // A binding may be a button or an axis; an axis counts only in its positive direction.
      if ((in.button >= 0 && sdl::GamepadButton(g, in.button)) || (in.axis >= 0 && sdl::GamepadAxis(g, in.axis) > kStickThreshold))
        pad[p] |= bindings_.buttons[i].pad_bits;
    }
    // The left stick doubles as the directions, whatever the bindings say. SDL's Y axis grows
    // downwards, so a negative value is up.
    const int x = sdl::GamepadAxis(g, sdl::kGamepadAxisLeftX), y = sdl::GamepadAxis(g, sdl::kGamepadAxisLeftY);
    if (x < -kStickThreshold) pad[p] |= kPadLeft;
    if (x > kStickThreshold) pad[p] |= kPadRight;
    if (y < -kStickThreshold) pad[p] |= kPadUp;
    if (y > kStickThreshold) pad[p] |= kPadDown;
  }
  touch_.SetMode(nemrecomp::FeatureValue("touch_controls"));
  pad[0] |= touch_.Read(MenuOpen());
  if (touch_.TakeMenuPress()) ToggleMenu();
  // TakeEscPress stands first so that the press is used up even with the menu open, where it does
  // nothing.
  if (touch_.TakeEscPress() && !MenuOpen()) ToggleMenu();

  const int quit = BindingIndex(bindings_, "quit");
  const bool quitHeld = quit >= 0 && sdl::BindingHeld(table_, bindings_, quit, keys, 512, players);
  // Acts on the press alone; holding the binding does not ask again.
  if (quitHeld && !quitHeld_) {
    port_.KeepPicture();
    port_.RequestQuit();
  }
  quitHeld_ = quitHeld;
  const unsigned stateFlags = StateBindingPresses(keys);
  if (stateFlags && !MenuOpen() && Offline()) notes_.StateAction(stateFlags);

  // Player 1's buttons that went down since the last pass: held now and not held then.
  uint16_t newPresses = pad[0] & ~previousPad1_;
  bool chord = false;
  for (int p = 0; p < 2; ++p) {
    const int index = playerPads_[p];
    if (index < 0 || size_t(index) >= gamepads_.size()) continue;
    chord = chord || (sdl::GamepadButton(gamepads_[index], sdl::kGamepadButtonStart) &&
                      sdl::GamepadButton(gamepads_[index], sdl::kGamepadButtonBack));
  }
  // Start and Back together toggle the menu once. The buttons down at that moment go into
  // keptOut_, and newPresses is cleared so that the chord does not cancel a confirmation.
  if (chord && !chordHeld_) {
    ToggleMenu();
    keptOut_ = pad[0];
    newPresses = 0;
  }
  // The top four pad bits become menu bits 1 up, 2 down, 4 left and 8 right: 0x9000, up and right,
  // gives 9.
  const unsigned menuBits = sdl::MenuHeld(keys, gamepads_.data(), int(gamepads_.size())) | unsigned(touch_.Menu()) |
                            unsigned((pad[0] >> 12) & 0xF);
  nemrecomp::LookInput& look = nemrecomp::Look();
  uint16_t gamePad1 = 0, gamePad2 = 0;
  if (MenuOpen()) {
    const unsigned pressed = chord ? 0 : menuRepeat_.Step(menuBits);
    if (pressed) {
      port_.MenuAct(port_.GameMenu().Press(pressed));
      menuDirty_ = true;
    } else if (newPresses) {
      // A button that means nothing to the menu still withdraws a pending confirmation.
      port_.GameMenu().menu.CancelConfirmation();
      menuDirty_ = true;
    }
    look = {};
    // MenuAct may just have closed the menu. The button that chose the row is then still down and
    // must not reach the game.
    keptOut_ = MenuOpen() ? 0 : pad[0];
  } else {
    // Keeps the repeat state in step while the menu is closed, so a direction held as it opens is
    // not a new press.
    menuRepeat_.held = menuBits;
    menuRepeat_.count = 0;
    // Look keys that the game's bindings use are left out, so one key does not do two things.
    auto held = [&](sdl::Scancode k) { return !alt && k < keyCount && keys[k] && !KeyBoundToGame(k) ? 1.0f : 0.0f; };
    float x = held(sdl::kScancodeL) - held(sdl::kScancodeJ);
    float y = held(sdl::kScancodeK) - held(sdl::kScancodeI);
    const float z = held(sdl::kScancodeU) - held(sdl::kScancodeO);
    for (sdl::Gamepad* g : gamepads_) {
      float rx = float(sdl::GamepadAxis(g, sdl::kGamepadAxisRightX)) / 32767.0f;
      float ry = float(sdl::GamepadAxis(g, sdl::kGamepadAxisRightY)) / 32767.0f;
      // Drops the small offsets of a stick at rest. All the pads are added together, so the sum is
      // clamped afterwards.
      if (std::abs(rx) < 0.2f) rx = 0;
      if (std::abs(ry) < 0.2f) ry = 0;
      x += rx;
      y += ry;
    }
    look.x = std::clamp(x, -1.0f, 1.0f);
    look.y = std::clamp(y, -1.0f, 1.0f);
    look.z = z;
    // A kept-out button is freed once it is let go. With 0x0030 kept out and 0x0010 still held,
    // 0x0010 stays blocked; after a pass without it, the next press goes through.
    keptOut_ &= pad[0];
    gamePad1 = pad[0] & ~keptOut_;
    gamePad2 = pad[1];
  }
  // With the menu open both words are 0, so the game sees its buttons released.
  port_.PublishPads(gamePad1, gamePad2);
  publishedPads_[0] = gamePad1;
  publishedPads_[1] = gamePad2;
  previousPad1_ = pad[0];
  chordHeld_ = chord;
}

// ---- The game pass ----------------------------------------------------------------------------

void GameWindow::GamePass() {
  shownSerial_ = ~uint64_t(0);
  notes_.Standing(paused_, IsFrameStepKey(sdl::kScancodeO), !KeyBoundToGame(sdl::kScancodeP));
  const Menu::Speed rate = port_.GameMenu().Rate();
  const int due = pacer_.FramesDue(rate.numerator, rate.denominator, paused_, stepOne_, touch_.Editing());
  port_.SetPaused(paused_);
  if (online_) {
    // Online play runs the match's frames itself, one a pass when the other side's inputs allow.
    if (!OnlineFrame()) {
      // The step request ends here too, as this way out skips the one at the end.
      stepOne_ = false;
      return;
    }
  } else {
    // With no frame run, samples from an earlier pass must not be queued again.
    if (due == 0) samples_.clear();
    for (int i = 0; i < due; ++i) {
      // Tested before each frame, as several may be due: at frame 99 with a limit of 100 and three
      // due, one runs.
      if (port_.QuitRequested() || (options_.frames != 0 && port_.Frame() >= options_.frames)) break;
      port_.RunFrame();
    }
  }
  QueueSamples();
  arcade_.WorkDone();
  if (nemrecomp::video::Gpu* gpu = port_.GpuPath()) {
    // The screens that replace the game leave the GPU path's overlay on.
    gpu->overlayShown = false;
    FollowGpuAspect();
    port_.UpdateHud();
  }
  PresentGame();
  if (diag_.speedLog) {
    const std::string line = speedLog_.Pass(clock_.NowNs(), port_.Frame(), pacer_.Period());
    if (!line.empty()) std::fputs(line.c_str(), stderr);
  }
  if (window_) FollowBorderless();
  stepOne_ = false;
  if (options_.unthrottled) return;
  // Here the display has set the timing, so the pacer takes its deadline from the arcade and does
  // not wait itself.
  if (paced_) {
    pacer_.TakeDeadline(arcade_.Shown());
    return;
  }
  arcade_.BoardPace(crtLook_);
  pacer_.Wait(clock_);
}

// Resizes the window when the picture's shape changes, keeping the height: 480 lines at 16:9 give
// a width of 853. The first call only notes the shape, so the starting size stands.
void GameWindow::FollowGpuAspect() {
  const nemrecomp::video::Gpu* gpu = port_.GpuPath();
  if (!gpu || !window_) return;
  if (!aspectSeen_) aspectSeen_ = gpu->aspect;
  if (gpu->aspect == *aspectSeen_) return;
  // Noted before the fullscreen test, so a change made in fullscreen does not resize the window
  // later.
  aspectSeen_ = gpu->aspect;
  if (InFullscreen(window_) || (sdl::WindowFlags(window_) & sdl::kWindowMaximized)) return;
  int w = 0, h = 0;
  sdl::WindowUnitSize(window_, w, h);
  sdl::SetWindowSize(window_, int(float(h) * gpu->aspect + 0.5f), h);
}

void GameWindow::QueueSamples() {
  const Menu::Speed rate = port_.GameMenu().Rate();
  const bool full = rate.numerator == rate.denominator;
  if (diag_.log && sound_ && full && !samples_.empty() &&
      (!options_.unthrottled || sound_->Queued() <= kUnthrottledQueueCap)) {
    // The hash runs on from block to block, so it depends on the samples and not on how the passes
    // divided them.
    if (queuedBytes_ == 0) queuedHash_ = nemrecomp::kFnvOffset;
    const size_t bytes = samples_.size() * sizeof(int16_t);
    queuedHash_ = nemrecomp::Fnv1a(samples_.data(), bytes, queuedHash_);
    queuedBytes_ += bytes;
  }
  QueueSound(samples_, sound_.get(), full, options_.unthrottled);
}

// Applies a changed borderless choice by leaving fullscreen and going back in. The state is read
// before leaving it; a window that was not fullscreen stays as it is.
void GameWindow::FollowBorderless() {
  const bool wanted = BorderlessWanted();
  // Tests whether a value has been noted at all, not whether it is true.
  if (!borderlessSeen_) borderlessSeen_ = wanted;
  if (wanted == *borderlessSeen_) return;
  const bool full = InFullscreen(window_);
  SetFullscreen(window_, false, arcade_);
  SetFullscreen(window_, full, arcade_);
  borderlessSeen_ = wanted;
}

}  // namespace port
