#include "console/game_side/routine_replacements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/game_side/hud.h"
#include "console/machine/machine.h"
#include "console/runtime/guest.h"
#include "console/runtime/host_callbacks.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"
#include "console/sound/music.h"
#include "game/routines.h"

using namespace nemrecomp;
using machine::Machine;
namespace sh = nemrecomp::shared;
namespace at = nemrecomp::routines::address;

namespace {

// The branch goes to itself, so cycles left over after the return are spent here and PC still
// reads kCaller when Call checks it.
constexpr u32 kCaller = 0x06004000;  // "bra $; nop": where a routine returns to
constexpr u32 kDeclined = 0x0DEC;    // what the stand-in game routines leave in r0

// The stand-in for the game's routine: "mov.w marker,r0; rts; nop", then filler to its size. A
// declined call runs it, so r0 tells which side answered.
std::vector<u8> StandIn(u32 size) {
  std::vector<u8> b(size, 0);
  // The load's displacement of 1 counts words from the instruction's address plus 4, so it reads
  // offset 6, the fourth word, which is the marker. The marker is below 0x8000, so sign extension
  // leaves r0 equal to kDeclined.
  const u16 words[] = {0x9001, 0x000B, 0x0009, u16(kDeclined)};
  for (u32 i = 0; i < size / 2; ++i) {
    const u16 w = i < 4 ? words[i] : 0x0009;
    b[2 * i] = u8(w >> 8);
    b[2 * i + 1] = u8(w);
  }
  return b;
}

// The game's replaced routines, without the second place one of them is registered at.
std::vector<const routines::Placed*> Placed() {
  std::vector<const routines::Placed*> placed;
  for (const routines::Placed& p : routines::Table())
    if (!p.name) placed.push_back(&p);
  return placed;
}

// The routines registered once for the process, with digests of the stand-ins.
void RegisterStandIns() {
  // A function-local static runs the lambda on the first call only, however many Rigs are built.
  static const bool done = [] {
    for (const routines::Placed* p : Placed()) {
      // The digest must cover the same bytes that Rig later copies into high RAM; with any
      // difference the replacement would not run and tests would see kDeclined.
      const std::vector<u8> bytes = StandIn(p->size);
      sh::Register({p->replacement->name, p->size, LiftHash(bytes.data(), bytes.size()), p->replacement->function},
                   p->address);
    }
    return true;
  }();
  (void)done;
}

// Contents the reader serves, by name. Rig's constructor clears this map, so a test fills it after
// building its Rig.
std::map<std::string, std::vector<u8>> g_files;
std::vector<std::string> g_asked;

void InstallReader() {
  SetDiscFileReader([](const std::string& name, std::vector<u8>& bytes) {
    // Recorded before the lookup, so names of files that don't exist are seen too.
    g_asked.push_back(name);
    auto it = g_files.find(name);
    if (it == g_files.end()) return false;
    bytes = it->second;
    return true;
  });
}

// Loads a state with no open files. The values have to follow the order sh::State reads them in:
// slot count, two flag bytes, then the 64-bit request count. With a count of zero no slot data
// stands in between.
void EmptyTable() {
  Archive ar = Archive::Writer();
  u32 zero = 0;
  ar.Value(zero);
  u8 flags[2] = {0, 0};
  ar.Raw(flags, 2);
  u64 requests = 0;
  ar.Value(requests);
  Archive in = Archive::Reader(ar.data);
  sh::State(in);
}

// The open-file table's size, as the save state records it.
u32 Slots() {
  Archive ar = Archive::Writer();
  sh::State(ar);
  u32 count = 0;
  // Relies on the count being the first value in the state; memcpy takes it in the host's byte
  // order, without alignment demands.
  std::memcpy(&count, ar.data.data(), sizeof count);
  return count;
}

struct Rig {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();

