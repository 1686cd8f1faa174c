/*
 * Opens CHD, CUE and single-file disc images and serves sectors from them. Open picks a reader by
 * file extension, and the reader fills tracks and leadOut. ReadUserData finds the data track that
 * holds an absolute address, while ReadRaw takes a track and a sector counted from its start. Both
 * go through Read, which copies from a cached hunk when chd is set and otherwise seeks in one of
 * the open files.
 */
#include "shared/disc/disc_image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace port {
namespace {

constexpr uint32_t kChdFrameBytes = 2448;  // a CD frame in a CHD: 2,352 sector bytes, 96 subcode bytes
constexpr uint32_t kTagCht2 = 0x43485432;
constexpr uint32_t kTagChtr = 0x43485452;
constexpr int kMaxTracks = 99;  // a CD cannot hold more
constexpr int64_t kMaxAddress = 0x7FFFFFFF;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// How a CHD track type stores its sectors: size is the bytes kept of each, offset is where the
// user data begins in them. Raw mode 1 has 16 bytes of sync and header in front, raw mode 2
// another 8 of subheader; the 2,336-byte forms lack the first 16, so their offset is 8.
struct SectorForm {
  const char* type;
  uint32_t size, offset;
  bool audio;
};

const SectorForm kChdForms[] = {
    {"MODE1", 2048, 0, false},       {"MODE1/2048", 2048, 0, false},     {"MODE2/2048", 2048, 0, false},
    {"MODE2_FORM1", 2048, 0, false}, {"MODE1_RAW", 2352, 16, false},     {"MODE1/2352", 2352, 16, false},
    {"AUDIO", 2352, 16, true},       {"MODE2_RAW", 2352, 24, false},     {"MODE2/2352", 2352, 24, false},
    {"CDI/2352", 2352, 24, false},   {"MODE2", 2336, 8, false},          {"MODE2/2336", 2336, 8, false},
    {"MODE2_FORM_MIX", 2336, 8, false},
};

}  // namespace

// The image owns its open FILE handles, which is why it cannot be copied.
DiscImage::~DiscImage() {
  for (std::FILE* f : files)
    if (f) std::fclose(f);
  chd.reset();
}

// Returns the index of the opened file in files, or -1 with errno still set for the caller's
// message. A size that cannot be found out counts as 0.
int DiscImage::OpenDataFile(const std::string& path, uint64_t* size) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::error_code ec;
  const auto s = std::filesystem::file_size(path, ec);
  *size = ec ? 0 : uint64_t(s);
  files.push_back(f);
  return int(files.size()) - 1;
}

bool DiscImage::Open(const std::string& path) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  if (ext == ".chd") return OpenChd(path);
  if (ext == ".cue") return OpenCue(path);
  return OpenSingle(path, ext);
}

bool DiscImage::OpenSingle(const std::string& path, const std::string& ext) {
  uint64_t size = 0;
  const int file = OpenDataFile(path, &size);
  if (file < 0) {
    error = std::string("cannot open the file: ") + std::strerror(errno);
    return false;
  }
  Track t;
  t.number = 1;
  t.sectorSize = ext == ".iso" ? 2048 : 2352;
  t.dataOffset = ext == ".iso" ? 0 : 16;
  // The cap keeps every address, and leadOut, within a signed 32-bit int.
  const uint64_t n = std::min<uint64_t>(size / t.sectorSize, uint64_t(kMaxAddress - 150));
  t.start = 150;
  t.last = uint32_t(149 + n);
  t.file = file;
  tracks.push_back(t);
  leadOut = int(150 + n);
  if (n == 0) error = "the file is smaller than one sector";
  return n > 0;
}

