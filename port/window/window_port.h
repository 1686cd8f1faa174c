// What the window needs of the game program's port: frames, pictures, sound, states, the menu and
// the requests the menu leaves. port::Port stands behind it in the program; tests put a fake port
// with a test pattern, a sine wave and states as byte blobs in its place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "port/menu/port_menu.h"

namespace nemrecomp::video {
class Gpu;
}

namespace port {

class Online;

// The choices of the command line the window acts on.
struct WindowOptions {
  int scale = 0;  // 0: the "window_size" feature decides
  bool fullscreen = false;
  bool mute = false;
  bool unthrottled = false;
  bool moviePlays = false;  // an input movie drives the pads
  uint64_t frames = 0;      // 0: no end
  std::string settings;
};

class WindowPort {
 public:
  using SoundHook = void (*)(int left, int right, void* user);

  virtual ~WindowPort() = default;

  virtual WindowOptions Options() const = 0;
  virtual Menu& GameMenu() = 0;

  // Frames.
  virtual void RunFrame() = 0;
  virtual uint64_t Frame() const = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual void PublishPads(uint16_t pad1, uint16_t pad2) = 0;
  virtual void SetSoundHook(SoundHook hook, void* user) = 0;
  // The console picture's width in dots and its rate in Hz (0 when there is no mode yet); fixed
  // counts 263 lines a frame instead of the frame's own.
  virtual void ScreenMode(uint32_t& width, double& rate, bool fixed) const = 0;
  // The console's picture as the video chips hold it now, 0 x 0 without a machine.
  virtual void ConsolePictureSize(uint32_t& width, uint32_t& height) const = 0;

  // Pictures. ShownPicture copies the last finished picture with the HUD drawn in when its serial or
  // the HUD's differs from what the caller holds; false when nothing changed or there is none yet.
  virtual bool ShownPicture(uint64_t& frameSerial, uint64_t& hudSerial, std::vector<uint32_t>& pixels,
                            uint32_t& width, uint32_t& height) = 0;
  virtual bool MenuPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;
  virtual bool SaveShot(const std::string& path) = 0;
  virtual void KeepPicture() = 0;
  virtual std::string Screenshot() = 0;
  virtual std::string ShaderPreset() const = 0;

  // States and the reset point.
  virtual std::string StatePath(int slot) const = 0;
  virtual bool SaveState(const std::string& path, std::string& error) = 0;
  virtual bool LoadState(const std::string& path, std::string& error) = 0;
  virtual bool SetResetPoint(std::string& error) = 0;
  virtual bool GoToResetPoint(std::string& error) = 0;
  virtual bool HasResetPoint() const = 0;

  // The menu's actions and what they leave for the window.
  virtual void MenuAct(Menu::Action action) = 0;
  virtual bool QuitRequested() const = 0;
  virtual void RequestQuit() = 0;
  virtual bool TakeTouchEditRequest() = 0;
  virtual void RequestTouchEdit() = 0;
  virtual bool TakeCrtSetupRequest() = 0;
  virtual void SetOpenFolder(std::function<void(const std::string&)> open) = 0;

  // The GPU path, when the port draws on one; null while it draws in software.
  virtual nemrecomp::video::Gpu* GpuPath() { return nullptr; }
  // Hands the HUD to the GPU path for the shown frame.
  virtual void UpdateHud() {}

  // Online play, for a match (--host or --join); null otherwise.
  virtual Online* OnlineMatch() { return nullptr; }
  // The hash log (--hash-log) the match writes; null without one.
  virtual FILE* HashLog() { return nullptr; }
  // What the window says once as it opens about how this run draws; empty for nothing.
  virtual std::string StartNote() const { return {}; }
  // A run without --backup: its saves and states go with it at its end.
  virtual bool ScratchRun() const { return false; }
  // Whether the run has saved anything: the game into its save memory, or a state.
  virtual bool SavedSomething() const { return false; }
  // This side's pad word of the played movie (--movie) at the current frame.
  virtual uint16_t MovieWord(bool secondPlayer) const {
    (void)secondPlayer;
    return 0;
  }
};

}  // namespace port