  Rig() {
    RegisterStandIns();
    for (const routines::Placed* p : Placed()) {
      const std::vector<u8> bytes = StandIn(p->size);
      // The mask turns a guest address into an offset in the 1 MB of high RAM, for example
      // 0x06060100 into 0x60100.
      std::copy(bytes.begin(), bytes.end(), m->highRam.begin() + (p->address & 0xFFFFF));
    }
    Write16(kCaller, 0xAFFE);
    Write16(kCaller + 2, 0x0009);
    Attach(*m, Options{});
    g_asked.clear();
    g_files.clear();
    InstallReader();
    // The table belongs to the process and not to the Machine, so files left open by an earlier
    // test would shift the handles expected here.
    EmptyTable();
  }
  ~Rig() {
    ReleaseRuntime();
    SetDiscFileReader(nullptr);
  }

  // Guest memory is big-endian, so the high byte goes first; Write32 likewise stores its high half
  // first.
  void Write16(u32 a, u16 v) {
    m->highRam[a & 0xFFFFF] = u8(v >> 8);
    m->highRam[(a & 0xFFFFF) + 1] = u8(v);
  }
  void Write32(u32 a, u32 v) {
    Write16(a, u16(v >> 16));
    Write16(a + 2, u16(v));
  }
  u32 Read32(u32 a) { return m->master.Read32(a); }
  void Text(u32 a, const std::string& s) {
    std::copy(s.begin(), s.end(), m->highRam.begin() + (a & 0xFFFFF));
    m->highRam[(a & 0xFFFFF) + s.size()] = 0;
  }

  // Calls the routine at `address` with r4 and r5; its r0 once back at the caller.
  u32 Call(u32 address, u32 r4 = 0, u32 r5 = 0) {
    machine::SH2& c = m->master;
    c.PC = address;
    c.PR = kCaller;
    // A recognisable value that is neither 0 nor kDeclined shows when a routine leaves r0 alone,
    // as the pad routine does.
    c.R[0] = 0x12345678;
    c.R[4] = r4;
    c.R[5] = r5;
    // Thirty cycles have to cover the routine and its return; the rest is spent in the loop at
    // kCaller.
    c.Advance(c.cycles + 30, c.cycles);
    EXPECT_EQ(c.PC, kCaller) << std::hex << address;
    return c.R[0];
  }
};

constexpr u32 kName = 0x06060000, kRequest = 0x06060100, kDest = 0x06061000;

}  // namespace

TEST(FileRoutines, OpenAsksForTheLastPartOfTheNameAndTheLoaderForTheWholeName) {
  Rig r;
  g_files["A.BIN"] = {1, 2, 3};
  // Both slash kinds separate parts, whichever comes last. A name ending in a separator asks for
  // an empty name, and a part of 70 characters is cut to 64.
  const struct {
    std::string name, asked;
  } cases[] = {{"DIR/SUB\\A.BIN", "A.BIN"}, {"X\\Y/A.BIN", "A.BIN"}, {"DIR/", ""}, {std::string(70, 'N'), std::string(64, 'N')}};
  for (const auto& c : cases) {
    g_asked.clear();
    r.Text(kName, c.name);
    r.Call(at::kGfsOpen, kName);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0], c.asked);
  }
  g_asked.clear();
  // The loader keeps the directory and cuts the whole name at 32 characters: "DIR/" takes 4, which
  // leaves 28 of the 40 letters. No such file exists, so the call declines, but the name asked for
  // is still recorded.
  r.Text(kName, "DIR/" + std::string(40, 'L'));
  EXPECT_EQ(r.Call(at::kTarnLoadFile, kName, kDest), kDeclined);
  EXPECT_EQ(g_asked.back(), "DIR/" + std::string(28, 'L'));
}