// Works in two passes: the first collects file sizes and index positions, the second sets
// addresses, since the end of a track depends on the index of the one after it.
bool DiscImage::OpenCue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open the CUE sheet: ") + std::strerror(errno);
    return false;
  }
  struct FileEntry {
    uint64_t size = 0;
    int64_t first = 0;
    int64_t sectors = 0;
  };
  struct SheetTrack {
    Track track;
    int64_t index1 = 0;
  };
  std::vector<FileEntry> entries;  // by file index
  std::vector<SheetTrack> sheet;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  int current = -1;
  uint32_t sectorSize = 2352;
  int64_t running = 150;

  // Gives the current file its place on the disc. It runs only at the next FILE line or at the end
  // of the sheet, because the sector size needed to count sectors comes from the TRACK lines in
  // between.
  auto closeFile = [&] {
    if (current < 0) return;
    FileEntry& e = entries[size_t(current)];
    e.sectors = int64_t(e.size / sectorSize);
    e.first = running;
    running += e.sectors;
  };

  std::string line;
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == '\r') c = ' ';
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    if (key == "FILE") {
      closeFile();
      std::string name;
      const size_t q1 = line.find('"'), q2 = line.rfind('"');
      if (q1 != std::string::npos && q2 != q1) {
        name = line.substr(q1 + 1, q2 - q1 - 1);
      } else {
        words >> name;
      }
      // Names in the sheet are relative to the sheet's own folder; an absolute name stays as it
      // is.
      const std::filesystem::path file = folder.empty() ? std::filesystem::path(name) : folder / name;
      uint64_t size = 0;
      current = OpenDataFile(file.string(), &size);
      if (current < 0) {
        error = "the track file the CUE sheet names, " + file.string() + ", cannot be opened: " + std::strerror(errno);
        return false;
      }
      // Keeps entries parallel to files, so that one index serves both.
      entries.resize(files.size());
      entries[size_t(current)].size = size;
    } else if (key == "TRACK") {
      std::string number, type;
      words >> number >> type;
      if (int(sheet.size()) >= kMaxTracks) {
        error = "the CUE sheet has more tracks than a CD";
        return false;
      }
      SheetTrack st;
      st.track.number = int(std::strtol(number.c_str(), nullptr, 10));
      st.track.audio = type == "AUDIO";
      if (type.find("2048") != std::string::npos) {
        st.track.sectorSize = 2048;
        st.track.dataOffset = 0;
      } else {
        st.track.sectorSize = 2352;
        st.track.dataOffset = type.rfind("MODE2", 0) == 0 ? 24 : 16;
      }
      st.track.file = current;
      sectorSize = st.track.sectorSize;
      sheet.push_back(st);
    } else if (key == "INDEX" && !sheet.empty()) {
      const size_t at = line.find("INDEX") + 5;
      int index = 0;
      unsigned m = 0, s = 0, f = 0;
      char sep1 = 0, sep2 = 0;
      // Only index 1 counts, as a position from the start of the file: "INDEX 01 02:30:15" gives
      // (2 * 60 + 30) * 75 + 15 = 11265.
      if (std::sscanf(line.c_str() + at, "%d %u%c%u%c%u", &index, &m, &sep1, &s, &sep2, &f) == 6 && index == 1)
        sheet.back().index1 = (int64_t(m) * 60 + s) * 75 + f;
    }
  }
  closeFile();
  if (sheet.empty()) {
    error = "the CUE sheet names no track";
    return false;
  }
  if (running > kMaxAddress) {
    error = "the CUE sheet's files are too large";
    return false;
  }
  leadOut = int(running);
  for (size_t i = 0; i < sheet.size(); ++i) {
    Track t = sheet[i].track;
    // A track listed before any FILE line gets an empty entry; Read refuses it because its file is
    // -1.
    const FileEntry e = t.file >= 0 ? entries[size_t(t.file)] : FileEntry{0, 150, 0};
    const bool nextSameFile = i + 1 < sheet.size() && sheet[i + 1].track.file == t.file;
    // The end is exclusive and relative to the file. With a file at 150 and the next track's index
    // 1 at 300, a track with index 0 covers 150 to 449 and the next starts at 450. A pregap stored
    // ahead of that index thus belongs to the earlier track.
    const int64_t end = nextSameFile ? sheet[i + 1].index1 : e.sectors;
    t.start = uint32_t(std::min(e.first + sheet[i].index1, kMaxAddress));
    t.last = uint32_t(std::clamp<int64_t>(e.first + end - 1, 0, kMaxAddress));
    t.offset = uint64_t(sheet[i].index1) * t.sectorSize;
    tracks.push_back(t);
  }
  return true;
}

