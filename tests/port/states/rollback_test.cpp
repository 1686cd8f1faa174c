// Rollback snapshots, online frames, the compared game hash and the match's backup memory, on a
// port running the test disc.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include "console/boot/backup_memory.h"
#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "console/video/renderer.h"
#include "console/game_side/game_definition.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/translated.h"
#include "port/states/rollback.h"
#include "port/states/snapshot_pages.h"
#include "tests/port/test_disc_port.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::vector<uint8_t>& Backup() { return nemrecomp::hle::BackupImage().Image(); }

class RollbackTest : public TestDiscPort {
 protected:
  void SetUp() override { StartPort(); }

  struct Step {
    uint64_t frame;
    uint32_t hash;
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> Run(int n, bool shown) {
    std::vector<Step> steps;
    for (int i = 0; i < n; ++i) {
      port->NetStep(uint16_t(0x1000 * (i & 1)), 0x0400, shown, true);
      steps.push_back({port->frame, port->GameHash()});
    }
    return steps;
  }
};

}  // namespace

TEST_F(RollbackTest, PutBackAndSteppedAgainRepeatsTheRun) {
  std::vector<uint8_t> snapshot;
  port->KeepGame(snapshot);
  const uint64_t start = port->frame;
  const std::vector<Step> first = Run(8, true);
  ASSERT_EQ(first.back().frame, start + 8);
  EXPECT_NE(first.front().hash, first.back().hash) << "the disc's program changes work RAM";

  port->PutGameBack(snapshot);
  EXPECT_EQ(port->frame, start) << "a snapshot carries the frame counter";
  EXPECT_EQ(Run(8, false), first) << "hidden frames step the game the same way";
  port->PutGameBack(snapshot);
  EXPECT_EQ(Run(8, true), first);
}

// Snapshots are kept into the vectors of earlier ones: the bytes are those of a fresh vector
// whatever the vector held before (all but the stamp of when it was kept), and putting them back
// repeats the run.
TEST_F(RollbackTest, SnapshotOverAnOlderOneIsTheSame) {
  std::vector<uint8_t> older;
  port->KeepGame(older);
  Run(3, true);
  std::vector<uint8_t> fresh;
  port->KeepGame(fresh);
  const std::vector<Step> after = Run(2, true);
  port->PutGameBack(fresh);
  std::vector<uint8_t> longer(fresh.size() * 2, 0xA5), shorter(fresh.size() / 3, 0x5A), empty;
  std::vector<uint8_t>* olds[] = {&older, &longer, &shorter, &empty};
  for (std::vector<uint8_t>* old : olds) {
    port->KeepGame(*old);
    constexpr size_t stamp = port::SnapshotPages::kStampBytes;
    ASSERT_EQ(old->size(), fresh.size());
    EXPECT_TRUE(std::equal(old->begin() + stamp, old->end(), fresh.begin() + stamp))
        << "held " << (old == &older ? "an older snapshot" : "other bytes");
  }
  port->PutGameBack(older);
  EXPECT_EQ(Run(2, true), after);
}

// The current frame of a rollback (not shown, the last stepped before a shown one) hands over no
// picture in software outside double-density interlace: the shown frame after it gives the
// picture of a run in which every frame was shown.
TEST_F(RollbackTest, ShownFrameAfterTheCurrentOneHasThePictureOfAShownRun) {
  ASSERT_FALSE(port->renderer->ComposesOneField());
  auto picture = [&] {
    std::lock_guard<std::mutex> lock(port->pictureMutex);
    std::vector<uint32_t> pixels;
    port->CopyPicture(pixels);
    return pixels;
  };
  std::vector<uint8_t> snapshot;
  port->KeepGame(snapshot);
  std::vector<std::vector<uint32_t>> seen;
  for (int i = 0; i < 4; ++i) {
    port->NetStep(uint16_t(0x1000 << (i & 3)), 0, true, true);
    seen.push_back(picture());
  }
  port->PutGameBack(snapshot);
  for (int i = 0; i < 3; ++i) {
    const uint64_t serial = port->pictureSerial;
    const std::vector<uint32_t> before = picture();
    port->NetStep(uint16_t(0x1000 << (i & 3)), 0, false, i == 2);
    EXPECT_EQ(port->pictureSerial, serial) << "frame " << i;
    EXPECT_TRUE(picture() == before) << "frame " << i;
  }
  port->NetStep(0x8000, 0, true, true);
  EXPECT_TRUE(picture() == seen.back());
  EXPECT_NE(seen.front(), seen.back()) << "pad 1 moves the test disc's sprite";
}

