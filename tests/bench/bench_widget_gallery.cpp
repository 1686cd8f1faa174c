// One frame of the widget gallery at 1280x720: Dear ImGui's new frame through its render, which is
// what the widgets cost (the software renderer's pixels are measured apart). Goal: under 2 ms.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "tests/support/launcher_harness.h"
#include "tests/support/widget_gallery.h"

namespace {

void gallery_window(testsupport::GalleryState& state) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("##gallery", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  testsupport::widget_gallery(state);
  ImGui::End();
}

void BM_WidgetGalleryNewFrameToRender(benchmark::State& state) {
  float scale = static_cast<float>(state.range(0));
  testsupport::LauncherHarness harness(1280, 720, scale);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  testsupport::GalleryState gallery;
  // A first whole frame sets the display size and settles the windows.
  harness.frame([&] { testsupport::widget_gallery(gallery); });
  for (auto _ : state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    gallery_window(gallery);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_WidgetGalleryNewFrameToRender)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_WidgetGalleryWholeFrame(benchmark::State& state) {
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!harness.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  testsupport::GalleryState gallery;
  for (auto _ : state) harness.frame([&] { testsupport::widget_gallery(gallery); });
}
BENCHMARK(BM_WidgetGalleryWholeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
