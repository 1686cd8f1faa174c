// Which game a folded tile plays, the covers the pane steps through, where a tile's picture comes
// from (cover, title screen, kept picture, newest screenshot) and that a changed file is read again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "launcher/library/tiles.h"
#include "shared/png/png.h"
#include "tests/launcher/fake_library.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;
using launchertest::FakeLibrary;

// ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper, and the
// calling test goes on without the picture.
void write_png(const fs::path& path, uint32_t width, uint32_t height, uint32_t colour = 0xff2040a0u) {
  fs::create_directories(path.parent_path());
  // The width is widened before multiplying, so the product is not worked out in 32 bits, where it
  // could wrap.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  ASSERT_TRUE(port::WritePng(path.string(), pixels.data(), width, height));
}

// Sets a file's time a number of seconds from now, so that "newer" does not hang on the clock.
void set_age(const fs::path& path, int seconds) {
  // Negative seconds lie in the past: a file set to -20 is older than one set to -10.
  fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

TEST(tiles, TileChoiceCases) {
  struct Case {
    const char* name;
    std::string ini;
    std::string base;
    std::string search_match;  // the search choices' entry for base, if any
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"the base game itself", "", "storm2", "", "storm2"},
      {"the stored version", "[games]\nversion.storm2 = storm2-turbo\n", "storm2", "", "storm2-turbo"},
      {"a stored id that is no version of it", "[games]\nversion.storm2 = kestrune-hd\n", "storm2", "", "storm2"},
      {"the search's match wins over the stored version", "[games]\nversion.kestrune = kestrune\n", "kestrune",
       "kestrune-hd", "kestrune-hd"},
      // kestrune has no disc below, so installed-only hides it while its mod is set up.
      {"a hidden base plays its first shown mod", "[games]\ninstalled_only = 1\n", "kestrune", "", "kestrune-hd"},
  };
  // Each case gets its own library and App because the disc and the ini text have to be in place
  // before make_app.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLibrary lib("tiles-choice");
    // Only kestrune loses its disc. Its mod kestrune-hd stays set up, so it is still shown and can
    // take the base's place.
    if (c.ini.find("installed_only") != std::string::npos) lib.fake_games[4].disc = "";
    auto app = lib.make_app(c.ini);
    const size_t base = static_cast<size_t>(FakeLibrary::index_of(*app, c.base));
    // The choice is put straight into the map a search would fill, under the base game's id, so no
    // search has to run.
    if (!c.search_match.empty()) app->listing.search_choices[c.base] = c.search_match;
    EXPECT_EQ(app->settings.slots[app->tile_choice(base)]->id, c.expected);
  }
}

TEST(tiles, StoredVersionOfAHiddenModPlaysTheShownBase) {
  FakeLibrary lib("tiles-hidden-mod");
  lib.fake_games[5].disc = "";  // kestrune-hd is not set up
  auto app = lib.make_app("[games]\ninstalled_only = 1\nversion.kestrune = kestrune-hd\n");
  const size_t base = static_cast<size_t>(FakeLibrary::index_of(*app, "kestrune"));
  EXPECT_TRUE(app->mods_in_library(base).empty());
  // The stored version is a real mod of kestrune, but installed-only hides it, so the tile falls
  // back to the base's own slot.
  EXPECT_EQ(app->tile_choice(base), base);
}

TEST(tiles, CoversOneAndThreeGiveThree) {
  FakeLibrary lib("tiles-covers");
  // Three cover names are parted by ||. Files exist for the first, storm.png without a number, and
  // the third, storm-3.png. The answer is 3 and not the 2 files present, so the gap at the second
  // cover keeps its place.
  lib.fake_games[0].covers = "Storm (Japan)||Storm (Europe)||Storm (USA)";
  auto app = lib.make_app("[games]\npictures = cover\n");
  const fs::path downloaded = lib.home() / "covers" / "downloaded";
  write_png(downloaded / "storm.png", 4, 6);
  write_png(downloaded / "storm-3.png", 4, 6);
  const auto& storm = *app->settings.slots[static_cast<size_t>(FakeLibrary::index_of(*app, "storm"))];
  EXPECT_EQ(app->covers_to_choose(storm), 3);
  // The player's own cover leaves nothing to choose; so does another picture choice.
  write_png(lib.home() / "covers" / "storm.png", 4, 6);
  EXPECT_EQ(app->covers_to_choose(storm), 0);
  // The player's own cover has to go before the setting is changed, or it would give the 0 below
  // by itself.
  fs::remove(lib.home() / "covers" / "storm.png");
  app->settings.ini.set("games", "pictures", "");
  EXPECT_EQ(app->covers_to_choose(storm), 0);
}

