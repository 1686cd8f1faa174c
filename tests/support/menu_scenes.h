// Menus in the states the drawing tests, the kept pictures and the benchmark show: a small port's
// features, pages, tabs and bar, a slot with a thumbnail, a long description, over a fixed picture.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/menu/menu.h"

namespace testsupport {

struct MenuScene {
  std::map<size_t, int> values;
  bool muted = false;
  recomp::Menu menu;
  int width = 0, height = 0;
  std::vector<uint32_t> picture;  // what the menu covers

  // The picture under the menu: broad bands of a few colours, so kept files stay small.
  void Background(int w, int h) {
    width = w;
    height = h;
    picture.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        picture[size_t(y) * size_t(w) + size_t(x)] =
            ((x / 40 + y / 40) % 2 ? 0xFF3070C0u : 0xFFC08030u) ^ (uint32_t(y * 4 / h) << 21);
  }

  std::vector<uint32_t> Drawn() const {
    std::vector<uint32_t> out = picture;
    menu.Draw(out.data(), width, height);
    return out;
  }
};

inline recomp::MenuItem SceneItem(int kind, std::string text = {}) { return recomp::MenuItem{kind, 0, std::move(text), {}}; }

// A thumbnail 32 x 24 of a sky over ground, its top corners transparent.
inline recomp::MenuSlotInfo SceneSlot() {
  recomp::MenuSlotInfo info;
  info.used = true;
  info.when = "2026-12-30 21:14";
  info.where = "Arena, round 2";
  info.width = 32;
  info.height = 24;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t p = y < 14 ? 0xFFE0A040u : 0xFF308050u;
      if (y < 3 && (x < 3 || x > 28)) p = 0;
      if ((x - 22) * (x - 22) + (y - 6) * (y - 6) < 10) p = 0xFF60E0FFu;
      info.thumbnail.push_back(p);
    }
  return info;
}

inline std::unique_ptr<MenuScene> MakeMenuScene(bool tabs) {
  auto scene = std::make_unique<MenuScene>();
  MenuScene* s = scene.get();
  recomp::MenuConfig c;
  c.features = {
      {"Display", "Widescreen", "Shows more of the arena at the sides.", {}, false},
      {"Display", "Scaling", "How the picture is made larger: sharp keeps every pixel square, smooth blends them.",
       {"Sharp", "Whole pixels", "Smooth"}, false},
      {"Shader", "Preset", "The look of the picture on a modern screen.", {"Off", "CRT", "Scanlines", "Soft"}, false},
      {"Sound", "Soundtrack", "Plays your own songs in place of the disc's.", {}, false},
      {"Sound", "Voices", "Which voices the fighters speak with.", {"Original", "Quiet", "None"}, false},
  };
  c.actions = {{"", "Export pictures", "Writes the game's pictures into the pictures folder."}};
  c.pages = {{"Shader", "Display", "", false, {}}, {"Sound", "", "Music and sound.", true, {}}};
  c.value = [s](size_t f) { return s->values.count(f) ? s->values[f] : 0; };
  c.setValue = [s](size_t f, int v) { s->values[f] = v; };
  c.defaultValue = [](size_t) { return 0; };
  c.muted = [s] { return s->muted; };
  c.setMuted = [s](bool m) { s->muted = m; };
  c.speeds = {"1/2", "Full", "2x"};
  c.defaultSpeed = 1;
  c.speedNote = "How fast the game runs.";
  c.slotInfo = [](int slot) { return slot == 1 ? SceneSlot() : recomp::MenuSlotInfo{}; };
  if (tabs) {
    c.tabs = {{"Game", {}, {SceneItem(recomp::MenuItem::Actions), SceneItem(recomp::MenuItem::ResetAll)}},
              {"Picture", {"Display", "Shader"}, {}},
              {"Sound", {"Sound"}, {}}};
    c.bar = {SceneItem(recomp::MenuItem::SaveState), SceneItem(recomp::MenuItem::LoadState),
             SceneItem(recomp::MenuItem::Slot), SceneItem(recomp::MenuItem::Speed), SceneItem(recomp::MenuItem::Quit)};
    c.hotkeyText = [](size_t f) { return f == 0 ? std::string("F5") : std::string(); };
  } else {
    c.groups = {{SceneItem(recomp::MenuItem::Resume), SceneItem(recomp::MenuItem::SaveState),
                 SceneItem(recomp::MenuItem::LoadState), SceneItem(recomp::MenuItem::Slot)},
                {SceneItem(recomp::MenuItem::Speed), SceneItem(recomp::MenuItem::Actions)},
                {SceneItem(recomp::MenuItem::ResetAll), SceneItem(recomp::MenuItem::Quit)}};
  }
  s->values[1] = 2;  // Scaling changed to Smooth
  s->menu.Configure(std::move(c));
  s->menu.Open();
  // The scrolling texts stand still at their start.
  s->menu.clock = [] { return std::chrono::steady_clock::time_point{}; };
  return scene;
}

}  // namespace testsupport
