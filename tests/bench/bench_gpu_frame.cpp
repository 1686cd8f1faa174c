// The GPU path's frames. What the CPU spends preparing one (the rows of every line, the VDP1
// quads and the upload bytes; goal: under 0.3 ms, all a real GPU leaves to the CPU), on the layer
// scene with 60 sprites and on 1,000 textured quads over no layers. And the whole frame on the software GPU at
// scale 1 and 4, given as a ratio to the software renderer's frame ("vs_software"), since absolute
// times on a software GPU say little.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "console/video/gpu.h"
#include "tests/console/video/video_scene.h"
#include "tests/support/gl_env.h"

using namespace videotest;

namespace {

// A GPU-mode rig whose frames end in the upload bytes only. told: the renderer is told of VDP2
// RAM writes, as the machine's is (then layer lines that stand still are kept from frame to
// frame); else it decodes every line.
struct Preparation {
  Rig rig{Renderer::Gpu};
  std::array<u8, 128> written{};
  std::vector<u8> upload;
  Preparation(u32 sprites, bool layers, bool told) {
    if (told) rig.r.memory.vdp2Written = written.data();
    if (layers) {
      BuildLayers(rig, 20);
    } else {
      rig.Reg(0, 0x8000);
      rig.r.LatchDisplayMode();
    }
    BuildSprites(rig, sprites);
    rig.r.frameCallback = [this](const nemrecomp::video::Frame& f) {
      const nemrecomp::video::UploadLayout l =
          nemrecomp::video::LayoutFor(f.quads.size(), f.vdp1Copies.size(), f.rowWidth, f.lines);
      if (upload.size() < l.total) upload.resize(l.total);
      nemrecomp::video::WriteFrameUploads(f, l, 1, upload.data());
    };
  }
};

void PrepareFrames(benchmark::State& state, u32 sprites, bool layers, bool told = true) {
  Preparation p(sprites, layers, told);
  for (auto _ : state) {
    DrawSprites(p.rig, sprites);
    RunFrame(p.rig);
    benchmark::DoNotOptimize(p.upload.data());
  }
}

void BM_GpuFramePreparationLayerScene(benchmark::State& state) { PrepareFrames(state, 60, true); }
void BM_GpuFramePreparationLayerSceneUntold(benchmark::State& state) { PrepareFrames(state, 60, true, false); }
// Quads and uploads alone: no layer to make rows of.
void BM_GpuFramePreparationThousandQuads(benchmark::State& state) { PrepareFrames(state, 1000, false); }

// The software renderer's frame of the same scene, in seconds.
double SoftwareFrameSeconds(u32 sprites) {
  Rig rig;
  BuildLayers(rig, 20);
  BuildSprites(rig, sprites);
  const auto start = std::chrono::steady_clock::now();
  constexpr int kFrames = 10;
  for (int i = 0; i < kFrames; ++i) {
    DrawSprites(rig, sprites);
    rig.r.SwapFramebuffer();
    RunFrame(rig);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

void BM_SoftwareFrame(benchmark::State& state) {
  Rig rig;
  BuildLayers(rig, 20);
  BuildSprites(rig, 60);
  for (auto _ : state) {
    DrawSprites(rig, 60);
    rig.r.SwapFramebuffer();
    RunFrame(rig);
    benchmark::DoNotOptimize(rig.shown.data());
  }
}

// The whole frame on the GPU: rows, quads, upload, polygon passes and composition, waited for.
void BM_GpuFrameOnSoftwareGpu(benchmark::State& state) {
  const u32 scale = u32(state.range(0));
  testsupport::ChooseTestVideo();
  if (!recomp::sdl::Init(recomp::sdl::kInitVideo)) {
    state.SetLabel("no video");
    for (auto _ : state) {
    }
    return;
  }
  nemrecomp::video::GpuDevice* device = nemrecomp::video::CreateDevice(false);
  auto gpu = std::make_unique<nemrecomp::video::Gpu>();
  if (!device || !gpu->Init(device)) {
    state.SetLabel("no GPU");
    for (auto _ : state) {
    }
    nemrecomp::video::DestroyDevice(device);
    return;
  }
  gpu->internalScale = scale;
  Rig rig{Renderer::Gpu};
  BuildLayers(rig, 20);
  BuildSprites(rig, 60);
  rig.r.frameCallback = [&](const nemrecomp::video::Frame& f) {
    gpu->SetOutputSize(f.rowWidth * scale, f.lines * scale);
    gpu->Draw(f);
  };
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    DrawSprites(rig, 60);
    rig.r.SwapFramebuffer();
    RunFrame(rig);
    device->gl.Finish();
  }
  const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double software = SoftwareFrameSeconds(60);
  state.counters["vs_software"] = software > 0 ? frame / software : 0;
  gpu->Shutdown();
  nemrecomp::video::DestroyDevice(device);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(BM_GpuFramePreparationLayerScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpuFramePreparationLayerSceneUntold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpuFramePreparationThousandQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpuFrameOnSoftwareGpu)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
