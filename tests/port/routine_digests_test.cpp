// The routine replacements on a disc of the known release: a program file that holds a stand-in
// routine at the pad reader's address gives it its digest, and the replacement runs in its place;
// a disc of another release or version gives none and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/game_side/features.h"
#include "console/game_side/routine_digests.h"
#include "console/machine/machine.h"
#include "console/runtime/guest.h"
#include "game/routines.h"
#include "port/port.h"
#include "tests/support/disc_test_util.h"

namespace {

using nemrecomp::u32;

constexpr u32 kLoad = 0x06004000;
constexpr u32 kPadArea = 0x06080100;  // where the stand-in's literal points the pad reader

void Put16(std::vector<uint8_t>& bytes, u32 at, uint16_t v) {
  bytes[at] = uint8_t(v >> 8);
  bytes[at + 1] = uint8_t(v);
}

void Put32(std::vector<uint8_t>& bytes, u32 at, u32 v) {
  Put16(bytes, at, uint16_t(v >> 16));
  Put16(bytes, at + 2, uint16_t(v));
}

// A program that calls the pad reader over and over; the reader itself a stand-in that returns
// at once, its pad area named by the literal the replacement reads after it.
std::vector<uint8_t> ProgramFile() {
  const u32 reader = nemrecomp::routines::address::kTarnReadPads - kLoad;
  std::vector<uint8_t> file(reader + 0x4C, 0);
  Put16(file, 0x0, 0xD102);  // mov.l @(12, PC), r1
  Put16(file, 0x2, 0x410B);  // jsr @r1
  Put16(file, 0x4, 0x0009);
  Put16(file, 0x6, 0xAFFB);  // bra back to the start
  Put16(file, 0x8, 0x0009);
  Put16(file, 0xA, 0x0009);
  Put32(file, 0xC, nemrecomp::routines::address::kTarnReadPads);
  Put16(file, reader, 0x000B);  // rts
  Put16(file, reader + 2, 0x0009);
  for (u32 i = 4; i < 68; i += 2) Put16(file, reader + i, uint16_t(0x7000 + i));  // the rest of its bytes
  Put32(file, reader + 0x48, kPadArea);
  return file;
}

// An ISO of the test disc's boot area with the given product number and version, and `file` as
// its only file.
std::string MakeDisc(const std::string& path, const std::string& product, const std::string& version,
                     const std::vector<uint8_t>& file) {
  disctest::IsoBuilder iso(30 + uint32_t(file.size() / 2048) + 1);
  const std::vector<uint8_t> boot = disctest::Load(KESTRUNE_BINARY_DIR "/console-programs/sh2/testdisc_boot.bin");
  std::copy(boot.begin(), boot.begin() + std::min<size_t>(boot.size(), 16 * 2048), iso.image.begin());
  std::copy(product.begin(), product.end(), iso.image.begin() + 32);
  std::copy(version.begin(), version.end(), iso.image.begin() + 42);
  // The header's first-file size: all of it.
  Put32(iso.image, 0xF4, 0);
  iso.Block(16)[0] = 1;
  std::memcpy(iso.Block(16) + 1, "CD001", 5);
  iso.Root(20, 2048);
  iso.Directory(20, {{std::string(1, '\0'), 20, 2048, true}, {std::string(1, '\1'), 20, 2048, true},
                     {"0PROGRAM.BIN;1", 30, uint32_t(file.size())}});
  iso.File(30, file);
  disctest::Save(path, iso.image);
  return path;
}

}  // namespace

