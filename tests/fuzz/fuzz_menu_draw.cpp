// The menu's drawing routines on arbitrary texts (a save slot's line comes from a file beside the
// state), thumbnails of any claimed size and positions off the picture: nothing may be touched
// outside the picture, and the fitted texts keep their promises.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/menu/menu_draw.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string a = "\x03\x40\x90\x20Slot 1: Arena, round 2, 2026-12-30 21:14. Keeps the game as it is.";
  const std::string b = "\x07\x00\xFF\x05\xC3(\xF0\x9F\x98\x80 ab  cd \xC3\xA9\xC3\xA9\xC3\xA9 {}\xC3";
  return {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const float scale = 0.5f + float(data[0] % 6);
  const float x = float(int(data[1]) - 128) / 2, y = float(int(data[2]) - 128) / 4;
  const float width = float(data[3] % 90);
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

  constexpr int kWidth = 41, kHeight = 29, kGuard = 64;
  std::vector<uint32_t> pixels(kWidth * kHeight + 2 * kGuard, 0x5A5A5A5A);
  recomp::MenuTextContext context;
  context.view = {pixels.data() + kGuard, kWidth, kHeight};

  recomp::DrawSmallText(context.view, 0xC0FFFFFF, text, x, y, scale);
  recomp::FillRoundRect(context.view, 0x80FF0000, x, y, width, float(data[3]), scale * 3);
  recomp::FrameRect(context.view, 0xFF00FF00, x, y, width, float(data[2] % 40), scale);
  recomp::DrawScrollingLine(context, 0xFFFFFFFF, text, x, y, width, scale, double(data[1]) / 16, 0);
  const std::vector<std::string> lines = recomp::WrapText(context, text, scale, width);
  recomp::DrawScrollingLines(context, 0xFFFFFFFF, lines, x, y, width, float(data[2] % 50), scale, 10 * scale,
                             double(data[2]) / 8, 0);
  // The text's bytes taken for a picture of a size the file claims, as far as the bytes go.
  const int pw = 1 + data[1] % 16, ph = 1 + data[2] % 16;
  std::vector<uint32_t> picture(size_t(pw) * size_t(ph));
  for (size_t i = 0; i < picture.size() && i * 4 + 3 < text.size(); ++i)
    picture[i] = uint32_t(uint8_t(text[i * 4])) | uint32_t(uint8_t(text[i * 4 + 1])) << 8 |
                 uint32_t(uint8_t(text[i * 4 + 2])) << 16 | uint32_t(uint8_t(text[i * 4 + 3])) << 24;
  recomp::DrawPictureFit(context.view, {picture.data(), pw, ph}, x, y, width, float(data[3] % 60));
  recomp::BlitPicture(context, picture.data(), pw, ph, int(x), int(y));

  for (int i = 0; i < kGuard; ++i)
    if (pixels[size_t(i)] != 0x5A5A5A5A || pixels[pixels.size() - 1 - size_t(i)] != 0x5A5A5A5A) __builtin_trap();

  const std::string fitted = recomp::FitText(context, text, scale, width);
  if (fitted != text && (fitted.size() < 3 || fitted.compare(fitted.size() - 2, 2, "..") != 0)) __builtin_trap();
  if (fitted != text && text.compare(0, fitted.size() - 2, fitted, 0, fitted.size() - 2) != 0) __builtin_trap();
  if (recomp::CountTextLines(text, scale, width) < (text.empty() ? 0 : 1)) __builtin_trap();
  return 0;
}
