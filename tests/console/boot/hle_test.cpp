/*
 * Exercises the high-level BIOS: booting both processors, single services, and the backup services
 * with their unlock patch. Booted sets up a machine with a tiny boot image; a test then either
 * lets the processor run or uses Serve to place the PC on a service address and run just that
 * service. Arguments go in R4 to R7, results come back in R0 or guest memory, and the service
 * returns by setting PC from PR. The installed services are process-wide state, which is why
 * Booted takes them down again.
 */
#include "console/boot/hle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "console/boot/backup_memory.h"
#include "console/boot/backup_services.h"
#include "console/machine/machine.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"

using namespace nemrecomp;
using machine::Machine;
using machine::SH2;

namespace {

// Guest memory is big-endian. The mask turns an address into an offset in the 1 MB high RAM, so
// 0x06000240 reads from 0x240.
u32 Peek32(const Machine& m, u32 a) {
  const u8* p = m.highRam.data() + (a & 0xFFFFF);
  return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
}

// A disc's boot data: the boot area with a self-loop at 0xE00 and the load address at byte 240,
// and a small first file.
hle::BootImage TestBoot() {
  hle::BootImage boot;
  boot.bootArea.assign(0x1000, 0);
  // The boot area ends up at 0x06002000, which makes this the instruction at 0x06002E00 where the
  // boot test expects the PC to settle.
  boot.bootArea[0xE00] = 0xAF;  // bra .
  boot.bootArea[0xE01] = 0xFE;
  boot.bootArea[0xE02] = 0x00;  // nop
  boot.bootArea[0xE03] = 0x09;
  boot.loadAddress = 0x06010000;
  for (int b = 0; b < 4; ++b) boot.bootArea[240 + size_t(b)] = u8(boot.loadAddress >> (24 - 8 * b));
  boot.firstFile = {0x12, 0x34, 0x56, 0x78};
  return boot;
}

struct Booted {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  Booted() {
    hle::Install(*m, TestBoot());
    m->Reset(true);
    Options o;
    Attach(*m, o);
  }
  // The body runs before the member m is destroyed, so runtime and services let go while the
  // machine still exists.
  ~Booted() {
    ReleaseRuntime();
    hle::Uninstall();
  }
  // Calls one service directly, as the dispatcher would when the PC reaches it.
  void Serve(SH2& c, u32 pc) {
    c.PC = pc;
    ASSERT_TRUE(hle::Run(c, pc)) << std::hex << pc;
  }
};

}  // namespace

TEST(StartUp, MasterBootsThroughTheCdWait) {
  Booted b;
  SH2& c = b.m->master;
  EXPECT_EQ(c.PC, 0x1000u);
  testing::internal::CaptureStderr();
  // Runs in slices of 5000 cycles, with a cap so that a boot that hangs fails instead of looping
  // forever. A slice may overshoot the jump to the disc's code, but the self-loop there holds the
  // PC for the check.
  for (int i = 0; i < 200000 && c.PC != 0x06002E00; ++i) {
    const u64 t = c.cycles;
    c.Advance(t + 5000, t);
  }
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(c.PC, 0x06002E00u);
  EXPECT_EQ(c.R[15], 0x06002000u);
  EXPECT_EQ(c.VBR, 0x06000000u);
  EXPECT_EQ(Peek32(*b.m, 0x06000240), 0x32524459u);  // "2RDY"
  EXPECT_EQ(Peek32(*b.m, 0x060002B0), 0x06010000u);
  EXPECT_EQ(Peek32(*b.m, 0x06010000), 0x12345678u);
  // Vector 11 is the NMI, whose handler address 0x100C is served directly in the clock change
  // test.
  EXPECT_EQ(Peek32(*b.m, 0x06000000 + 4 * 11), 0x100Cu);
  // The default handlers lie 4 bytes apart, so vector 0x45 gets 0xF7C + 0x114 = 0x1090.
  EXPECT_EQ(Peek32(*b.m, 0x06000000 + 4 * 0x45), 0xF7Cu + 4 * 0x45);
  // A service slot holds its own offset plus 0x2000; the slot at 0x268 therefore leads to PC
  // 0x2268.
  EXPECT_EQ(Peek32(*b.m, 0x06000268), 0x2268u);
  EXPECT_EQ(Peek32(*b.m, 0x06000980 + 4 * 0x40), 0x00F0FFFFu);
  EXPECT_EQ(Peek32(*b.m, 0x06000980 + 4 * 0x50), 0x0070FE00u);
}

