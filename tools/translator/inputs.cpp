/*
 * Turns raw input into checked data: text lines become addressed code blocks, and a program's
 * bytes are laid into a zero-filled RAM image. Failures come back as an empty optional; the parser
 * and the image builder also put the reason in `error`, which they leave untouched on success.
 */
#include "tools/translator/inputs.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace translator {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<DatabaseBlock>> ParseDatabase(const std::string& text, std::string& error) {
  std::vector<DatabaseBlock> blocks;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const char* why) {
      error = "line " + std::to_string(number) + ": " + why + ": " + line.substr(0, 80);
      return std::nullopt;
    };
    // Ten characters is the least that makes the fixed positions below valid: digits 0-7, the
    // space at 8, code from 9, as in "06004000 E001".
    if (line.size() < 10 || line[8] != ' ') return fail("expected an address and code bytes");
    DatabaseBlock b;
    for (int i = 0; i < 8; ++i) {
      const int d = HexDigit(line[i]);
      if (d < 0) return fail("bad address");
      b.address = (b.address << 4) | u32(d);
    }
    const std::string hex = line.substr(9);
    // Four digits make one halfword, so this also keeps hex[i + 1] in range and, as `hex` isn't
    // empty here, gives each block at least one instruction.
    if (hex.size() % 4 != 0) return fail("code is not whole halfwords");
    for (size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return fail("bad code byte");
      b.code.push_back(u8(hi * 16 + lo));
    }
    if (b.code.size() > 96) return fail("more than 48 instructions");
    blocks.push_back(std::move(b));
  }
  return blocks;
}

std::optional<Image> MakeImage(const std::vector<u8>& bytes, u32 loadAddress, std::string& error) {
  Image image;
  // The base test comes first so that the subtraction can't wrap; the 64-bit sum can't overflow.
  // At 0x060FFFF0, 16 bytes just fit and 17 are refused.
  if ((loadAddress & 0xFFF00000) != Image::kBase ||
      u64(loadAddress - Image::kBase) + bytes.size() > Image::kSize) {
    error = "the image must lie within high work RAM (0x06000000-0x060FFFFF)";
    return std::nullopt;
  }
  std::copy(bytes.begin(), bytes.end(), image.ram.begin() + (loadAddress - Image::kBase));
  image.loadAddress = loadAddress;
  image.imageSize = u32(bytes.size());
  return image;
}

// An empty file yields an empty vector, distinct from the nullopt of one that can't be opened.
std::optional<std::vector<u8>> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  return std::vector<u8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace translator
