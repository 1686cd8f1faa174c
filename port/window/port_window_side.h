// The game program's port as the window sees it.
#pragma once

#include "port/port.h"
#include "port/window/window_port.h"

namespace port {

// Adapts a Port to the WindowPort interface. The methods pass straight to the Port or read and set
// its fields, and the class holds nothing but the reference, so two adapters over one Port would
// show the same state.
class PortWindowSide : public WindowPort {
 public:
  // Takes no ownership: the Port has to outlive this object.
  explicit PortWindowSide(Port& port) : port_(port) {}

  WindowOptions Options() const override;
  Menu& GameMenu() override { return port_.menu; }
  void RunFrame() override { port_.RunFrame(); }
  uint64_t Frame() const override { return port_.frame; }
  void SetPaused(bool paused) override { port_.paused = paused; }
  void PublishPads(uint16_t pad1, uint16_t pad2) override;
  void SetSoundHook(SoundHook hook, void* user) override;
  void ScreenMode(uint32_t& width, double& rate, bool fixed) const override { port_.ScreenMode(width, rate, fixed); }
  void ConsolePictureSize(uint32_t& width, uint32_t& height) const override;
  bool ShownPicture(uint64_t& frameSerial, uint64_t& hudSerial, std::vector<uint32_t>& pixels, uint32_t& width,
                    uint32_t& height) override;
  bool MenuPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override {
    return port_.MenuPicture(pixels, width, height);
  }
  bool SaveShot(const std::string& path) override { return port_.SaveShot(path); }
  void KeepPicture() override { port_.KeepPicture(); }
  std::string Screenshot() override { return port_.Screenshot(); }
  std::string ShaderPreset() const override { return port_.ShaderPreset(); }
  std::string StatePath(int slot) const override { return port_.StatePath(slot); }
  bool SaveState(const std::string& path, std::string& error) override { return port_.SaveState(path, error); }
  bool LoadState(const std::string& path, std::string& error) override { return port_.LoadState(path, error); }
  bool SetResetPoint(std::string& error) override { return port_.SetResetPoint(error); }
  bool GoToResetPoint(std::string& error) override { return port_.GoToResetPoint(error); }
  // Judged by the stored reset point being non-empty; there is no separate flag to keep in step.
  bool HasResetPoint() const override { return !port_.resetPoint.empty(); }
  void MenuAct(Menu::Action action) override { port_.MenuAct(action); }
  bool QuitRequested() const override { return port_.quitRequested; }
  // Raises the flag that QuitRequested reads; nothing in this class lowers it again.
  void RequestQuit() override { port_.quitRequested = true; }
  bool TakeTouchEditRequest() override;
  // Stays raised until TakeTouchEditRequest reads it, so two requests before that count as one.
  void RequestTouchEdit() override { port_.touchEditRequested = true; }
  bool TakeCrtSetupRequest() override;
  // Replaces the callback set before; an empty function leaves the port without one.
  void SetOpenFolder(std::function<void(const std::string&)> open) override { port_.openFolder = std::move(open); }
  // A borrowed pointer: port_.gpu keeps the ownership, and null means that the port holds no GPU
  // path.
  nemrecomp::video::Gpu* GpuPath() override { return port_.gpu.get(); }
  void UpdateHud() override { port_.UpdateHud(); }
  Online* OnlineMatch() override { return port_.online; }
  FILE* HashLog() override { return port_.hashLog; }
  uint16_t MovieWord(bool secondPlayer) const override;
  std::string StartNote() const override { return port_.startNote; }
  bool ScratchRun() const override { return port_.temporaryBackup; }
  bool SavedSomething() const override { return port_.SavedSomething(); }

 private:
  Port& port_;
};

}  // namespace port