TEST(tiles, CoverChoiceReadsTheLeadingNumber) {
  FakeLibrary lib("tiles-cover-choice");
  auto app = lib.make_app("[covers]\na = 3\nb = 1\nc = 0\nd = 2nd\ne = x\n");
  // The ini counts covers from 1 and the result from 0, so 3 gives 2. Only leading digits are
  // read, so 2nd gives 1. Zero, a word without digits and a missing key all give 0, the first
  // cover.
  EXPECT_EQ(app->cover_choice("a"), 2);
  EXPECT_EQ(app->cover_choice("b"), 0);
  EXPECT_EQ(app->cover_choice("c"), 0);
  EXPECT_EQ(app->cover_choice("d"), 1);
  EXPECT_EQ(app->cover_choice("e"), 0);
  EXPECT_EQ(app->cover_choice("missing"), 0);
}

TEST(tiles, PictureOrderOverTheFolders) {
  FakeLibrary lib("tiles-order");
  auto app = lib.make_app("[games]\npictures = cover\n");
  const size_t game = static_cast<size_t>(FakeLibrary::index_of(*app, "storm3"));  // no pictures of its own
  const fs::path folder = lib.game_folder("storm3");
  // look_again makes the next call look at the files at once, without the usual wait between
  // looks. The result refers to the entry for storm3 itself, so a later call can change what an
  // earlier reference shows: title has to be checked before cover is fetched.
  auto found = [&]() -> const launcher::TilePicture& {
    app->look_again();
    int w = 0, h = 0;
    app->tile_picture(game, w, h);
    return app->pictures.tile_pictures["storm3"];
  };
  EXPECT_TRUE(found().path.empty());

  write_png(folder / "screenshots" / "a.png", 8, 4);
  set_age(folder / "screenshots" / "a.png", -20);
  write_png(folder / "saves" / "screenshots" / "b.png", 8, 4);
  set_age(folder / "saves" / "screenshots" / "b.png", -10);
  // Written last, this file is the newest of the three screenshots and would win if the ending
  // were compared without regard to case.
  write_png(folder / "saves" / "screenshots" / "c.jpg.PNG", 8, 4);  // not exactly ".png"
  EXPECT_EQ(found().path, folder / "saves" / "screenshots" / "b.png");
  EXPECT_TRUE(found().blur) << "with covers chosen, a tile without a cover is blurred";
  // Now a.png is newer than b.png, which shows that the two screenshot folders are compared by
  // time and neither goes first.
  set_age(folder / "screenshots" / "a.png", 0);
  EXPECT_EQ(found().path, folder / "screenshots" / "a.png");

  write_png(folder / "picture.png", 8, 4);
  EXPECT_EQ(found().path, folder / "picture.png");
  // Both folders now hold a picture.png, and the one in saves wins whatever the files' times.
  write_png(folder / "saves" / "picture.png", 8, 4);
  EXPECT_EQ(found().path, folder / "saves" / "picture.png");

  write_png(folder / "title.png", 8, 4);
  launchertest::write_text(folder / "side-art.txt", "other.png 3\ntitle.png 0.2\ntitle.png 2\n");
  const launcher::TilePicture& title = found();
  EXPECT_EQ(title.path, folder / "title.png");
  EXPECT_TRUE(title.title);
  EXPECT_FALSE(title.cover);

  write_png(lib.home() / "covers" / "downloaded" / "storm3.png", 4, 6);
  const launcher::TilePicture& cover = found();
  EXPECT_EQ(cover.path, lib.home() / "covers" / "downloaded" / "storm3.png");
  EXPECT_TRUE(cover.cover);
  EXPECT_FALSE(cover.blur);

  // Last screen: the cover and the title screen are passed over.
  app->settings.ini.set("games", "pictures", "");
  // The cover and title.png are still on disk, so only the changed setting can bring the kept
  // picture back.
  EXPECT_EQ(found().path, folder / "saves" / "picture.png");
  EXPECT_FALSE(found().blur);
}