TEST(FileRoutines, OpenStartPollClose) {
  Rig r;
  g_files["A.BIN"] = {1, 2, 3, 4, 5};
  r.Text(kName, "A.BIN");
  const u32 h = r.Call(at::kGfsOpen, kName);
  // A handle is 0x7F100000 plus the slot's index, so the first open file gets index 0. Closing
  // frees the index for the next open.
  EXPECT_EQ(h, 0x7F100000u);
  EXPECT_EQ(r.Call(at::kGfsClose, h), 0u);
  EXPECT_EQ(r.Call(at::kGfsOpen, kName), h);  // index 0 again

  // Requests that copy nothing leave the slot open and unread.
  const struct {
    // The cases break one condition at a time: a first word other than 0, a null destination, and
    // a third word of 0. Start still returns 0 for them, so the refusal shows only in the poll
    // result 0x103 and the untouched destination.
    u32 w0, w1, w2, w3;
  } refused[] = {{1, kDest, 1, 5}, {0, 0, 1, 5}, {0, kDest, 0, 5}};
  for (const auto& q : refused) {
    r.Write32(kRequest, q.w0);
    r.Write32(kRequest + 4, q.w1);
    r.Write32(kRequest + 8, q.w2);
    r.Write32(kRequest + 12, q.w3);
    EXPECT_EQ(r.Call(at::kGfsStart, h, kRequest), 0u);
    EXPECT_EQ(r.Call(at::kGfsPoll, h), 0x103u);
    EXPECT_EQ(r.m->highRam[kDest & 0xFFFFF], 0);
  }
  // More than the file holds copies exactly the file.
  r.Write32(kDest + 4, 0xAAAAAAAA);
  r.Write32(kRequest, 0);
  r.Write32(kRequest + 4, kDest);
  r.Write32(kRequest + 8, 2048);
  r.Write32(kRequest + 12, 4);
  EXPECT_EQ(r.Call(at::kGfsStart, h, kRequest), 0u);
  EXPECT_EQ(r.Read32(kDest), 0x01020304u);
  EXPECT_EQ(r.Read32(kDest + 4), 0x05AAAAAAu);
  // 0x100 reports a finished read and releases the slot, after which the same handle gives 0x101.
  EXPECT_EQ(r.Call(at::kGfsPoll, h), 0x100u);
  EXPECT_EQ(r.Call(at::kGfsPoll, h), 0x101u);  // the first poll freed it
}

TEST(FileRoutines, PollThatOnlyLooksKeepsTheSlot) {
  Rig r;
  g_files["A.BIN"] = {9};
  r.Text(kName, "A.BIN");
  const u32 h = r.Call(at::kGfsOpen, kName);
  r.Write32(kRequest, 0);
  r.Write32(kRequest + 4, kDest);
  r.Write32(kRequest + 8, 1);
  r.Write32(kRequest + 12, 1);
  r.Call(at::kGfsStart, h, kRequest);
  // While this predicate returns true, polling reports the finished read without releasing the
  // slot, so it can be repeated. Closing still releases it.
  sh::PollOnlyLooks([](Guest&) { return true; });
  EXPECT_EQ(r.Call(at::kGfsPoll, h), 0x100u);
  EXPECT_EQ(r.Call(at::kGfsPoll, h), 0x100u);
  // Rig's destructor doesn't reset the predicate, so leaving it set would change polling in later
  // tests.
  sh::PollOnlyLooks(nullptr);
  r.Call(at::kGfsClose, h);
  EXPECT_EQ(r.Call(at::kGfsPoll, h), 0x101u);
}

TEST(FileRoutines, HandlesBeyondTheTableAndForeignHandles) {
  Rig r;
  g_files["A.BIN"] = {1};
  r.Text(kName, "A.BIN");
  for (int i = 0; i < 3; ++i) r.Call(at::kGfsOpen, kName);
  ASSERT_EQ(Slots(), 3u);
  // This has the form of a handle, but its index lies far beyond the three slots. The replacements
  // answer it themselves and must not grow the table to reach it.
  const u32 beyond = 0x7F100000 + 0xFFFF;
  EXPECT_EQ(r.Call(at::kGfsStart, beyond, kRequest), 0u);
  EXPECT_EQ(r.Call(at::kGfsPoll, beyond), 0x101u);
  EXPECT_EQ(r.Call(at::kGfsClose, beyond), 0u);
  EXPECT_EQ(Slots(), 3u);
  EXPECT_EQ(r.Call(at::kGfsPoll, 0x7F100001), 0x103u);  // untouched
  // An address without the 0x7F10 upper half is no handle of the replacements, so it has to reach
  // the game's own routines.
  for (u32 routine : {at::kGfsStart, at::kGfsPoll, at::kGfsClose})
    EXPECT_EQ(r.Call(routine, 0x06100000, kRequest), kDeclined);
}

