/*
 * Turns a feature list into tab-separated text and reads such text back. FeatureListText writes
 * one line per feature that is not fixed, and ParseFeatureList fills a record from each line by
 * field position, so both must keep the same field order. Choices and ids are lists packed into
 * one field with '|'. Nothing is escaped, so a tab, line break or '|' inside a value changes how
 * it reads back.
 */
#include "shared/settings/feature_list.h"

#include <limits>

namespace recomp {

std::string JoinItems(const std::vector<std::string>& items, char separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

namespace {

// Every separator ends an item, and so does the end of the text.
std::vector<std::string> SplitAll(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      // Runs even when nothing is left: "a|" gives "a" and an empty item, and an empty text gives
      // one empty item.
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

uint32_t ReadFlags(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + uint64_t(text[i] - '0');
    // Stopping here also keeps the 64-bit sum from overflowing on a long run of digits.
    if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return uint32_t(value);
}

}  // namespace

std::vector<std::string> SplitItems(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

std::string FeatureListText(const std::vector<FeatureInfo>& features) {
  std::string out;
  for (const FeatureInfo& f : features) {
    if (f.flags & kFeatureFixed) continue;
    out += f.key + '\t' + f.section + '\t' + std::to_string(f.flags) + '\t' + f.label + '\t' + f.note;
    if (!f.choices.empty()) out += '\t' + JoinItems(f.choices, '|');
    // Ids count only when they match a non-empty list of choices, so field 5 was written just
    // above and the ids land in fields 6 and 7.
    if (f.HasChoiceIds()) {
      out += '\t' + JoinItems(f.choiceIds, '|');
      out += '\t' + JoinItems(f.numberIds, '|');
    }
    out += '\n';
  }
  return out;
}

std::vector<FeatureInfo> ParseFeatureList(const std::string& text) {
  std::vector<FeatureInfo> out;
  for (const std::string& line : Lines(text)) {
    const std::vector<std::string> fields = SplitAll(line, '\t');
    // Also passes over blank lines and the "!note" line, which has only two fields.
    if (fields.size() < 5) continue;
    FeatureInfo f;
    f.key = fields[0];
    f.section = fields[1];
    f.flags = ReadFlags(fields[2]);
    f.label = fields[3];
    f.note = fields[4];
    if (fields.size() > 5) f.choices = SplitItems(fields[5], '|');
    if (fields.size() > 6) f.choiceIds = SplitItems(fields[6], '|');
    // A number is a position in this list, so empty items must survive, even at the end. An empty
    // field is kept out because SplitAll would make one empty item of it.
    if (fields.size() > 7 && !fields[7].empty()) f.numberIds = SplitAll(fields[7], '|');
    out.push_back(std::move(f));
  }
  return out;
}

std::string FeatureListNote(const std::string& text) {
  std::string flat = text;
  for (char& c : flat) {
    // A line break would cut the note short, and extra tabs could make the line pass for a
    // feature.
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return "!note\t" + flat + "\n";
}

std::string ParseFeatureListNote(const std::string& text) {
  static const std::string kLead = "!note\t";
  for (const std::string& line : Lines(text)) {
    if (line.compare(0, kLead.size(), kLead) == 0) return line.substr(kLead.size());
  }
  return {};
}

}  // namespace recomp
