// The one INI reader and writer of both programs. The file is kept as its raw lines, so comments,
// blank lines, order, spacing and keys this program does not know survive a rewrite; only the lines a
// change concerns are rewritten, and nothing reaches the disc until save().
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace recomp {

class Ini {
 public:
  explicit Ini(const std::filesystem::path& path);
  explicit Ini(const std::string& path);
  explicit Ini(const char* path) : Ini(std::string(path)) {}

  // The largest settings file read; a larger one is refused like an unreadable one.
  static constexpr size_t kIniMaxBytes = size_t(64) << 20;

  // Replaces the held lines with the file's; a missing or unreadable file leaves none, and a file
  // that is not a regular file or is too large also leaves none, with one line on stderr.
  void load();

  // Why the last load read nothing although something was there; empty after a read or a missing file.
  const std::string& loadError() const { return loadError_; }

  // Writes the lines to a temporary file beside the target and renames it over the target, so a
  // crash or a full disc never leaves a truncated settings file. False when any step failed; the
  // old file is then untouched and the lines in memory are unchanged.
  bool save() const;

  // The value of the first setting with this key in this section; empty when there is none.
  std::string get(const std::string& section, const std::string& key) const;
  bool has(const std::string& section, const std::string& key) const;

  // Makes the first setting with this key in this section read value, adding the setting (and the
  // section) when missing. Refuses (false, nothing changed) a section, key or value that holds a
  // line break, and a key that could not be read back as a key (one with "=", or one that would
  // turn the line into a header or a comment): otherwise a stored path could inject settings.
  bool set(const std::string& section, const std::string& key, const std::string& value);

  const std::filesystem::path& path() const { return path_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Each lookup happens every frame, so the lines are indexed once per load or change: per section,
  // the first setting of each key with its line and value, and where a new setting would go.
  struct Setting {
    size_t line;
    std::string value;
  };
  struct Section {
    std::unordered_map<std::string, Setting> keys;
    long lastContent = -1;  // the last line that is not blank under one of the section's headers
    long lastHeader = -1;
  };
  void reindex();
  const Setting* find(const std::string& section, const std::string& key) const;

  std::filesystem::path path_;
  std::vector<std::string> lines_;
  std::unordered_map<std::string, Section> sections_;
  std::string loadError_;
};

// Trims spaces, tabs and carriage returns (and nothing else) from both ends.
std::string TrimIni(const std::string& text);

}  // namespace recomp
