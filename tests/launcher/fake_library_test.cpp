// The test library the library layout's tests share: the App takes its games, its record and its
// tree, and what it says of each game is what those tests lean on.
#include <gtest/gtest.h>

#include "tests/launcher/fake_library.h"

using launcher::Page;
using launchertest::FakeLibrary;
using Strings = std::vector<std::string>;

namespace {

Strings ids(const launcher::App& app, const std::vector<size_t>& games) {
  Strings out;
  for (size_t g : games) out.push_back(app.settings.slots[g]->id);
  return out;
}

}  // namespace

TEST(fake_library, TheAppTakesItsGamesAndRecord) {
  FakeLibrary fake("fake-library");
  auto app = fake.make_app();
  ASSERT_EQ(app->settings.slots.size(), 10u);
  EXPECT_EQ(app->library, &fake.library);
  const launcher::App::Slot& turbo = *app->settings.slots[2];
  EXPECT_EQ(turbo.series, "Storm Fighters");
  EXPECT_EQ(turbo.base_id, "storm2");
  EXPECT_TRUE(turbo.is_version);
  EXPECT_EQ(app->settings.slots[5]->author, "A fan");
  EXPECT_FALSE(app->settings.slots[FakeLibrary::index_of(*app, "lost")]->has_program());
  EXPECT_TRUE(app->settings.slots[FakeLibrary::index_of(*app, "blade")]->has_program());

  // Set up: every game with its program and a disc the check did not refuse.
  EXPECT_EQ(ids(*app, app->titled()),
            (Strings{"storm", "storm2", "storm2-turbo", "storm3", "kestrune", "kestrune-hd", "blade"}));
  EXPECT_EQ(app->hardwares(), (Strings{"Nembra", "KV-2 board"}));
  EXPECT_EQ(app->units().size(), 3u);
  EXPECT_EQ(app->mod_parent(2), 1);

  // Library, online, features, controllers and Multi come first; then one row a unit.
  EXPECT_EQ(app->fixed_pages(), 5);
  EXPECT_EQ(app->own_page(4, nullptr), Page::multi);
  size_t game = 99;
  EXPECT_EQ(app->own_page(5, &game), Page::series);
  EXPECT_EQ(game, 0u);
  EXPECT_EQ(app->own_page(6, &game), Page::title);
  EXPECT_EQ(app->settings.slots[game]->id, "kestrune");
}

TEST(fake_library, ItsTreeHoldsPicturesMatchesAndPrograms) {
  FakeLibrary fake("fake-library-tree");
  auto app = fake.make_app();
  const auto storm = fake.game_folder("storm");
  EXPECT_TRUE(std::filesystem::is_regular_file(storm / "saves" / "picture.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(storm / "saves" / fake.library.title_screen));
  EXPECT_FALSE(std::filesystem::exists(fake.game_folder("storm3") / "saves" / "picture.png"));
  const auto matches = fake.library.replay_finder(storm / "saves");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].text, "Storm Fighters match");
  EXPECT_TRUE(matches[0].playable);
  EXPECT_EQ(fake.library.cover_source.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(fake.library.multi_modes[0].arguments({2, 0, 1}), (Strings{"--multi", "2", "0", "1"}));
}
