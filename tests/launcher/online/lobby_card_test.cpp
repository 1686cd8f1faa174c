// The lobby on the loopback stand-in service: when fetches start (focus, background, refresh off,
// the Refresh link), a failure that keeps the rows, the rows' notes and which Join buttons work.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/online/lobby_card.h"
#include "tests/launcher/online/online_fixture.h"
#include "tests/support/fake_online_service.h"
#include "tests/support/scripted_http_server.h"

namespace {

using onlinetest::OnlineApp;

// Checks when the lobby card starts a fetch, what it shows while one runs or has failed, and which
// row buttons can be pressed. Drawing the card is what moves a fetch on: a frame starts it when it
// is due, and a later frame takes its result. The tests therefore advance the fixture's clock,
// draw, and look at lobby_job(), which is valid while a fetch is under way; lobby_requests()
// counts the same fetches from the service's side. The row test fills the lobby by hand and needs
// no service.
const char* kLobbyPath = "/v1/lobby/kestrune?protocol=6003";

// Joins the text without escaping, so the arguments must hold no quotes or backslashes. A false
// watching and a negative ping leave their fields out altogether. With "Slow", "SL01", 0 and ""
// the result is {"game":"kestrune","code":"SL01","name":"Slow","waiting":0,"version":""}.
std::string match_json(const std::string& name, const std::string& code, int waiting, const std::string& version,
                       bool watching = false, int ping = -1) {
  std::string json = R"({"game":"kestrune","code":")" + code + R"(","name":")" + name +
                     R"(","waiting":)" + std::to_string(waiting) + R"(,"version":")" + version + "\"";
  if (watching) json += R"(,"watching":true)";
  if (ping >= 0) json += R"(,"ping":)" + std::to_string(ping);
  return json + "}";
}

// Compares the whole path with its query, so a request with another protocol number would not be
// counted.
size_t lobby_requests(const FakeOnlineService& service) {
  size_t n = 0;
  for (const FakeRequest& r : service.requests()) n += r.path == kLobbyPath;
  return n;
}

// The pointers lead into the harness's own items, so the list is to be taken again after each new
// frame. Its order is that of drawing, which lets a test match buttons to rows.
std::vector<const ui::DrawnItem*> buttons(const OnlineApp& o) {
  std::vector<const ui::DrawnItem*> list;
  for (const ui::DrawnItem& item : o.harness.items()) {
    if (item.type == ui::DrawnItem::Type::button && (item.label == "Join" || item.label == "Watch")) {
      list.push_back(&item);
    }
  }
  return list;
}

TEST(lobby_card, FetchesAfterThePeriodFocusedOrInTheBackground) {
  FakeOnlineService service({{"GET", kLobbyPath, 200, "{\"matches\":[" + match_json("Ana", "AB12", 5, "0.4.0") + "]}"}});
  ASSERT_TRUE(service.running());
  OnlineApp o("lobby-periods", service.address(kLobbyPath));
  ASSERT_TRUE(o.harness.ok());
  launcher::App& app = o.make();
  auto card = [&] { launcher::lobby_card(app.online(), 0, 860, true); };

  o.frame(card);
  EXPECT_TRUE(o.harness.item("Looking…")) << "the first fetch runs";
  // This sleeps in real time but leaves the fixture's clock alone, so the periods below count from
  // the same moment however long the service took.
  o.until_fetched(card);
  o.frame(card);
  EXPECT_TRUE(o.harness.item("Ana"));
  EXPECT_EQ(lobby_requests(service), 1u);

  // Focused, refresh 3 s: exactly 3,000 ms is not enough.
  o.advance_ms(3000);
  o.frame(card);
  EXPECT_FALSE(app.online().lobby_job().valid());
  o.advance_ms(1);
  o.frame(card);
  EXPECT_TRUE(app.online().lobby_job().valid());
  o.until_fetched(card);
  EXPECT_EQ(lobby_requests(service), 2u);

  // In the background the period is at least 10 s.
  o.focused = false;
  o.advance_ms(3001);
  o.frame(card);
  EXPECT_FALSE(app.online().lobby_job().valid());
  // 3,001 + 6,999 makes exactly 10,000 ms since the last fetch, which is still not enough; the
  // extra millisecond below passes the limit.
  o.advance_ms(10000 - 3001);
  o.frame(card);
  EXPECT_FALSE(app.online().lobby_job().valid());
  o.advance_ms(1);
  o.frame(card);
  EXPECT_TRUE(app.online().lobby_job().valid());
  o.until_fetched(card);
  EXPECT_EQ(lobby_requests(service), 3u);

  // Refresh 10 s, focused: the same 10,000 ms.
  o.focused = true;
  // Changed in the running application: the next frame already goes by the new period, with no
  // reload.
  app.settings.ini.set("online", "refresh", "10");
  o.advance_ms(10000);
  o.frame(card);
  EXPECT_FALSE(app.online().lobby_job().valid());
  o.advance_ms(1);
  o.frame(card);
  EXPECT_TRUE(app.online().lobby_job().valid());
  o.until_fetched(card);
  EXPECT_EQ(lobby_requests(service), 4u);
}