TEST(tiles, ChangedFileReloadsAndSideArtWidens) {
  // The renderer has to exist before the App, which gets its window through the setup. Without
  // one, tile_picture would have no texture to return.
  testsupport::LauncherHarness harness(320, 200);
  ASSERT_TRUE(harness.ok());
  FakeLibrary lib("tiles-reload");
  launcher::AppSetup setup = lib.setup();
  setup.window = SDL_RenderGetWindow(harness.renderer());
  launchertest::write_text(lib.home() / "launcher.ini", "[games]\npictures = title\n");
  launcher::App app(std::move(setup));
  FakeLibrary::settle(app);
  uint64_t now = 10000;
  // The clock reads now by reference, so adding to now below moves the App's time without any real
  // waiting.
  app.ticks = [&] { return now; };
  const size_t game = static_cast<size_t>(FakeLibrary::index_of(app, "storm3"));
  const fs::path title = lib.game_folder("storm3") / "saves" / "title.png";
  write_png(title, 40, 30);
  // The factor 0.2 is passed over and the next line's 2 is used. It widens the picture only: 40
  // times 2 gives 80, and the height stays 30.
  launchertest::write_text(title.parent_path() / "side-art.txt", "title.png 0.2\ntitle.png 2\n");
  int w = 0, h = 0;
  EXPECT_NE(app.tile_picture(game, w, h), nullptr);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 30);
  EXPECT_NE(app.pictures.tile_pictures["storm3"].blurred, nullptr) << "title screens are drawn over a blurred copy";

  // Within five seconds nothing is looked at; a changed side-art alone changes nothing.
  write_png(title, 50, 20);
  // The time is set 5 seconds ahead so that it differs from the first file's even when both were
  // written within one tick of the file system's clock.
  set_age(title, 5);
  launchertest::write_text(title.parent_path() / "side-art.txt", "title.png 1\n");
  now += 4000;
  app.tile_picture(game, w, h);
  EXPECT_EQ(w, 80);
  // The clock stood at 14000, 4 seconds after the look at 10000, and the old width held. At 16000
  // a look is due again: the new file is 50 wide, the new factor is 1, so the size becomes 50 by
  // 20.
  now += 2000;
  app.tile_picture(game, w, h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 20);
}

TEST(tiles, SideArtFactor) {
  struct Case {
    const char* text;
    double factor;
  };
  // The first usable line for the named file decides. A factor of 0.2 or 5, a word, a missing
  // number or trailing letters as in 2x make a line unusable and the next is tried; with none left
  // the factor is 1.
  const Case cases[] = {
      {"title.png 0.2\ntitle.png 2\n", 2.0}, {"title.png 5\n", 1.0},    {"title.png\ntitle.png 1.5", 1.5},
      {"other.png 2\n", 1.0},                {"title.png two\n", 1.0}, {"  title.png\t3  \n", 3.0},
      {"title.png 2x\ntitle.png 4\n", 4.0},  {"", 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(launcher::side_art_factor(c.text, "title.png"), c.factor) << c.text;
}

TEST(tiles, BlurredCopyIsHalvedThenStretched) {
  launcher::Pixels picture;
  picture.width = 320;
  picture.height = 224;
  picture.rgba.assign(static_cast<size_t>(320) * 224, 0xff204080u);
  const launcher::Pixels blurred = launcher::blurred_copy(picture);
  // The copy doesn't keep the picture's shape: 320 by 224 is about 1.43 to 1, and 240 by 140 about
  // 1.71 to 1.
  EXPECT_EQ(blurred.width, 240);
  EXPECT_EQ(blurred.height, 140);
  ASSERT_EQ(blurred.rgba.size(), static_cast<size_t>(240) * 140);
  // Index 12345 is row 51, column 105, well inside the copy. Averaging equal pixels must give the
  // same value back, so rounding that drifts or channels that mix would show here.
  EXPECT_EQ(blurred.rgba[12345], 0xff204080u) << "one colour stays that colour";
  // An empty picture gives an empty copy, with no size to halve or stretch.
  EXPECT_EQ(launcher::blurred_copy(launcher::Pixels{}).width, 0);
}

}  // namespace
