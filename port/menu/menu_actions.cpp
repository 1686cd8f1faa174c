// The menu's actions as the port carries them out, the reset point, the reset to the start
// snapshot, the picture the menu is drawn over and the console's screen mode.
#include <filesystem>

#include "console/game_side/features.h"
#include "console/machine/machine.h"
#include "console/video/gpu.h"
#include "console/video/renderer.h"
#include "port/pictures/picture_export.h"
#include "port/port.h"

namespace port {

// A state action that works closes the menu; one that fails leaves it open with the error as its
// message. Actions the window must carry out, such as the touch editor, only raise a request flag
// here.
void Port::MenuAct(Menu::Action action) {
  switch (action) {
    case Menu::kActSaveState:
    case Menu::kActLoadState:
    case Menu::kActSetResetPoint:
    case Menu::kActGoToResetPoint:
    case Menu::kActResetGame: {
      // All five actions are refused during a match, setting the reset point included, before any
      // path or state is touched.
      if (online) {
        menu.menu.message = "Not during an online match.";
        return;
      }
      const std::string path = StatePath(menu.menu.slot);
      std::string error;
      bool ok = false;
      if (action == Menu::kActSaveState)
        ok = SaveState(path, error);
      else if (action == Menu::kActLoadState)
        ok = LoadState(path, error);
      else if (action == Menu::kActSetResetPoint)
        ok = SetResetPoint(error);
      else if (action == Menu::kActGoToResetPoint)
        ok = GoToResetPoint(error);
      else
        ok = ResetGame(error);
      if (ok)
        menu.menu.open = false;
      else
        menu.menu.message = error;
      return;
    }
    case Menu::kActOptionsBack:
      nemrecomp::ResetFeatures();
      menu.menu.message = "Every option is back as it first was.";
      return;
    case Menu::kActExportPictures: {
      const std::string folder = PicturesFolder();
      std::string error;
      const int n = ExportPictures(folder, error);
      menu.menu.message = n < 0 ? error : "Wrote " + std::to_string(n) + " pictures to " + folder;
      return;
    }
    case Menu::kActShowPicturesFolder: {
      const std::string folder = PicturesFolder();
      std::error_code ec;
      // The error_code form does not throw, so a folder that cannot be made does not end the
      // program. `openFolder` may be unset.
      std::filesystem::create_directories(folder, ec);
      if (openFolder) openFolder(folder);
      menu.menu.message = "Opened " + folder;
      return;
    }
    case Menu::kActEditTouchControls:
      touchEditRequested = true;
      menu.menu.open = false;
      return;
    case Menu::kActCrtPicture:
      if (Menu::CrtSetupReachable())
        crtSetupRequested = true;
      else
        menu.menu.message = "Only with the CRT output on, in full screen on the CRT, on Windows.";
      return;
    case Menu::kActQuit:
      // The picture is kept before the quit is asked for; the run loop sees `quitRequested` once
      // this frame is done.
      KeepPicture();
      quitRequested = true;
      menu.menu.open = false;
      return;
    case Menu::kActNone:
    default:
      return;
  }
}

// The point lives in memory only and replaces the one before it. This cannot report an error, so
// the parameter is unnamed.
bool Port::SetResetPoint(std::string&) {
  SaveStateData(resetPoint);
  return true;
}

bool Port::GoToResetPoint(std::string& error) {
  if (resetPoint.empty()) {
    error = "No reset point has been set.";
    return false;
  }
  return LoadStateData(resetPoint, error);
}

// RunFrame takes the start snapshot just before the machine's first frame; until then there is
// nothing to go back to.
bool Port::ResetGame(std::string& error) {
  if (startSnapshot.empty()) {
    error = "The game cannot be reset yet.";
    return false;
  }
  return LoadStateData(startSnapshot, error);
}

// With a GPU the picture is read back from it. Otherwise pixels and size are copied under one
// lock, so that they belong to the same picture. False means there is no picture to draw over.
bool Port::MenuPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
  if (gpu) {
    if (!gpu->Read(pixels)) return false;
    width = gpu->outputWidth;
    height = gpu->outputHeight;
    return true;
  }
  std::lock_guard<std::mutex> lock(pictureMutex);
  CopyPicture(pixels);
  width = pictureWidth;
  height = pictureHeight;
  return width != 0 && height != 0;
}

// Widths from 353 up are halved: 704 gives 352 and 640 gives 320, while 352 stays. The rate is
// lines per second over lines per frame, so 15780 over 263 gives 60. `fixed` takes 263 lines
// whatever the machine's current mode, and a rate of 0 means it is not known.
void Port::ScreenMode(uint32_t& width, double& rate, bool fixed) const {
  width = 320;
  if (machine && machine->renderer) width = machine->renderer->displayWidth;
  if (width >= 353) width >>= 1;
  rate = 0;
  if (!machine) return;
  const double lines = fixed ? 263.0 : machine->FrameLines();
  rate = lines > 0 ? machine->LineRate() / lines : 0;
}

}  // namespace port
