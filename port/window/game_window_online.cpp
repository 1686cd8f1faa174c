// An online match in the window: its start, the waiting screen while it is set up, one online frame
// a pass once it is on, the title with the players and the ping, the message box that says how it
// ended, the match page drawn over the running game, and the leave at the end.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/video/gpu.h"
#include "port/netplay/online.h"
#include "port/pictures/hud.h"
#include "port/window/game_window.h"

namespace port {

namespace sdl = recomp::sdl;

namespace {

constexpr int kWaitWidth = 640, kWaitHeight = 480;
constexpr uint64_t kWaitPassNs = 16000000;
constexpr uint64_t kLateInputNs = 1000000;
constexpr uint64_t kTitleEveryFrames = 60;
constexpr uint32_t kOpaqueBlack = 0xFF000000u, kOpaqueWhite = 0xFFFFFFFFu;

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

std::string OrDefault(const std::string& name, const char* otherwise) { return name.empty() ? otherwise : name; }

}  // namespace

void GameWindow::ShowMessage(uint32_t flags, const std::string& text) {
  if (diag_.hidden || !online_) return;
  if (showMessage_) {
    showMessage_(flags, online_->title, text);
    return;
  }
  sdl::ShowSimpleMessageBox(flags, online_->title.c_str(), text.c_str(), window_);
}

void GameWindow::StartOnline() {
  if (!online_) return;
  online_->Played().hashLog = port_.HashLog();
  if (online_->Start()) return;
  std::fprintf(stderr, "online: %s\n", online_->error.c_str());
  ShowMessage(kMessageInformation, online_->error);
  port_.RequestQuit();
}

bool GameWindow::OnlineWaitPass() {
  Menu& menu = port_.GameMenu();
  // The menu during the wait is the player stopping it; "Esc to stop" says so.
  if (menu.menu.open) {
    menu.menu.open = false;
    online_->waitState = kWaitStopped;
  }
  online_->Wait();
  if (online_->waitState < 0) {
    if (online_->waitState == -1) {
      std::fprintf(stderr, "online: %s\n", online_->error.c_str());
      ShowMessage(kMessageInformation, online_->error);
    }
    port_.RequestQuit();
    return true;
  }
  if (online_->waitState == 0) {
    const std::vector<std::string> texts = online_->WaitingText();
    std::vector<nemrecomp::HudLine> lines;
    for (size_t i = 0; i < texts.size(); ++i) lines.push_back({0.5f, 0.4f + 0.07f * float(i), 0, texts[i]});
    SetHudPortLines(std::move(lines));
    std::vector<uint32_t> picture(size_t(kWaitWidth) * kWaitHeight, kOpaqueBlack);
    DrawHud(picture.data(), kWaitWidth, kWaitHeight);
    SetHudPortLines({});
    ShowScreenPicture(picture.data(), kWaitWidth, kWaitHeight);
    clock_.Delay(kWaitPassNs);
    pacer_.Restart(clock_.NowNs());
    arcade_.Menu();
    shownSerial_ = ~uint64_t(0);
    return true;
  }
  // The waiting screen left the GPU path's overlay on.
  if (nemrecomp::video::Gpu* gpu = port_.GpuPath()) gpu->overlayShown = false;
  const Netplay& match = *online_->match;
  // A player without a name is called as the readout calls it.
  const auto called = [&match](int slot) {
    const std::string name = match.Name(slot);
    return name.empty() ? "PLAYER " + std::to_string(slot + 1) : name;
  };
  std::fprintf(stderr, "online: the match is on: %s against %s\n", called(match.OwnSlot()).c_str(),
               called(match.PeerSlot()).c_str());
  return false;
}

bool GameWindow::OnlineFrame() {
  Netplay& match = *online_->match;
  NetGame& game = online_->Played();
  if (match.Stopped()) {
    std::fprintf(stderr, "online: %s\n", match.StopText().c_str());
    ShowMessage(match.Fault() ? kMessageWarning : kMessageInformation, match.StopText());
    port_.KeepPicture();
    port_.RequestQuit();
    return false;
  }
  if (options_.frames != 0 && game.Frame() >= options_.frames) {
    port_.RequestQuit();
    return false;
  }
  if (!match.Ready(game.Frame())) {
    // The other side's inputs are late: nothing to show, and the next pass comes soon.
    clock_.Delay(kLateInputNs);
    return false;
  }
  uint16_t input = 0;
  if (options_.moviePlays)
    input = MenuOpen() ? 0 : port_.MovieWord(match.OwnSlot() == 1);
  else
    input = uint16_t(publishedPads_[0] | publishedPads_[1]);
  match.Frame(game, input, false);
  SetHudPortLines(online_->Readout());
  if (game.Frame() % kTitleEveryFrames == 0 && window_) {
    std::string title = online_->title + " - online: " + OrDefault(match.Name(0), "Player 1") + " vs " +
                        OrDefault(match.Name(1), "Player 2") + ", ping " + std::to_string(match.Ping()) +
                        " ms, delay " + std::to_string(match.Delay());
    if (match.Relayed()) title += ", relay";
    recomp::sdl::SetWindowTitle(window_, title.c_str());
  }
  return true;
}

void GameWindow::FollowMatchPanel() {
  const Menu& menu = port_.GameMenu();
  if (!menu.matchMode) {
    if (panelInstalled_) {
      SetHudPanel(nullptr);
      panelInstalled_ = false;
    }
    return;
  }
  if (menu.menu.open != panelInstalled_) {
    panelInstalled_ = menu.menu.open;
    if (panelInstalled_)
      SetHudPanel([this](uint32_t* pixels, int width, int height) { DrawMatchPanel(pixels, width, height); });
    else
      SetHudPanel(nullptr);
  }
  if (panelInstalled_ && menuDirty_) {
    menuDirty_ = false;
    ++menuSerial_;
    HudPanelChanged();
  }
}

void GameWindow::DrawMatchPanel(uint32_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const size_t count = size_t(width) * size_t(height);
  if (width != panelWidth_ || height != panelHeight_ || menuSerial_ != panelSerial_ || panel_.size() != count) {
    panelWidth_ = width;
    panelHeight_ = height;
    panelSerial_ = menuSerial_;
    // The menu drawn over black and over white tells each pixel's cover and its own colour apart.
    std::vector<uint32_t> black(count, kOpaqueBlack), white(count, kOpaqueWhite);
    recomp::Menu& menu = port_.GameMenu().menu;
    menu.Draw(black.data(), width, height);
    menu.Draw(white.data(), width, height);
    panel_.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
      const int d = std::max(0, int(Channel(white[i], 8)) - int(Channel(black[i], 8)));
      if (d == 255) continue;
      const uint32_t alpha = uint32_t(255 - d);
      uint32_t pixel = alpha << 24;
      for (int shift = 0; shift < 24; shift += 8)
        pixel |= std::min<uint32_t>(255, Channel(black[i], shift) * 255 / alpha) << shift;
      panel_[i] = pixel;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = panel_[i] >> 24;
    if (a == 0) continue;
    const uint32_t given = pixels[i];
    const uint32_t e = (255 - a) * (given >> 24);
    const uint32_t f = a + e / 255;
    uint32_t out = f << 24;
    for (int shift = 0; shift < 24; shift += 8)
      out |= std::min<uint32_t>(255, (Channel(panel_[i], shift) * a + e * Channel(given, shift) / 255) / f) << shift;
    pixels[i] = out;
  }
}

void GameWindow::LeaveOnline() {
  if (panelInstalled_) {
    SetHudPanel(nullptr);
    panelInstalled_ = false;
  }
  if (!online_) return;
  SetHudPortLines({});
  if (online_->match) {
    online_->match->Report(true);
    online_->match->Leave();
  }
  online_->Played().hashLog = nullptr;
}

}  // namespace port
