// The test library's App drawn headless at a window's size: its pictures become textures of the
// harness's renderer, and the tiles' clock is a number the test sets.
#pragma once

#include <memory>
#include <string>

#include "launcher/app/app.h"
#include "tests/launcher/fake_library.h"
#include <imgui_internal.h>

#include <functional>
#include <vector>
#include "tests/support/launcher_harness.h"

namespace launchertest {

class LibraryView {
 public:
  LibraryView(const std::string& name, int width, int height, int style = 1)
      : lib(name, style), harness(width, height) {}

  // The App over the library's games (lib.fake_games, changed first where a test wants).
  launcher::App& open(const std::string& ini_text = "") {
    AppSetup made = lib.setup();
    made.window = SDL_RenderGetWindow(harness.renderer());
    std::string text = ini_text;
    for (const FakeGame& game : lib.fake_games) {
      if (game.disc.empty()) continue;
      text += "\n[game." + game.id + "]\ndisc = " + lib.disc_path(game.disc).string() + "\n";
    }
    write_text(lib.home() / "launcher.ini", text);
    app = std::make_unique<launcher::App>(std::move(made));
    lib.gate.watch(app.get());
    FakeLibrary::settle(*app);
    app->forget_filters();
    app->load_order();
    app->ticks = [this] { return ticks; };
    return *app;
  }

  size_t at(const std::string& id) const { return static_cast<size_t>(FakeLibrary::index_of(*app, id)); }
  bool shows(const std::string& text) const { return harness.item(text) != nullptr; }
  // A press on the item drawn with that label, in three frames of body. The pointer is put into
  // Dear ImGui's input at each frame's start and the window under it found again, so that items
  // inside child windows (the grid, the pane) are hovered too.
  bool click(const std::string& label, const std::function<void()>& body) {
    const ui::DrawnItem* item = harness.item(label);
    if (!item) return false;
    const ImVec2 at(item->x + item->w * 0.5f, item->y + item->h * 0.5f);
    for (int step = 0; step < 3; ++step) {
      harness.frame([&] {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        // Before the button goes down (a press that Dear ImGui did not see begin owns no window),
        // and with last frame's windows counted, as the frame's start would have found them.
        std::vector<bool> active;
        for (ImGuiWindow* window : GImGui->Windows) {
          active.push_back(window->Active);
          window->Active = window->Active || window->WasActive;
        }
        ImGui::UpdateHoveredWindowAndCaptureFlags();
        for (size_t i = 0; i < active.size(); ++i) GImGui->Windows[i]->Active = active[i];
        io.MouseDown[0] = step == 1;
        io.MouseClicked[0] = step == 1;
        io.MouseReleased[0] = step == 2;
        io.MouseClickedPos[0] = at;
        GImGui->NavDisableMouseHover = false;
        body();
      });
    }
    return true;
  }
  // Saves the last frame where the test's scratch files go; the path.
  std::string keep(const std::string& name) const {
    const char* tmp = std::getenv("TEST_TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp/") + "/" + name + ".png";
    harness.save_png(path);
    return path;
  }

  using AppSetup = launcher::AppSetup;
  FakeLibrary lib;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
  uint64_t ticks = 100000;
};

}  // namespace launchertest
