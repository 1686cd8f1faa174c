/*
 * Splits the text at its own newlines, then fills each line greedily word by word, starting a new
 * line when the next word does not fit. A word too wide for any line goes to cut_word, which hands
 * back the width already used on its last piece so that filling continues there. Widths come from
 * the measure callback, which the short overload binds to ImGui.
 */
#include "launcher/ui/word_wrap.h"

#include <imgui.h>

namespace ui {
namespace {

// Skips UTF-8 continuation bytes (10xxxxxx), so a cut never falls inside a character.
size_t next_character(const std::string& text, size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// Appends word [begin, end), which does not fit a line of its own, in pieces that do (at least one
// character each, so a line narrower than a character still moves on).
void cut_word(const std::string& text, size_t begin, size_t end, float width, const MeasureText& measure,
              std::string& out, float& used) {
  const char* base = text.data();
  size_t start = begin;
  while (start < end) {
    size_t stop = next_character(text, start);
    while (stop < end) {
      const size_t further = next_character(text, stop);
      // Measures the whole piece from start, not a sum of single characters. If three characters
      // fit, "abcdefg" becomes "abc", "def" and "g".
      if (measure(base + start, base + further) > width) break;
      stop = further;
    }
    out.append(text, start, stop - start);
    used = measure(base + start, base + stop);
    start = stop;
    // No break follows the last piece, so the next word can share its line.
    if (start < end) {
      out += '\n';
      used = 0;
    }
  }
}

void wrap_line(const std::string& text, size_t begin, size_t end, float width, const MeasureText& measure,
               std::string& out) {
  const char* base = text.data();
  float used = 0;
  bool line_empty = true;
  size_t at = begin;
  while (at < end) {
    size_t word = at;
    while (word < end && text[word] == ' ') ++word;
    size_t word_end = word;
    while (word_end < end && text[word_end] != ' ') ++word_end;
    if (word == word_end) {
      // Spaces that end the line stay, as they were given.
      if (!line_empty || at == begin) out.append(text, at, word_end - at);
      break;
    }
    const float spaces = line_empty ? 0.0f : measure(base + at, base + word);
    const float word_w = measure(base + word, base + word_end);
    if (line_empty) {
      out.append(text, at, word - at);  // leading spaces of the text's own line are kept
      const float lead = measure(base + at, base + word);
      if (lead + word_w <= width) {
        out.append(text, word, word_end - word);
        used = lead + word_w;
      } else {
        used = lead;
        // Leading spaces that use up the width would leave zero or less for the word, so the full
        // width is passed then.
        cut_word(text, word, word_end, width - lead > 0 ? width - lead : width, measure, out, used);
      }
    } else if (used + spaces + word_w <= width) {
      // An exact fit stays: 30 used, 5 of spaces and a 15 wide word fill a width of 50.
      out.append(text, at, word_end - at);
      used += spaces + word_w;
    } else {
      // The spaces from at to word are not copied, so the new line starts with the word.
      out += '\n';
      if (word_w <= width) {
        out.append(text, word, word_end - word);
        used = word_w;
      } else {
        used = 0;
        cut_word(text, word, word_end, width, measure, out, used);
      }
    }
    line_empty = false;
    at = word_end;
  }
}

}  // namespace

std::string wrap_at_spaces(const std::string& text, float width, const MeasureText& measure) {
  std::string out;
  out.reserve(text.size() + 8);
  size_t begin = 0;
  while (true) {
    const size_t end = text.find('\n', begin);
    // An empty line adds nothing here, yet its newline is kept, so blank lines survive.
    wrap_line(text, begin, end == std::string::npos ? text.size() : end, width, measure, out);
    if (end == std::string::npos) break;
    out += '\n';
    begin = end + 1;
  }
  return out;
}

std::string wrap_at_spaces(const std::string& text, float width) {
  return wrap_at_spaces(text, width, [](const char* begin, const char* end) {
    return ImGui::CalcTextSize(begin, end).x;
  });
}

}  // namespace ui
