// The waiting room in the library layout, over the test library: the library's own protocol in the
// check-in, the lobby that comes with the room's answers, the room card's "Invite to" row and the
// player's own row, and the players' game lists.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "launcher/online/room_card.h"
#include "launcher/online/room_player_row.h"
#include "tests/launcher/fake_library.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/fake_online_service.h"
#include "tests/support/launcher_harness.h"

namespace {

// Drives the online room, its card and the game lists through an application object built over a
// fake library whose online addresses are loopback ones. LibraryRoom ties the parts together: the
// tree holds the description, make() builds the application from it, and the harness draws frames
// whose items are then looked up by text. Time is the fixture's own number, so a test moves it by
// hand instead of waiting. The first test talks to an answering service; the others put their
// state straight into the online object and then draw the card or call the list functions.
constexpr int kLibraryProtocol = 7001;
const std::string kNowhere = "http://127.0.0.1:9";

// The addresses go into the tree before make() builds the application from it. The clock installed
// there captures this, so the fixture has to stay where it was constructed.
struct LibraryRoom {
  LibraryRoom(const std::string& name, const std::string& base) : tree(name), harness(940, 1400) {
    tree.library.room_address = base + "/v1/room";
    tree.library.lobby_address = base + "/v1/lobby/library";
    tree.library.protocol = kLibraryProtocol;
    tree.library.code_lookup_address = kNowhere + "/v1/code/";
  }

  // Call this before online(), slot() or check_in(), which go through app and would otherwise
  // dereference null. Focus is fixed to true, so the focused periods apply.
  launcher::App& make(const std::string& ini = "[online]\nname = Ana\n") {
    app = tree.make_app(ini);
    app->clock = [this] { return seconds; };
    app->focus = [] { return true; };
    return *app;
  }

  launcher::OnlineRoom& online() { return app->online(); }
  size_t slot(const std::string& id) const { return static_cast<size_t>(launchertest::FakeLibrary::index_of(*app, id)); }

  // The follower's step, then again once the check-in under way has ended.
  void check_in() {
    // The first step can start a check-in, the wait lets its answer arrive, and the second step
    // takes that answer in. The valid() test matters because wait() on a future without shared
    // state is undefined, which is the case when the step started nothing.
    online().follow_room(true);
    if (online().room_job().valid()) online().room_job().wait();
    online().follow_room(true);
  }

  void frame(const std::function<void()>& body) {
    harness.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      body();
    });
  }

  // Looks only at what the harness has drawn, so a change of state needs a new frame before it can
  // be seen here.
  bool shows(const std::string& text) const { return harness.item(text) != nullptr; }

  // Declared before app and so destroyed after it: members go in reverse order, and the
  // application object ends while its tree and harness still exist.
  launchertest::FakeLibrary tree;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
  // Read by the clock at every call: adding 60 makes the application see a minute pass at once.
  double seconds = 100;
};

