// The game's picture export: the characters' ending screens, stored raw in its data file at the
// sectors a table in its program lists, those of the other release that differ, and the bonus
// archive's files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/game_side/game_definition.h"
#include "console/runtime/host_callbacks.h"
#include "game/lzh.h"
#include "game/registration.h"

namespace nemrecomp {

namespace {

constexpr u32 kScreenSectors = 112;
constexpr size_t kSectorBytes = 2048;
constexpr size_t kScreenBytes = 512 * 224 * 2;  // 0x38000
constexpr int kWidth = 352, kHeight = 224, kStride = 512;
constexpr size_t kMinTable = 8;

u16 Half(const std::vector<u8>& b, size_t at) { return u16((b[at] << 8) | b[at + 1]); }

// The start sectors of the ending screens: the longest run of (112, sector) units, read from byte
// 0 and from byte 2, in which each sector follows the last by one screen.
std::vector<u32> PictureTable(const std::vector<u8>& program) {
  std::vector<u32> best;
  for (size_t start : {size_t(0), size_t(2)}) {
    std::vector<u32> run;
    for (size_t at = start; at + 4 <= program.size(); at += 4) {
      const u16 h0 = Half(program, at), h1 = Half(program, at + 2);
      if (h0 != kScreenSectors) {
        if (run.size() > best.size()) best = run;
        run.clear();
        continue;
      }
      if (!run.empty() && h1 == u16(run.back() + kScreenSectors)) {
        run.push_back(h1);
      } else {
        if (run.size() > best.size()) best = run;
        run.assign(1, h1);
      }
    }
    if (run.size() > best.size()) best = run;
  }
  if (best.size() < kMinTable) best.clear();
  return best;
}

std::string EndingName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "ending-%02zu", i + 1);
  return name;
}

bool ScreenInside(const std::vector<u8>& data, u32 sector) {
  const size_t offset = size_t(sector) * kSectorBytes;
  return offset + kScreenBytes <= data.size();
}

struct Disc {
  std::vector<u8> program, data;
  std::vector<u32> table;
};

bool ReadDisc(bool extra, Disc& disc) {
  auto read = [extra](const char* name, std::vector<u8>& bytes) {
    return extra ? ReadExtraDiscFile(name, bytes) : ReadDiscFile(name, bytes);
  };
  if (!read("1ST_READ.DAT", disc.program) || !read("KRN_DATA.DAT", disc.data)) return false;
  disc.table = PictureTable(disc.program);
  return true;
}

void ExportPictures(PictureExport& out) {
  Disc main;
  const bool haveMain = ReadDisc(false, main);
  if (haveMain && out.picture)
    for (size_t i = 0; i < main.table.size(); ++i)
      if (ScreenInside(main.data, main.table[i]))
        out.picture(EndingName(i), main.data.data() + size_t(main.table[i]) * kSectorBytes, kWidth, kHeight, kStride);

  Disc other;
  if (ReadDisc(true, other) && out.picture) {
    for (size_t i = 0; i < other.table.size(); ++i) {
      if (!ScreenInside(other.data, other.table[i])) continue;
      const u8* screen = other.data.data() + size_t(other.table[i]) * kSectorBytes;
      const bool same = haveMain && i < main.table.size() && ScreenInside(main.data, main.table[i]) &&
                        std::memcmp(screen, main.data.data() + size_t(main.table[i]) * kSectorBytes, kScreenBytes) == 0;
      if (!same) out.picture(EndingName(i) + "-japan", screen, kWidth, kHeight, kStride);
    }
  }

  std::vector<u8> archive;
  if (ReadDiscFile("OMAKE___.LZH", archive) && out.file) {
    for (const lzh::Entry& entry : lzh::Read(archive)) {
      // The stored names come from the disc: only a bare file name may reach the export folder,
      // whichever folder the port exports to.
      const std::optional<lzh::ExportName> name = lzh::BonusName(entry.name);
      if (!name || !lzh::StaysInside("export", name->stem + "." + name->extension)) continue;
      out.file(name->stem, entry.data, name->extension);
    }
  }
}

}  // namespace

void RegisterPictures() { TheGame()->exportPictures = &ExportPictures; }

}  // namespace nemrecomp