TEST_F(RollbackTest, PutBackBringsBackTheSaveData) {
  const std::vector<uint8_t> before = Backup();
  const std::string path = nemrecomp::hle::BackupImage().Path();
  std::vector<uint8_t> snapshot;
  port->KeepGame(snapshot);

  std::vector<uint8_t> changed = before;
  changed[100] ^= 0x5A;
  nemrecomp::hle::SetBackupImage(changed, true);
  ASSERT_EQ(Backup(), changed);
  ASSERT_EQ(ReadAll(path), changed);

  port->PutGameBack(snapshot);
  EXPECT_EQ(Backup(), before);
  EXPECT_EQ(ReadAll(path), before) << "the restored save data is written to its file";
}

TEST_F(RollbackTest, GameHashSeesOnlyMemoryAndRegisters) {
  const uint32_t h = port->GameHash();
  std::vector<uint32_t> other;
  const uint32_t* shown = nullptr;
  {
    std::lock_guard<std::mutex> lock(port->pictureMutex);
    port->CopyPicture(other);
    for (uint32_t& p : other) p ^= 0x00FFFFFF;
    shown = std::exchange(port->picture, other.data());
  }
  port->soundHash ^= 1;
  EXPECT_EQ(port->GameHash(), h);
  {
    std::lock_guard<std::mutex> lock(port->pictureMutex);
    port->picture = shown;
  }

  port->machine->lowRam[12345] ^= 1;
  EXPECT_NE(port->GameHash(), h);
  port->machine->lowRam[12345] ^= 1;
  port->machine->slave.PR ^= 4;
  EXPECT_NE(port->GameHash(), h);
  port->machine->slave.PR ^= 4;
  EXPECT_EQ(port->GameHash(), h);
}

TEST_F(RollbackTest, HiddenFrameHearsNothing) {
  const uint64_t sound = port->soundHash, frame = port->frame;
  port->NetStep(0, 0, false, false);
  EXPECT_EQ(port->soundHash, sound);
  EXPECT_EQ(port->frame, frame + 1);
  port->NetStep(0, 0, true, true);
  EXPECT_NE(port->soundHash, sound) << "a shown frame's samples fold into the sound hash";
}

TEST_F(RollbackTest, TakeSaveMemoryKeepsThePlayersOwnFile) {
  const std::string own = port->options.backup;
  const std::vector<uint8_t> mine = ReadAll(own);
  ASSERT_EQ(mine.size(), 32768u);

  EXPECT_FALSE(port->TakeSaveMemory(std::vector<uint8_t>(100, 1)));
  EXPECT_EQ(port->options.backup, own);
  EXPECT_EQ(Backup(), mine);

  std::vector<uint8_t> theirs = mine;
  theirs[200] ^= 0x33;
  ASSERT_TRUE(port->TakeSaveMemory(theirs));
  // The match's image lives in a folder of the run's own in the temporary folder, never at a name
  // another user could know.
  const std::string online = port->options.backup;
  const std::filesystem::path folder = std::filesystem::path(online).parent_path();
  EXPECT_EQ(std::filesystem::path(online).filename(), "online-backup.bin");
  EXPECT_TRUE(std::filesystem::equivalent(folder.parent_path(), std::filesystem::temp_directory_path()));
  EXPECT_EQ(folder.filename().string().rfind("kestrune-run-" + std::to_string(::getpid()) + "-", 0), 0u);
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(port->StatePath(2), (folder / "state2.bin").string());
  EXPECT_EQ(Backup(), theirs);
  EXPECT_EQ(ReadAll(online), theirs);
  EXPECT_EQ(ReadAll(own), mine) << "the player's own backup file is never written during a match";

  theirs[201] ^= 0x44;
  ASSERT_TRUE(port->TakeSaveMemory(theirs));
  EXPECT_EQ(port->options.backup, online) << "a second image goes into the same temporary file";
  EXPECT_EQ(ReadAll(online), theirs);
  port->Shutdown();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the temporary image and its folder are removed at the end";
  port.reset();
}