// The lobby has two sources here. Its own address is asked first and fails, as the service is
// given an answer for the room's POST alone; after that the matches inside the room's answer fill
// it and clear the failure.
TEST(library_room, TheLibrarysProtocolAndItsLobbyComeWithTheCheckIn) {
  FakeOnlineService service({{"POST", "/v1/room", 200,
                              R"({"id":"me1","players":[{"id":"p1","name":"Bo","games":["storm"]}],)"
                              R"("matches":[{"game":"storm","code":"AB12","name":"Bo"}]})"}});
  ASSERT_TRUE(service.running());
  LibraryRoom r("library-room-lobby", service.address(""));
  r.make();
  EXPECT_EQ(r.online().room_protocol(), kLibraryProtocol);
  const std::string lobby = r.tree.library.lobby_address;

  // The first look at the lobby fetches it (the service has none to give) ...
  r.online().follow_lobby(lobby);
  // An assertion that ends the test, since the wait below needs a valid future. The second
  // follow_lobby is what takes the finished job and records its failure.
  ASSERT_TRUE(r.online().lobby_job().valid());
  r.online().lobby_job().wait();
  r.online().follow_lobby(lobby);
  EXPECT_TRUE(r.online().lobby_failed());

  // ... and from the room's first answer on, the check-ins carry it.
  r.check_in();
  ASSERT_TRUE(r.online().room().ok);
  ASSERT_EQ(r.online().lobby().size(), 1u);
  EXPECT_EQ(r.online().lobby()[0].code, "AB12");
  EXPECT_FALSE(r.online().lobby_failed());
  EXPECT_NE(r.online().lobby_time(), 0u);
  // A minute is well past the refresh period, so a lobby still followed at its own address would
  // be due for a fetch now.
  r.seconds += 60;
  r.online().follow_lobby(lobby);
  EXPECT_FALSE(r.online().lobby_job().valid()) << "no lobby fetch of its own while the room carries it";

  const std::vector<FakeRequest> seen = service.requests();
  size_t lobby_fetches = 0;
  std::string check_in;
  for (const FakeRequest& request : seen) {
    // rfind with position 0 can match only at the start, so this counts the paths that begin with
    // the lobby's, whatever query follows. The comparison adds 0 or 1.
    lobby_fetches += request.path.rfind("/v1/lobby/library", 0) == 0;
    // Later check-ins overwrite earlier ones, so the body examined is that of the last one the
    // service saw.
    if (request.path == "/v1/room") check_in = request.body;
  }
  EXPECT_EQ(lobby_fetches, 1u);
  EXPECT_NE(check_in.find("\"protocol\":" + std::to_string(kLibraryProtocol) + ","), std::string::npos) << check_in;
  EXPECT_NE(check_in.find("\"lobby\":true"), std::string::npos) << check_in;

  // A failed check-in is a failed lobby too; the matches shown stay.
  std::promise<launcher::Room> failed;
  // A default Room in a future that is already ready plays the failed check-in: the next
  // follow_room takes it as if a request had just ended, with no need to stop the service.
  failed.set_value(launcher::Room());
  r.online().room_job() = failed.get_future();
  r.seconds += 60;
  r.online().follow_room(true);
  EXPECT_TRUE(r.online().lobby_failed());
  EXPECT_EQ(r.online().lobby().size(), 1u);
  // The step above may have started a new check-in after taking the failed one; waiting here ends
  // the test with none under way.
  if (r.online().room_job().valid()) r.online().room_job().wait();
}

TEST(library_room, InviteToTakesTheChosenGameInTitleOrder) {
  LibraryRoom r("library-room-invite-to", kNowhere);
  launcher::App& app = r.make();
  // These slots are not in title order, so the comparison with by_title holds only if
  // invite_candidates sorts them.
  const std::vector<size_t> games = {r.slot("storm2"), r.slot("kestrune"), r.slot("blade"), r.slot("storm")};
  const std::vector<std::string> by_title = {"Blade Circuit", "Kestrune", "Storm Fighters", "Storm Fighters 2"};
  // The hosting choice stands in only while invite_game is empty. In the last case invite_game is
  // "lost", which is not among the games, and the result is the first title, not "storm" from the
  // hosting choice.
  struct Case {
    const char* invite_game;
    const char* game;
    const char* shown;
  } cases[] = {
      {"", "", "Blade Circuit"},              // nothing chosen: the first title
      {"", "kestrune", "Kestrune"},           // the game chosen for hosting stands in
      {"storm2", "kestrune", "Storm Fighters 2"},
      {"lost", "storm", "Blade Circuit"},     // a game not on the list: the first title
  };
  for (const Case& c : cases) {
    app.settings.ini.set("online", "invite_game", c.invite_game);
    app.settings.ini.set("online", "game", c.game);
    // Starts at -1 so that the check below notices when no choice was written. The value is a
    // position in the sorted candidates, not a slot: for "storm2" it has to be 3, the place of
    // Storm Fighters 2.
    int shown = -1;
    const std::vector<size_t> candidates = launcher::invite_candidates(r.online(), games, &shown);
    std::vector<std::string> titles;
    for (const size_t game : candidates) titles.push_back(app.settings.slots[game]->title);
    EXPECT_EQ(titles, by_title);
    ASSERT_GE(shown, 0);
    EXPECT_EQ(titles[static_cast<size_t>(shown)], c.shown) << c.invite_game << "/" << c.game;
  }

  // The card invites to the game shown, and has the player's own row in place of the room settings.
  app.settings.ini.set("online", "invite_game", "kestrune");
  launcher::Room room;
  room.ok = true;
  room.id = "me1";
  launcher::RoomPlayer bo;
  bo.id = "p1";
  bo.name = "Bo";
  bo.games = {"kestrune"};
  room.players = {bo};
  r.online().room() = room;
  // Any answer time but 0 will do: with 0 the player's own row would still say that the player is
  // coming into the room.
  r.online().set_room_answered(1);
  // Brings the stored name from the settings into the name buffer, which gives the row its "Ana
  // (you)".
  r.online().load();
  const auto card = [&] { launcher::room_card(r.online(), 860, games); };
  r.frame(card);
  EXPECT_TRUE(r.shows("Invite to"));
  EXPECT_TRUE(r.shows("Ana (you)"));
  EXPECT_TRUE(r.shows("Version 0.4.0 · Has Kestrune."));
  EXPECT_FALSE(r.shows("Let others invite me"));
  r.frame([&] { launcher::room_card(r.online(), 860, {}); });
  EXPECT_FALSE(r.shows("Invite to"));
  EXPECT_TRUE(r.shows("Ana (you)"));
  EXPECT_TRUE(r.shows("Version 0.4.0")) << "no game to invite to: no game sentence";
}