TEST(lobby_card, RefreshOffFetchesOnlyOnRequest) {
  FakeOnlineService service({{"GET", kLobbyPath, 200, R"({"matches":[]})"}});
  ASSERT_TRUE(service.running());
  OnlineApp o("lobby-refresh-off", service.address(kLobbyPath));
  ASSERT_TRUE(o.harness.ok());
  // Written before make(), which reads the settings file when it builds the application.
  launchertest::write_text(o.tree.home() / "launcher.ini", "[online]\nrefresh = 0\n");
  launcher::App& app = o.make();
  auto card = [&] { launcher::lobby_card(app.online(), 0, 860, true); };
  // Even with refresh off the first drawing fetches once, so the card has a list to show.
  o.until_fetched(card);
  o.frame(card);
  EXPECT_TRUE(o.harness.item("None right now. They show here as players host them in the lobby, a few seconds after."));
  EXPECT_TRUE(o.harness.item("Refresh")) << "the link replaces the period";
  o.advance_ms(600000);
  o.frame(card);
  EXPECT_FALSE(app.online().lobby_job().valid());
  EXPECT_EQ(lobby_requests(service), 1u);

  const ui::DrawnItem* link = o.harness.item("Refresh");
  ASSERT_TRUE(link);
  widgettest::Input input(o.harness);
  // The click draws this body itself, so the cursor is placed here as frame() does it; otherwise
  // the link would not lie where it was looked up.
  input.click(link->x + link->w / 2, link->y + link->h / 2, [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    card();
  });
  EXPECT_TRUE(app.online().room_refresh_asked());
  o.until_fetched(card);
  // until_fetched also returns when no fetch ever started, so it is this count that proves the
  // click led to one.
  EXPECT_EQ(lobby_requests(service), 2u);
}

TEST(lobby_card, AFailureKeepsTheRowsAndAnEmptyListSaysSo) {
  // Held by pointer so that the service can be ended in the middle of the test while the
  // application goes on.
  auto service = std::make_unique<FakeOnlineService>(std::vector<FakeAnswer>{
      {"GET", kLobbyPath, 200, "{\"matches\":[" + match_json("Ana", "AB12", 5, "") + "]}"}});
  ASSERT_TRUE(service->running());
  OnlineApp o("lobby-failure", service->address(kLobbyPath));
  ASSERT_TRUE(o.harness.ok());
  launcher::App& app = o.make();
  auto card = [&] { launcher::lobby_card(app.online(), 0, 860, true); };
  o.until_fetched(card);
  service.reset();  // nothing answers at that port any more
  // One millisecond past the default period of 3 s, so the next frame starts the fetch that fails.
  o.advance_ms(3001);
  o.frame(card);
  o.until_fetched(card);
  o.frame(card);
  EXPECT_TRUE(app.online().lobby_failed());
  EXPECT_TRUE(o.harness.item("Ana")) << "the old rows stay";
  EXPECT_FALSE(o.harness.item("Couldn't reach the online service."));

  // With nothing to show, the failure is said, and stays said while a requested fetch runs.
  app.online().lobby().clear();
  // Asks for a fetch without the clock having moved; the next frame starts it.
  app.online().refresh_lists();
  o.frame(card);
  EXPECT_TRUE(app.online().lobby_job().valid());
  EXPECT_TRUE(o.harness.item("Couldn't reach the online service."));
  EXPECT_FALSE(o.harness.item("Looking…"));
  o.until_fetched(card);
}