TEST(FileRoutines, WithoutAReaderOrAFileEverythingDeclines) {
  Rig r;
  r.Text(kName, "A.BIN");
  EXPECT_EQ(r.Call(at::kGfsOpen, kName), kDeclined);  // no such file
  SetDiscFileReader(nullptr);
  // The file now exists, so the missing reader is what makes the next calls decline.
  g_files["A.BIN"] = {1};
  EXPECT_EQ(r.Call(at::kGfsOpen, kName), kDeclined);
  EXPECT_EQ(r.Call(at::kTarnLoadFile, kName, kDest), kDeclined);
}

TEST(FileRoutines, LoaderCopiesTheFileAndNotesTheName) {
  Rig r;
  g_files["DIR/B.BIN"] = {7, 8, 9};
  // The replacement finds two pointers at fixed offsets from the routine: one to the word that
  // receives the name's address, the other to a byte it clears. The 0x55 put there beforehand
  // makes the clearing visible.
  r.Write32(at::kTarnLoadFile + 0x80, 0x06062000);
  r.Write32(at::kTarnLoadFile + 0x84, 0x06062010);
  r.m->highRam[0x62010] = 0x55;
  r.Text(kName, "DIR/B.BIN");
  EXPECT_EQ(r.Call(at::kTarnLoadFile, kName, kDest), 0x100u);
  // The file has three bytes, so the fourth byte of the word is shifted out of the comparison.
  EXPECT_EQ(r.Read32(kDest) >> 8, 0x070809u);
  EXPECT_EQ(r.Read32(0x06062000), kName);
  EXPECT_EQ(r.m->highRam[0x62010], 0);
}

TEST(FileRoutines, ARoutineRunsOnlyWhileTheGameBytesMatch) {
  Rig r;
  g_files["A.BIN"] = {1};
  r.Text(kName, "A.BIN");
  r.Write16(at::kGfsOpen + 10, 0x0019);  // the game's routine is another one now
  EXPECT_EQ(r.Call(at::kGfsOpen, kName), kDeclined);
  EXPECT_TRUE(g_asked.empty());
}

TEST(FileRoutines, SaveStateCarriesTheOpenFiles) {
  Rig r;
  g_files["A.BIN"] = {1, 2};
  g_files["B.BIN"] = {3};
  for (const char* n : {"A.BIN", "B.BIN", "A.BIN"}) {
    r.Text(kName, n);
    r.Call(at::kGfsOpen, kName);
  }
  r.Write32(kRequest, 0);
  r.Write32(kRequest + 4, kDest);
  r.Write32(kRequest + 8, 1);
  r.Write32(kRequest + 12, 1);
  // Only the middle slot is read before saving, so the restored table must tell finished slots
  // (0x100) from unread ones (0x103).
  r.Call(at::kGfsStart, 0x7F100001, kRequest);
  Archive out = Archive::Writer();
  sh::State(out);
  EmptyTable();
  ASSERT_EQ(Slots(), 0u);
  Archive in = Archive::Reader(out.data);
  sh::State(in);
  EXPECT_TRUE(in.Ok());
  ASSERT_EQ(Slots(), 3u);
  EXPECT_EQ(r.Call(at::kGfsPoll, 0x7F100000), 0x103u);
  EXPECT_EQ(r.Call(at::kGfsPoll, 0x7F100001), 0x100u);
  // The destination still holds 3 from B.BIN; reading 1 there shows that the third slot came back
  // with A.BIN's contents and can still be started.
  r.Call(at::kGfsStart, 0x7F100002, kRequest);
  EXPECT_EQ(r.m->highRam[kDest & 0xFFFFF], 1);

  // A count above the table's limit reads as an empty table.
  Archive big = Archive::Writer();
  u32 count = 70000;
  big.Value(count);
  Archive bad = Archive::Reader(big.data);
  sh::State(bad);
  EXPECT_EQ(Slots(), 0u);
}

