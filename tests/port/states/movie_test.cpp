/*
 * Writes small text files to the temporary folder, then checks which lines Movie::Load keeps, the
 * exact text Save writes, and which whole files are refused and why.
 */
#include "port/states/movie.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

TEST(Movie, LoadRulesAndSortedSave) {
  const std::string path = testing::TempDir() + "movie-in.txt";
  {
    std::ofstream out(path);
    // Pad values are read as hex, and a repeated frame takes its last line, so frame 5 ends as 3
    // and 4. Lines that don't parse are passed over without failing the load.
    out << "# a comment\n37 1000 400\n120 800\n5 1 2\n5 3 4\n9 1ffff 0\nnonsense\n0 0 0\n"
        << std::string(300, '7') << "\n";
  }
  port::Movie m;
  ASSERT_TRUE(m.Load(path));
  EXPECT_EQ(m.entries.at(120), (port::Movie::Pads{0x0800, 0}));
  EXPECT_EQ(m.entries.at(5), (port::Movie::Pads{3, 4}));
  EXPECT_EQ(m.entries.at(9).first, 0xFFFF);
  const std::string saved = testing::TempDir() + "movie-out.txt";
  port::Movie small;
  small.entries[37] = {0x1000, 0x0400};
  small.entries[0] = {0, 0};
  ASSERT_TRUE(small.Save(saved));
  std::ifstream in(saved);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text, "# nemrecomp input movie: frame pad1 pad2 (pressed bits, hex)\n0 0000 0000\n37 1000 0400\n");
  port::Movie back;
  ASSERT_TRUE(back.Load(saved));
  EXPECT_EQ(back.entries, small.entries);
  EXPECT_FALSE(back.Load(testing::TempDir() + "no-such-movie.txt"));
}

TEST(Movie, OtherFilesAreRefusedWithTheirReason) {
  const std::string path = testing::TempDir() + "movie-other-" + std::to_string(getpid()) + ".txt";
  // The explicit lengths 16 and 14 keep the NUL bytes that would otherwise end the text early. One
  // usable line is enough to load, but a NUL refuses the file even after a good line.
  const struct {
    std::string text;
    const char* why;  // null: loads
  } cases[] = {
      {"", nullptr},
      {"# only the header\n\n", nullptr},
      {"Notes for Tuesday\nbuy milk\n", "no line is \"frame pad1 pad2\": not an input movie"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "it holds NUL bytes: not an input movie"},
      {std::string("3 0010 0000\n\0\n", 14), "it holds NUL bytes: not an input movie"},
      {"nonsense\n4 0010 0000\n", nullptr},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so Load sees the full text.
    std::ofstream(path, std::ios::binary) << c.text;
    port::Movie m;
    std::string why;
    EXPECT_EQ(m.Load(path, &why), c.why == nullptr) << c.text;
    if (c.why) {
      EXPECT_EQ(why, c.why);
    }
  }
  std::remove(path.c_str());
}
