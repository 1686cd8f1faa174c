#include "launcher/app/event_loop.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "launcher/app/app.h"
#include "launcher/pages/menu_buttons.h"
#include "launcher/platform/gui.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/blob.h"
#include "launcher/ui/theme.h"
#include "shared/png/png.h"
#include "shared/sdl/compat.h"
#include "shared/sdl/display_check.h"

namespace launcher {
namespace sdl = recomp::sdl;

namespace {

constexpr const char* kTitle = "Kestrune";
constexpr int kScriptStart = 10;     // drawn frames before the script's first character
constexpr int kFramesPerChar = 8;
constexpr int kSettleFrames = 44;    // drawn frames before a screenshot, for the pages to settle
constexpr int kBackgroundWaitMs = 250;
constexpr uint32_t kMinimizedSleepMs = 50;

int fail() {
  std::fprintf(stderr, "launcher: %s\n", SDL_GetError());
  sdl::ShowSimpleMessageBox(0x10, kTitle, SDL_GetError(), nullptr);
  return 1;
}

float positive_or_one(float scale) { return scale > 0.0f ? scale : 1.0f; }

float content_scale(SDL_Window* window) {
  sdl::DisplayId display = window ? sdl::DisplayForWindow(window) : 0;
  if (display == 0) display = sdl::PrimaryDisplay();
  return positive_or_one(sdl::DisplayContentScale(display));
}

ScriptInput key(bool down, SDL_Scancode scancode, int32_t keycode, uint16_t mod = 0) {
  ScriptInput in;
  in.kind = ScriptInput::Kind::key;
  in.down = down;
  in.scancode = scancode;
  in.keycode = keycode;
  in.mod = mod;
  return in;
}

ScriptInput pad(bool down, int button) {
  ScriptInput in;
  in.kind = ScriptInput::Kind::pad_button;
  in.down = down;
  in.button = button;
  return in;
}

// The key or pad button a script character presses; false for characters that press nothing.
bool press_of(char c, bool down, ScriptInput& out) {
  switch (c) {
    case 'u': out = key(down, SDL_SCANCODE_UP, SDLK_UP); return true;
    case 'd': out = key(down, SDL_SCANCODE_DOWN, SDLK_DOWN); return true;
    case 'l': out = key(down, SDL_SCANCODE_LEFT, SDLK_LEFT); return true;
    case 'r': out = key(down, SDL_SCANCODE_RIGHT, SDLK_RIGHT); return true;
    case 'e': out = key(down, SDL_SCANCODE_RETURN, SDLK_RETURN); return true;
    case 's': out = key(down, SDL_SCANCODE_SPACE, SDLK_SPACE); return true;
    case 't': out = key(down, SDL_SCANCODE_TAB, SDLK_TAB); return true;
    case 'x': out = key(down, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); return true;
    case 'f': out = key(down, SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL); return true;
    case 'A': out = pad(down, sdl::kGamepadButtonSouth); return true;
    case 'B': out = pad(down, sdl::kGamepadButtonEast); return true;
    case 'U': out = pad(down, sdl::kGamepadButtonDpadUp); return true;
    case 'D': out = pad(down, sdl::kGamepadButtonDpadDown); return true;
    case 'L': out = pad(down, sdl::kGamepadButtonDpadLeft); return true;
    case 'R': out = pad(down, sdl::kGamepadButtonDpadRight); return true;
    case '[': out = pad(down, sdl::kGamepadButtonLeftShoulder); return true;
    case ']': out = pad(down, sdl::kGamepadButtonRightShoulder); return true;
    default: return false;
  }
}

// A finger dragged over the sidebar or a scrollable window scrolls it, and goes on as a fling when
// lifted; while it drags, nothing under it is hovered or clicked.
class TouchScroll {
 public:
  TouchScroll(SDL_Window* window, App& app, platform::Gui& gui) : window_(window), app_(app), gui_(gui) {}