// ---- CD audio -------------------------------------------------------------------------------------

namespace {

struct Player {
  Player() {
    // Tracks 2 to 4 are audio of two sectors each; track 1 is data.
    music::SetDisc({[](int track) { return track >= 2 && track <= 4 ? 2u : 0u; },
                    [](int, unsigned, u8* bytes) {
                      std::fill_n(bytes, music::kSectorBytes, u8(0));
                      return true;
                    }});
    music::Stop();
    // The game declares this feature; the replacement only reads it.
    static const bool added = [] {
      Feature f;
      f.key = sh::kMusicCarriesOn;
      TheGame()->features.push_back(std::move(f));
      return true;
    }();
    (void)added;
  }
  ~Player() {
    music::Stop();
    music::SetDisc({});
    SetFeatureForNow(sh::kMusicCarriesOn, 0);
  }
  // Playback moves on only as samples are drawn, so tests control time by the number of frames
  // they take and discard.
  static void Frames(unsigned n) {
    short l, r;
    for (unsigned i = 0; i < n; ++i) music::Next(l, r);
  }
};

constexpr u32 kPlay = 0x06060200;

// Start and end are each a type word followed by a track byte, at offsets 0 and 4 and at 8 and 12;
// the mode byte is at 16. Start type 2 names a track and 3 resumes paused music.
void PlayRequest(Rig& r, u32 startType, u8 start, u32 endType, u8 end, u8 mode) {
  r.Write32(kPlay, startType);
  r.m->highRam[(kPlay & 0xFFFFF) + 4] = start;
  r.Write32(kPlay + 8, endType);
  r.m->highRam[(kPlay & 0xFFFFF) + 12] = end;
  r.m->highRam[(kPlay & 0xFFFFF) + 16] = mode;
}

}  // namespace

TEST(CdAudioRoutines, MusicCarriesOnOnlyWithTheFeature) {
  Rig r;
  Player p;
  for (int on : {1, 0}) {
    SetFeatureForNow("music_carries_on", on);
    // Without this the second pass would find the music of the first still playing.
    music::Stop();
    PlayRequest(r, 2, 2, 2, 3, 0x1F);
    EXPECT_EQ(r.Call(at::kCdPlay, kPlay), 0u);
    // At 44100 frames and 75 sectors a second a sector holds 588 frames, so 700 end 112 frames
    // into sector 1.
    Player::Frames(700);  // into the second sector
    const unsigned sector = music::CurrentSector();
    ASSERT_GT(sector, 0u);
    // The same request again: with the feature on the position stays, with it off the track starts
    // over at sector 0.
    EXPECT_EQ(r.Call(at::kCdPlay, kPlay), 0u);
    EXPECT_EQ(music::CurrentSector(), on ? sector : 0u) << on;
  }
}

TEST(CdAudioRoutines, ModeGivesTheRepeatCount) {
  Rig r;
  Player p;
  PlayRequest(r, 2, 2, 0, 0, 0xFF);  // once
  r.Call(at::kCdPlay, kPlay);
  // The track has two sectors, so three sectors' worth of frames runs past its end. Music that has
  // played out is paused, not stopped.
  Player::Frames(3 * music::kSectorFrames);
  EXPECT_EQ(music::GetState(), music::kPaused);
  PlayRequest(r, 2, 2, 0, 0, 0x1F);  // for ever
  r.Call(at::kCdPlay, kPlay);
  // Twenty sectors are ten passes through the track; without an end given, playback stays within
  // track 2.
  Player::Frames(20 * music::kSectorFrames);
  EXPECT_EQ(music::GetState(), music::kPlaying);
  EXPECT_EQ(music::CurrentTrack(), 2);
}

