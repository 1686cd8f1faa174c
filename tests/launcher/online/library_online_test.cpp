// The library's online page over the test library and the loopback lobby: two games' matches with
// their notes, a match of a game the library lacks, and the online section's feature rows written
// into every carrying game's settings.ini.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "launcher/online/library_online_page.h"
#include "shared/settings/feature_settings.h"
#include "shared/settings/ini.h"
#include "tests/launcher/fake_library.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/fake_online_service.h"
#include "tests/support/launcher_harness.h"

namespace {

// The switch test works out where to click from this width, so the page must be drawn with the
// same value.
constexpr float kWidth = 860;
const char* kLobbyPath = "/v1/lobby/library";

// Empty `choices` make an on/off row, and a list makes a row of choices. The launcher-wide flag is
// added to whatever the caller gives, and the note is built from the label, so tests can find a
// row's note by its text.
recomp::FeatureInfo online_feature(const std::string& key, const std::string& label, std::vector<std::string> choices,
                                   uint32_t flags) {
  recomp::FeatureInfo f;
  f.key = key;
  f.section = "Online";
  f.label = label;
  f.note = label + " for every game.";
  f.choices = std::move(choices);
  f.flags = flags | recomp::kFeatureLauncherWide;
  return f;
}

struct LibraryOnline {
  explicit LibraryOnline(const std::string& name, const std::string& lobby) : tree(name), harness(940, 1900) {
    // The library's fields are filled in before make_app(), which builds the App from them. Values
    // set after it might not reach the page.
    tree.library.lobby_address = lobby;
    tree.library.online_note = "Every game's matches, gathered.";
    tree.library.file_word = "ROM set";
    tree.library.online_section = "Online";
    tree.library.host_feature_keys = "rollback";
    tree.library.code_lookup_address = "http://127.0.0.1:9/v1/code/";
    app = tree.make_app();
    // Three games carry both online features; the shared list is what the App gathers at start.
    const std::vector<recomp::FeatureInfo> features = {
        online_feature("voice", "Voice chat", {}, recomp::kFeatureMenuSubset),
        online_feature("rollback", "Rollback frames", {"Off", "Two", "Four"}, recomp::kFeatureMenuSubset)};
    // Whatever the App gathered itself is dropped, so the page shows exactly the two features made
    // here.
    app->settings.shared.clear();
    // Each entry pairs a slot with the feature's index in that slot's own list. The three games
    // get the same list, so `f` is right for all of them, and setting it in the first round is
    // enough.
    for (size_t f = 0; f < features.size(); ++f) {
      launcher::App::SharedFeature entry{features[f], {}};
      for (const char* id : {"storm", "kestrune", "blade"}) {
        const size_t slot = static_cast<size_t>(launchertest::FakeLibrary::index_of(*app, id));
        if (f == 0) app->settings.slots[slot]->features = features;
        entry.games.emplace_back(slot, f);
      }
      app->settings.shared.push_back(entry);
    }
  }

  // The function holds a pointer to this object, so it must not be kept beyond it. The page starts
  // at (20, 20), which the click position below counts on.
  std::function<void()> page() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      launcher::library_online_page(app->online(), kWidth);
    };
  }

  // Drawing the page is what starts the fetch and takes its answer, so frames have to go on while
  // it waits. No job is under way before the first fetch either, so a lobby time other than 0 is
  // needed to tell "done" from "not begun".
  void until_fetched() {
    for (int i = 0; i < 2000; ++i) {
      harness.frame(page());
      if (!app->online().lobby_job().valid() && app->online().lobby_time() != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The answer may be taken partway through a frame, so one more is drawn to have the whole page
    // show it.
    harness.frame(page());
  }

  bool shows(const std::string& text) const { return harness.item(text) != nullptr; }

  // Members are destroyed in reverse order, so the App goes first, while the tree and the harness
  // it was used with still exist.
  launchertest::FakeLibrary tree;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
};

// A ping below 0, an empty title and a false `watching` leave their fields out altogether, as
// opposed to sending a 0 or an empty text. The code is "C" and the name, so Ana's match has the
// code CAna.
std::string match_json(const std::string& game, const std::string& name, int waiting, bool watching, int ping,
                       const std::string& title = "") {
  std::string json = R"({"game":")" + game + R"(","code":"C)" + name + R"(","name":")" + name + R"(","waiting":)" +
                     std::to_string(waiting) + R"(,"version":"0.4.0")";
  if (watching) json += R"(,"watching":true)";
  if (ping >= 0) json += R"(,"ping":)" + std::to_string(ping);
  if (!title.empty()) json += R"(,"title":")" + title + "\"";
  return json + "}";
}

