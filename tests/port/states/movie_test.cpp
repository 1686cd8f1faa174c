#include "port/states/movie.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(Movie, LoadRulesAndSortedSave) {
  const std::string path = testing::TempDir() + "movie-in.txt";
  {
    std::ofstream out(path);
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