TEST(lobby_card, RowNotesAndButtons) {
  OnlineApp o("lobby-rows");
  ASSERT_TRUE(o.harness.ok());
  launcher::App& app = o.make();
  auto note = [](int waiting, const std::string& version, bool watching, int ping) {
    launcher::OpenMatch m;
    m.waiting = waiting;
    m.version = version;
    m.watching = watching;
    m.ping = ping;
    return launcher::lobby_note(m);
  };
  // Waiting is in seconds, cut down to whole minutes: 119 / 60 gives 1, and below 60 no time is
  // named. A ping of 0 is shown as a real value, while -1 means none. A match in progress leaves
  // its waiting time out, here 600.
  EXPECT_EQ(note(59, "", false, -1), "Waiting for a player");
  EXPECT_EQ(note(60, "", false, -1), "Waiting 1 min");
  EXPECT_EQ(note(119, "", false, -1), "Waiting 1 min");
  EXPECT_EQ(note(120, "", false, -1), "Waiting 2 min");
  EXPECT_EQ(note(600, "", true, 0), "Match in progress. Ping ~0 ms");
  EXPECT_EQ(note(0, "0.4.0", false, 40), "Waiting for a player. Ping ~40 ms. Version 0.4.0");
  EXPECT_EQ(note(0, "0.4.1", false, -1),
            "Waiting for a player. Version 0.4.1 (you have 0.4.0): both need the same version.");

  // Rows taken as if fetched just now, so that nothing is fetched.
  auto add = [&](const char* name, const char* version, bool watching) {
    launcher::OpenMatch m;
    m.name = name;
    m.code = name;
    m.version = version;
    m.watching = watching;
    app.online().lobby().push_back(m);
  };
  add("Same", "0.4.0", false);
  add("Newer", "0.4.1", false);
  add("Unstated", "", false);
  add("Running", "0.4.0", true);
  // Both marks are needed. The address is the one the fixture gave the application, so the card
  // sees no change of lobby, and the time is now, so no period has run out. Without them a fetch
  // could start and replace these rows.
  app.online().set_followed_lobby(onlinetest::kNowhere);
  app.online().set_lobby_time(app.now_ms());
  o.frame([&] { launcher::lobby_card(app.online(), 0, 860, true); });
  std::vector<const ui::DrawnItem*> list = buttons(o);
  // Ends the test on a wrong count, since the lines below index the list.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[0]->enabled);
  EXPECT_FALSE(list[1]->enabled) << "0.4.1 cannot join 0.4.0";
  EXPECT_TRUE(list[2]->enabled) << "an unstated version plays along";
  EXPECT_EQ(list[3]->label, "Watch");
  EXPECT_FALSE(list[3]->enabled) << "this game has no watch word";
  EXPECT_FALSE(app.online().lobby_job().valid());

  o.frame([&] { launcher::lobby_card(app.online(), 0, 860, false); });
  for (const ui::DrawnItem* b : buttons(o)) EXPECT_FALSE(b->enabled) << "no game can start";
}

// The fetch must not block drawing: each frame has to come back while the answer is still held,
// with the job under way and the waiting text shown.
TEST(lobby_card, FramesGoOnWhileTheServiceIsSlow) {
  // The service holds its answer until the test has drawn its frames.
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  testsupport::ScriptedHttpServer server;
  // 0x7F000001 is 127.0.0.1. Port 0 lets the system pick a free port, which Port() gives back for
  // the address below.
  ASSERT_TRUE(server.Start(0x7F000001, 0, [&](const std::string&) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a wake-up without cause and also a release that came before the wait
    // began, whose notification would otherwise be missed.
    released.wait(lock, [&] { return release; });
    const std::string body = "{\"matches\":[" + match_json("Slow", "SL01", 0, "") + "]}";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }));
  OnlineApp o("lobby-slow", "http://127.0.0.1:" + std::to_string(server.Port()) + kLobbyPath);
  ASSERT_TRUE(o.harness.ok());
  launcher::App& app = o.make();
  auto card = [&] { launcher::lobby_card(app.online(), 0, 860, true); };
  // Whatever the checks find, the held answer goes before the application object waits for its fetch.
  struct Release {
    std::function<void()> go;
    ~Release() { go(); }
  } release_at_end{[&] {
    {
      // The lock covers only the flag and is dropped before the notification, so the woken handler
      // can take the mutex at once.
      std::lock_guard<std::mutex> lock(mutex);
      release = true;
    }
    released.notify_all();
  }};
  for (int i = 0; i < 30; ++i) {
    o.frame(card);
    ASSERT_TRUE(app.online().lobby_job().valid());
    EXPECT_TRUE(o.harness.item("Looking…"));
  }
  // Runs again from the destructor at the end, where setting the flag a second time changes
  // nothing.
  release_at_end.go();
  o.until_fetched(card);
  o.frame(card);
  EXPECT_TRUE(o.harness.item("Slow"));
}

}  // namespace
