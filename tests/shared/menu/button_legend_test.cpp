/*
 * Checks that ParseButtonLegend splits a legend at "|", trims each piece and turns its letters
 * into button bits. Empty pieces and those with an unknown letter vanish whole, and a piece
 * without a label shows its letters.
 */
#include "shared/menu/button_legend.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonLegend, PiecesLettersAndLabels) {
  const struct {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pairs;  // letters, label
    // Bits of a piece are or-ed together: b is 0x100 and c 0x200, so bc is 0x300.
    std::vector<uint16_t> bits;
  } kCases[] = {
      {"bc Punch + kick | ab Guard + punch", {{"bc", "Punch + kick"}, {"ab", "Guard + punch"}}, {0x300, 0x500}},
      {"  lr   Both shoulders  ||  xyz", {{"lr", "Both shoulders"}, {"xyz", "xyz"}}, {0x88, 0x70}},
      {"aq Nothing | AB Upper case | a\tTab | c", {{"c", "c"}}, {0x200}},
      {"", {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::vector<port::LegendPair> pairs = port::ParseButtonLegend(c.text);
    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].letters, c.pairs[i].first);
      EXPECT_EQ(pairs[i].label, c.pairs[i].second);
      EXPECT_EQ(pairs[i].bits, c.bits[i]);
    }
  }
  std::string many;
  for (int i = 0; i < 20; ++i) many += "a A|";
  EXPECT_EQ(port::ParseButtonLegend(many).size(), port::kMaxLegendPairs);
}

}  // namespace
