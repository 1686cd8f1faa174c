// The end of a run that started: statistics, the runtime's reports and block database, the
// temporary backup image, the RAM dumps, the recorded movie and the hash log.
#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "console/game_side/finish.h"
#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "console/video/gpu.h"
#include "console/video/renderer.h"
#include "port/port.h"
#include "port/scratch_folder.h"
#include "shared/settings/file_replace.h"

namespace port {

void Port::Shutdown() {
  if (options.stats) {
    std::fprintf(stderr, "hardware: SMPC commands:");
    for (int c = 0; c < 256; ++c)
      if (machine->smpcCommandCounts[c]) std::fprintf(stderr, " %02X x%llu", c, (unsigned long long)machine->smpcCommandCounts[c]);
    std::fprintf(stderr, "; CD drive commands:");
    for (int c = 0; c < 256; ++c)
      if (machine->cdCommandCounts[c]) std::fprintf(stderr, " %02X x%llu", c, (unsigned long long)machine->cdCommandCounts[c]);
    std::fprintf(stderr, "\n");
  }
  // What the video chips did is a diagnosis, asked for with --video-stats.
  if (renderer && options.videoStats) renderer->Report();
  if (gpu) {
    gpu->Shutdown();
    gpu.reset();
  }
  if (renderer) renderer->frameCallback = nullptr;
  if (gpuDevice) {
    nemrecomp::video::DestroyDevice(gpuDevice);
    gpuDevice = nullptr;
  }
  // Only what this run started: the window, when there is one, owns the rest of SDL.
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }
  // The window has closed and the GPU path let go of its context: nothing of SDL is used after this.
  SDL_Quit();
  nemrecomp::Finish();
  DropTemporaryBackup();
  if (!options.dumpRam.empty()) {
    const std::pair<const char*, const std::vector<uint8_t>*> dumps[] = {
        {"high.bin", &machine->highRam}, {"low.bin", &machine->lowRam}, {"sound.bin", &machine->soundRam}};
    for (const auto& [suffix, bytes] : dumps)
      if (!recomp::ReplaceFile(options.dumpRam + suffix, *bytes))
        std::fprintf(stderr, "dump-ram: could not write %s%s\n", options.dumpRam.c_str(), suffix);
    for (const nemrecomp::machine::SH2* cpu : {&machine->master, &machine->slave}) {
      std::fprintf(stderr, "%s PC=%08X PR=%08X R:", cpu->isMaster ? "master" : "slave ", cpu->PC, cpu->PR);
      for (uint32_t r : cpu->R) std::fprintf(stderr, " %08X", r);
      std::fprintf(stderr, "\n");
    }
  }
  if (!options.recordPath.empty() && !recording.Save(options.recordPath))
    std::fprintf(stderr, "movie: could not write %s\n", options.recordPath.c_str());
  if (hashLog) {
    if (std::fclose(hashLog) != 0) std::fprintf(stderr, "hash log: could not write %s\n", options.hashLogPath.c_str());
    hashLog = nullptr;
  }
}

void Port::DropTemporaryBackup() {
  if (!temporaryBackup) return;
  RemoveScratchFolder(scratchFolder_);
  scratchFolder_.clear();
  temporaryBackup = false;
}

}  // namespace port
