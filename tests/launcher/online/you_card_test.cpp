// The player's own card: the country order in each language, the stored country's choice, the
// blocked row's count and the refresh choice, drawn headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/online/you_card.h"
#include "launcher/ui/flags.h"
#include "shared/i18n/i18n.h"
#include "tests/launcher/online/online_fixture.h"

namespace {

using onlinetest::OnlineApp;

// The language goes back to English whatever the test finds.
struct InLanguage {
  // The language is process-wide state, and tests such as CountriesInEnglishByteOrder read it
  // without setting it, so a change has to be undone.
  explicit InLanguage(const char* language) { recomp::i18n::SetLanguage(language); }
  ~InLanguage() { recomp::i18n::SetLanguage("en"); }
};

// Goes from the sorted indices to the text on screen: country_choices gives English names, which
// Tr then turns into the current language. The same order therefore reads differently after a
// language change.
std::vector<std::string> shown_choices(const std::vector<int>& order) {
  std::vector<std::string> shown;
  for (const std::string& c : launcher::country_choices(order)) shown.push_back(recomp::i18n::Tr(c.c_str()));
  return shown;
}

// A missing name gives list.size(), 250 for the country list, so a check for a neighbour or for a
// place under 10 fails instead of passing by chance.
size_t position(const std::vector<std::string>& list, const std::string& name) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), name) - list.begin());
}

TEST(you_card, CountriesInEnglishByteOrder) {
  std::vector<int> order;
  std::string language;
  launcher::keep_country_order(order, language);
  EXPECT_EQ(language, "en");
  const std::vector<std::string> shown = shown_choices(order);
  // Asserted, not just expected, because the slices below step 7 from the front and 4 from the
  // back. The 250 are "Not shown" and 249 names.
  ASSERT_EQ(shown.size(), 250u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 7),
            (std::vector<std::string>{"Not shown", "Afghanistan", "Aland Islands", "Albania", "Algeria",
                                      "American Samoa", "Andorra"}));
  EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
            (std::vector<std::string>{"Western Sahara", "Yemen", "Zambia", "Zimbabwe"}));
  // In UTF-8 the accented letters start with byte 0xC3, above every ASCII letter. "Cô" therefore
  // sorts after "Cz", "Ré" after "Rw" and "Tü" after "Tuv". In "Curaçao" the plain r has already
  // decided against "Cuba" and the y of "Cyprus", so its accent changes nothing here.
  EXPECT_EQ(position(shown, "Côte d'Ivoire"), position(shown, "Czech Republic") + 1);
  EXPECT_EQ(position(shown, "Democratic Republic of the Congo"), position(shown, "Côte d'Ivoire") + 1);
  EXPECT_EQ(position(shown, "Curaçao"), position(shown, "Cuba") + 1);
  EXPECT_EQ(position(shown, "Cyprus"), position(shown, "Curaçao") + 1);
  EXPECT_EQ(position(shown, "Réunion"), position(shown, "Rwanda") + 1);
  EXPECT_EQ(position(shown, "Türkiye"), position(shown, "Tuvalu") + 1);
  EXPECT_EQ(position(shown, "Uganda"), position(shown, "Türkiye") + 1);

  // Kept while the language stays; the same indices, never re-sorted.
  const std::vector<int> before = order;
  launcher::keep_country_order(order, language);
  EXPECT_EQ(order, before);
}

TEST(you_card, ASpanishListResorts) {
  std::vector<int> order;
  std::string language;
  launcher::keep_country_order(order, language);
  const std::vector<std::string> english = shown_choices(order);
  // The English names were copied as text before this switch, so they stay English for the
  // comparisons below.
  InLanguage spanish("es");
  // The order is still the English one and language still says "en"; that mismatch with the
  // current language is what brings on the new sort.
  launcher::keep_country_order(order, language);
  EXPECT_EQ(language, "es");
  const std::vector<std::string> shown = shown_choices(order);
  EXPECT_NE(shown, english);
  EXPECT_EQ(shown[0], recomp::i18n::Tr("Not shown"));
  EXPECT_NE(shown[0], "Not shown");
  // Starts at the second entry because "Not shown" keeps the first place whatever its translation,
  // outside the sort.
  EXPECT_TRUE(std::is_sorted(shown.begin() + 1, shown.end()));
  // Germany is Alemania: among the first in Spanish, far from them in English.
  EXPECT_LT(position(shown, "Alemania"), 10u);
  EXPECT_GT(position(english, "Germany"), 50u);
}