TEST(StartUp, SlaveStartsAtItsEntry) {
  Booted b;
  SH2& s = b.m->slave;
  // The same start address as the master's: which processor runs it decides the path taken.
  b.Serve(s, 0x1000);
  EXPECT_EQ(s.PC, Peek32(*b.m, 0x06000250));
  EXPECT_EQ(s.R[15], 0x06001000u);
  EXPECT_EQ(s.VBR, 0x06000400u);
  EXPECT_EQ(Peek32(*b.m, 0x06000244), 0x32524453u);  // "2RDS"
}

TEST(StartUp, UnimplementedServiceIsReportedOnce) {
  Booted b;
  SH2& c = b.m->master;
  c.PR = 0x06004010;
  c.R[0] = 77;
  testing::internal::CaptureStderr();
  b.Serve(c, 0x2268);
  const std::string first = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, "nemrecomp: BIOS service at 0x06000268 is not implemented (called from 06004010)\n");
  // R0 was 77 before, so the 0 is the service's own answer.
  EXPECT_EQ(c.R[0], 0u);
  EXPECT_EQ(c.PC, 0x06004010u);
  testing::internal::CaptureStderr();
  b.Serve(c, 0x2268);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(StartUp, VectorDefaultsAndClockChangeEndsAtTheNmi) {
  Booted b;
  SH2& c = b.m->master;
  c.VBR = 0x06000000;
  c.PR = 0x06004000;
  c.R[4] = 0x4E;
  // A handler of 0 asks for the default. Vector 0x4E gets 0x1004, while 0x4D follows the 4-byte
  // spacing: 0xF7C + 0x134 = 0x10B0.
  c.R[5] = 0;
  b.Serve(c, 0x102C);
  EXPECT_EQ(Peek32(*b.m, 0x06000000 + 4 * 0x4E), 0x1004u);
  c.R[4] = 0x4D;
  b.Serve(c, 0x102C);
  EXPECT_EQ(Peek32(*b.m, 0x06000000 + 4 * 0x4D), 0x10B0u);

  c.R[15] = 0x06001000;
  c.R[4] = 1;
  c.PR = 0x06004444;
  c.SR = 0x00;
  b.Serve(c, 0x1034);
  // The service does not return to PR yet; the PC stays at a BIOS address until the NMI arrives.
  EXPECT_EQ(c.PC, 0x101Cu);
  EXPECT_EQ(Peek32(*b.m, 0x06000324), 1u);
  // The state survives a save state taken during the change.
  auto w = Archive::Writer();
  hle::Serialize(w);
  // Installing again between writing and reading means the NMI below is served with state that
  // came from the archive.
  hle::Install(*b.m, TestBoot());
  auto r = Archive::Reader(w.data);
  hle::Serialize(r);
  ASSERT_TRUE(r.Ok());
  c.R[15] -= 8;  // the NMI pushed PC and SR
  const u32 sp = c.R[15];
  b.Serve(c, 0x100C);
  EXPECT_EQ(c.PC, 0x06004444u);
  // The handler drops the 8 bytes of the interrupt frame itself and resumes at the caller.
  EXPECT_EQ(c.R[15], sp + 8);
}