TEST(CdAudioRoutines, ADataTrackStopsTheMusicAndReachesTheGame) {
  Rig r;
  Player p;
  PlayRequest(r, 2, 2, 0, 0, 0x1F);
  r.Call(at::kCdPlay, kPlay);
  // The disc reports zero audio sectors for track 1, so the music stops and the game's routine
  // gets the request.
  PlayRequest(r, 2, 1, 0, 0, 0x1F);
  EXPECT_EQ(r.Call(at::kCdPlay, kPlay), kDeclined);
  EXPECT_EQ(music::GetState(), music::kStopped);
  PlayRequest(r, 5, 2, 0, 0, 0);
  EXPECT_EQ(r.Call(at::kCdPlay, kPlay), kDeclined);
}

TEST(CdAudioRoutines, SeekPausesAndPlayResumesAndStatusReports) {
  Rig r;
  Player p;
  constexpr u32 kPosition = 0x06060300, kStatus = 0x06060400;
  r.Write32(kPosition, 3);
  EXPECT_EQ(r.Call(at::kCdSeek, kPosition), kDeclined);  // stopped
  EXPECT_EQ(r.Call(at::kCdGetCurStat, kStatus), kDeclined);
  PlayRequest(r, 2, 3, 0, 0, 0x1F);
  r.Call(at::kCdPlay, kPlay);
  Player::Frames(700);
  // The status call must leave this byte alone: the first word then reads 0x03 for playing, the
  // old 0x77, and zeros.
  r.m->highRam[(kStatus & 0xFFFFF) + 1] = 0x77;
  EXPECT_EQ(r.Call(at::kCdGetCurStat, kStatus), 0u);
  EXPECT_EQ(r.Read32(kStatus), 0x03770000u | 0);
  // The 0x03 in the third byte is the current track.
  EXPECT_EQ(r.Read32(kStatus + 4), 0x00010301u);
  EXPECT_EQ(r.Read32(kStatus + 8), music::CurrentSector());
  EXPECT_GT(music::CurrentSector(), 0u);
  EXPECT_EQ(r.Call(at::kCdSeek, kPosition), 0u);
  EXPECT_EQ(music::GetState(), music::kPaused);
  EXPECT_EQ(r.Call(at::kCdGetCurStat, kStatus), 0u);
  EXPECT_EQ(r.m->highRam[kStatus & 0xFFFFF], 1);
  PlayRequest(r, 3, 0, 0, 0, 0);
  EXPECT_EQ(r.Call(at::kCdPlay, kPlay), 0u);
  EXPECT_EQ(music::GetState(), music::kPlaying);
  // A position word of 0 stops the music, while the 3 used above pauses it.
  r.Write32(kPosition, 0);
  EXPECT_EQ(r.Call(at::kCdSeek, kPosition), 0u);
  EXPECT_EQ(music::GetState(), music::kStopped);
  PlayRequest(r, 3, 0, 0, 0, 0);
  EXPECT_EQ(r.Call(at::kCdPlay, kPlay), kDeclined);  // nothing paused to resume
}

// ---- Peripheral controller and pads ---------------------------------------------------------------