TEST(library_room, TheOwnRowSaysHowTheOthersSeeThePlayer) {
  LibraryRoom r("library-room-own-row", kNowhere);
  launcher::App& app = r.make();
  const char* ready = "Ready to play: the others here see you and can invite you to a match.";
  // The cases run in order of precedence. A missing name wins over invitations being off, which
  // win over a room not yet answered; the failed service and the idle time come after those. An
  // empty invitable counts as on.
  struct Case {
    const char* ini_name;
    const char* invitable;
    uint64_t answered;
    bool ok;
    double idle_ms;  // since the last input; negative: none known
    const char* title;
    const char* note;
  } cases[] = {
      {"", "0", 5, true, 0, "You",
       "Not shown to the others: give yourself a name to be in the room and have your matches listed."},
      {"Ana", "0", 5, true, 0, "Ana (you)", "Shown to nobody: Let others invite me is off, at the bottom of the page."},
      {"Ana", "1", 0, true, 0, "Ana (you)", "Coming into the room…"},
      {"Ana", "", 5, false, 0, "Ana (you)", "Couldn't reach the online service: the others can't see you."},
      {"Ana", "", 5, true, -1, "Ana (you)", ready},
      {"Ana", "", 5, true, 600000, "Ana (you)", ready},
      {"Ana", "", 5, true, 600001, "Ana (you)",
       "Away: nothing pressed here for 10 minutes, so nobody can invite you. Move the mouse or press a button to be "
       "back."},
  };
  for (const Case& c : cases) {
    app.settings.ini.set("online", "name", c.ini_name);
    app.settings.ini.set("online", "invitable", c.invitable);
    // The name lives both in the settings and in this buffer, so both are set to agree. snprintf
    // cuts at the buffer's size and ends the text with a zero.
    std::snprintf(r.online().name(), launcher::OnlineRoom::kNameSize, "%s", c.ini_name);
    r.online().set_room_answered(c.answered);
    r.online().room().ok = c.ok;
    r.seconds = 1000;
    // The clock stands at 1000 s, or 1,000,000 ms. An idle time of 600000 gives a last input at
    // 400,000 and the row still says ready; 600001 gives 399,999 and the row says away. A negative
    // idle time stores 0, which means no input is known.
    r.online().launcher().set_last_active(c.idle_ms < 0 ? 0 : static_cast<uint64_t>(1000000 - c.idle_ms));
    r.frame([&] { launcher::room_card(r.online(), 860, {}); });
    EXPECT_TRUE(r.shows(c.title)) << c.note;
    EXPECT_TRUE(r.shows(c.note)) << c.title << " " << c.idle_ms;
  }
}

