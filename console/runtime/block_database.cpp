/*
 * Keeps a text file of code blocks that grows from run to run, one block to a line: an eight-digit
 * address, a space and the code bytes in hex. UpdateBlockDatabase reads the stored lines into a
 * set, adds the entries that ran, then the blocks found by static discovery, and writes the whole
 * set back. A line's text is its identity, so other bytes at the same address make a second line.
 */
#include "console/runtime/block_database.h"

#include <cstdio>
#include <fstream>

#include "shared/settings/file_replace.h"

namespace nemrecomp {

namespace {

void AppendHex(std::string& out, const u8* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
}

std::string Line(u32 address, const u8* code, size_t bytes) {
  char head[16];
  std::snprintf(head, sizeof head, "%08X ", address);
  std::string line(head);
  AppendHex(line, code, bytes);
  return line;
}

}  // namespace

std::set<std::string> ReadBlockDatabase(const std::string& path) {
  std::set<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Comment lines are dropped here and do not survive a rewrite. A file that cannot be opened
    // gives an empty set.
    if (line.empty() || line[0] == '#') continue;
    lines.insert(line);
  }
  return lines;
}

std::string BlockDatabaseText(const std::set<std::string>& lines) {
  std::string text = kBlockDatabaseHeader;
  // The set sorts by text, and the zero-padded addresses make that address order.
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

void UpdateBlockDatabase(const Runtime& rt) {
  const std::string& path = rt.options.blockDatabase;
  std::set<std::string> lines = ReadBlockDatabase(path);
  const size_t existing = lines.size();

  for (const CodeRegion& region : rt.regions) {
    for (size_t h = 0; h < region.candidates.size(); ++h) {
      for (const EntryRecord* e = region.candidates[h]; e; e = e->next) {
        if (e->singleStep || e->runs == 0 || e->instruction != 0 || e->functionRecord || e->lift || !e->code)
          continue;
        // Candidates are held per two bytes of the region, so index 3 stands for base + 6.
        lines.insert(Line(region.base + u32(h * 2), e->code, e->codeBytes));
      }
    }
  }

  size_t discoveredNew = 0;
  for (const std::string& block : rt.discovered) {
    // A discovered block is a nine-character head, the length Line prints, followed by raw bytes.
    // Those that ran are already in the set, so discoveredNew leaves them out.
    const size_t head = block.size() < 9 ? block.size() : 9;
    std::string line = block.substr(0, head);
    AppendHex(line, reinterpret_cast<const u8*>(block.data()) + head, block.size() - head);
    if (lines.insert(std::move(line)).second) ++discoveredNew;
  }
  if (discoveredNew) std::fprintf(stderr, "nemrecomp: static discovery added %zu blocks that did not run\n", discoveredNew);

  const std::string text = BlockDatabaseText(lines);
  if (!recomp::ReplaceFile(path, reinterpret_cast<const u8*>(text.data()), text.size())) {
    std::fprintf(stderr, "nemrecomp: cannot write %s\n", path.c_str());
    return;
  }
  std::fprintf(stderr, "nemrecomp: block database %s: %zu blocks (%zu new)\n", path.c_str(), lines.size(),
               lines.size() - existing);
}

}  // namespace nemrecomp
