#include "console/runtime/block_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/game_side/finish.h"
#include "console/machine/machine.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"
#include "tests/support/console_programs.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/handmade_translation.h"

using namespace nemrecomp;
using machine::Machine;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string TempPath(const char* name) {
  const std::string path = testing::TempDir() + name;
  std::filesystem::remove_all(path);
  return path;
}

// What `Finish` writes to standard error, read through a pipe: a file-size limit, which the test
// of a failed write sets, would cut a capture file short (gtest's capture is a file).
std::string FinishReportThroughPipe() {
  int ends[2];
  if (::pipe(ends) != 0) return "pipe failed";
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(ends[1], 2);
  ::close(ends[1]);
  Finish();  // its report is a few lines, far below what a pipe holds unread
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  char chunk[512];
  for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
  ::close(ends[0]);
  return text;
}

// Runs a program from its origin with a block database path, then ends the run; the report text.
std::string RecordRun(const char* program, const std::string& database, u64 cycles = 200000,
                      bool through_pipe = false) {
  const testprog::Program* p = testprog::Find(program);
  EXPECT_NE(p, nullptr);
  auto m = std::make_unique<Machine>();
  std::copy_n(p->bytes, p->size, m->highRam.begin() + (p->origin & 0xFFFFF));
  m->master.PC = p->origin;
  m->master.R[15] = 0x06080000;
  Options o;
  o.blockDatabase = database;
  Attach(*m, o);
  m->master.Advance(cycles, 0);
  if (through_pipe) return FinishReportThroughPipe();
  testing::internal::CaptureStderr();
  Finish();
  return testing::internal::GetCapturedStderr();
}

// Runs the hand-made translation at 0x06004000 for a while, as a generated block or a function.
std::string RecordTranslated(const BlockTable* table, const std::string& database, u32 at = handmade::kAddress) {
  g_blockTables = table;
  g_blockTableCount = 1;
  auto m = std::make_unique<Machine>();
  std::copy(std::begin(handmade::kBytes), std::end(handmade::kBytes), m->highRam.begin() + (at & 0xFFFFF));
  m->master.PC = at;
  Options o;
  o.blockDatabase = database;
  Attach(*m, o);
  handmade::g_runs = 0;
  m->master.Advance(400, 0);
  EXPECT_GT(handmade::g_runs, 0);
  testing::internal::CaptureStderr();
  Finish();
  g_blockTables = nullptr;
  g_blockTableCount = 0;
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(Finish, WithoutARuntimeDoesNothing) {
  ReleaseRuntime();
  testing::internal::CaptureStderr();
  Finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TheRuntime(), nullptr);
}

TEST(BlockDatabase, RewritesKeptLinesByteForByteAndDropsCommentsAndEmptyLines) {
  const std::string path = TempPath("blocks.txt");
  const std::string longLine = "06001000 " + std::string(600, 'A');  // longer than any fixed line buffer
  Spit(path, "# an old comment\n\n06000000 0009\r\n" + longLine + "\n0600FFFE 000B0009\n");
  const std::string report = RecordRun("sh2/call_chain", path);
  EXPECT_EQ(TheRuntime(), nullptr);

  const std::string text = Slurp(path);
  ASSERT_EQ(text.rfind(kBlockDatabaseHeader, 0), 0u);
  EXPECT_EQ(text.find("an old comment"), std::string::npos);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The kept lines stand whole and in byte order around the new ones.
  EXPECT_EQ(text.substr(std::strlen(kBlockDatabaseHeader), 14), "06000000 0009\n");
  EXPECT_NE(text.find("\n" + longLine + "\n"), std::string::npos);
  // The program's first block: mov.l stack,r15 ... up to the jsr and its slot.
  EXPECT_NE(text.find("\n06004000 "), std::string::npos);

  const std::set<std::string> lines = ReadBlockDatabase(path);
  EXPECT_EQ(BlockDatabaseText(lines), text);
  std::ostringstream want;
  want << "nemrecomp: block database " << path << ": " << lines.size() << " blocks (" << lines.size() - 3 << " new)\n";
  EXPECT_NE(report.find(want.str()), std::string::npos) << report;
}

TEST(BlockDatabase, ASecondIdenticalRunAddsNothing) {
  const std::string path = TempPath("blocks-twice.txt");
  RecordRun("sh2/call_chain", path);
  const std::string first = Slurp(path);
  const std::string report = RecordRun("sh2/call_chain", path);
  EXPECT_EQ(Slurp(path), first);
  EXPECT_NE(report.find(" new)\n"), std::string::npos);
  EXPECT_NE(report.find("blocks (0 new)\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("static discovery added"), std::string::npos) << report;
}

TEST(BlockDatabase, GeneratedBlocksAreWrittenAndFunctionsAreNot) {
  const std::string path = TempPath("blocks-translated.txt");
  RecordTranslated(handmade::Tables(), path);
  EXPECT_NE(Slurp(path).find("\n06004000 7001AFFD0009\n"), std::string::npos) << Slurp(path);

  // The function lies in the first 8 KB, where static discovery does not look either.
  static const FunctionEntry entries[] = {{0, 6, handmade::kBytes}};
  static const FunctionRecord functions[] = {{0x06001000, &handmade::Block, entries, 1}};
  static const BlockTable table{nullptr, 0, functions, 1};
  const std::string other = TempPath("blocks-function.txt");
  const std::string report = RecordTranslated(&table, other, 0x06001000);
  EXPECT_EQ(Slurp(other), kBlockDatabaseHeader);
  EXPECT_NE(report.find(": 0 blocks (0 new)"), std::string::npos) << report;
}

TEST(BlockDatabase, AFailedWriteKeepsTheOldFile) {
  const std::string path = TempPath("blocks-full.txt");
  const std::string old = "06000000 0009\n";
  Spit(path, old);
  std::string report;
  {
    FileSizeLimit limit(200);  // far less than the new database
    report = RecordRun("sh2/call_chain", path, 200000, true);
  }
  EXPECT_EQ(Slurp(path), old);
  EXPECT_NE(report.find("nemrecomp: cannot write " + path + "\n"), std::string::npos) << report;
  for (const auto& entry : std::filesystem::directory_iterator(testing::TempDir()))
    EXPECT_EQ(entry.path().filename().string().rfind("blocks-full.txt.", 0), std::string::npos) << entry.path();
}

TEST(BlockDatabase, AMissingFileCountsAsEmpty) {
  const std::string path = TempPath("blocks-new.txt");
  const std::string report = RecordRun("sh2/call_chain", path);
  const std::set<std::string> lines = ReadBlockDatabase(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(report.find(std::to_string(lines.size()) + " blocks (" + std::to_string(lines.size()) + " new)"),
            std::string::npos);
}