TEST(library_online, MatchRowsOfTwoGamesAndAGameTheLibraryLacks) {
  const std::string matches = match_json("storm", "Ana", 5, false, -1) + "," +
                              match_json("kestrune", "Bo", 120, false, 35) + "," +
                              match_json("kestrune", "Cy", 30, true, -1) + "," +
                              match_json("nova", "Di", 0, false, -1, "Nova Strike");
  FakeOnlineService service({{"GET", kLobbyPath, 200, "{\"matches\":[" + matches + "]}"}});
  ASSERT_TRUE(service.running());
  LibraryOnline o("library-online-matches", service.address(kLobbyPath));
  ASSERT_TRUE(o.harness.ok());
  o.until_fetched();

  EXPECT_TRUE(o.shows("Every game's matches, gathered."));
  // The first three rows take their titles from the library by game id, as those matches carry
  // none. Nova Strike isn't in the library, so its row uses the title sent with the match and asks
  // for an update in place of the version.
  EXPECT_TRUE(o.shows("Storm Fighters: waiting for a player. Version 0.4.0")) ;
  EXPECT_TRUE(o.shows("Kestrune: waiting 2 min. Ping ~35 ms. Version 0.4.0"));
  EXPECT_TRUE(o.shows("Kestrune: match in progress. Version 0.4.0"));
  EXPECT_TRUE(o.shows("Nova Strike: waiting for a player. Not in your version of Kestrune: update to play it."));
  EXPECT_TRUE(o.shows("HOST A MATCH"));
  EXPECT_TRUE(o.shows("Rollback frames"));
  EXPECT_TRUE(o.shows("IN A MATCH"));
  EXPECT_TRUE(o.shows("Voice chat"));
  // An on/off row has no menu choices, whatever its flags; the choice row with 0x80 has them.
  EXPECT_TRUE(o.shows("In the game's menu: all 2"));
  size_t menu_blocks = 0;
  // rfind from position 0 matches only at the start of the label, so this counts labels that begin
  // with the text. Each hit adds 1, and a second block, under Voice chat, would make it 2.
  for (const ui::DrawnItem& item : o.harness.items()) menu_blocks += item.label.rfind("In the game's menu", 0) == 0;
  EXPECT_EQ(menu_blocks, 1u);
  EXPECT_TRUE(o.shows("Have a code for an unlisted match?"));
  const char* tmp = std::getenv("TEST_TMPDIR");
  EXPECT_TRUE(o.harness.save_png(std::string(tmp ? tmp : "/tmp/") + "library-online-page.png"));
}

TEST(online_feature_rows, ASwitchClickWritesEveryCarryingGame) {
  LibraryOnline o("library-online-rows", "http://127.0.0.1:9/v1/lobby/library");
  ASSERT_TRUE(o.harness.ok());
  // A frame must be drawn first, because the click is aimed by where the label and the note came
  // out.
  o.harness.frame(o.page());
  const ui::DrawnItem* label = o.harness.item("Voice chat");
  const ui::DrawnItem* note = o.harness.item("Voice chat for every game.");
  ASSERT_TRUE(label && note);
  widgettest::Input input(o.harness);
  // The switch is at the right end of the row: x is 20 + 860 - 18 - 21 = 841. The y is halfway
  // between the top of the label and the bottom of the note, so with a label at 100 and a note
  // from 124 to 140 it would be 120.
  input.click(20 + kWidth - 18 - 21, (label->y + note->y + note->h) / 2, o.page());
  for (const char* id : {"storm", "kestrune", "blade"}) {
    // The file is read afresh from each game's folder, so a change held only in the App's memory
    // would not pass.
    recomp::Ini stored(o.tree.game_folder(id) / "settings.ini");
    stored.load();
    const long slot = launchertest::FakeLibrary::index_of(*o.app, id);
    // Index 0 is the voice feature, the first in the list given to all three games, and 1 is its
    // switched-on value.
    EXPECT_EQ(recomp::FeatureValues(stored, o.app->settings.slots[slot]->features)[0], 1) << id;
  }
}

}  // namespace
