// The cut at whole UTF-8 characters and the two cleanings of texts from elsewhere.
#include "shared/text/clean_text.h"

#include <gtest/gtest.h>

namespace {

using recomp::Kept;

TEST(CleanText, CutAtWholeCharacters) {
  const std::string ascii(70, 'a');
  EXPECT_EQ(recomp::CutToCharacters(ascii, 63), std::string(63, 'a'));
  // 62 bytes, then a two-byte character that would end at byte 64: it goes whole.
  const std::string split = std::string(62, 'a') + "\xC3\xA9" + "b";
  EXPECT_EQ(recomp::CutToCharacters(split, 63), std::string(62, 'a'));
  // A character that ends exactly at the cut stays.
  const std::string fits = std::string(61, 'a') + "\xC3\xA9" + "b";
  EXPECT_EQ(recomp::CutToCharacters(fits, 63), std::string(61, 'a') + "\xC3\xA9");
  // Four-byte characters: the cut backs off to the last one that fits.
  std::string emoji;
  for (int i = 0; i < 17; ++i) emoji += "\xF0\x9F\x98\x80";
  EXPECT_EQ(recomp::CutToCharacters(emoji, 63).size(), 60u);
  // Control bytes are no business of the cut.
  EXPECT_EQ(recomp::CutToCharacters("a\tb\n", 63), "a\tb\n");
}

TEST(CleanText, PeerTextsAndServiceMessages) {
  const struct {
    std::string text;
    size_t limit;
    Kept kept;
    std::string clean;
  } cases[] = {
      {"  hi  ", 60, Kept::kPrintableAscii, "hi"},
      {"\x01\x02\x7f\n", 60, Kept::kPrintableAscii, ""},
      {std::string(70, 'a'), 60, Kept::kPrintableAscii, std::string(60, 'a')},
      {std::string(59, 'a') + "  b", 60, Kept::kPrintableAscii, std::string(59, 'a')},
      {"caf\xc3\xa9 ok", 60, Kept::kPrintableAscii, "caf ok"},
      {"  a\tb\x7f\xc3\xa9  ", 60, Kept::kAllButControls, "  ab\xc3\xa9  "},
      {"\x01\x02\x7f\n", 60, Kept::kAllButControls, ""},
      {std::string(70, 'a'), 60, Kept::kAllButControls, std::string(60, 'a')},
      // Control bytes are left out before the cut: they take no room.
      {std::string(10, '\n') + std::string(60, 'a'), 60, Kept::kAllButControls, std::string(60, 'a')},
      {std::string(59, 'a') + "\xc3\xa9", 60, Kept::kAllButControls, std::string(59, 'a')},
      {std::string(58, 'a') + "\xc3\xa9" + "b", 60, Kept::kAllButControls, std::string(58, 'a') + "\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(recomp::CleanText(c.text, c.limit, c.kept), c.clean) << c.text;
}

TEST(CleanText, TextsFromOutsideKeepOnlyWholeCharacters) {
  const std::string box = "\xEF\xBF\xBD";
  const std::string long_text(1 << 20, 'x');
  const struct {
    std::string text;
    size_t limit;
    std::string clean;
  } cases[] = {
      {"Version 9.9.9\xff is out", 60, "Version 9.9.9" + box + " is out"},
      {"\xc3", 60, box},                        // a character's start with nothing after it
      {"a\xc3(b", 60, "a" + box + "(b"},         // a start followed by no continuation
      {"\x80\xbf", 60, box + box},              // lone continuation bytes
      {"\xc0\xaf", 60, box + box},              // an overlong slash
      {"\xed\xa0\x80", 60, box + box + box},     // a surrogate
      {"\xf4\x90\x80\x80", 60, box + box + box + box},  // past U+10FFFF
      {"\xf0\x9f\x98\x80 \xe2\x82\xac", 60, "\xf0\x9f\x98\x80 \xe2\x82\xac"},
      {"bell\x07 esc\x1b[2J del\x7f", 60, "bell esc[2J del"},
      {"c1\xc2\x85\xc2\x9b end\xc2\xa0", 60, "c1 end\xc2\xa0"},  // C1 controls go, a no-break space stays
      {std::string("nul\0inside", 11), 60, "nulinside"},
      // The cut never leaves half a character, nor half of a replacement.
      {std::string(58, 'a') + "\xff", 60, std::string(58, 'a')},
      {std::string(57, 'a') + "\xff", 60, std::string(57, 'a') + box},
      {long_text, 200, std::string(200, 'x')},
      {std::string(1 << 20, '\n') + "end", 200, "end"},
      {std::string(1 << 20, '\xff'), 30, box + box + box + box + box + box + box + box + box + box},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recomp::CleanText(c.text, c.limit, Kept::kAllButControls), c.clean) << c.text.substr(0, 80);
  }
}

}  // namespace
