#include "shared/service/service_json.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace launcher {

namespace {

// Reads a string value from `at` (the byte after its opening quote) up to `limit`; `stop` receives
// the offset of the closing quote, or `limit` when there is none.
std::string read_text(std::string_view answer, size_t at, size_t limit, size_t* stop = nullptr) {
  std::string text;
  if (limit > answer.size()) limit = answer.size();
  size_t i = at;
  while (i < limit && answer[i] != '"') {
    if (answer[i] == '\\' && i + 1 < limit) ++i;
    text.push_back(answer[i]);
    ++i;
  }
  if (stop) *stop = i;
  return text;
}

// The offset where `pattern` first stands at or after `span.begin`, when that is before its end.
// Only the object itself is searched (plus the pattern's length less one, for a pattern that starts
// inside it): searching on to the answer's end would rescan every later object for each absent
// field, and a long list would take minutes.
bool find_in(std::string_view answer, ObjectSpan span, const std::string& pattern, size_t* at) {
  if (span.begin >= span.end || span.begin >= answer.size() || pattern.empty()) return false;
  const size_t reach = std::min(answer.size(), span.end + pattern.size() - 1);
  // Every pattern starts with a double quote, of which an answer is full: a plain search would stop
  // and compare at each. The system's search skips ahead by the whole pattern.
  const void* found = ::memmem(answer.data() + span.begin, reach - span.begin, pattern.data(), pattern.size());
  if (!found) return false;
  const size_t offset = static_cast<size_t>(static_cast<const char*>(found) - answer.data());
  if (offset >= span.end) return false;
  *at = offset;
  return true;
}

}  // namespace

std::string json_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string json_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out.push_back(',');
    out += json_quoted(texts[i]);
  }
  out.push_back(']');
  return out;
}

namespace {

// Built in one piece: every field of every object of a long list asks for its pattern.
std::string key_pattern(std::string_view key, std::string_view after) {
  std::string pattern;
  pattern.reserve(key.size() + 2 + after.size());
  pattern.push_back('"');
  pattern.append(key);
  pattern.push_back('"');
  pattern.append(after);
  return pattern;
}

}  // namespace

std::string quoted_key(std::string_view key) { return key_pattern(key, ""); }
std::string text_pattern(std::string_view key) { return key_pattern(key, ":\""); }
std::string list_pattern(std::string_view key) { return key_pattern(key, ":["); }
std::string object_pattern(std::string_view key) { return key_pattern(key, ":{"); }
std::string flag_pattern(std::string_view key) { return key_pattern(key, ":true"); }

std::string json_text(std::string_view answer, std::string_view key) {
  const std::string pattern = text_pattern(key);
  const size_t at = answer.find(pattern);
  if (at == std::string_view::npos) return {};
  return read_text(answer, at + pattern.size(), answer.size());
}

std::vector<ObjectSpan> json_objects(std::string_view answer, std::string_view key) {
  std::vector<ObjectSpan> spans;
  const std::string pattern = list_pattern(key);
  const size_t at = answer.find(pattern);
  if (at == std::string_view::npos) return spans;
  size_t i = at + pattern.size();
  while (i < answer.size() && answer[i] != ']') {
    if (answer[i] != '{') {
      ++i;
      continue;
    }
    ObjectSpan span{i, answer.size()};
    bool in_string = false;
    for (size_t j = i + 1; j < answer.size(); ++j) {
      if (answer[j] == '\\') {
        ++j;
      } else if (answer[j] == '"') {
        in_string = !in_string;
      } else if (answer[j] == '}' && !in_string) {
        span.end = j;
        break;
      }
    }
    spans.push_back(span);
    i = span.end + 1;
  }
  return spans;
}

std::string json_field_text(std::string_view answer, ObjectSpan span, std::string_view key) {
  const std::string pattern = text_pattern(key);
  size_t at = 0;
  if (!find_in(answer, span, pattern, &at)) return {};
  return read_text(answer, at + pattern.size(), span.end);
}

bool json_field_flag(std::string_view answer, ObjectSpan span, std::string_view key) {
  size_t at = 0;
  return find_in(answer, span, flag_pattern(key), &at);
}

int json_field_number(std::string_view answer, ObjectSpan span, std::string_view key, int absent) {
  const std::string pattern = key_pattern(key, ":");
  size_t at = 0;
  if (!find_in(answer, span, pattern, &at)) return absent;
  return json_integer(answer, at + pattern.size());
}

std::vector<std::string> json_field_list(std::string_view answer, ObjectSpan span, std::string_view key) {
  std::vector<std::string> texts;
  const std::string pattern = list_pattern(key);
  size_t at = 0;
  if (!find_in(answer, span, pattern, &at)) return texts;
  const size_t limit = span.end < answer.size() ? span.end : answer.size();
  for (size_t i = at + pattern.size(); i < limit && answer[i] != ']'; ++i) {
    if (answer[i] != '"') continue;
    texts.push_back(read_text(answer, i + 1, limit, &i));
  }
  return texts;
}

int json_integer(std::string_view text, size_t from) {
  size_t i = from;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kCap = int64_t(std::numeric_limits<int>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kCap) value = kCap;
  }
  if (negative) return int(-value);
  return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(value);
}

}  // namespace launcher