class RollbackWithoutBackupTest : public TestDiscPort {
 protected:
  void SetUp() override { StartPort(false); }
};

TEST_F(RollbackWithoutBackupTest, TakeSaveMemoryUsesTheStartupTemporaryFile) {
  const std::string temporary = port->options.backup;
  ASSERT_NE(temporary.find("/kestrune-run-"), std::string::npos);
  std::vector<uint8_t> theirs = Backup();
  theirs[300] ^= 0xFF;
  ASSERT_TRUE(port->TakeSaveMemory(theirs));
  EXPECT_EQ(port->options.backup, temporary);
  EXPECT_EQ(ReadAll(temporary), theirs);
}

TEST_F(RollbackTest, SaveMemoryTravelsPacked) {
  std::vector<uint8_t> image = port->SaveMemory();
  ASSERT_EQ(image, Backup());
  for (size_t i = 0; i < image.size(); i += 7) image[i] = uint8_t(i * 13);
  const std::vector<uint8_t> packed = port::PackSaveMemory(image);
  ASSERT_FALSE(packed.empty());
  std::vector<uint8_t> out;
  ASSERT_TRUE(port::UnpackSaveMemory(packed.data(), packed.size(), image.size(), out));
  EXPECT_EQ(out, image);

  // Every size but the backup image's own is refused before anything is allocated, even one the
  // data would inflate to.
  const std::vector<uint8_t> small(100, 7);
  const std::vector<uint8_t> packedSmall = port::PackSaveMemory(small);
  const std::vector<uint8_t> big(image.size() + 1, 7);
  const std::vector<uint8_t> packedBig = port::PackSaveMemory(big);
  const std::vector<uint8_t> garbage(500, 0xA5);
  std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
  struct Case {
    const char* what;
    const std::vector<uint8_t>* data;
    uint64_t size;
  } cases[] = {
      {"a size of 0", &packed, 0},
      {"one byte less", &packed, image.size() - 1},
      {"one byte more", &packed, image.size() + 1},
      {"four gigabytes", &packed, 0x100000000ull},
      {"the largest size", &packed, ~0ull},
      {"the small image's own size", &packedSmall, small.size()},
      {"too little data", &packedSmall, image.size()},
      {"too much data", &packedBig, image.size()},
      {"not zlib at all", &garbage, image.size()},
      {"cut off", &cut, image.size()},
      {"nothing", &cut, image.size()},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> kept = {1, 2, 3};
    const size_t n = std::string(c.what) == "nothing" ? 0 : c.data->size();
    EXPECT_FALSE(port::UnpackSaveMemory(c.data->data(), n, c.size, kept)) << c.what;
    EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3})) << c.what;
  }
}