TEST(RoutineDigests, TakenFromTheProgramFileOfTheKnownReleaseOnly) {
  const disctest::Scratch dir("routine-digests");
  const std::vector<uint8_t> file = ProgramFile();
  // LoadFile lies below the pad reader, among the file's zeros: it gets the digest of those.
  const std::string outside = "GFS Open, GFS Start, GFS Poll, GFS Close, CdPlay, CdSeek, GetCurStat, "
                              "SendCommand, SendCommand (movie player) and FightSetup";
  const std::string losing = "; music carries on, random stage, survival stage and CPU outfits stay off with them\n";
  const struct {
    const char* name;
    std::string product, version;
    bool runs;
    std::string line;
  } cases[] = {
      {"the known release", "VR-30418  ", "V1.004", true,
       "game: " + outside + " lie outside the disc's program file: their replacements stay off" + losing},
      {"NUL padding", std::string("VR-30418\0\0", 10), "V1.004", true, ""},
      {"another version", "VR-30418  ", "V1.003", false,
       "game: the disc is VR-30418 V1.003, not the release the routine replacements were made for (VR-30418 "
       "V1.004): none of them runs" + losing},
      {"a leading blank", " VR-30418 ", "V1.004", false, "game: the disc is  VR-30418 V1.004, not the release"},
  };
  const u32 reader = nemrecomp::routines::address::kTarnReadPads;
  const uint64_t want = nemrecomp::LiftHash(&file[reader - kLoad], 68);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port::Port p;
    p.options.disc = MakeDisc((dir / "disc.iso").string(), c.product, c.version, file);
    p.options.headless = true;
    p.options.backup = (dir / "backup.bin").string();
    testing::internal::CaptureStderr();
    const bool started = p.Init();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << err;
    EXPECT_EQ(err.substr(0, c.line.size()), c.line);
    // What stays off is locked in the menu, its reason in place of its help; here the fight set-up
    // lies outside the program file even on the known release.
    for (const char* key : {"music_carries_on", "random_stage", "survival_stage", "cpu_outfits"})
      EXPECT_EQ(nemrecomp::FeatureUnavailable(key),
                c.runs ? "Off on this disc: the routine it needs lies outside the disc's program file."
                       : "Off on this disc: it is not the release the game's routine replacements were made for.")
          << key;
    for (const nemrecomp::Lift& lift : nemrecomp::Lifts()) {
      if (lift.address == reader) {
        EXPECT_EQ(lift.hash, c.runs ? want : 0u);
      }
    }
    p.pads[0] = 0x8010;
    for (int i = 0; i < 150; ++i) p.RunFrame();
    const uint8_t* area = &p.machine->highRam[kPadArea & 0xFFFFF];
    const uint16_t now = uint16_t(area[2] << 8 | area[3]);
    EXPECT_EQ(now, c.runs ? 0x8010 : 0) << "the replacement writes the pad word the game would read";
    p.Shutdown();
  }
  for (const char* key : {"music_carries_on", "random_stage", "survival_stage", "cpu_outfits"})
    nemrecomp::SetFeatureUnavailable(key, "");
}

TEST(RoutineDigests, OnlyBytesWithinTheFileCount) {
  const std::vector<uint8_t> file(0x100, 0x5A);
  const nemrecomp::LoadedProgram program{nullptr, 0, file.data(), file.size(), kLoad};
  EXPECT_EQ(nemrecomp::DigestInProgram(program, kLoad, 0x100), nemrecomp::LiftHash(file.data(), 0x100));
  EXPECT_EQ(nemrecomp::DigestInProgram(program, kLoad + 0x20000000, 0x100), nemrecomp::LiftHash(file.data(), 0x100))
      << "the cache-through mirror";
  EXPECT_EQ(nemrecomp::DigestInProgram(program, kLoad + 0xC0, 0x40), nemrecomp::LiftHash(file.data(), 0x40));
  EXPECT_EQ(nemrecomp::DigestInProgram(program, kLoad + 0xC2, 0x40), 0u) << "two bytes past the end";
  EXPECT_EQ(nemrecomp::DigestInProgram(program, kLoad - 2, 0x10), 0u) << "before the load address";
  EXPECT_EQ(nemrecomp::DigestInProgram(program, 0xFFFFFFF0, 0x40), 0u);
}
