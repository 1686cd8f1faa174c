// What the window shows: the game's picture placed for the presenter, the touch overlay, the menu
// over the picture taken when it opened, the CRT set-up screen, and the pointer mapped into the menu.
#include <cmath>
#include <cstdio>

#include "console/game_side/features.h"
#include "console/video/gpu.h"
#include "port/pictures/menu_shot.h"
#include "port/window/fullscreen.h"
#include "port/window/game_window.h"
#include "port/window/placement.h"

namespace port {

namespace sdl = recomp::sdl;

namespace {
// Places and shows one picture per pass, whether it is the game's, the menu's or the set-up
// screen's. OutputSize and PictureRect give the geometry the rest builds on, and the touch overlay
// travels separately, handed to the presenter only when it changed. ToggleMenu freezes a picture,
// FitMenuBackground scales a copy of it, MenuPass draws the menu over that, and PointerToMenu maps
// the pointer back through the same menu size.
constexpr uint64_t kMenuPassNs = 16000000;
constexpr uint64_t kCrtSetupPassNs = 8000000;
constexpr uint32_t kCrtSetupLines = 240;
}  // namespace

// Asks the presenter first and falls back to the window's pixels. On false the sizes may be 0, so
// callers that divide by them must test the result.
bool GameWindow::OutputSize(int& width, int& height) const {
  width = height = 0;
  if (presenter_ && presenter_->OutputSize(width, height) && width > 0 && height > 0) return true;
  if (!window_) return false;
  sdl::WindowPixelSize(window_, width, height);
  return width > 0 && height > 0;
}

// On the GPU path its own Fit places the picture and width and height go unused, except for an
// unshaded picture with the CRT look, which follows FitRule like the rest.
sdl::FRect GameWindow::PictureRect(int outputWidth, int outputHeight, float width, float height, bool shaded) const {
  const nemrecomp::video::Gpu* gpu = port_.GpuPath();
  if (gpu && (shaded || !crtLook_)) {
    const nemrecomp::video::Placement p = gpu->Fit(outputWidth, outputHeight);
    return {p.x, p.y, p.width, p.height};
  }
  return FitRule(outputWidth, outputHeight, width, height, crtLook_);
}

void GameWindow::PresentGame() {
  RefreshTouchOverlay();
  // This presenter is handed no pixels and no rectangle, so the picture is not fetched for it.
  if (presenter_ && presenter_->Kind() == PresenterKind::kGpu) {
    presenter_->Show(nullptr, 0, 0, false, sdl::FRect{0, 0, 0, 0}, true);
    return;
  }
  // The OpenGL presenter over the GPU path shows its read-back once shader presets are built.
  const bool changed = port_.ShownPicture(shownSerial_, hudSerial_, picture_, pictureWidth_, pictureHeight_);
  if (!presenter_) return;
  int w = 0, h = 0;
  OutputSize(w, h);
  const bool have = !picture_.empty();
  const sdl::FRect rect = PictureRect(w, h, float(pictureWidth_), float(pictureHeight_), true);
  presenter_->Show(have ? picture_.data() : nullptr, int(pictureWidth_), int(pictureHeight_), changed, rect, true);
}

// For pictures the window draws itself. They are passed as changed every time and placed unshaded.
void GameWindow::ShowScreenPicture(const uint32_t* pixels, int width, int height) {
  if (!presenter_) return;
  int w = 0, h = 0;
  OutputSize(w, h);
  const sdl::FRect rect = PictureRect(w, h, float(width), float(height), false);
  presenter_->Show(pixels, width, height, true, rect, false);
}

// Lays out the touch controls around the picture and uploads the overlay when its pixels, the
// window or its visibility changed. Until a picture's size is known, 320 by 224 stands in.
void GameWindow::RefreshTouchOverlay() {
  int w = 0, h = 0;
  OutputSize(w, h);
  const float pw = pictureWidth_ ? float(pictureWidth_) : 320.0f;
  const float ph = pictureHeight_ ? float(pictureHeight_) : 224.0f;
  touch_.Layout(w, h, PictureRect(w, h, pw, ph, true));
  if (touch_.TakePicture(overlay_, overlayWidth_, overlayHeight_)) overlayUploaded_ = false;
  // The menu hides the overlay, except while the controls are being edited.
  const bool heldBack = MenuOpen() && !touch_.Editing();
  if (heldBack != overlayHeldBack_) {
    overlayHeldBack_ = heldBack;
    overlayUploaded_ = false;
  }
  // Without a presenter the flag stays false, so the upload is still owed when there is one.
  if (overlayUploaded_ || !presenter_) return;
  overlayUploaded_ = true;
  if (overlay_.empty() || heldBack)
    presenter_->SetOverlay(nullptr, 0, 0);
  else
    presenter_->SetOverlay(overlay_.data(), overlayWidth_, overlayHeight_);
}

void GameWindow::ToggleMenu() {
  Menu& menu = port_.GameMenu();
  if (online_) {
    // The match goes on: its page lies over the running game instead of a frozen picture.
    if (menu.menu.open)
      menu.menu.open = false;
    else
      menu.OpenMatch();
    menuDirty_ = true;
    return;
  }
  if (menu.menu.open) {
    menu.menu.open = false;
    return;
  }
  // With no picture to lie behind it, the menu stays closed.
  if (!port_.MenuPicture(menuPicture_, menuPictureWidth_, menuPictureHeight_)) return;
  FitMenuBackground();
  const int touchMode = nemrecomp::FeatureValue("touch_controls");
  menu.touchEditing = touchMode == 2 ? false : (touch_.Shown() || touch_.TouchMouse());
  menu.Open(true);
  menuDirty_ = true;
}

void GameWindow::FitMenuBackground() {
  // Works on a copy. menuPicture_ stays as taken, so a later resize scales the original and not a
  // scaled picture.
  std::vector<uint32_t> pixels = menuPicture_;
  uint32_t w = menuPictureWidth_, h = menuPictureHeight_;
  if (crtLook_) {
    uint32_t screenWidth = 320;
    double rate = 0;
    port_.ScreenMode(screenWidth, rate, false);
    if (screenWidth == 0) screenWidth = 320;
    ShrinkForCrt(pixels, w, h, screenWidth);
  } else if (presenter_) {
    // Drawn at the window's own pixels, the menu's texts stay sharp and it is laid out for the
    // room it really has, whichever presenter shows it.
    int ow = 0, oh = 0;
    OutputSize(ow, oh);
    const sdl::FRect rect = PictureRect(ow, oh, float(w), float(h), true);
    EnlargeToScreen(pixels, w, h, uint32_t(std::lround(rect.w)), uint32_t(std::lround(rect.h)));
  }
  menuBackground_ = std::move(pixels);
  // Menu drawing and pointer mapping both use this size, so it has to change together with the
  // background.
  menuWidth_ = w;
  menuHeight_ = h;
  menuDirty_ = true;
}

sdl::FRect GameWindow::MenuRect() const {
  int ow = 0, oh = 0;
  if (!OutputSize(ow, oh)) return {0, 0, 0, 0};
  sdl::FRect r = port_.GpuPath() ? PictureRect(ow, oh, float(menuWidth_), float(menuHeight_), true)
                                : FitRule(ow, oh, float(menuWidth_), float(menuHeight_), crtLook_);
  if (presenter_ && presenter_->Kind() == PresenterKind::kRenderer && window_) {
    int ww = 0, wh = 0;
    sdl::WindowPixelSize(window_, ww, wh);
    if (ww > 0 && wh > 0) {
      // The renderer's output can differ from the window's pixels, and the pointer is measured in
      // the window. With an output of 640 by 480 in a window of 1280 by 960, an x of 40 becomes
      // 80.
      const float sx = float(ww) / float(ow), sy = float(wh) / float(oh);
      r = {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
    }
  }
  return r;
}

// Returns false, leaving the menu alone, for an event of no use to it, a closed menu or an empty
// rectangle.
bool GameWindow::PointerToMenu(const recomp::sdl::Event& e) {
  const int kind = MenuPointerKind(e);
  Menu& menu = port_.GameMenu();
  const sdl::FRect r = MenuRect();
  if (kind < 0 || !menu.menu.open || !(r.w > 0) || !(r.h > 0)) return false;
  float x = 0, y = 0;
  MenuPointerPoint(e, window_ ? sdl::WindowPixelDensity(window_) : 1.0f, r, int(menuWidth_), int(menuHeight_), x, y);
  const recomp::Menu::Chosen chosen = menu.menu.Mouse(recomp::MenuMouse(kind), x, y);
  port_.MenuAct(menu.ActionOf(chosen));
  menuDirty_ = true;
  // If the click closed the menu, pad buttons held at the last reading are kept from the game
  // until released.
  if (!menu.menu.open) keptOut_ = previousPad1_;
  return true;
}

void GameWindow::MenuPass() {
  if (menuDirty_) {
    menuDirty_ = false;
    // Starts again from the clean background, as Draw paints over the buffer.
    menuBuffer_ = menuBackground_;
    port_.GameMenu().menu.Draw(menuBuffer_.data(), int(menuWidth_), int(menuHeight_));
    if (!menuShotWritten_) {
      // Set even when there is no path, so the question is asked once in a run.
      menuShotWritten_ = true;
      const std::string path = MenuShotPath();
      if (!path.empty())
        WriteMenuShot(path, port_.GameMenu().menu, menuBackground_.data(), int(menuWidth_), int(menuHeight_));
    }
  }
  RefreshTouchOverlay();
  if (!menuBuffer_.empty()) ShowScreenPicture(menuBuffer_.data(), int(menuWidth_), int(menuHeight_));
  clock_.Delay(kMenuPassNs);
  // Restarts the timing, so that time spent in the menu is not made up in game frames.
  pacer_.Restart(clock_.NowNs());
  arcade_.Menu();
}

void GameWindow::CrtSetupPass() {
  // Settled changes are applied before drawing, so the screen appears with them in force.
  recomp::ApplySettledCrtSetup(crtSetup_, clock_.NowNs(), arcade_);
  uint32_t width = 320;
  double rate = 0;
  port_.ScreenMode(width, rate, true);
  if (width == 0) width = 320;
  // Starts as opaque black at the CRT mode's width, with 320 standing in for a width of 0.
  std::vector<uint32_t> pixels(size_t(width) * kCrtSetupLines, 0xFF000000u);
  recomp::DrawCrtSetup(crtSetup_, pixels.data(), int(width), int(kCrtSetupLines));
  ShowScreenPicture(pixels.data(), int(width), int(kCrtSetupLines));
  // The menu has to be drawn again when it next appears, as this screen has replaced it.
  menuDirty_ = true;
  clock_.Delay(kCrtSetupPassNs);
  pacer_.Restart(clock_.NowNs());
  arcade_.Menu();
  shownSerial_ = ~uint64_t(0);
}

}  // namespace port
