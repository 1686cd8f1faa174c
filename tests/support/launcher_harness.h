// Draws launcher frames without a display: SDL's dummy (else offscreen) video driver, the software
// renderer and the launcher's Dear ImGui adapter. Reads the pixels back, saves them as PNG files,
// records the texts and buttons drawn, and runs on a manual clock. Programs that use it link
// kestrune_launcher; one harness at a time per process (Dear ImGui has one context).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "launcher/platform/gui.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/theme.h"
#include "shared/png/png.h"
#include "shared/settings/file_replace.h"
#include "shared/sdl/compat.h"

namespace testsupport {

// Time that moves only when a test says so.
class ManualClock {
 public:
  void advance(double seconds) { now_ += seconds; }
  double now() const { return now_; }
  // Seconds since the previous call (the first call counts from 0).
  float lap() {
    float passed = static_cast<float>(now_ - last_);
    last_ = now_;
    return passed;
  }

 private:
  double now_ = 0, last_ = 0;
};

class LauncherHarness {
 public:
  explicit LauncherHarness(int width = 640, int height = 400, float scale = 1.0f) : width_(width), height_(height) {
    // Scratch files of the launcher's code land in the test's own folder.
    if (const char* tmp = std::getenv("TEST_TMPDIR")) setenv("TMPDIR", tmp, 1);
    if (!start("dummy") && !start("offscreen")) return;
    gui_ = launcher::platform::Gui::create(window_, renderer_, scale);
  }

  ~LauncherHarness() {
    ui::record_drawn_items(nullptr);
    gui_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  LauncherHarness(const LauncherHarness&) = delete;
  LauncherHarness& operator=(const LauncherHarness&) = delete;

  bool ok() const { return gui_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  launcher::platform::Gui& gui() { return *gui_; }
  ManualClock& clock() { return clock_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // One frame: body draws inside a window that covers the whole frame; the frame time is what the
  // clock moved since the previous frame (a 60th of a second when it did not move).
  void frame(const std::function<void()>& body) {
    items_.clear();
    ui::record_drawn_items(&items_);
    float seconds = clock_.lap();
    gui_->begin_frame(seconds > 0 ? seconds : 1.0f / 60.0f);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##harness", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    body();
    ImGui::End();
    gui_->render(ui::palette()->background);
    ui::record_drawn_items(nullptr);
  }

  // The texts and buttons of the last frame, in drawing order.
  const std::vector<ui::DrawnItem>& items() const { return items_; }
  const ui::DrawnItem* item(const std::string& label) const {
    for (const ui::DrawnItem& i : items_) {
      if (i.label == label) return &i;
    }
    return nullptr;
  }
  // A path as a card shows it: whole, or shortened at its start to "…" and its end when too long
  // (how long a scratch path is depends on where the tests run).
  const ui::DrawnItem* path_item(const std::string& path) const {
    static const std::string kEllipsis = "…";
    for (const ui::DrawnItem& i : items_) {
      if (i.label == path) return &i;
      if (i.label.size() > kEllipsis.size() && i.label.compare(0, kEllipsis.size(), kEllipsis) == 0) {
        const size_t tail = i.label.size() - kEllipsis.size();
        if (tail <= path.size() && path.compare(path.size() - tail, tail, i.label, kEllipsis.size(), tail) == 0) {
          return &i;
        }
      }
    }
    return nullptr;
  }

  // The last frame's pixels, rows from the top, red in the low byte; empty when unreadable.
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, out.data(), width_ * 4) != 0) out.clear();
    return out;
  }
  uint32_t pixel(const std::vector<uint32_t>& all, int x, int y) const { return all[static_cast<size_t>(y) * width_ + x]; }

  bool save_png(const std::string& path) const {
    std::vector<uint32_t> all = pixels();
    return !all.empty() && port::WritePng(path, all.data(), width_, height_);
  }

  // A new empty file in the test's scratch folder.
  static std::string scratch_file(const std::string& prefix, const std::string& suffix = "") {
    return recomp::MakeTemporaryFile(prefix, suffix);
  }

 private:
  bool start(const char* driver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window_ = SDL_CreateWindow("Kestrune", 0, 0, width_, height_, SDL_WINDOW_HIDDEN);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) return true;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }

  int width_, height_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<launcher::platform::Gui> gui_;
  ManualClock clock_;
  std::vector<ui::DrawnItem> items_;
};

}  // namespace testsupport
