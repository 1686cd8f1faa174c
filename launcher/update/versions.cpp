// The order of version texts, in the manner of semantic versioning but total: release tags are
// written by people, so no text is refused.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "launcher/update/updater.h"

namespace launcher {

namespace {

// Splits at every point the way a line reader splits at its separator: nothing for an empty text, no
// piece after a final point, empty pieces elsewhere kept.
std::vector<std::string_view> SplitAtPoints(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const size_t point = text.find('.');
    parts.push_back(text.substr(0, point));
    text.remove_prefix(point == std::string_view::npos ? text.size() : point + 1);
  }
  return parts;
}

bool IsNumeric(std::string_view part) {
  if (part.empty()) return false;
  for (const char c : part)
    if (c < '0' || c > '9') return false;
  return true;
}

// A value beyond 64 bits counts as the largest one.
uint64_t NumericValue(std::string_view part) {
  uint64_t value = 0;
  for (const char c : part) {
    const uint64_t d = uint64_t(c - '0');
    if (value > (UINT64_MAX - d) / 10) return UINT64_MAX;
    value = value * 10 + d;
  }
  return value;
}

int Sign(int n) { return (n > 0) - (n < 0); }

// Numbers by value, numbers before words, words by their bytes.
int ComparePart(std::string_view x, std::string_view y) {
  const bool xn = IsNumeric(x), yn = IsNumeric(y);
  if (xn && yn) {
    const uint64_t a = NumericValue(x), b = NumericValue(y);
    return (a > b) - (a < b);
  }
  if (xn != yn) return xn ? -1 : 1;
  return Sign(x.compare(y));
}

}  // namespace

int Updater::compare_versions(std::string_view a, std::string_view b) {
  if (!a.empty() && (a.front() == 'v' || a.front() == 'V')) a.remove_prefix(1);
  if (!b.empty() && (b.front() == 'v' || b.front() == 'V')) b.remove_prefix(1);
  const size_t a_minus = a.find('-'), b_minus = b.find('-');

  const auto a_core = SplitAtPoints(a.substr(0, a_minus)), b_core = SplitAtPoints(b.substr(0, b_minus));
  for (size_t i = 0; i < std::max(a_core.size(), b_core.size()); ++i) {
    const std::string_view x = i < a_core.size() ? a_core[i] : "0";
    const std::string_view y = i < b_core.size() ? b_core[i] : "0";
    if (const int order = ComparePart(x, y)) return order;
  }

  const bool a_pre = a_minus != std::string_view::npos, b_pre = b_minus != std::string_view::npos;
  if (a_pre != b_pre) return a_pre ? -1 : 1;
  if (!a_pre) return 0;
  const auto a_tail = SplitAtPoints(a.substr(a_minus + 1)), b_tail = SplitAtPoints(b.substr(b_minus + 1));
  for (size_t i = 0; i < std::min(a_tail.size(), b_tail.size()); ++i)
    if (const int order = ComparePart(a_tail[i], b_tail[i])) return order;
  return (a_tail.size() > b_tail.size()) - (a_tail.size() < b_tail.size());
}

}  // namespace launcher
