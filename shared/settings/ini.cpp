#include "shared/settings/ini.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "shared/settings/file_replace.h"

namespace recomp {

namespace {

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Line {
  enum Kind { kHeader, kComment, kSetting, kOther } kind = kOther;
  std::string name;   // section name of a header, key of a setting
  std::string value;  // value of a setting
};

Line Classify(const std::string& raw) {
  Line out;
  const std::string t = TrimIni(raw);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    out.kind = Line::kHeader;
    out.name = TrimIni(t.substr(1, t.size() - 2));
    return out;
  }
  if (!t.empty() && (t[0] == '#' || t[0] == ';')) {
    out.kind = Line::kComment;
    return out;
  }
  const size_t eq = t.find('=');
  if (eq != std::string::npos) {
    out.kind = Line::kSetting;
    out.name = TrimIni(t.substr(0, eq));
    out.value = TrimIni(t.substr(eq + 1));
  }
  return out;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A key is only worth writing when the written line reads back as a setting with that same key.
bool KeyReadsBack(const std::string& key) {
  if (HasLineBreak(key) || key.find('=') != std::string::npos) return false;
  const std::string t = TrimIni(key);
  return t.empty() || (t[0] != '[' && t[0] != '#' && t[0] != ';');
}


}  // namespace

std::string TrimIni(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsTrimmed(text[b])) ++b;
  while (e > b && IsTrimmed(text[e - 1])) --e;
  return text.substr(b, e - b);
}

Ini::Ini(const std::filesystem::path& path) : path_(path) {}
Ini::Ini(const std::string& path) : path_(path) {}

void Ini::load() {
  lines_.clear();
  // A folder opens as a stream on Linux and then fails its first read by throwing; a settings path
  // that names one reads as an empty file, like a missing one.
  std::error_code ec;
  if (std::filesystem::is_directory(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = last ? text.size() : end + 1;
  }
}

bool Ini::save() const {
  std::error_code ec;
  // Writing through a link must replace the file it points at, not the link itself.
  std::filesystem::path target = path_;
  if (std::filesystem::is_symlink(path_, ec)) {
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path_, ec);
    if (!ec) target = resolved;
  }
  const std::filesystem::path parent = target.parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }

  return ReplaceFile(target.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

namespace {
// The first setting of key in [section], or nothing.
std::optional<std::string> Lookup(const std::vector<std::string>& lines, const std::string& section,
                                  const std::string& key) {
  std::string current;
  for (const std::string& raw : lines) {
    Line line = Classify(raw);
    if (line.kind == Line::kHeader) {
      current = std::move(line.name);
    } else if (line.kind == Line::kSetting && current == section && line.name == key) {
      return std::move(line.value);
    }
  }
  return std::nullopt;
}
}  // namespace

std::string Ini::get(const std::string& section, const std::string& key) const {
  return Lookup(lines_, section, key).value_or(std::string());
}

bool Ini::has(const std::string& section, const std::string& key) const {
  return Lookup(lines_, section, key).has_value();
}

bool Ini::set(const std::string& section, const std::string& key, const std::string& value) {
  if (HasLineBreak(section) || HasLineBreak(value) || !KeyReadsBack(key)) return false;
  const std::string written = key + "=" + value;

  std::optional<size_t> insertAt;
  std::string current;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line line = Classify(lines_[i]);
    if (line.kind == Line::kHeader) {
      current = std::move(line.name);
      continue;
    }
    if (current != section) continue;
    // Blank lines that end a block part it from the next header: the new line goes above them.
    if (!TrimIni(lines_[i]).empty()) insertAt = i + 1;
    if (line.kind == Line::kSetting && line.name == key) {
      lines_[i] = written;
      return true;
    }
  }
  if (!insertAt) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      Line line = Classify(lines_[i]);
      if (line.kind == Line::kHeader && line.name == section) insertAt = i + 1;
    }
  }
  if (!insertAt) {
    if (!lines_.empty() && !lines_.back().empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    insertAt = lines_.size();
  }
  lines_.insert(lines_.begin() + long(*insertAt), written);
  return true;
}

}  // namespace recomp
