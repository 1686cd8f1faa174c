// One frame of the port: input from the pads, a movie or the random generator, recording, the
// machine's frame, the after-frame hook, screenshots, the hash log and run-ahead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "console/fnv1a.h"
#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"
#include "console/sh2/sh2.h"
#include "console/video/gpu.h"
#include "console/video/renderer.h"
#include "port/frame_diagnostics.h"
#include "port/pictures/hud.h"
#include "port/port.h"

namespace port {

namespace {
const uint16_t kDirections[10] = {0, 0, 0x4000, 0x8000, 0x1000, 0x2000, 0x6000, 0xA000, 0x8000, 0x4000};
const uint16_t kButtons[8] = {0x0400, 0x0100, 0x0200, 0x0040, 0x0020, 0x0010, 0x0008, 0x0080};
}  // namespace

void Port::RunMachineFrame() {
  SetWideSplitsOn();
  soundtrack.on = nemrecomp::FeatureOn("custom_soundtrack");
  machine->RunFrame();
}

void Port::RunFrame() {
  const uint64_t f = frame;
  WatchMemory(*this);
  if (!options.moviePath.empty()) {
    auto it = movie.entries.find(f);
    if (it != movie.entries.end()) {
      pads[0].exchange(it->second.first);
      pads[1].exchange(it->second.second);
    }
  }
  if (options.autoSeed && f >= options.autoFrom) {
    if (autoState == 0) autoState = options.autoSeed * 0x9E3779B97F4A7C15ull | 1;
    if (f % 6 == 0) {
      for (int p = 0; p < 2; ++p) {
        uint64_t x = autoState;
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        autoState = x;
        uint16_t word = kDirections[x % 10];
        if ((x >> 8) % 3 != 0) word |= kButtons[(x >> 16) & 7];
        if ((x & 0x3000000) == 0) word |= kButtons[(x >> 32) & 7];
        if ((x >> 40) % (p == 0 ? 20 : 2000) == 0) word |= 0x0800;
        pads[p].exchange(word);
      }
    }
  }
  if (!options.recordPath.empty()) {
    const uint16_t a = pads[0].load(), b = pads[1].load();
    if (f == 0 || a != lastRecorded[0] || b != lastRecorded[1]) {
      recording.entries[f] = {a, b};
      lastRecorded[0] = a;
      lastRecorded[1] = b;
    }
  }
  RunFrameDiagnostics(*this);
  if (gpu && nemrecomp::FeatureOn("widescreen") != widescreenApplied) ApplyWidescreen(nemrecomp::FeatureOn("widescreen"));
  if (f == 0 && startSnapshot.empty()) SaveStateData(startSnapshot);
  RunMachineFrame();
  ++frame;
  if (const auto hook = nemrecomp::TheGame()->afterFrame) hook();
  UpdateHud();
  TraceFrame(*this);
  if (options.shotEvery && frame % options.shotEvery == 0) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s%06llu.png", options.shotPrefix.c_str(), (unsigned long long)frame);
    SaveShot(path);
  }
  if (hashLog) std::fprintf(hashLog, "%llu %016llx\n", (unsigned long long)frame, (unsigned long long)StateHash());
  RunAhead();
}

void Port::RunAhead() {
  const int n = nemrecomp::FeatureValue("run_ahead");
  if (n <= 0 || paused || !renderer) return;
  const Menu::Speed rate = menu.Rate();
  if (rate.numerator != rate.denominator) return;
  const nemrecomp::Game* g = nemrecomp::TheGame();
  if (g->runAheadBlocked && g->runAheadBlocked()) return;
  aheadBuffer_.clear();
  {
    auto w = nemrecomp::Archive::Writer();
    w.data.swap(aheadBuffer_);
    SerializeState(*this, w);
    aheadBuffer_.swap(w.data);
  }
  // Software video keeps only what the frames change beyond the state; the other modes hold
  // more (compare mode its own framebuffers, the GPU path its gathered frame) and are copied.
  const bool light = !renderer->gpu && !renderer->compare;
  std::optional<nemrecomp::video::Renderer> kept;
  if (light)
    renderer->KeepForRunAhead();
  else
    kept.emplace(*renderer);
  nemrecomp::KeepDispatcher();
  if (gpu) gpu->KeepSprites();
  nemrecomp::SetRunningAhead(true);
  for (int i = 0; i < n; ++i) {
    // Only the last frame is shown; with one field a frame the one before it gives the other.
    const bool last = i + 1 == n;
    renderer->hiddenFrame = !last && !(i + 2 == n && renderer->ComposesOneField());
    RunMachineFrame();
    if (g->afterFrame) g->afterFrame();
  }
  renderer->hiddenFrame = false;
  UpdateHud();
  {
    auto r = nemrecomp::Archive::Reader({});
    r.data.swap(aheadBuffer_);
    SerializeState(*this, r);
    aheadBuffer_.swap(r.data);
  }
  if (light)
    renderer->PutBackAfterRunAhead();
  else
    *renderer = std::move(*kept);
  nemrecomp::PutDispatcherBack();
  if (gpu) gpu->PutSpritesBack();
  nemrecomp::SetRunningAhead(false);
}

uint64_t MachineHash(const nemrecomp::machine::Machine& machine) {
  uint64_t h = nemrecomp::kFnvOffset;
  for (const std::vector<uint8_t>* ram : {&machine.highRam, &machine.lowRam})
    h = nemrecomp::FnvWords(ram->data(), ram->size() & ~size_t(7), h);
  for (const nemrecomp::machine::SH2* cpu : {&machine.master, &machine.slave}) {
    for (int r = 0; r < 16; r += 2) h = nemrecomp::FnvMix(h, uint64_t(cpu->R[r]) | (uint64_t(cpu->R[r + 1]) << 32));
    h = nemrecomp::FnvMix(h, uint64_t(cpu->PC) | (uint64_t(cpu->PR) << 32));
  }
  return h;
}

uint64_t Port::StateHash() {
  uint64_t h = MachineHash(*machine);
  if (!std::getenv("NEMRECOMP_HASH_NO_PICTURE")) {
    std::lock_guard<std::mutex> lock(pictureMutex);
    h = nemrecomp::FnvWords(picture, pictureWords * 4, h);
  }
  return nemrecomp::FnvMix(h, soundHash);
}

void Port::UpdateHud() {
  // Only the GPU path keeps a HUD layer; software pictures get the HUD drawn into their copies.
  if (!gpu) return;
  const uint64_t serial = HudShownSerial();
  const uint32_t w = gpu->outputWidth, h = gpu->outputHeight;
  if (hudKnown_ && serial == hudSerial_ && w == hudWidth_ && h == hudHeight_) return;
  hudKnown_ = true;
  hudSerial_ = serial, hudWidth_ = w, hudHeight_ = h;
  if (HudShows() && w != 0 && h != 0) {
    // At most 720 lines: the HUD's text stays readable and its layer small on large outputs.
    const uint32_t lh = std::min<uint32_t>(h, 720);
    const uint32_t lw = uint64_t(w) * lh < h ? 1 : uint32_t(uint64_t(w) * lh / h);
    hudLayer_.assign(size_t(lw) * lh, 0);
    DrawHud(hudLayer_.data(), int(lw), int(lh));
    gpu->SetHudLayer(hudLayer_.data(), lw, lh);
    return;
  }
  if (gpu->hudShown) gpu->hudChanged = true;
  gpu->hudShown = false;
}

}  // namespace port