bool DiscImage::OpenChd(const std::string& path) {
  // The state moves into chd only once everything has been checked, so a failed open never
  // switches Read to the CHD path.
  auto state = std::make_unique<ChdState>();
  if (!state->chd.Open(path, &error)) return false;
  state->hunkBytes = state->chd.HunkBytes();
  state->totalHunks = state->chd.HunkCount();
  state->framesPerHunk = state->hunkBytes / kChdFrameBytes;
  // Also ensures framesPerHunk is at least 1, which Read divides by.
  if (state->hunkBytes < kChdFrameBytes || state->hunkBytes % kChdFrameBytes != 0) {
    error = "the CHD's hunks do not hold whole CD frames";
    return false;
  }
  auto fail = [&](const char* why) {
    tracks.clear();
    error = why;
    return false;
  };
  // Two counters are needed: position is the address on the disc, chdFrame the frame in the CHD.
  // Padding counts only in the second, pregaps and postgaps that are not stored only in the first.
  int64_t position = 0, chdFrame = 0;
  for (uint32_t i = 0;; ++i) {
    std::string meta;
    if (!state->chd.Metadata(kTagCht2, i, &meta) && !state->chd.Metadata(kTagChtr, i, &meta)) break;
    if (i >= uint32_t(kMaxTracks)) return fail("the CHD has more tracks than a CD");
    char text[256] = {};
    // At most 255 bytes are copied into the zeroed buffer, so the text always ends in a zero for
    // sscanf.
    std::memcpy(text, meta.data(), std::min<size_t>(meta.size(), 255));
    int number = 0, frames = 0, pregap = 0, postgap = 0;
    char type[32] = {}, subtype[32] = {}, pgtype[32] = {}, pgsub[32] = {};
    const int got = std::sscanf(text, "TRACK:%d TYPE:%31s SUBTYPE:%31s FRAMES:%d PREGAP:%d PGTYPE:%31s PGSUB:%31s POSTGAP:%d",
                                &number, type, subtype, &frames, &pregap, pgtype, pgsub, &postgap);
    // The first four fields are required; a line that stops after FRAMES leaves both gaps at 0.
    if (got < 4 || frames <= 0 || pregap < 0 || postgap < 0) return fail("a CHD track line does not parse");
    const SectorForm* form = nullptr;
    for (const SectorForm& f : kChdForms)
      if (std::strcmp(f.type, type) == 0) form = &f;
    if (!form) return fail("a CHD track has an unknown type");
    // A leading V means that the pregap's frames are stored and included in FRAMES. With 1000
    // frames and a pregap of 150 from position 0, a stored pregap gives sectors 150 to 999, one
    // that is not stored 150 to 1149.
    const bool pregapStored = got >= 6 && pgtype[0] == 'V';
    const int64_t stored = pregapStored ? std::min(frames, pregap) : 0;
    Track t;
    t.number = number;
    t.audio = form->audio;
    t.sectorSize = form->size;
    t.dataOffset = form->offset;
    t.file = 0;
    const int64_t start = position + pregap;
    const int64_t last = start + frames - stored - 1;
    if (last > kMaxAddress) return fail("the CHD's tracks are too long");
    t.start = uint32_t(start);
    t.last = uint32_t(last);
    t.offset = uint64_t(chdFrame + stored);
    tracks.push_back(t);
    // Each track is padded to a multiple of 4 frames in the CHD: 1001 frames take up 1004.
    chdFrame += (int64_t(frames) + 3) / 4 * 4;
    position += int64_t(frames) + postgap + (pregapStored ? 0 : pregap);
  }
  if (tracks.empty()) return fail("the CHD has no CD track list");
  if (uint64_t(chdFrame) > uint64_t(state->framesPerHunk) * state->totalHunks)
    return fail("the CHD's hunks cannot hold its tracks");
  // Shifts all tracks so that the first starts at 150, whether or not it had a pregap.
  const int64_t first = tracks.front().start;
  if (position - first + 150 > kMaxAddress) return fail("the CHD's tracks are too long");
  for (Track& t : tracks) {
    t.start = uint32_t(t.start - first + 150);
    t.last = uint32_t(int64_t(t.last) - first + 150);
  }
  leadOut = int(position - first + 150);
  chd = std::move(state);
  return true;
}