namespace {

constexpr u32 kL = 0x06070100, kPadBuffer = 0x06070400, kCommand = 0x06060500;
constexpr u32 P = at::kPerSendCommand;

// Lays out what the replacement reads: two pointers at fixed offsets from the routine, and fields
// at negative offsets from kL. The word at kL - 0x28 counts the bytes used in the pad buffer. In
// the parameter, 0x01000000 asks for the status and bit 19 for the pads. The command byte is 0x10,
// with a 4 two bytes on.
void PerLayout(Rig& r, u32 parameter) {
  r.Write32(P + 0x210, kL);
  r.Write32(P + 0x2E0, kPadBuffer);
  r.Write32(kL - 0x28, 0);
  r.Write32(kL - 0x1C, parameter);
  r.m->highRam[kCommand & 0xFFFFF] = 0x10;
  r.m->highRam[(kCommand & 0xFFFFF) + 2] = 4;
}

// Goes through the same state layout as EmptyTable, so setting the counter also closes all open
// files.
void SetRequests(u64 count) {
  Archive ar = Archive::Writer();
  u32 zero = 0;
  ar.Value(zero);
  u8 flags[2] = {0, 0};
  ar.Raw(flags, 2);
  ar.Value(count);
  Archive in = Archive::Reader(ar.data);
  sh::State(in);
}

std::vector<u8> Bytes(Rig& r, u32 a, size_t n) {
  return std::vector<u8>(r.m->highRam.begin() + (a & 0xFFFFF), r.m->highRam.begin() + (a & 0xFFFFF) + n);
}

}  // namespace

TEST(PeripheralRoutine, TheClockStartsOnASaturdayIn1994) {
  Rig r;
  PerLayout(r, 0x01000000);
  // The clock is in BCD, except that 0x61 packs weekday 6 and month 1. The counts fit 60000/1001
  // requests a second with the current one included: 5178821 make 86399.997 seconds, still
  // 23:59:59, and 5178822 make 86400.01, which is Sunday the 2nd.
  const struct {
    u64 before;  // requests already answered
    std::vector<u8> clock;  // bytes 4 to 10
  } cases[] = {{0, {0x19, 0x94, 0x61, 0x01, 0x00, 0x00, 0x00}},
               {5178820, {0x19, 0x94, 0x61, 0x01, 0x23, 0x59, 0x59}},
               {5178821, {0x19, 0x94, 0x01, 0x02, 0x00, 0x00, 0x00}}};
  for (const auto& c : cases) {
    SetRequests(c.before);
    EXPECT_EQ(r.Call(P, kCommand), 0u);
    const std::vector<u8> area = Bytes(r, P + 0x30C, 20);
    EXPECT_EQ(std::vector<u8>(area.begin() + 4, area.begin() + 11), c.clock) << c.before;
    EXPECT_EQ(area[0], 0x80);
    EXPECT_EQ(area[13], 4);
    EXPECT_EQ(area[14], 0x7C);
    EXPECT_EQ(r.m->highRam[(kL - 6) & 0xFFFFF], 0x40);
    EXPECT_EQ(r.m->highRam[(kL - 11) & 0xFFFFF] & 0x80, 0x80);
  }
}

TEST(PeripheralRoutine, APadRequestWithIdlePads) {
  Rig r;
  SetPadReader(nullptr);
  PerLayout(r, 1u << 19);
  // The call must add 0x40 to this byte and keep the bit already set, giving 0x41.
  r.m->highRam[(kL - 5) & 0xFFFFF] = 0x01;
  EXPECT_EQ(r.Call(P, kCommand), 0u);
  // Both pads take four bytes, with released buttons as ones; the rest of the 32-byte block is
  // filled with 0xFF.
  std::vector<u8> want = {0xF1, 0x02, 0xFF, 0xFF, 0xF1, 0x02, 0xFF, 0xFF};
  want.resize(32, 0xFF);
  EXPECT_EQ(Bytes(r, kPadBuffer, 32), want);
  EXPECT_EQ(r.Read32(kL - 0x28), 32u);
  EXPECT_EQ(r.m->highRam[(kL - 6) & 0xFFFFF], 0xC0);
  EXPECT_EQ(r.m->highRam[(kL - 5) & 0xFFFFF], 0x41);
  // Pressed buttons show inverted, the low three bits of the second byte set.
  SetPadReader([](int pad) { return u16(pad == 0 ? 0x8001 : 0x0100); });
  r.Write32(kL - 0x28, 0);
  r.Call(P, kCommand);
  EXPECT_EQ(Bytes(r, kPadBuffer, 8), (std::vector<u8>{0xF1, 0x02, 0x7F, 0xFF, 0xF1, 0x02, 0xFE, 0xFF}));
  // Past the buffer's end nothing is written there, the rest still is.
  r.Write32(kL - 0x28, 512);
  // Cleared so that the 0xC0 checked below can only come from this call.
  r.m->highRam[(kL - 6) & 0xFFFFF] = 0;
  EXPECT_EQ(r.Call(P, kCommand), 0u);
  EXPECT_EQ(r.Read32(kL - 0x28), 512u);
  EXPECT_EQ(r.m->highRam[(kL - 6) & 0xFFFFF], 0xC0);
  SetPadReader(nullptr);
}

