/*
 * Reads a legend text into pairs of button bits and label. Each "|" piece is cut off the front of
 * the text, trimmed, split at its first blank and looked up letter by letter; only a piece whose
 * letters are all known becomes a pair.
 */
#include "shared/menu/button_legend.h"

namespace port {

namespace {

// Console pad bits of the lettered buttons; 0 for a letter that is no button (case matters).
uint16_t LetterBit(char letter) {
  switch (letter) {
    case 'a': return 0x0400;
    case 'b': return 0x0100;
    case 'c': return 0x0200;
    case 'x': return 0x0040;
    case 'y': return 0x0020;
    case 'z': return 0x0010;
    case 'l': return 0x0008;
    case 'r': return 0x0080;
    default: return 0;
  }
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<LegendPair> ParseButtonLegend(std::string_view text) {
  std::vector<LegendPair> pairs;
  // Only kept pairs count towards the limit; empty and dropped pieces use no place.
  while (pairs.size() < kMaxLegendPairs) {
    const size_t bar = text.find('|');
    const std::string_view piece = TrimSpaces(text.substr(0, bar));
    if (!piece.empty()) {
      const size_t blank = piece.find(' ');
      const std::string_view letters = piece.substr(0, blank);
      const std::string_view label = blank == std::string_view::npos ? piece : TrimSpaces(piece.substr(blank));
      // The letters' bits are joined: "bc" gives 0x0100 | 0x0200 = 0x0300.
      uint16_t bits = 0;
      bool known = true;
      for (char letter : letters) {
        const uint16_t bit = LetterBit(letter);
        known = known && bit != 0;
        bits |= bit;
      }
      if (known) pairs.push_back({std::string(letters), std::string(label), bits});
    }
    // Without a bar the piece was the whole rest, so the text is done.
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return pairs;
}

}  // namespace port
