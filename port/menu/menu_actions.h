// port/menu: the port's side of the in-game menu.
//
// What a chosen row of the in-game menu asks the port to do, and the little of the menu that the
// port's actions read and write (the open flag, the chosen save slot, the message line).
#pragma once

#include <string>

namespace port {

// The menu hands one of these to port::Port::MenuAct.
enum MenuAction : unsigned {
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

struct MenuState {
  bool open = false;
  int slot = 0;
  std::string message;
};

}  // namespace port