TEST(PeripheralRoutine, OtherCommandsReachTheGameAndSetTheFlags) {
  Rig r;
  PerLayout(r, 0x01000000);
  // The replacement declines these commands but takes note of them: in the next status, byte 0 is
  // 0xC0 instead of 0x80 and byte 14 is 0x7D instead of 0x7C.
  for (u8 command : {0x07, 0x1A}) {
    r.m->highRam[kCommand & 0xFFFFF] = command;
    EXPECT_EQ(r.Call(P, kCommand), kDeclined);
  }
  r.m->highRam[kCommand & 0xFFFFF] = 0x10;
  r.Call(P, kCommand);
  EXPECT_EQ(r.m->highRam[(P + 0x30C) & 0xFFFFF], 0xC0);
  EXPECT_EQ(r.m->highRam[(P + 0x30C + 14) & 0xFFFFF], 0x7D);
  r.m->highRam[(kCommand & 0xFFFFF) + 2] = 3;
  EXPECT_EQ(r.Call(P, kCommand), kDeclined);
  r.m->highRam[(kCommand & 0xFFFFF) + 2] = 4;
  r.Write32(kL - 0x1C, 0);
  EXPECT_EQ(r.Call(P, kCommand), kDeclined);  // neither status nor pads asked
  for (u8 command : {0x06, 0x19}) {
    r.m->highRam[kCommand & 0xFFFFF] = command;
    EXPECT_EQ(r.Call(P, kCommand), kDeclined);
  }
}

TEST(PadRoutine, FillsTheGamesPadRecords) {
  Rig r;
  constexpr u32 A = 0x06070800;
  r.Write32(at::kTarnReadPads + 0x48, A);
  // The buttons from the previous read. Now 0x0006 is held, so 0x0006 & ~0x0003 leaves 0x0004 as
  // newly pressed at A + 4, and the old value moves to A + 6. The second pad's record lies 0x18
  // bytes on; it starts from zero, so its held and newly pressed values agree.
  r.Write16(A + 2, 0x0003);
  SetPadReader([](int pad) { return u16(pad == 0 ? 0x0006 : 0x8000); });
  EXPECT_EQ(r.Call(at::kTarnReadPads), 0x12345678u);
  EXPECT_EQ(r.m->master.Read16(A + 2), 0x0006);
  EXPECT_EQ(r.m->master.Read16(A + 4), 0x0004);
  EXPECT_EQ(r.m->master.Read16(A + 6), 0x0003);
  EXPECT_EQ(r.m->master.Read16(A + 0x1A), 0x8000);
  EXPECT_EQ(r.m->master.Read16(A + 0x1C), 0x8000);
  SetPadReader(nullptr);
}

TEST(PeripheralRoutine, UnderTheCheckTheGameAsksTheControllerAndTheExitCounts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process reads the switch anew
  EXPECT_EXIT(
      {
        setenv("NEMRECOMP_PER_CHECK", "1", 1);
        Rig r;
        PerLayout(r, 0x01000000 | (1u << 19));
        bool declined = true;
        for (int i = 0; i < 3; ++i) declined &= r.Call(P, kCommand) == kDeclined;
        std::exit(declined ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "peripherals: 2 requests checked against the chip: status differs in 2, the controller data's layout in 2, "
      "buttons in 2\n");
}
