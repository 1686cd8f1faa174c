// A port for the window's tests: a test pattern that moves a dot each frame, a sine wave through the
// sound hook, a screen mode the test chooses, states kept as byte blobs by path, and an online
// object of the test's when it plays a match.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "console/video/gpu.h"
#include "port/netplay/online.h"
#include "port/window/window_port.h"

namespace windowtest {

// The test owns this port and sets its public fields directly. RunFrame moves frames on, and the
// pattern, the dot, the saved states and the reset point all follow from that one counter.
class FakePort : public port::WindowPort {
 public:
  // The menu's callback holds this, so the port must stay at one address for as long as the menu
  // may ask for a path; a copy's menu would still call the first port.
  FakePort() {
    menu.menu.config.slots = 9;
    menu.statePath = [this](int slot) { return StatePath(slot); };
  }

  port::WindowOptions Options() const override { return options; }
  port::Menu& GameMenu() override { return menu; }

  // The hook is tested at each sample, so without one the loop ends at once and sampleIndex stands
  // still. sampleIndex runs on across frames, which keeps the wave free of jumps where one frame
  // ends and the next begins.
  void RunFrame() override {
    ++frames;
    // 44,100 / 60 sample pairs, a 441 Hz sine: whole periods each frame.
    for (int i = 0; i < 735 && hook; ++i, ++sampleIndex) {
      // At sample 25 the angle is a quarter turn, so v is 8000 and the hook gets 8000 and -8000:
      // the two channels mirror each other, and a test can tell them apart.
      const int16_t v = int16_t(std::lround(8000.0 * std::sin(2 * M_PI * 441.0 * double(sampleIndex) / 44100.0)));
      hook(v, -v, hookUser);
    }
    // Kept apart from frames because a loaded state can set frames back, while this number only
    // rises.
    ++pictureSerial;
  }
  // During a match the match's game counts the frames.
  uint64_t Frame() const override { return online ? online->Played().Frame() : frames; }
  void SetPaused(bool p) override { paused = p; }
  void PublishPads(uint16_t a, uint16_t b) override {
    pads[0] = a;
    pads[1] = b;
  }
  void SetSoundHook(SoundHook h, void* user) override {
    hook = h;
    hookUser = user;
  }
  void ScreenMode(uint32_t& w, double& r, bool) const override {
    w = width;
    r = rate;
  }
  void ConsolePictureSize(uint32_t& w, uint32_t& h) const override {
    w = width;
    h = height;
  }
  // The pattern: colour bars by column, a dot at the frame's place on row 0.
  std::vector<uint32_t> Pattern() const {
    // Widened before the product, so large sizes do not overflow 32 bits.
    std::vector<uint32_t> p(size_t(width) * height);
    // The low byte grows with x, the second with y, and the third is 0xC0 where x + y is odd. At
    // 320x224, pixel (160,112) is 0xFF007F7F and pixel (1,0) is 0xFFC00000.
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        p[size_t(y) * width + x] = 0xFF000000u | (x * 255 / width) | ((y * 255 / height) << 8) | (((x + y) & 1) ? 0xC00000u : 0);
    // An empty picture is left alone, as the remainder by zero is undefined. At width 320, frame 5
    // whitens column 5.
    if (!p.empty()) p[frames % p.size()] = 0xFFFFFFFFu;
    return p;
  }
  // frameSerial goes both ways: the caller passes the serial it last got, and a match means
  // nothing new, with every output left as it was. There is no picture before the first frame.
  bool ShownPicture(uint64_t& frameSerial, uint64_t& hudSerial, std::vector<uint32_t>& pixels, uint32_t& w,
                    uint32_t& h) override {
    if (frames == 0 || pictureSerial == frameSerial) return false;
    frameSerial = pictureSerial;
    hudSerial = 0;
    pixels = Pattern();
    w = width;
    h = height;
    return true;
  }
  // Takes no serial, so it gives the pattern again on each call once a frame has run.
  bool MenuPicture(std::vector<uint32_t>& pixels, uint32_t& w, uint32_t& h) override {
    if (frames == 0) return false;
    pixels = Pattern();
    w = width;
    h = height;
    return true;
  }
  // Only notes the path, so a test reads shots instead of looking for a file.
  bool SaveShot(const std::string& path) override {
    shots.push_back(path);
    return true;
  }
  void KeepPicture() override { ++keptPictures; }
  std::string Screenshot() override { return "SCREENSHOT SAVED"; }
  // The feature's present value is looked up on each call; a choice without an entry in
  // presetsByChoice falls back to preset.
  std::string ShaderPreset() const override {
    const auto it = presetsByChoice.find(nemrecomp::FeatureValue("display_shader"));
    return it == presetsByChoice.end() ? preset : it->second;
  }

