// port: the game program: entry, command line, the Port object and frame stepping at the top; its
// parts (disc, soundtrack, states, pictures, menu) in the folders below.
//
// The game program's central object: the command-line choices, the emulated machine, the discs,
// the shown picture, the frame counter, movies and the state stream around the machine.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console/archive.h"
#include "console/fnv1a.h"
#include "port/command_line.h"
#include "shared/disc/disc_files.h"
#include "port/menu/port_menu.h"
#include "port/soundtrack/soundtrack.h"
#include "port/states/movie.h"

namespace nemrecomp::machine {
class Machine;
}
namespace nemrecomp::video {
class Renderer;
class Gpu;
struct GpuDevice;
}

namespace port {

class Online;
class SnapshotPages;

class Port {
 public:
  Port();
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // Everything a run needs before its first frame; a start that fails leaves no temporary backup
  // image behind.
  bool Init();
  bool OpenDiscFiles();
  void OpenSoundtrack();
  void ApplyWidescreen(bool on);
  void SetWideSplitsOn();

  void RunFrame();
  void RunAhead();
  uint64_t StateHash();
  void UpdateHud();
  void Shutdown();

  // Save states (the state image: "TSRS", version, the game identifier, the state stream).
  void SaveStateData(std::vector<uint8_t>& out);
  bool LoadStateData(const std::vector<uint8_t>& image, std::string& error);
  bool SaveState(const std::string& path, std::string& error);
  bool LoadState(const std::string& path, std::string& error);
  std::string StatePath(int slot) const;

  // Online play's side (rollback snapshots, one stepped frame, the compared hash, the match's
  // backup memory).
  void KeepGame(std::vector<uint8_t>& out);
  void PutGameBack(const std::vector<uint8_t>& snapshot);
  // The memories' side of those snapshots, made at the first keep for the running machine.
  std::shared_ptr<SnapshotPages> snapshotPages;
  void NetStep(uint16_t pad1, uint16_t pad2, bool shown, bool draw);
  uint32_t GameHash() const;
  std::vector<uint8_t> SaveMemory() const;
  // Whether the backup memory differs from the image the run opened, or a state was saved.
  bool SavedSomething() const;
  bool TakeSaveMemory(const std::vector<uint8_t>& image);

  // Menu actions, the reset point and the reset to the start snapshot.
  void MenuAct(Menu::Action action);
  bool SetResetPoint(std::string& error);
  bool GoToResetPoint(std::string& error);
  bool ResetGame(std::string& error);
  bool MenuPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
  void ScreenMode(uint32_t& width, double& rate, bool fixed) const;

  // Pictures.
  bool ShownPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
  bool SaveShot(const std::string& path);
  void KeepPicture();
  std::string Screenshot();
  std::string ShaderPreset() const;

  // The sound chip's output: every played sample pair.
  void Sample(int16_t left, int16_t right);

  CommandLine options;
  std::unique_ptr<nemrecomp::machine::Machine> machine;
  std::mutex pictureMutex;
  // The shown picture, pictureWords words, read under pictureMutex: the renderer's handed-over
  // buffer in software (it stands until the next frame's hand-over), else gpuPicture.
  const uint32_t* picture = nullptr;
  size_t pictureWords = 0;
  std::vector<uint32_t> gpuPicture;
  // A copy of the shown picture; the caller holds pictureMutex.
  void CopyPicture(std::vector<uint32_t>& out) const { out.assign(picture, picture + pictureWords); }
  uint32_t pictureWidth = 0, pictureHeight = 0;
  uint64_t pictureSerial = 0;
  std::atomic<uint16_t> pads[2]{0, 0};
  uint64_t frame = 0;
  Movie movie;
  Movie recording;
  uint16_t lastRecorded[2] = {0, 0};
  uint64_t autoState = 0;
  void (*audioOut)(int left, int right, void* user) = nullptr;
  void* audioUser = nullptr;
  FILE* hashLog = nullptr;
  // The backup image is a scratch run's, in a folder of the run's own that goes at its end (a run
  // without --backup, or an online match's image).
  bool temporaryBackup = false;
  uint64_t soundHash = nemrecomp::kFnvOffset;
  DiscFiles discFiles;
  DiscFiles extraDiscFiles;
  Soundtrack soundtrack;
  bool extraDiscOpen = false;
  nemrecomp::video::Renderer* renderer = nullptr;
  // The GPU path when a device opened and it could start; else null and the picture is software.
  // Both are released by Shutdown.
  nemrecomp::video::GpuDevice* gpuDevice = nullptr;
  std::unique_ptr<nemrecomp::video::Gpu> gpu;
  bool quitRequested = false;
  std::string menuScript;
  bool paused = false;
  bool widescreenApplied = false;
  std::vector<uint8_t> resetPoint;
  std::vector<uint8_t> startSnapshot;
  std::string resetTest;
  std::string exportPicturesAt;
  std::function<void(const std::string&)> openFolder;
  Menu menu;  // the in-game menu: its frame's open flag, save slot and message line serve the actions
  bool touchEditRequested = false;
  bool crtSetupRequested = false;
  Online* online = nullptr;  // set only for an online match
  // What the window says once at its start about how this run draws (empty: nothing to say).
  std::string startNote;

 private:
  bool StartRun();
  void DropTemporaryBackup();
  // Makes the run's scratch folder and puts the backup image `imageName` in it; false, with errno,
  // when the folder cannot be made.
  bool MakeScratchRun(const std::string& imageName);
  std::string scratchFolder_;
  std::vector<uint8_t> openedSaves_;
  bool stateSaved_ = false;
  void RunMachineFrame();
  // Chooses the GPU path and installs its frame callback; false only when SDL's video cannot start.
  bool StartGpu();
  bool videoStarted_ = false;
  // What the GPU's HUD layer was last made for, and its memory, kept from frame to frame.
  bool hudKnown_ = false;
  uint64_t hudSerial_ = 0;
  uint32_t hudWidth_ = 0, hudHeight_ = 0;
  std::vector<uint32_t> hudLayer_;
  std::vector<uint8_t> aheadBuffer_;
  FILE* audioDump_ = nullptr;
  bool audioDumpChecked_ = false;
};

// Writes or reads the state stream: machine, start-up emulation, CD audio player, the game's own
// records, the sound hash and the end tag.
void SerializeState(Port& port, nemrecomp::Archive& ar);

// The two side files of a slot: "<path>.info" and the thumbnail "<path>.thumb".
bool WriteSlotInfo(const std::string& statePath, const std::string& description, const uint32_t* pixels, int width,
                   int height, int rowStride);

// FNV-1a 64 over both work RAMs (8 bytes at a time) and each processor's R0-R15, PC and PR: the
// part of the state hash that the online hash shares.
uint64_t MachineHash(const nemrecomp::machine::Machine& machine);

// Appends the port's own features to the game definition.
void RegisterPortFeatures();

// The widescreen extra dots a side for an aspect, and the picture aspect it gives.
uint32_t WidescreenExtra(float aspect);
float PictureAspectOf(uint32_t extra);

// Whether an OpenGL renderer's name (GL_RENDERER) is a rasteriser that draws on the processor.
bool IsSoftwareRasteriser(const std::string& renderer);

}  // namespace port