// Returns the hunk's bytes, or null when it cannot be read. The caller must hold the mutex and be
// done with the pointer before the next call, which may reuse that buffer. Of the four entries the
// least recently used gives way; unused ones have lastUse 0 and go first.
const uint8_t* DiscImage::CachedHunk(uint32_t hunk) const {
  ChdState& s = *chd;
  for (auto& e : s.cache) {
    if (e.hunk == int(hunk) && e.hunk >= 0) {
      e.lastUse = ++s.useCounter;
      return e.data.data();
    }
  }
  ChdState::CachedHunk* victim = &s.cache[0];
  for (auto& e : s.cache)
    if (e.lastUse < victim->lastUse) victim = &e;
  victim->data.resize(s.hunkBytes);
  // Cleared before the read, so that a failed one cannot leave the old hunk number on overwritten
  // bytes.
  victim->hunk = -1;
  if (hunk >= s.totalHunks) return nullptr;
  if (!s.chd.ReadHunk(hunk, victim->data.data())) return nullptr;
  victim->hunk = int(hunk);
  victim->lastUse = ++s.useCounter;
  return victim->data.data();
}

bool DiscImage::Read(const Track& track, uint32_t sector, uint32_t byteOffset, uint32_t count, uint8_t* out) const {
  if (track.file < 0 || uint64_t(track.start) + sector > track.last) return false;
  if (!chd) {
    if (size_t(track.file) >= files.size()) return false;
    std::FILE* f = files[size_t(track.file)];
    // For plain files the track's offset is in bytes; in a CHD it is in frames.
    const uint64_t at = track.offset + byteOffset + uint64_t(sector) * track.sectorSize;
    if (at > uint64_t(INT64_MAX) || fseeko(f, off_t(at), SEEK_SET) != 0) return false;
    return std::fread(out, 1, count, f) == count;
  }
  // A CHD read stays inside the frame's sector bytes, whatever the caller asks.
  if (uint64_t(byteOffset) + count > 2352) return false;
  const uint64_t frame = track.offset + sector;
  // Held until the copy is done, because another thread's read could evict the hunk that src
  // points into.
  std::lock_guard<std::mutex> lock(chd->mutex);
  const uint64_t hunk = frame / chd->framesPerHunk;
  if (hunk >= chd->totalHunks) return false;
  const uint8_t* data = CachedHunk(uint32_t(hunk));
  if (!data) return false;
  // With 8 frames to a hunk, frame 19 lies in hunk 2 at byte 3 * 2448 = 7344.
  const uint8_t* src = data + (frame % chd->framesPerHunk) * kChdFrameBytes + byteOffset;
  if (track.audio) {
    // CHDs keep CD audio big-endian; BIN files and the player expect little-endian samples.
    for (uint32_t i = 0; i + 1 < count; i += 2) {
      out[i] = src[i + 1];
      out[i + 1] = src[i];
    }
  } else {
    std::memcpy(out, src, count);
  }
  return true;
}

bool DiscImage::ReadRaw(const Track& track, uint32_t sector, uint8_t* out) const {
  if (track.sectorSize == 2352) return Read(track, sector, 0, 2352, out);
  // Other forms land behind 16 zero bytes where sync and header would be; nothing is rebuilt.
  std::memset(out, 0, 2352);
  return Read(track, sector, 0, std::min<uint32_t>(track.sectorSize, 2352 - 16), out + 16);
}

// Gives 2,048 bytes whatever the track's form. Addresses in audio tracks or in gaps between tracks
// fail.
bool DiscImage::ReadUserData(uint32_t address, uint8_t* out) const {
  for (const Track& t : tracks) {
    if (t.audio) continue;
    if (t.start <= address && address <= t.last) return Read(t, address - t.start, t.dataOffset, 2048, out);
  }
  return false;
}

}  // namespace port
