#include "shared/text/clean_text.h"

#include <cstdint>
#include <string_view>

namespace recomp {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD, drawn as a question mark in a box

// The length of the well-formed UTF-8 character at `at` (no overlong forms, no surrogates, nothing
// past U+10FFFF), or 0 when the byte there begins none; `code` receives its value.
size_t CharacterAt(const std::string& text, size_t at, uint32_t* code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length = 0;
  uint32_t value = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

std::string KeptCharacters(const std::string& text, size_t limit) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = CharacterAt(text, at, &code);
    std::string_view piece = length ? std::string_view(text).substr(at, length) : kReplacement;
    at += length ? length : 1;
    // The C0 and C1 control characters and DEL move the cursor, ring or switch modes on a terminal
    // and draw as nothing useful in a font.
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      if (length) continue;
    }
    if (piece.size() > limit - out.size()) break;
    out += piece;
  }
  return out;
}

}  // namespace

std::string CutToCharacters(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string CleanText(const std::string& text, size_t limit, Kept kept) {
  if (kept == Kept::kAllButControls) return KeptCharacters(text, limit);
  std::string out;
  for (const char c : text) {
    if (out.size() == limit) break;
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) out.push_back(c);
  }
  const size_t last = out.find_last_not_of(' ');
  if (last == std::string::npos) return {};
  out.erase(last + 1);
  out.erase(0, out.find_first_not_of(' '));
  return out;
}

}  // namespace recomp
