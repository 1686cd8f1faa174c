// port/menu: the port's side of the in-game menu.
//
// The game program's in-game menu: it fills the shared menu frame with this game's features and
// pages, the port's own pages, tabs, bar and action rows, the speeds and the save slots, and turns
// what the frame hands back into an action for port::Port::MenuAct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shared/menu/menu.h"
#include "shared/sdl/compat.h"


namespace recomp {

// A menu hotkey: an SDL scancode (0 = no key) or an SDL gamepad button number (-1 = no button).
struct Hotkey {
  int32_t key = 0;
  int32_t button = -1;
  bool operator==(const Hotkey&) const = default;
};

}  // namespace recomp

namespace port {

class Menu {
 public:
  // What the menu asks the port to do.
  enum Action : uint32_t {
    kActNone = 0,
    kActSaveState = 1,
    kActLoadState = 2,
    kActSetResetPoint = 3,
    kActGoToResetPoint = 4,
    kActResetGame = 5,
    kActOptionsBack = 6,
    kActExportPictures = 7,
    kActShowPicturesFolder = 8,
    kActEditTouchControls = 9,
    kActCrtPicture = 10,
    kActQuit = 11,
  };

  // A speed: numerator / denominator of the console's rate.
  struct Speed {
    const char* label;
    int numerator;
    int denominator;
  };
  static constexpr int kSpeedCount = 13;
  static constexpr int kFullSpeed = 6;
  static const Speed kSpeeds[kSpeedCount];

  // The game's features the menu offers, their order, and the ones the menu shows but never changes.
  static bool Shown(const std::string& key, const std::string& page);
  static int FeatureOrder(const std::string& key);
  static bool FeatureOrderLess(const std::string& a, const std::string& b);
  static bool Fixed(const std::string& key);
  // Shown but never changed here: a fixed feature, or one this disc cannot give.
  static bool Locked(const std::string& key);
  // Whether the CRT picture set-up screen can be reached here: it needs the CRT output (full screen
  // on a CRT in a mode the program made), which this build does not have, so its row is left out.
  static bool CrtSetupReachable();

  void Open(bool withStates);
  void Configure(bool withStates);
  // The page of an online match: the settings each side keeps for itself, mute and leaving the match.
  void OpenMatch();

  Action Press(uint32_t buttons);
  Action Buttons(uint16_t pad);
  // The frame's buttons of a pad word: the four directions, and confirm for A, B, C or start.
  static uint32_t PadFlags(uint16_t pad);
  Action ActionOf(const recomp::Menu::Chosen& chosen) const;

  // The "hotkeys" line of the settings file's "menu" section.
  void LoadHotkeys();
  static std::map<std::string, recomp::Hotkey> ParseHotkeys(const std::string& line);
  bool HotkeyListen(const recomp::sdl::Event& event, const std::function<std::string(recomp::Hotkey)>& name);
  std::string HotkeyPress(const recomp::sdl::Event& event);

  Speed Rate() const;
  void Faster(int steps);
  void SetFullSpeed();
  void ConfigureSpeeds();
  std::string SlotLine(int slot);

  // Sentences the window adds to features' descriptions for this run (a presenter it lacks), by key.
  std::map<std::string, std::string> remarks;
  bool touchEditing = false;
  bool muted = false;
  std::function<std::string(int)> statePath;
  std::string settingsPath;
  recomp::Menu menu;
  bool matchMode = false;
  bool configured = false;
  bool withStates = false;
  std::map<std::string, recomp::Hotkey> hotkeys;
  bool hotkeysLoaded = false;
  std::vector<size_t> featureIndex;
  std::vector<std::string> featureKeys;
  std::vector<Action> actionTable;

 private:
  void FeatureCallables(recomp::MenuConfig& config);
};

}  // namespace port
