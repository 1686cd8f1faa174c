// The program file of the running test program, resolved as the system resolves it.
#include "shared/system/own_program.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnProgram, TheRunningTestProgram) {
  const std::filesystem::path file = recomp::OwnProgramFile();
  EXPECT_EQ(file, std::filesystem::canonical("/proc/self/exe"));
  EXPECT_EQ(file.filename(), "shared_tests");
  EXPECT_TRUE(file.is_absolute());
}

}  // namespace
