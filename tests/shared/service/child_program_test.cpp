#include "shared/service/child_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using launcher::run_program;

namespace {

int sh(const std::string& script, std::string* output, const std::string* input = nullptr) {
  return run_program("/bin/sh", {"-c", script}, output, input);
}

fs::path scratch(const std::string& name) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Waits (without a deadline that could fail a slow machine) for a child to show it has started.
void wait_for(const fs::path& marker) {
  while (!fs::exists(marker)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(RunProgram, ResultsAndOutput) {
  struct Case {
    std::string script;
    int result;
    std::string output;
  } cases[] = {
      {"printf 'a\\0b'; exit 7", 7, std::string("a\0b", 3)},
      {"echo out; echo err >&2", 0, "out\n"},
      {"printf partial; kill -9 $$", -1, "partial"},
      {"exit 255", 255, ""},
  };
  for (const Case& c : cases) {
    std::string output = "before";
    EXPECT_EQ(sh(c.script, &output), c.result) << c.script;
    EXPECT_EQ(output, c.output) << c.script;
  }
  EXPECT_EQ(sh("exit 3", nullptr), 3);
}

TEST(RunProgram, ReadsEightMegabytesWhole) {
  std::string output;
  EXPECT_EQ(sh("head -c 8388608 /dev/zero; exit 4", &output), 4);
  EXPECT_EQ(output.size(), 8388608u);
  EXPECT_EQ(output.find_first_not_of('\0'), std::string::npos);
}

TEST(RunProgram, MissingProgramLeavesOutputAlone) {
  for (const char* program : {"/no/such/program", "no-such-program-on-the-path"}) {
    std::string output = "untouched";
    EXPECT_EQ(run_program(program, {"x"}, &output), -1) << program;
    EXPECT_EQ(output, "untouched");
  }
  std::string output;
  EXPECT_EQ(run_program("sh", {"-c", "echo $0 $1", "named", "second"}, &output), 0) << "found on PATH";
  EXPECT_EQ(output, "named second\n");
}

TEST(RunProgram, InputTextReachesTheChild) {
  // Larger than any pipe or socket buffer, and echoed back while it is still being written.
  std::string input(3 << 20, 'x');
  for (size_t i = 0; i < input.size(); i += 4099) input[i] = char(i);
  std::string output;
  EXPECT_EQ(sh("cat", &output, &input), 0);
  EXPECT_EQ(output, input);
  const std::string empty;
  EXPECT_EQ(sh("cat; echo end", &output, &empty), 0);
  EXPECT_EQ(output, "end\n");
  // A child that never reads its input neither blocks the run nor kills this process.
  EXPECT_EQ(sh("exec 0<&-; echo gone", &output, &input), 0);
  EXPECT_EQ(output, "gone\n");
}

TEST(RunProgram, AnotherRunsChildDoesNotHoldOurStreamsOpen) {
  const fs::path dir = scratch("run-program-overlap");
  const std::string first_fifo = (dir / "first").string(), second_fifo = (dir / "second").string();
  ASSERT_EQ(::mkfifo(first_fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(second_fifo.c_str(), 0600), 0);
  const std::string d = dir.string();
  std::string alone;
  ASSERT_EQ(run_program("ls", {"/proc/self/fd"}, &alone), 0);

  // The first run is still feeding its child's input and reading its output when the others start.
  const std::string input(1 << 20, 'i');
  std::string first_output;
  auto first = std::async(std::launch::async, [&] {
    return sh(": > '" + d + "/first-started'; read x < '" + first_fifo + "'; cat", &first_output, &input);
  });
  wait_for(dir / "first-started");
  std::string meanwhile;
  ASSERT_EQ(run_program("ls", {"/proc/self/fd"}, &meanwhile), 0);
  EXPECT_EQ(meanwhile, alone) << "a child started meanwhile got another run's descriptors";
  auto second = std::async(std::launch::async, [&] {
    return sh(": > '" + d + "/second-started'; read x < '" + second_fifo + "'", nullptr);
  });
  wait_for(dir / "second-started");

  std::ofstream(first_fifo) << "go\n";
  // Only a failure waits this long: a first run held open by the second child never ends by itself.
  const bool first_ended = first.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  std::ofstream(second_fifo) << "go\n";
  ASSERT_TRUE(first_ended);
  EXPECT_EQ(first.get(), 0);
  EXPECT_EQ(first_output, input);
  EXPECT_EQ(second.get(), 0);
  fs::remove_all(dir);
}

TEST(RunProgram, OutputPastWhatIsKeptEndsTheChild) {
  struct Case {
    std::string script;
    size_t kept;
    int result;
    size_t output_size;
  } cases[] = {
      {"head -c 1000 /dev/zero; exit 3", 1000, 3, 1000},  // exactly what is kept is a normal run
      {"head -c 1001 /dev/zero; exit 3", 1000, -1, 1000},
      {"head -c 100000 /dev/zero", 40000, -1, 40000},
      {"printf x", 0, -1, 0},
      // Writes without end: only ending it lets the run return.
      {"while :; do echo endless; done", 65536, -1, 65536},
      {"exec yes", 1, -1, 1},
  };
  for (const Case& c : cases) {
    std::string output = "before";
    EXPECT_EQ(run_program("/bin/sh", {"-c", c.script}, &output, nullptr, c.kept), c.result) << c.script;
    EXPECT_EQ(output.size(), c.output_size) << c.script;
  }
  // The child reading its input still gets ended once it writes too much.
  const std::string input(1 << 20, 'i');
  std::string output;
  EXPECT_EQ(run_program("/bin/sh", {"-c", "cat; sleep 100"}, &output, &input, 4096), -1);
  EXPECT_EQ(output, input.substr(0, 4096));
}
