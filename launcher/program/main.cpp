// The launcher's entry: the window, its renderer and Dear ImGui, then one frame a pass until the
// player closes the window. The pages join this loop as they are built.
#include <SDL.h>

#include <cstdio>
#include <optional>

#include <imgui.h>

#include "launcher/app/play_directly.h"
#include "launcher/platform/gui.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/blob.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/sdl/compat.h"

namespace {

constexpr const char* kTitle = "Kestrune";

int fail(const char* what) {
  std::fprintf(stderr, "%s: %s: %s\n", kTitle, what, SDL_GetError());
  recomp::sdl::ShowSimpleMessageBox(0x10, kTitle, SDL_GetError(), nullptr);
  return 1;
}

float content_scale(SDL_Window* window) {
  float scale = recomp::sdl::DisplayContentScale(recomp::sdl::DisplayForWindow(window));
  return scale > 0.0f ? scale : 1.0f;
}

void draw_frame() {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##launcher", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::SetCursorPos(ImVec2(ui::px(32), ui::px(32)));
  ui::text(kTitle, ui::Font::semibold, 28, ui::palette()->text);
  ImGui::End();
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> played = launcher::play_from_command_line(argc, argv)) return *played;
  if (!recomp::sdl::Init(recomp::sdl::kInitVideo | recomp::sdl::kInitGamepad)) return fail("SDL did not start");
  SDL_Window* window = recomp::sdl::CreateWindow(
      kTitle, 1100, 720,
      recomp::sdl::kWindowHidden | recomp::sdl::kWindowResizable | recomp::sdl::kWindowHighPixelDensity);
  if (!window) return fail("no window");
  SDL_Renderer* renderer = recomp::sdl::CreateRenderer(window);
  if (!renderer) return fail("no renderer");
  SDL_SetWindowMinimumSize(window, 640, 480);
  recomp::sdl::SetRenderVSync(renderer, 1);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  if (SDL_Surface* icon = recomp::sdl::LoadPng(launcher::kIconPng.data(), launcher::kIconPng.size())) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }

  auto gui = launcher::platform::Gui::create(window, renderer, content_scale(window));
  if (!gui) return 1;
  SDL_ShowWindow(window);

  uint64_t last = recomp::sdl::TicksNS();
  bool running = true;
  while (running) {
    recomp::sdl::Event event;
    while (recomp::sdl::PollEvent(event)) {
      launcher::platform::back_key_as_escape(event);
      gui->process_event(event);
      if (event.type == recomp::sdl::kEventQuit || event.type == recomp::sdl::kEventWindowCloseRequested) running = false;
      if (event.type == recomp::sdl::kEventWindowDisplayChanged ||
          event.type == recomp::sdl::kEventWindowPixelSizeChanged) {
        gui->use_scale(content_scale(window));
      }
      ui::request_frames(3);
    }
    uint64_t now = recomp::sdl::TicksNS();
    gui->begin_frame(static_cast<float>(now - last) / 1e9f);
    last = now;
    draw_frame();
    gui->render(ui::palette()->background);
    SDL_RenderPresent(renderer);
  }

  gui.reset();
  SDL_DestroyRenderer(renderer);
  recomp::sdl::DestroyWindow(window);
  SDL_Quit();
  return 0;
}
