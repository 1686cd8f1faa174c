// port/menu: the port's side of the in-game menu.
//
// What a chosen row of the in-game menu asks the port to do. The port's actions read and write the
// menu model itself: its open flag, its save slot and its message line.
#pragma once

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

}  // namespace port
