#include "shared/text/clean_text.h"

namespace recomp {

std::string CutToCharacters(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string CleanText(const std::string& text, size_t limit, Kept kept) {
  std::string out;
  for (const char c : text) {
    // One byte beyond the limit is enough for the cut to see whether the last character is whole.
    if (out.size() > limit) break;
    const unsigned char u = static_cast<unsigned char>(c);
    const bool keep = kept == Kept::kPrintableAscii ? u >= 32 && u <= 126 : u >= 32 && u != 127;
    if (keep) out.push_back(c);
  }
  out = CutToCharacters(out, limit);
  if (kept != Kept::kPrintableAscii) return out;
  const size_t last = out.find_last_not_of(' ');
  if (last == std::string::npos) return {};
  out.erase(last + 1);
  out.erase(0, out.find_first_not_of(' '));
  return out;
}

}  // namespace recomp