  // True when the event is the scroller's.
  bool offer(const sdl::Event& event) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    switch (event.type) {
      case sdl::kEventFingerDown:
        if (active_) return dragging_;
        active_ = true;
        dragging_ = false;
        finger_ = event.finger.fingerId;
        x_ = w * event.finger.x;
        start_y_ = last_y_ = h * event.finger.y;
        velocity_ = 0;
        ImGui::GetIO().MouseDragThreshold = 24 * ui::scale();
        return dragging_;
      case sdl::kEventFingerUp:
      case sdl::kEventFingerCanceled:
        if (event.finger.fingerId == finger_) active_ = false;
        return dragging_;
      case sdl::kEventFingerMotion: {
        if (!active_ || event.finger.fingerId != finger_) return dragging_;
        const float y = h * event.finger.y;
        if (!dragging_) {
          if (std::fabs(y - start_y_) <= 10 * ui::scale()) return false;
          sidebar_ = app_.scroll_sidebar(x_, 0);
          if (!sidebar_) target_ = scrollable_under_finger();
          dragging_ = sidebar_ || target_;
          if (dragging_) {
            const ImVec2 nowhere(-FLT_MAX, -FLT_MAX);
            gui_.hold_pointer(&nowhere);
            last_y_ = y;
          }
          return dragging_;
        }
        const float delta = last_y_ - y;
        scroll(delta);
        velocity_ = 0.5f * velocity_ + 0.5f * delta;
        last_y_ = y;
        return true;
      }
      case sdl::kEventMouseMotion:
        return event.mouse.which == sdl::kTouchMouseId && dragging_;
      default:
        return false;
    }
  }

  // Once a drawn frame: the fling after the finger is lifted.
  void fling() {
    if (active_ || !dragging_) return;
    scroll(velocity_);
    velocity_ *= 0.92f;
    if (std::fabs(velocity_) < 0.5f) {
      dragging_ = false;
      sidebar_ = false;
      target_ = nullptr;
      gui_.hold_pointer(nullptr);
    }
    ui::request_frames(2);
  }

  bool dragging() const { return dragging_; }

 private:
  static ImGuiWindow* scrollable_under_finger() {
    for (ImGuiWindow* w = ImGui::GetCurrentContext()->HoveredWindow; w; w = w->ParentWindow) {
      if (w->ScrollMax.y > 0) return w;
    }
    return nullptr;
  }

  void scroll(float delta) {
    if (sidebar_) app_.scroll_sidebar(x_, delta);
    if (target_) ImGui::SetScrollY(target_, std::clamp(target_->Scroll.y + delta, 0.0f, target_->ScrollMax.y));
  }

  SDL_Window* window_;
  App& app_;
  platform::Gui& gui_;
  uint64_t finger_ = 0;
  bool active_ = false, dragging_ = false, sidebar_ = false;
  float x_ = 0, start_y_ = 0, last_y_ = 0, velocity_ = 0;
  ImGuiWindow* target_ = nullptr;
};

// The virtual gamepad the script's pad letters press.
class TestPad {
 public:
  TestPad() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 26;
    desc.vendor_id = 1;
    desc.product_id = 1;
    desc.name = "Test gamepad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
      std::fprintf(stderr, "launcher: no test gamepad: %s\n", SDL_GetError());
      return;
    }
    joystick_ = SDL_JoystickOpen(index);
  }
  ~TestPad() {
    if (joystick_) SDL_JoystickClose(joystick_);
  }
  TestPad(const TestPad&) = delete;
  TestPad& operator=(const TestPad&) = delete;

  void set(int button, bool down) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

