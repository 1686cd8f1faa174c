// Country codes, the flag atlas carried in the program and flags drawn into a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/ui/blob.h"
#include "launcher/ui/flags.h"
#include "tests/support/launcher_harness.h"

namespace {

// Checks country lookup by code, the sorted country table, the data carried in the program, and
// one flag drawn in a frame. find gives a position in countries(), and the atlas keeps its flags
// in that same order, 16 to a row in cells of 48 by 36 pixels. The first three tests draw nothing;
// the last one needs a LauncherHarness.
TEST(flags, CodesAreFoundInAnyCaseAndOnlyWithTwoBytes) {
  int us = launcher::flags::find("US");
  ASSERT_GE(us, 0);
  EXPECT_STREQ(launcher::flags::countries()[us].name, "United States");
  struct Case {
    const char* code;
    bool found;
  } cases[] = {{"us", true}, {"Us", true}, {"uS", true}, {"USA", false}, {"U", false}, {"", false},
               {"XX", false}, {"12", false}, {"ZW", true}};
  for (const Case& c : cases) {
    int index = launcher::flags::find(c.code);
    EXPECT_EQ(index >= 0, c.found) << c.code;
    // Each code to be found, apart from ZW, is a spelling of US and has to give the same position.
    if (c.found && std::string(c.code) != "ZW") {
      EXPECT_EQ(index, us) << c.code;
    }
  }
  // Folding clears bit 0x20 of any byte: these two are "AD" only after folding.
  EXPECT_EQ(launcher::flags::find(std::string("\x61\x64")), 0);
  // Folding leaves bit 0x40 alone, so 0x04 does not become D, which is 0x44.
  EXPECT_EQ(launcher::flags::find(std::string("\x41\x04")), -1);
  EXPECT_EQ(launcher::flags::known("fr"), "FR");
  EXPECT_EQ(launcher::flags::known("XX"), "");
}

TEST(flags, TableHoldsTheCountriesSortedByCode) {
  const launcher::flags::Country* all = launcher::flags::countries();
  EXPECT_STREQ(all[0].code, "AD");
  EXPECT_STREQ(all[0].name, "Andorra");
  EXPECT_STREQ(all[launcher::flags::kCountryCount - 1].code, "ZW");
  EXPECT_EQ(launcher::flags::kCountryCount, 249);
  // The order is strict, so a duplicate code fails as well as a misplaced one.
  for (int i = 1; i < launcher::flags::kCountryCount; ++i) {
    EXPECT_LT(std::strcmp(all[i - 1].code, all[i].code), 0) << all[i].code;
    EXPECT_EQ(launcher::flags::find(all[i].code), i);
  }
}

TEST(flags, EmbeddedFilesAreThereByName) {
  Blob atlas = blob("flags");
  ASSERT_GT(atlas.size, 24u);
  SDL_Surface* picture = recomp::sdl::LoadPng(atlas.data, atlas.size);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->w, 768);
  EXPECT_EQ(picture->h, 576);
  // The cell of the last country is filled, the cells after it are empty.
  auto alpha = [&](int x, int y) {
    // Rows lie pitch bytes apart, which can be more than four times the width.
    const uint8_t* row = static_cast<const uint8_t*>(picture->pixels) + static_cast<size_t>(y) * picture->pitch;
    return row[x * 4 + 3];
  };
  int last = launcher::flags::kCountryCount - 1;
  // The last position is 248, so column 8 and row 15: the sample is at (408, 558). The next cell's
  // sample is at (456, 558).
  EXPECT_EQ(alpha((last % 16) * 48 + 24, (last / 16) * 36 + 18), 0xFF);
  EXPECT_EQ(alpha(((last + 1) % 16) * 48 + 24, ((last + 1) / 16) * 36 + 18), 0);
  SDL_FreeSurface(picture);

  for (const char* font : {"font_regular", "font_semibold"}) {
    Blob data = blob(font);
    ASSERT_GT(data.size, 4u) << font;
    // An OpenType file: TrueType or compact outlines.
    bool open_type = std::memcmp(data.data, "OTTO", 4) == 0 || std::memcmp(data.data, "\0\1\0\0", 4) == 0;
    EXPECT_TRUE(open_type) << font;
  }
  // The start of a carried name is not enough: the lookup wants the whole name.
  EXPECT_EQ(blob("font").data, nullptr);
  EXPECT_EQ(blob("font").size, 0u);
  ASSERT_GT(launcher::kIconPng.size(), 8u);
  SDL_Surface* icon = recomp::sdl::LoadPng(launcher::kIconPng.data(), launcher::kIconPng.size());
  ASSERT_NE(icon, nullptr);
  SDL_FreeSurface(icon);
  EXPECT_EQ(source_revision(), "");
}

TEST(flags, DrawPlacesTheFlagAtTheCursor) {
  testsupport::LauncherHarness harness(200, 100);
  ASSERT_TRUE(harness.ok());
  bool drawn = false, unknown = true;
  ImVec2 after;
  auto body = [&] {
    // The cursor is set once for both calls, so an unknown code that took up room would push the
    // flag off the pixel sampled below.
    ImGui::SetCursorPos(ImVec2(10, 10));
    unknown = launcher::flags::draw(harness.renderer(), "QQ", 22);
    drawn = launcher::flags::draw(harness.renderer(), "jp", 22);
    after = ImGui::GetItemRectSize();
  };
  harness.frame(body);
  harness.frame(body);
  EXPECT_FALSE(unknown);
  ASSERT_TRUE(drawn);
  // The width follows the cell's shape: 22 * 48 / 36 = 29.33.
  EXPECT_NEAR(after.x, 29.33f, 0.01f);
  EXPECT_EQ(after.y, 22.0f);
  std::vector<uint32_t> pixels = harness.pixels();
  // Japan's flag: a red disc in the middle of white.
  uint32_t middle = harness.pixel(pixels, 10 + 14, 10 + 11);
  // Red is the low byte and green the next. White would pass the first check and fail the second.
  EXPECT_GT(middle & 0xFF, 0xA0u);
  EXPECT_LT((middle >> 8) & 0xFF, 0x60u);
}

}  // namespace