TEST(BackupServices, StatusDirectoryAndUnlockPatch) {
  Booted b;
  SH2& c = b.m->master;
  const auto dir = std::filesystem::temp_directory_path() / ("bup-services-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  hle::OpenBackup((dir / "backup.bin").string());
  hle::BackupImage().Format();
  // Service k sits at 0x1054 + 4 * k. The tests use 2 for status, 3 to write, 4 to read, 6 for the
  // directory and 7 to verify.
  auto service = [&](u32 k, u32 r4, u32 r5, u32 r6, u32 r7) {
    c.R[4] = r4;
    c.R[5] = r5;
    c.R[6] = r6;
    c.R[7] = r7;
    c.PR = 0x06004000;
    b.Serve(c, 0x1054 + 4 * k);
    return c.R[0];
  };
  ASSERT_EQ(service(2, 0, 1000, 0x06050000, 0), 0u);
  // With 510 of 512 blocks free, 510 * 64 = 32640 bytes remain. The last word answers the 1000
  // bytes asked about: such a save takes 18 blocks, and 510 / 18 gives 28 of them.
  const u32 want[] = {32768, 512, 64, 32640, 510, 28};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(c.Read32(0x06050000 + 4 * i), want[i]) << i;
  EXPECT_EQ(service(2, 1, 0, 0x06050000, 0), 1u);  // another device

  // Three saves whose names share a prefix: a directory of room 1 answers minus the count.
  auto writeSave = [&](const char* name, u32 size, u8 fill) {
    const u32 rec = 0x06051000, data = 0x06052000;
    // Clearing all 36 bytes of the record also ends the name with a zero; the size goes at offset
    // 28.
    for (u32 i = 0; i < 36; ++i) c.Write8(rec + i, 0);
    for (u32 i = 0; name[i]; ++i) c.Write8(rec + i, u8(name[i]));
    c.Write32(rec + 28, size);
    for (u32 i = 0; i < size; ++i) c.Write8(data + i, fill);
    return service(3, 0, rec, data, 0);
  };
  ASSERT_EQ(writeSave("KES_A", 10, 1), 0u);
  ASSERT_EQ(writeSave("KES_B", 10, 2), 0u);
  ASSERT_EQ(writeSave("KES_C", 10, 3), 0u);
  c.Write8(0x06053000, 'K');
  c.Write8(0x06053001, 0);
  // Three saves match the prefix but there is room for one, so the answer is -3 and the first
  // entry is still filled in.
  EXPECT_EQ(service(6, 0, 0x06053000, 1, 0x06054000), u32(-3));
  EXPECT_EQ(c.Read8(0x06054000), 'K');
  EXPECT_EQ(c.Read32(0x06054000 + 28), 10u);

  // The unlock patch: reading raises the field, writing back stores the player's own bits.
  hle::SetUnlockPatchSource([] {
    hle::UnlockPatchSettings p;
    p.saveName = "GAME_SAVE";
    p.configured = true;
    p.featureOn = true;
    // Covers the 4 bytes at offset 8 of the save, which is where the read below finds all ones.
    p.rows = {{8, 4, 0, 0xFFFFFFFF, true}};
    return p;
  });
  ASSERT_EQ(writeSave("GAME_SAVE", 16, 0), 0u);
  c.Write8(0x06053000, 0);
  // Ten bytes, because the terminating zero of the name is copied too.
  for (u32 i = 0; i < 10; ++i) c.Write8(0x06053000 + i, u8("GAME_SAVE"[i]));
  ASSERT_EQ(service(4, 0, 0x06053000, 0x06055000, 0), 0u);
  EXPECT_EQ(c.Read32(0x06055008), 0xFFFFFFFFu);
  ASSERT_EQ(service(7, 0, 0x06053000, 0x06055000, 0), 0u);  // the patched copy verifies
  c.Write8(0x06055000, 9);  // the game changes its own data and writes the patched copy back
  const u32 rec = 0x06051000;
  for (u32 i = 0; i < 36; ++i) c.Write8(rec + i, 0);
  for (u32 i = 0; i < 9; ++i) c.Write8(rec + i, u8("GAME_SAVE"[i]));
  c.Write32(rec + 28, 16);
  ASSERT_EQ(service(3, 0, rec, 0x06055000, 0), 0u);
  auto stored = hle::BackupImage().Export("GAME_SAVE");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data[0], 9);
  // The or of the four bytes is 0 only if all are: the raised value did not reach the stored save,
  // while the game's own change at byte 0 did.
  EXPECT_EQ(stored->data[8] | stored->data[9] | stored->data[10] | stored->data[11], 0);
  // The source is a process-wide setting, so it is removed before other tests run.
  hle::SetUnlockPatchSource(nullptr);
  std::filesystem::remove_all(dir);
}