  std::string StatePath(int slot) const override { return "state" + std::to_string(slot) + ".bin"; }
  bool SaveState(const std::string& path, std::string& error) override {
    // Leaves before the map is touched, so an earlier state under the same path survives a failed
    // save.
    if (failSaves) {
      error = "The state could not be written.";
      return false;
    }
    // The two low bytes of the counter, low byte first: frame 300 is kept as 0x2C, 0x01 and loads
    // as 44 + 256. This holds frames up to 65535.
    states[path] = {uint8_t(frames), uint8_t(frames >> 8)};
    return true;
  }
  // A state that a test puts into the map itself needs at least two bytes, since both are read
  // without a size check. A missing path leaves frames unchanged.
  bool LoadState(const std::string& path, std::string& error) override {
    auto it = states.find(path);
    if (it == states.end()) {
      error = "There is no state in this slot.";
      return false;
    }
    frames = it->second[0] | (uint64_t(it->second[1]) << 8);
    // Makes ShownPicture hand out the loaded frame's pattern even though no frame has run since.
    ++pictureSerial;
    return true;
  }
  bool SetResetPoint(std::string&) override {
    resetPoint = frames;
    return true;
  }
  bool GoToResetPoint(std::string& error) override {
    if (resetPoint < 0) {
      error = "No reset point has been set.";
      return false;
    }
    frames = uint64_t(resetPoint);
    return true;
  }
  bool HasResetPoint() const override { return resetPoint >= 0; }

  // Each action is recorded in order, but only quitting has an effect: it sets the flag
  // RequestQuit also sets, and closes the menu.
  void MenuAct(port::Menu::Action action) override {
    actions.push_back(action);
    if (action == port::Menu::kActQuit) {
      quit = true;
      menu.menu.open = false;
    }
  }
  bool QuitRequested() const override { return quit; }
  void RequestQuit() override { quit = true; }
  // Taking the request clears it, so several requests made before one take count as one.
  bool TakeTouchEditRequest() override {
    const bool was = touchEdit;
    touchEdit = false;
    return was;
  }
  void RequestTouchEdit() override { touchEdit = true; }
  bool TakeCrtSetupRequest() override { return false; }
  void SetOpenFolder(std::function<void(const std::string&)> open) override { openFolder = std::move(open); }
  nemrecomp::video::Gpu* GpuPath() override { return gpuPath ? &gpu : nullptr; }
  port::Online* OnlineMatch() override { return online; }
  uint16_t MovieWord(bool secondPlayer) const override { return movieWords[secondPlayer ? 1 : 0]; }
  std::string StartNote() const override { return startNote; }
  bool ScratchRun() const override { return scratch; }
  bool SavedSomething() const override { return savedSomething; }

  port::WindowOptions options;
  port::Menu menu;
  uint32_t width = 320, height = 224;
  double rate = 59.826;
  uint64_t frames = 0, pictureSerial = 0, sampleIndex = 0;
  bool paused = false, quit = false, touchEdit = false, failSaves = false, gpuPath = false;
  bool scratch = false, savedSomething = false;  // a run without --backup, and whether the game saved
  std::string startNote;
  uint16_t pads[2] = {0, 0};
  SoundHook hook = nullptr;
  void* hookUser = nullptr;
  std::vector<std::string> shots;
  int keptPictures = 0;
  std::string preset;
  std::map<int, std::string> presetsByChoice;  // by "display_shader", over preset
  std::map<std::string, std::vector<uint8_t>> states;
  // Signed so that -1 can mean none set; frame 0 is a valid reset point.
  int64_t resetPoint = -1;
  std::vector<port::Menu::Action> actions;
  std::function<void(const std::string&)> openFolder;
  nemrecomp::video::Gpu gpu;
  // Not owned. Frame() reads through it, so the test must keep the object alive until it sets this
  // back to null.
  port::Online* online = nullptr;
  uint16_t movieWords[2] = {0, 0};  // what the played movie gives each player
};

}  // namespace windowtest