TEST(library_room, APlayersGamesThoseSharedFirst) {
  LibraryRoom r("library-room-their-games", kNowhere);
  r.make();
  // The player can invite to these; the room's words of the library are the slots' ids.
  const std::vector<size_t> games = {r.slot("storm"), r.slot("kestrune"), r.slot("blade"), r.slot("storm2"),
                                     r.slot("storm3")};
  // A game counts as had only if its slot is in the games passed in: "lost" and "rivals" have
  // titles in the library but are not in that list. Shared games come first by title, then the
  // rest, where "Rivals" stands before "nova". Length alone does not make a long list: five games
  // that are all shared do not fold, five with none shared do.
  struct Case {
    std::vector<std::string> words;
    bool expanded_asked;
    std::string heading;
    std::vector<std::string> names;  // in order, those had first
    size_t had;
    bool long_list;
  } cases[] = {
      {{"nova", "zeta", "lost", "rivals"}, false, "Their games (4): none you have too",
       {"Lost Tower", "Rivals", "nova", "zeta"}, 0, false},
      {{"nova", "kestrune", "zeta", "rivals", "storm", "lost"}, false, "Their games (6), the 2 you both have:",
       {"Kestrune", "Storm Fighters", "Lost Tower", "Rivals", "nova", "zeta"}, 2, true},
      {{"nova", "kestrune", "zeta", "rivals", "storm", "lost"}, true, "Their games (6), the 2 you both have first:",
       {"Kestrune", "Storm Fighters", "Lost Tower", "Rivals", "nova", "zeta"}, 2, true},
      {{"storm3", "storm2", "blade", "storm", "kestrune"}, false, "Their games (5), all of which you have:",
       {"Blade Circuit", "Kestrune", "Storm Fighters", "Storm Fighters 2", "Storm Fighters 3"}, 5, false},
      {{"a", "b", "c", "d", "e"}, false, "Their games (5): none you have too", {"a", "b", "c", "d", "e"}, 0, true},
      {{}, false, "", {}, 0, false},
  };
  for (const Case& c : cases) {
    launcher::RoomPlayer player;
    player.id = "p1";
    player.games = c.words;
    // The set of unfolded lists belongs to the online object and outlives a case, so it is emptied
    // before each one.
    r.online().expanded_game_lists().clear();
    if (c.expanded_asked) r.online().expanded_game_lists().insert("p1");
    const launcher::TheirGames list = launcher::their_games(r.online(), player, games);
    std::vector<std::string> names;
    for (const launcher::TheirGame& entry : list.entries) names.push_back(entry.name);
    EXPECT_EQ(list.heading, c.heading);
    EXPECT_EQ(names, c.names) << c.heading;
    EXPECT_EQ(list.had, c.had) << c.heading;
    EXPECT_EQ(list.long_list, c.long_list) << c.heading;
    if (!names.empty()) {
      // A short list counts as expanded without being asked for; a long one only when the player's
      // id is in the set. The empty list is left out of this check.
      EXPECT_EQ(list.expanded, !c.long_list || c.expanded_asked) << c.heading;
    }
  }
  // A game no slot has stands under the room's word and leads nowhere.
  launcher::RoomPlayer player;
  player.games = {"nova"};
  const launcher::TheirGames unknown = launcher::their_games(r.online(), player, games);
  ASSERT_EQ(unknown.entries.size(), 1u);
  EXPECT_FALSE(unknown.entries[0].have);
  // The slot count, one past the last valid index, stands for no slot. Code that uses an entry has
  // to look at have before indexing with slot.
  EXPECT_EQ(unknown.entries[0].slot, r.app->settings.slots.size());
}

TEST(library_room, ShowAllAndShowFewerUnfoldAndFoldTheList) {
  LibraryRoom r("library-room-show-all", kNowhere);
  launcher::App& app = r.make();
  const std::vector<size_t> games = {r.slot("storm"), r.slot("kestrune")};
  launcher::Room room;
  room.ok = true;
  room.id = "me1";
  launcher::RoomPlayer bo;
  bo.id = "p1";
  bo.name = "Bo";
  bo.games = {"storm", "kestrune", "lost", "rivals", "nova", "zeta"};
  room.players = {bo};
  r.online().room() = room;
  r.online().set_room_answered(1);
  app.settings.ini.set("online", "invite_game", "storm");
  // Places the cursor itself because input.click is handed this body directly, without the
  // fixture's frame() around it. Both ways of drawing then put the card at the same spot, and the
  // positions looked up stay true for the click.
  const auto card = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    launcher::room_card(r.online(), 860, games);
  };
  widgettest::Input input(r.harness);
  r.harness.frame(card);
  ASSERT_TRUE(r.shows("Their games (6), the 2 you both have:"));
  EXPECT_FALSE(r.shows("Lost Tower"));
  const ui::DrawnItem* show_all = r.harness.item("Show all 6");
  ASSERT_TRUE(show_all);
  // Clicks the middle of the item as last drawn. Items are looked up again after each click, since
  // unfolding and folding change what is drawn and where.
  input.click(show_all->x + show_all->w / 2, show_all->y + show_all->h / 2, card);
  EXPECT_EQ(r.online().expanded_game_lists().count("p1"), 1u);
  // One more frame, so that the heading is read as drawn after the set has changed.
  r.harness.frame(card);
  EXPECT_TRUE(r.shows("Their games (6), the 2 you both have first:"));
  const ui::DrawnItem* fewer = r.harness.item("Show fewer");
  ASSERT_TRUE(fewer);
  input.click(fewer->x + fewer->w / 2, fewer->y + fewer->h / 2, card);
  EXPECT_EQ(r.online().expanded_game_lists().count("p1"), 0u);

  // A game both have, clicked, becomes the one to invite to.
  r.harness.frame(card);
  const ui::DrawnItem* kestrune = r.harness.item("Kestrune");
  ASSERT_TRUE(kestrune);
  input.click(kestrune->x + kestrune->w / 2, kestrune->y + kestrune->h / 2, card);
  EXPECT_EQ(app.settings.ini.get("online", "invite_game"), "kestrune");
}

}  // namespace
