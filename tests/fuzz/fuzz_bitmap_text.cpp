// Draws arbitrary bytes as text (a save slot's description comes from a file beside the state) and
// fills arbitrary formats: nothing may be touched outside the picture.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/text/bitmap_text.h"
#include "shared/i18n/i18n.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string a = "Slot 3: \xC3\x89tape 2, 2026-01-01 \xE2\x80\xA6 {2}{}{1a}{";
  const std::string b = "\xC3(\xF0\x9F\x98\x80\xE0\x81\x81\xED\xA0\x80 ab cd ef \xC3";
  return {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A small picture with guard words on both sides.
  constexpr int kWidth = 37, kHeight = 23, kGuard = 64;
  std::vector<uint32_t> pixels(kWidth * kHeight + 2 * kGuard, 0x5A5A5A5A);
  port::PixelView view{pixels.data() + kGuard, kWidth, kHeight};
  const float scale = size ? 0.5f + float(data[0] % 7) : 1.0f;
  const float x = size > 1 ? float(int(data[1]) - 128) / 4 : 0, y = size > 2 ? float(int(data[2]) - 128) / 8 : 0;
  port::DrawTextRun(view, text.data(), text.size(), 0x80FFFFFF, x, y, scale);
  port::DrawTextLines(view, 0xFF00FF00, text.c_str(), x, y, scale, float(size % 50));
  for (int i = 0; i < kGuard; ++i)
    if (pixels[size_t(i)] != 0x5A5A5A5A || pixels[pixels.size() - 1 - size_t(i)] != 0x5A5A5A5A) __builtin_trap();
  for (size_t at = 0; at < text.size();) {
    const port::Utf8Char ch = port::DecodeUtf8(text.data(), at, text.size());
    if (ch.length < 1 || ch.length > text.size() - at) __builtin_trap();
    at += ch.length;
  }
  (void)recomp::FormatText(text, {"a", "bb", "ccc"});
  return 0;
}
