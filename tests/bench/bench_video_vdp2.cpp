// A 320 x 224 frame of four scroll layers and the rotation layer composed in software (goal:
// under 0.6 ms a frame), and the same frame's rows for the GPU path.
#include <benchmark/benchmark.h>

#include <array>

#include "tests/console/video/video_scene.h"

using namespace videotest;

// A frame of the layer scene, scrolled a dot a frame or not. told: the renderer is told of VDP2
// RAM writes, as the machine's is (then the scroll layers' lines that stand still are kept from
// frame to frame); else it decodes every line.
static void LayerFrames(benchmark::State& state, Renderer::Mode mode, bool told, bool scrolling) {
  Rig rig(mode);
  std::array<u8, 128> written{};
  if (told) rig.r.memory.vdp2Written = written.data();
  BuildLayers(rig, 20.0);
  u16 x = 0;
  for (auto _ : state) {
    if (scrolling) {
      ++x;
      for (u32 word : {56u, 64u, 72u, 74u}) rig.Reg(word, u16(x & 0x7FF));
    }
    RunFrame(rig);
    benchmark::DoNotOptimize(rig.r.HandedOverPicture());
    benchmark::DoNotOptimize(rig.r.rowPlanes[1].data());
  }
}

static void BM_Vdp2FourLayersAndRotation(benchmark::State& state) {
  LayerFrames(state, Renderer::Software, true, false);
}
BENCHMARK(BM_Vdp2FourLayersAndRotation)->Unit(benchmark::kMillisecond);

static void BM_Vdp2FourLayersAndRotationUntold(benchmark::State& state) {
  LayerFrames(state, Renderer::Software, false, false);
}
BENCHMARK(BM_Vdp2FourLayersAndRotationUntold)->Unit(benchmark::kMillisecond);

static void BM_Vdp2FourScrollingLayersAndRotation(benchmark::State& state) {
  LayerFrames(state, Renderer::Software, true, true);
}
BENCHMARK(BM_Vdp2FourScrollingLayersAndRotation)->Unit(benchmark::kMillisecond);

// The same frame's rows for the GPU path.
static void BM_Vdp2FourLayersAndRotationGpuRows(benchmark::State& state) {
  LayerFrames(state, Renderer::Gpu, true, false);
}
BENCHMARK(BM_Vdp2FourLayersAndRotationGpuRows)->Unit(benchmark::kMillisecond);

static void BM_Vdp2FourLayersAndRotationGpuRowsUntold(benchmark::State& state) {
  LayerFrames(state, Renderer::Gpu, false, false);
}
BENCHMARK(BM_Vdp2FourLayersAndRotationGpuRowsUntold)->Unit(benchmark::kMillisecond);

// One VDP2 register write to a scroll register, whose group alone is decoded again.
static void BM_Vdp2RegisterWrite(benchmark::State& state) {
  Rig rig;
  BuildLayers(rig, 20.0);
  u16 value = 0;
  for (auto _ : state) {
    rig.Reg(56, value++ & 0x7FF);
    benchmark::DoNotOptimize(rig.r.vdp2.nbg[0].scrollX);
  }
}
BENCHMARK(BM_Vdp2RegisterWrite)->Unit(benchmark::kMicrosecond);

// One write to the register that switches layers on, which decodes the layers' visibility and
// their bank permissions again, but not the rest of the record.
static void BM_Vdp2LayersOnWrite(benchmark::State& state) {
  Rig rig;
  BuildLayers(rig, 20.0);
  u16 value = 0;
  for (auto _ : state) {
    rig.Reg(16, u16(0x001F | ((value++ & 0x1F) << 8)));
    benchmark::DoNotOptimize(rig.r.vdp2.shown);
  }
}
BENCHMARK(BM_Vdp2LayersOnWrite)->Unit(benchmark::kMicrosecond);

// One write to a layer priority register, which feeds nothing but the priorities.
static void BM_Vdp2PriorityWrite(benchmark::State& state) {
  Rig rig;
  BuildLayers(rig, 20.0);
  u16 value = 0;
  for (auto _ : state) {
    rig.Reg(124, u16(value++ & 0x0707));
    benchmark::DoNotOptimize(rig.r.vdp2.nbg[0].priority);
  }
}
BENCHMARK(BM_Vdp2PriorityWrite)->Unit(benchmark::kMicrosecond);