// The snapshot ring copies only the pages written since a snapshot's storage last held the game,
// and puts back only the pages that differ: after frames of every device's work, and after stores
// into every memory by every path, a put-back must give the very state a whole state image kept at
// the same moment gives.
TEST_F(RollbackTest, RingPutBackIsTheWholeStateKeptWithIt) {
  nemrecomp::machine::Machine& m = *port->machine;
  struct Area {
    const char* name;
    uint32_t base, size;
  };
  const Area areas[] = {{"high work RAM", 0x06000000, 0x100000}, {"low work RAM", 0x00200000, 0x100000},
                        {"sound RAM", 0x05A00000, 0x80000},      {"VDP1 RAM", 0x05C00000, 0x80000},
                        {"framebuffer", 0x05C80000, 0x40000},    {"VDP2 RAM", 0x05E00000, 0x80000},
                        {"colour RAM", 0x05F00000, 0x1000}};
  std::mt19937 random(80);
  // Stores by every way into the memories: the bus at each width, the processor's own path,
  // translated code's path and the game side's pointers.
  auto scribble = [&](const Area& area, int n) {
    for (int i = 0; i < n; ++i) {
      const uint32_t a = area.base + uint32_t(random() % area.size);
      const uint32_t v = uint32_t(random());
      switch (random() % 6) {
        case 0: m.BusWrite8(a, uint8_t(v)); break;
        case 1: m.BusWrite16(a & ~1u, uint16_t(v)); break;
        case 2: m.BusWrite32(a & ~3u, v); break;
        case 3: m.master.Write32(a & ~3u, v); break;
        case 4: {
          uint64_t cycles = m.slave.cycles;
          nemrecomp::tx::Write16(m.slave, cycles, a & ~1u, v);
          m.slave.cycles = cycles;
          break;
        }
        default:
          if (uint8_t* p = nemrecomp::Ram(a)) *p = uint8_t(v);
          else m.BusWrite8(a, uint8_t(v));
      }
    }
  };
  constexpr size_t kRing = 5;
  std::vector<std::vector<uint8_t>> ring(kRing), whole(kRing);
  std::vector<uint64_t> frames(kRing);
  auto keep = [&](size_t slot) {
    port->KeepGame(ring[slot]);
    port->SaveStateData(whole[slot]);
    frames[slot] = port->frame;
  };
  for (size_t slot = 0; slot < kRing; ++slot) {
    Run(1, slot & 1);
    keep(slot);
  }
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The game's own frames: processors, DMA, VDP1 drawing and erasing, the sound chip.
    Run(1 + int(random() % 3), round & 1);
    if (round % 3 != 2) keep(random() % kRing);
    for (const Area& area : areas) scribble(area, 1 + int(random() % 40));
    const size_t back = random() % kRing;
    port->PutGameBack(ring[back]);
    std::vector<uint8_t> now;
    port->SaveStateData(now);
    ASSERT_EQ(port->frame, frames[back]);
    ASSERT_TRUE(now == whole[back]) << "put back from slot " << back;
    // The same snapshot again over a game already as it holds: still the same.
    if (round % 5 == 0) {
      port->PutGameBack(ring[back]);
      port->SaveStateData(now);
      ASSERT_TRUE(now == whole[back]);
    }
  }
}

// Translations are checked again only when a put-back changes a line they were made from: data
// beside code in the same page, or a page put back as it was, leaves them good.
TEST_F(RollbackTest, PutBackMovesTheCodeEpochOnlyWhenALineOfCodeChanges) {
  namespace mc = nemrecomp::machine;
  nemrecomp::machine::Machine& m = *port->machine;
  struct Saved {
    uint8_t* map = mc::g_codeMap;
    const uint8_t* high = mc::g_codeHigh;
    const uint8_t* low = mc::g_codeLow;
    uint64_t size = mc::g_codeRamSize;
    ~Saved() {
      mc::g_codeMap = map;
      mc::g_codeHigh = high;
      mc::g_codeLow = low;
      mc::g_codeRamSize = size;
    }
  } saved;
  // One line of code in high work RAM, in the map the runtime would keep.
  constexpr uint32_t kCode = 0x40000, kData = kCode + 0x200;  // the same 4 KB page
  std::vector<uint8_t> map(2 * m.highRam.size() / 64);
  map[kCode / 64] = 1;
  mc::g_codeMap = map.data();
  mc::g_codeHigh = m.highRam.data();
  mc::g_codeLow = m.lowRam.data();
  mc::g_codeRamSize = m.highRam.size();

  std::vector<uint8_t> snapshot, whole, now;
  port->KeepGame(snapshot);
  port->SaveStateData(whole);
  const struct {
    const char* what;
    uint32_t offset;  // written before the put-back, or none
    bool moves;
  } cases[] = {{"data beside the code", kData, false},
               {"nothing", ~0u, false},
               {"the code's line", kCode + 6, true},
               {"the code's line, the same value again", kCode + 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.offset != ~0u) m.BusWrite8(0x06000000 + c.offset, c.moves ? uint8_t(m.highRam[c.offset] ^ 0x5A) : m.highRam[c.offset]);
    const uint64_t before = mc::g_codeEpoch;
    port->PutGameBack(snapshot);
    EXPECT_EQ(mc::g_codeEpoch != before, c.moves);
    port->SaveStateData(now);
    EXPECT_TRUE(now == whole);
  }
}
