// Reads arbitrary bytes as touch_layout.ini, then lays out, draws and writes the text again: every
// placement kept must be in range, the picture drawn inside its bounds, and the text read back alike.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "port/window/touch_controls.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string text =
      "# comment\nopacity=0.45\n[landscape]\nb0=0.2500,0.5000,2.000\nb1 =0.1,0.9,0.4\nstick=0,1,3\n"
      "[portrait]\nstart=1,0,1.5\nmenu=0.5,0.5,abc\nopacity=nan\n";
  return {std::vector<uint8_t>(text.begin(), text.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  port::TouchControls touch(port::TouchControls::Platform{[] { return uint64_t(0); }, [](uint64_t) { return 0; }});
  touch.ReadLayout(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!(touch.Opacity() >= 0.2f && touch.Opacity() <= 1.0f)) __builtin_trap();
  for (const auto* map : {&touch.Landscape(), &touch.Portrait()})
    for (const auto& [name, p] : *map)
      if (!(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1 && p.size >= 0.4f && p.size <= 3)) __builtin_trap();
  touch.SetMode(1);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  for (const auto& [dw, dh] : {std::pair{320, 180}, std::pair{180, 320}}) {
    touch.Layout(dw, dh, {0, 0, float(dw), float(dh)});
    touch.TakePicture(pixels, w, h);
  }
  touch.EditStart();
  touch.TakePicture(pixels, w, h);
  // What is saved reads back as the same names in the same sections.
  port::TouchControls reread(port::TouchControls::Platform{[] { return uint64_t(0); }, [](uint64_t) { return 0; }});
  reread.ReadLayout(touch.LayoutText());
  auto names = [](const std::map<std::string, port::TouchControls::Placement>& map) {
    std::vector<std::string> out;
    for (const auto& entry : map) out.push_back(entry.first);
    return out;
  };
  if (names(reread.Landscape()) != names(touch.Landscape()) || names(reread.Portrait()) != names(touch.Portrait()))
    __builtin_trap();
  return 0;
}
