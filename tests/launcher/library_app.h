// The test library's application object with a harness to draw the library layout in: frames of
// a page or of the whole window, the texts and buttons drawn, clicks and drags of the pointer, and
// pictures of the frame for a person to look at (into KESTRUNE_SHOTS when it is set).
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "tests/launcher/fake_library.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace launchertest {

struct LibraryApp {
  explicit LibraryApp(const std::string& name, int width = 980, int height = 720, int style = 0)
      : fake(name, style), harness(width, height) {}

  launcher::App& make(const std::string& ini_text = "") {
    app = fake.make_app(ini_text);
    app->focus = [] { return true; };
    return *app;
  }

  // One frame of body at the top left of the harness's window.
  void frame(const std::function<void()>& body) {
    harness.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      body();
    });
  }
  // One frame of the whole window: the sidebar, the banner and the current page.
  void window_frame() {
    harness.frame([&] {
      app->frame();
      // The App's own window is drawn under the harness's unless brought to the front.
      if (ImGuiWindow* root = ImGui::FindWindowByName("##root")) ImGui::BringWindowToDisplayFront(root);
    });
  }

  const ui::DrawnItem* find(ui::DrawnItem::Type type, const std::string& label) const {
    for (const ui::DrawnItem& item : harness.items()) {
      if (item.type == type && item.label == label) return &item;
    }
    return nullptr;
  }
  const ui::DrawnItem* text(const std::string& label) const { return find(ui::DrawnItem::Type::text, label); }
  const ui::DrawnItem* button(const std::string& label) const { return find(ui::DrawnItem::Type::button, label); }
  const ui::DrawnItem* row(const std::string& label) const { return find(ui::DrawnItem::Type::row, label); }

  void click(const ui::DrawnItem& item, const std::function<void()>& body) {
    widgettest::Input input(harness);
    input.click(item.x + item.w / 2, item.y + item.h / 2, [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      body();
    });
  }

  // The pointer's state over one frame: pressed in it, held since an earlier one, or let go.
  enum class Pointer { up, press, hold, release };
  void pointer(float x, float y, Pointer state, const std::function<void()>& body) {
    harness.frame([&] {
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = ImVec2(x, y);
      io.MouseDown[0] = state == Pointer::press || state == Pointer::hold;
      io.MouseClicked[0] = state == Pointer::press;
      io.MouseReleased[0] = state == Pointer::release;
      if (state == Pointer::press) io.MouseClickedPos[0] = io.MousePos;
      io.MouseDownDuration[0] = state == Pointer::hold ? 0.5f : state == Pointer::press ? 0.0f : -1.0f;
      io.MouseDragMaxDistanceSqr[0] = state == Pointer::hold ? 1e6f : 0.0f;
      GImGui->HoveredWindow = ImGui::GetCurrentWindow();
      GImGui->NavDisableMouseHover = false;
      body();
    });
  }
  // Holds the pointer on (x, y0), drags it to (x, y1) over a few frames and lets go there.
  void drag(float x, float y0, float y1, const std::function<void()>& body) {
    pointer(x, y0, Pointer::up, body);
    pointer(x, y0, Pointer::press, body);
    for (int i = 1; i <= 4; ++i) pointer(x, y0 + (y1 - y0) * static_cast<float>(i) / 4, Pointer::hold, body);
    pointer(x, y1, Pointer::release, body);
    pointer(x, y1, Pointer::up, body);
  }

  void shot(const std::string& name) const {
    if (const char* folder = std::getenv("KESTRUNE_SHOTS")) harness.save_png(std::string(folder) + "/" + name + ".png");
  }

  FakeLibrary fake;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
};

}  // namespace launchertest