// Reads the drawn window back and saves it; false (with a line on stderr) when either fails.
bool save_screenshot(SDL_Renderer* renderer, const std::string& path) {
  int w = 0, h = 0;
  if (!sdl::CurrentRenderOutputSize(renderer, w, h) || w <= 0 || h <= 0) {
    std::fprintf(stderr, "launcher: the window's size for %s is unknown: %s\n", path.c_str(), SDL_GetError());
    return false;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4) != 0) {
    std::fprintf(stderr, "launcher: the window's pixels for %s cannot be read: %s\n", path.c_str(), SDL_GetError());
    return false;
  }
  if (!port::WritePng(path, pixels.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h))) {
    std::fprintf(stderr, "launcher: %s cannot be written\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

WindowSize window_size(const Options& options, float scale, const SDL_Rect* usable) {
  const float s = positive_or_one(scale);
  WindowSize size;
  size.min_width = static_cast<int>(600 * s);
  size.min_height = static_cast<int>(400 * s);
  size.width = static_cast<int>(options.width * s);
  size.height = static_cast<int>(options.height * s);
  if (!usable || usable->w <= 0 || usable->h <= 0) return size;
  if (!options.sized && options.screenshot.empty()) {
    const double r = std::min(0.75 * usable->w / size.width, 0.75 * usable->h / size.height);
    if (r > 1) {
      size.width = static_cast<int>(size.width * r);
      size.height = static_cast<int>(size.height * r);
    }
  }
  size.width = std::min(size.width, usable->w);
  size.min_width = std::min(size.min_width, usable->w);
  size.height = std::min(size.height, usable->h);
  size.min_height = std::min(size.min_height, usable->h);
  return size;
}

bool PressScript::uses_pad() const { return script_.find_first_of("ABDLRU[]") != std::string::npos; }

std::vector<ScriptInput> PressScript::step(bool ready) {
  std::vector<ScriptInput> out;
  if (finished()) return out;
  const int counter = counter_++;
  if (counter < kScriptStart || !ready) return out;
  const int k = (counter + 6) % kFramesPerChar;
  const char c = script_[at_];
  bool next = k == 7;
  if (c == '"') {
    if (k == 0) text_mode_ = !text_mode_;
  } else if (text_mode_) {
    if (k == 0) {
      ScriptInput in;
      in.kind = ScriptInput::Kind::text;
      in.text = c;
      out.push_back(in);
    }
  } else if (c == '@') {
    if (k == 0) {
      ScriptInput in;
      in.kind = ScriptInput::Kind::mouse_move;
      if (std::sscanf(script_.c_str() + at_ + 1, "%f,%f", &in.x, &in.y) == 2) out.push_back(in);
    }
    if (next) {
      const size_t end = script_.find(';', at_);
      at_ = end == std::string::npos ? script_.size() - 1 : end;
    }
  } else if (c == '(' || c == ')') {
    if (k == 0) {
      ScriptInput in;
      in.kind = ScriptInput::Kind::mouse_button;
      in.down = c == '(';
      out.push_back(in);
    }
  } else if (c >= '0' && c <= '9') {
    if (k == 0) {
      ScriptInput in;
      in.kind = ScriptInput::Kind::page;
      in.digit = c - '0';
      out.push_back(in);
    }
  } else if (k == 0 || k == 4) {
    ScriptInput in;
    if (press_of(c, k == 0, in)) out.push_back(in);
  }
  if (next && ++at_ >= script_.size()) {
    script_.clear();
    at_ = 0;
    counter_ = 0;
    text_mode_ = false;
  }
  return out;
}

int run_launcher(const Options& options) {
  // With no display a message box cannot be shown either: one line, and the start fails at once.
  if (std::string why; !sdl::CheckDisplay(why)) {
    std::fprintf(stderr, "launcher: %s\n", why.c_str());
    return 1;
  }
  if (!sdl::Init(sdl::kInitVideo | sdl::kInitGamepad)) return fail();
  const float scale = positive_or_one(sdl::DisplayContentScale(sdl::PrimaryDisplay()));
  SDL_Rect usable{};
  const bool usable_known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  const WindowSize size = window_size(options, scale, usable_known ? &usable : nullptr);
  SDL_Window* window = sdl::CreateWindow(kTitle, size.width, size.height,
                                         sdl::kWindowHidden | sdl::kWindowResizable | sdl::kWindowHighPixelDensity);
  if (!window) return fail();
  SDL_Renderer* renderer = sdl::CreateRenderer(window);
  if (!renderer) return fail();
  SDL_SetWindowMinimumSize(window, size.min_width, size.min_height);
  sdl::SetRenderVSync(renderer, 1);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  if (SDL_Surface* icon = sdl::LoadPng(kIconPng.data(), kIconPng.size())) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }

  // This system tells no theme: the launcher keeps its dark look.
  ui::set_dark(true);
  std::unique_ptr<platform::Gui> gui = platform::Gui::create(window, renderer, content_scale(window));
  if (!gui) return 1;

  AppSetup setup;
  setup.window = window;
  auto app = std::make_unique<App>(std::move(setup));
  if (!options.page.empty()) app->set_page(options.page);
  const bool screenshots = !options.screenshot.empty();
  if (!screenshots) {
    SDL_ShowWindow(window);
    app->set_interactive();
  }
  PressScript script(options.press);
  const bool scripted = !script.finished();
  // A player at the desktop gets its own file dialogs; screenshot and scripted runs keep the
  // launcher's chooser, which they can see and press.
  app->files.chooser.desktop_dialogs = !screenshots && !scripted;
  std::unique_ptr<TestPad> test_pad = script.uses_pad() ? std::make_unique<TestPad>() : nullptr;
  TouchScroll touch(window, *app, *gui);
  const uint32_t window_id = SDL_GetWindowID(window);

  int status = 0;
  int round = 0;       // the screenshot round, one a page without a script
  int shot_frames = 0;  // drawn frames of the round (after the script, with one)
  uint64_t last = sdl::TicksNS();
  bool running = true;
  while (running) {
    const uint64_t flags = sdl::WindowFlags(window);
    const bool in_front = (flags & sdl::kWindowInputFocus) && !(flags & (sdl::kWindowHidden | sdl::kWindowOccluded));
    const bool go_on = screenshots || in_front || ui::animating() || ui::frames_wanted() > 0 || app->busy();
    sdl::Event event;
    bool have = go_on ? sdl::PollEvent(event) : sdl::WaitEventTimeout(event, kBackgroundWaitMs);
    while (have) {
      platform::back_key_as_escape(event);
      const bool taken = touch.offer(event) || app->consume(event);
      if (!taken) gui->process_event(event);
      if (event.type == sdl::kEventQuit || event.type == sdl::kEventWindowCloseRequested) running = false;
      if ((event.type == sdl::kEventWindowDisplayChanged || event.type == sdl::kEventWindowPixelSizeChanged) &&
          event.windowId == window_id) {
        gui->use_scale(content_scale(window));
      }
      ui::request_frames(3);
      have = sdl::PollEvent(event);
    }

    if (sdl::WindowFlags(window) & sdl::kWindowMinimized) {
      app->minimized();
      SDL_Delay(kMinimizedSleepMs);
      continue;
    }

    gui->set_navigation(!app->navigation_paused());
    gui->set_reserved_pad(app->controls.test_pad);
    // The player's choice of confirm button holds in the launcher as in the game's menu.
    gui->set_confirm_east(menu_confirm_east(app->settings.ini));
    const uint64_t now = sdl::TicksNS();
    gui->begin_frame(static_cast<float>(now - last) / 1e9f);
    last = now;
    touch.fling();

    // The test step: the script's input of this frame, or the page of this screenshot round.
    if (!script.finished()) {
      for (const ScriptInput& in : script.step(app->ready_for_keys())) {
        sdl::Event out;
        out.windowId = window_id;
        switch (in.kind) {
          case ScriptInput::Kind::key:
            out.type = in.down ? sdl::kEventKeyDown : sdl::kEventKeyUp;
            out.key.scancode = in.scancode;
            out.key.keycode = in.keycode;
            out.key.mod = in.mod;
            out.key.down = in.down;
            sdl::PushEvent(out);
            break;
          case ScriptInput::Kind::text:
            out.type = sdl::kEventTextInput;
            out.text[0] = in.text;
            sdl::PushEvent(out);
            break;
          case ScriptInput::Kind::mouse_move: {
            out.type = sdl::kEventMouseMotion;
            out.mouse.x = in.x;
            out.mouse.y = in.y;
            sdl::PushEvent(out);
            const ImVec2 at(in.x, in.y);
            gui->hold_pointer(&at);
            break;
          }
          case ScriptInput::Kind::mouse_button:
            out.type = in.down ? sdl::kEventMouseButtonDown : sdl::kEventMouseButtonUp;
            out.mouse.button = SDL_BUTTON_LEFT;
            out.mouse.down = in.down;
            sdl::PushEvent(out);
            break;
          case ScriptInput::Kind::page:
            app->ui.page = std::min(in.digit, std::max(app->page_count() - 1, 0));
            break;
          case ScriptInput::Kind::pad_button:
            if (test_pad) test_pad->set(in.button, in.down);
            break;
        }
      }
    } else if (screenshots && !scripted && shot_frames == 0 && options.page.empty()) {
      app->ui.page = round;
    }
    const bool shot_due = screenshots && script.finished() && shot_frames >= kSettleFrames && !app->busy();
    if (screenshots && script.finished()) ++shot_frames;

    app->frame();
    gui->render(ui::palette()->background);
    if (shot_due) {
      const std::string path = scripted ? options.screenshot + ".png" : options.screenshot + std::to_string(round) + ".png";
      if (!save_screenshot(renderer, path)) {
        status = 1;
        running = false;
      } else if (scripted || round + 1 >= app->page_count()) {
        running = false;
      } else {
        ++round;
        shot_frames = 0;
      }
    }
    SDL_RenderPresent(renderer);
  }

  test_pad.reset();
  gui.reset();
  SDL_DestroyRenderer(renderer);
  sdl::DestroyWindow(window);
  SDL_Quit();
  app.reset();
  return status;
}

}  // namespace launcher
