// Save states: the state stream around the machine, the state image that wraps it, slot files
// and their side files. A load that fails leaves the running game exactly as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "console/boot/hle.h"
#include "console/game_side/game_definition.h"
#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"
#include "console/sound/music.h"
#include "port/port.h"
#include "shared/settings/file_replace.h"

namespace port {

namespace {
constexpr uint32_t kEndTag = 0x454E4453;
constexpr uint32_t kVersion = 9;
constexpr char kIdentifier[] = "kestrune";
// More than the state stream holds beside the machine's memories.
constexpr size_t kRoomBesideMemories = size_t(1) << 20;
const char* const kAnotherVersion = "This state is from another version of the game program.";
// Far more than any state image: a larger file is not a slot file, and is not read into memory.
constexpr off_t kLargestSlotFile = off_t(1) << 30;

// Reads a slot file whole. A link in the slot's place is not followed and only a plain file is
// read: the slot is the run's own file, never something another user set there.
bool ReadSlotFile(const std::string& path, std::vector<uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestSlotFile;
  if (ok) {
    out.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    out.resize(got);
  }
  ::close(fd);
  return ok;
}
}  // namespace

void SerializeState(Port& port, nemrecomp::Archive& ar) {
  port.machine->Serialize(ar);
  nemrecomp::hle::Serialize(ar);
  nemrecomp::music::Serialize(ar);
  if (const auto hook = nemrecomp::TheGame()->state) hook(ar);
  if (ar.Writing()) {
    ar.Value(port.soundHash);
    uint32_t end = kEndTag;
    ar.Value(end);
    return;
  }
  if (ar.Remaining() >= 8) ar.Value(port.soundHash);
  uint32_t end = 0;
  ar.Value(end);
  if (end != kEndTag) ar.Fail();
}

void Port::SaveStateData(std::vector<uint8_t>& out) {
  uint8_t header[40] = {'T', 'S', 'R', 'S', uint8_t(kVersion), uint8_t(kVersion >> 8), uint8_t(kVersion >> 16),
                        uint8_t(kVersion >> 24)};
  std::memcpy(header + 8, kIdentifier, sizeof kIdentifier - 1);
  // Room for the memories and the rest up front: growing by doubling would copy the bytes written
  // so far several times (every start takes an image), and room left unwritten costs nothing.
  out.clear();
  out.reserve(sizeof header + machine->StateMemoryBytes() + kRoomBesideMemories);
  out.assign(header, header + sizeof header);
  auto w = nemrecomp::Archive::Writer();
  w.data.swap(out);
  SerializeState(*this, w);
  out.swap(w.data);
}

bool Port::LoadStateData(const std::vector<uint8_t>& image, std::string& error) {
  auto fallback = nemrecomp::Archive::Writer();
  SerializeState(*this, fallback);
  auto fail = [&](bool touched) {
    if (touched) {
      auto back = nemrecomp::Archive::Reader(std::move(fallback.data));
      SerializeState(*this, back);
      nemrecomp::StateLoaded();
    }
    error = kAnotherVersion;
    return false;
  };
  if (image.size() < 40) return fail(false);
  const uint32_t version = uint32_t(image[4]) | (uint32_t(image[5]) << 8) | (uint32_t(image[6]) << 16) |
                           (uint32_t(image[7]) << 24);
  if (std::memcmp(image.data(), "TSRS", 4) != 0 || version != kVersion) return fail(false);
  // The identifier field is compared as a zero-terminated text.
  if (std::memcmp(image.data() + 8, kIdentifier, sizeof kIdentifier) != 0) return fail(false);
  auto r = nemrecomp::Archive::Reader(std::vector<uint8_t>(image.begin() + 40, image.end()));
  SerializeState(*this, r);
  if (!r.Ok()) return fail(true);
  nemrecomp::StateLoaded();
  return true;
}

bool Port::SaveState(const std::string& path, std::string& error) {
  std::vector<uint8_t> image;
  SaveStateData(image);
  // Written whole through a temporary file: a failed save never destroys the slot's old state.
  if (!recomp::ReplaceFile(path, image)) {
    error = "The state could not be written.";
    return false;
  }
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  if (ShownPicture(pixels, w, h))
    WriteSlotInfo(path, "", pixels.data(), int(w), int(h), int(w));
  else
    WriteSlotInfo(path, "", nullptr, 0, 0, 0);
  stateSaved_ = true;
  return true;
}

bool Port::LoadState(const std::string& path, std::string& error) {
  std::vector<uint8_t> image;
  if (!ReadSlotFile(path, image)) {
    error = "There is no state in this slot.";
    return false;
  }
  return LoadStateData(image, error);
}

std::string Port::StatePath(int slot) const {
  std::string folder = std::filesystem::path(options.backup).parent_path().string();
  const std::string name = "state" + std::to_string(slot) + ".bin";
  if (folder.empty()) return name;
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

bool WriteSlotInfo(const std::string& statePath, const std::string& description, const uint32_t* pixels, int width,
                   int height, int rowStride) {
  std::string where = description;
  for (char& c : where)
    if (c == '\n') c = ' ';
  const std::string info = "when=" + std::to_string((long long)std::time(nullptr)) + "\nwhere=" + where + "\n";
  bool ok = recomp::ReplaceFile(statePath + ".info", reinterpret_cast<const uint8_t*>(info.data()), info.size());
  const std::string thumbPath = statePath + ".thumb";
  if (!pixels || width <= 0 || height <= 0) {
    std::error_code ec;
    std::filesystem::remove(thumbPath, ec);
    return ok;
  }
  const double a = double(width) / double(height);
  int tw, th;
  const int m = int(192.0 / a + 0.5);
  if (m <= 192) {
    tw = std::min(width, 192);
    th = std::clamp(m, 1, height);
  } else {
    tw = std::clamp(int(a * 192.0 + 0.5), 1, width);
    th = std::min(height, 192);
  }
  std::vector<uint8_t> thumb = {'R', 'C', 'T', 'H', 'U', 'M', 'B', '1', uint8_t(tw), uint8_t(tw >> 8), uint8_t(th),
                                uint8_t(th >> 8)};
  for (int r = 0; r < th; ++r) {
    const int y0 = height * r / th, y1 = std::max(height * (r + 1) / th, y0 + 1);
    for (int c = 0; c < tw; ++c) {
      const int x0 = width * c / tw, x1 = std::max(width * (c + 1) / tw, x0 + 1);
      uint64_t sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const uint32_t p = pixels[size_t(y) * size_t(rowStride) + size_t(x)];
          sum[0] += p & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += (p >> 16) & 0xFF;
        }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      for (uint64_t s : sum) thumb.push_back(uint8_t(s / n));
    }
  }
  return recomp::ReplaceFile(thumbPath, thumb) && ok;
}

}  // namespace port
