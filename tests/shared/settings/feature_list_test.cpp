/*
 * Fixes the tab-separated text form in which a feature list is printed and read back.
 * FeatureListText writes a line per listed feature and ParseFeatureList rebuilds the records,
 * while a note travels in the same text on a line of its own. Fields and Line split a printed
 * record so that the tests can count its columns, and the other tests run the text through the
 * parser.
 */
#include "shared/settings/feature_list.h"

#include <gtest/gtest.h>

namespace {

using recomp::FeatureInfo;

// Keeps empty fields, also a trailing one, so n tabs give n + 1 entries; the column counts below
// rely on this.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = line.find('\t', start);
    out.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// Prints a single feature without its line end. The feature must be one that is listed: flag 0x8
// gives an empty text.
std::string Line(const FeatureInfo& f) {
  std::string text = recomp::FeatureListText({f});
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  return text.substr(0, text.size() - 1);
}

TEST(FeatureListText, FieldCounts) {
  struct Case {
    const char* name;
    FeatureInfo f;
    size_t fields;
  };
  // Five columns are the base and choices add a sixth. Ids add two more, ids and number ids
  // together, but only when there are as many ids as choices: two choices with one id stay at 6,
  // with two ids they reach 8.
  const std::vector<Case> cases = {
      {"on/off", {"a", "s", "A", "n", 2, {}, {}, {}}, 5},
      {"choices", {"a", "s", "A", "n", 0, {"x", "y"}, {}, {}}, 6},
      {"ids of another count", {"a", "s", "A", "n", 0, {"x", "y"}, {"i"}, {}}, 6},
      {"ids without number ids", {"a", "s", "A", "n", 0, {"x", "y"}, {"i", "j"}, {}}, 8},
      {"ids without choices", {"a", "s", "A", "n", 0, {}, {"i", "j"}, {}}, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(Line(c.f)).size(), c.fields) << c.name;
  EXPECT_EQ(Line(cases[3].f).back(), '\t') << "an empty number-id field still ends the line";
}

TEST(FeatureListText, FlagsAndFixedFeatures) {
  EXPECT_EQ(Fields(Line({"a", "s", "A", "n", 0x100002, {}, {}, {}}))[2], "1048578");
  EXPECT_EQ(recomp::FeatureListText({{"hidden", "s", "H", "n", 0x8, {}, {}, {}}}), "");
  // Flags are read as a leading decimal number: text without digits gives 0, and 42x gives 42.
  const auto parsed = recomp::ParseFeatureList("a\ts\tnope\tA\tn\nb\ts\t  42x\tB\tn\n");
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].flags, 0u);
  EXPECT_EQ(parsed[1].flags, 42u);
}

TEST(FeatureListText, ParsingSkipsShortLinesAndIgnoresExtraFields) {
  // A record needs five fields, so the note with two, the line with four and the blank line are
  // skipped. Fields after the eighth are ignored, and the carriage return goes with them.
  const auto parsed = recomp::ParseFeatureList(
      "!note\tnothing\n"
      "four\tfields\t1\tonly\n"
      "\n"
      "k\ts\t4\tL\tN\tc1|c2\tid1|id2\tn1|\textra\tmore\r\n");
  ASSERT_EQ(parsed.size(), 1u);
  const FeatureInfo expected{"k", "s", "L", "N", 4, {"c1", "c2"}, {"id1", "id2"}, {"n1", ""}};
  EXPECT_EQ(parsed[0], expected);
}

TEST(FeatureListText, ListItemsRoundTrip) {
  const FeatureInfo withEmpty{"a", "s", "A", "n", 0, {"a", "", "b"}, {}, {}};
  EXPECT_EQ(Fields(Line(withEmpty))[5], "a||b");
  EXPECT_EQ(recomp::ParseFeatureList(recomp::FeatureListText({withEmpty}))[0].choices, withEmpty.choices);

  // An empty choice survives between others but not at the end, whereas number ids keep a trailing
  // empty entry, as n1| above shows.
  const FeatureInfo trailing{"a", "s", "A", "n", 0, {"a", ""}, {}, {}};
  EXPECT_EQ(Fields(Line(trailing))[5], "a|");
  EXPECT_EQ(recomp::ParseFeatureList(recomp::FeatureListText({trailing}))[0].choices, std::vector<std::string>{"a"});
}

TEST(FeatureListText, PrintedListReadsBackUnchanged) {
  const std::vector<FeatureInfo> list = {
      {"custom_soundtrack", "Sound", "Replacement soundtrack", "Plays files from a folder.", 0x2, {}, {}, {}},
      {"window_size", "Display", "Window size", "How big the window opens.", 0x100000, {"1x", "2x", "3x"}, {}, {}},
      {"colour", "Display", "Colour", "", 0x84, {"red", "green", "blue"}, {"r", "g", "b"}, {}},
      {"shade", "Display", "Shade", "n", 0x4, {"dark", "light"}, {"d", "l"}, {"l", "d", ""}},
      {"online_ping", "Online", "Show ping", "Shows the round trip.", 0x100002, {}, {}, {}},
  };
  EXPECT_EQ(recomp::ParseFeatureList(recomp::FeatureListText(list)), list);
}

TEST(FeatureListText, NoteLine) {
  // Each tab, line feed or carriage return becomes one space; left in, it would split the note
  // into more fields or lines.
  const std::string note = recomp::FeatureListNote("two\tparts\nand\rlines");
  EXPECT_EQ(note, "!note\ttwo parts and lines\n");
  const std::string list = "k\ts\t0\tL\tN\n" + note;
  EXPECT_EQ(recomp::ParseFeatureListNote(list), "two parts and lines");
  EXPECT_EQ(recomp::ParseFeatureList(list).size(), 1u);
  EXPECT_EQ(recomp::ParseFeatureListNote("k\ts\t0\tL\tN\n!notes\tx\n"), "");
}

}  // namespace
