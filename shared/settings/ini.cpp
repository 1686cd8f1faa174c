#include "shared/settings/ini.h"

#include <cstdio>

#include "shared/settings/file_replace.h"
#include "shared/system/outside_file.h"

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
  loadError_.clear();
  // A FIFO, a device, a folder or a file too large for settings reads as an empty file, like a
  // missing one, with one line saying why.
  const OutsideFile file = ReadOutsideFile(path_, {kIniMaxBytes});
  if (!file.ok()) {
    if (!file.missing()) {
      loadError_ = file.error;
      std::fprintf(stderr, "settings: %s\n", file.error.c_str());
    }
    reindex();
    return;
  }
  const std::string& text = file.bytes;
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
  reindex();
}

void Ini::reindex() {
  sections_.clear();
  std::string current;
  Section* section = &sections_[current];
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line line = Classify(lines_[i]);
    if (line.kind == Line::kHeader) {
      current = std::move(line.name);
      section = &sections_[current];
      section->lastHeader = long(i);
      continue;
    }
    // Blank lines that end a block part it from the next header: a new setting goes above them.
    if (!TrimIni(lines_[i]).empty()) section->lastContent = long(i);
    if (line.kind == Line::kSetting) section->keys.try_emplace(std::move(line.name), Setting{i, std::move(line.value)});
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

const Ini::Setting* Ini::find(const std::string& section, const std::string& key) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return nullptr;
  const auto k = s->second.keys.find(key);
  return k == s->second.keys.end() ? nullptr : &k->second;
}

std::string Ini::get(const std::string& section, const std::string& key) const {
  const Setting* setting = find(section, key);
  return setting ? setting->value : std::string();
}

bool Ini::has(const std::string& section, const std::string& key) const { return find(section, key) != nullptr; }

bool Ini::set(const std::string& section, const std::string& key, const std::string& value) {
  if (HasLineBreak(section) || HasLineBreak(value) || !KeyReadsBack(key)) return false;
  const std::string written = key + "=" + value;

  // The line written reads back as the same key, so a rewrite in place only changes its value.
  const auto s = sections_.find(section);
  if (s != sections_.end()) {
    const auto k = s->second.keys.find(key);
    if (k != s->second.keys.end()) {
      lines_[k->second.line] = written;
      k->second.value = TrimIni(value);
      return true;
    }
  }
  // A new setting goes after the section's last line (of any of its blocks), or right after its
  // last header when it has no lines yet, or in a new section at the end.
  size_t insertAt;
  if (s != sections_.end() && s->second.lastContent >= 0) {
    insertAt = size_t(s->second.lastContent) + 1;
  } else if (s != sections_.end() && s->second.lastHeader >= 0) {
    insertAt = size_t(s->second.lastHeader) + 1;
  } else {
    if (!lines_.empty() && !lines_.back().empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    insertAt = lines_.size();
  }
  lines_.insert(lines_.begin() + long(insertAt), written);
  reindex();
  return true;
}

}  // namespace recomp