TEST(you_card, StoredCountrySelectsItsChoice) {
  std::vector<int> order;
  std::string language;
  launcher::keep_country_order(order, language);
  const std::vector<std::string> shown = shown_choices(order);
  // Two-letter codes match in either case; a longer, unknown or empty code falls back to the first
  // choice. "ax" gives index 2, after "Not shown" and "Afghanistan".
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"de", "Germany"}, {"DE", "Germany"}, {"dE", "Germany"}, {"DEU", "Not shown"},
               {"XX", "Not shown"}, {"", "Not shown"}, {"ax", "Aland Islands"}};
  for (const Case& c : cases) {
    EXPECT_EQ(shown[static_cast<size_t>(launcher::country_choice(order, c.stored))], c.shown) << c.stored;
  }
}

TEST(you_card, BlockedCountAndTheCardsRows) {
  // The count comes from the comma-separated ids: no comma means one player and the singular
  // wording.
  EXPECT_EQ(launcher::blocked_title("p1"), "1 player blocked");
  EXPECT_EQ(launcher::blocked_title("p1,p2,p3"), "3 players blocked");

  OnlineApp o("you-card");
  ASSERT_TRUE(o.harness.ok());
  launchertest::write_text(o.tree.home() / "launcher.ini",
                           "[online]\nblocked = a,b,c\ncountry = de\nrefresh = 7\n");
  launcher::App& app = o.make();
  // app.description keeps a pointer to this local copy, so the copy must outlive the frames drawn
  // with it. The end of the test points back to the tree's description.
  launcher::Description with_room = o.tree.description;
  with_room.online.room_address = "http://127.0.0.1:9/v1/room";
  app.description = &with_room;
  o.frame([&] { launcher::you_card(app.online(), 860); });
  EXPECT_TRUE(o.harness.item("YOU"));
  EXPECT_TRUE(o.harness.item("Your name"));
  EXPECT_TRUE(o.harness.item("Let others invite me"));
  EXPECT_TRUE(o.harness.item("Your country"));
  EXPECT_TRUE(o.harness.item("Germany")) << "the country choice shows the stored one";
  EXPECT_TRUE(o.harness.item("3 players blocked"));
  EXPECT_TRUE(o.harness.item("3 seconds")) << "an unknown refresh reads as 3";

  // Unblocking clears the list, saves it and asks the waiting room to check in.
  app.online().set_room_answered(5);
  const ui::DrawnItem* unblock = o.harness.item("Unblock all");
  ASSERT_TRUE(unblock);
  widgettest::Input input(o.harness);
  // The centre is worked out before click runs, from the last drawn frame. The callback has to
  // draw the card at that same place or the press misses the button.
  input.click(unblock->x + unblock->w / 2, unblock->y + unblock->h / 2, [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    launcher::you_card(app.online(), 860);
  });
  // It was set to 5 above, so zero here can come only from the click.
  EXPECT_EQ(app.online().room_answered(), 0u);
  // Read back through a fresh Ini, so this checks the file on disk and not the app's own copy.
  recomp::Ini saved(o.tree.home() / "launcher.ini");
  saved.load();
  EXPECT_EQ(saved.get("online", "blocked"), "");
  o.frame([&] { launcher::you_card(app.online(), 860); });
  EXPECT_FALSE(o.harness.item("3 players blocked"));

  // Without a room the card keeps only the name and refresh rows; with the name shown elsewhere,
  // the refresh row alone.
  app.description = &o.tree.description;
  app.online().show_name_row();
  o.frame([&] { launcher::you_card(app.online(), 860); });
  EXPECT_FALSE(o.harness.item("Your name"));
  // The settings still hold a country, so it is the missing room that hides this row, while
  // show_name_row hides the name.
  EXPECT_FALSE(o.harness.item("Your country"));
  EXPECT_TRUE(o.harness.item("Refresh the lists"));
}

}  // namespace
