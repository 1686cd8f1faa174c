// The waiting room's tests: an online application object whose room address points at a loopback
// stand-in service (or nowhere), with a checked disc so that the game can start, a chime counter, and
// answers that a test hands to the follower as if a check-in had brought them.
#pragma once

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/app.h"
#include "shared/service/http_client.h"
#include "tests/launcher/online/online_fixture.h"
#include "tests/support/fake_online_service.h"

namespace roomtest {

// Nothing listens on port 9 of loopback: a check-in that starts there fails at once.
inline const std::string kNowhereRoom = "http://127.0.0.1:9/v1/room";

inline launcher::RoomPlayer player(const std::string& id, const std::string& name, bool asks = false) {
  launcher::RoomPlayer p;
  p.id = id;
  p.name = name;
  p.games = {"kestrune"};
  p.asks = asks;
  return p;
}

inline launcher::Invitation invitation(const std::string& code, const std::string& from, const std::string& name,
                                bool ask = false) {
  launcher::Invitation i;
  i.code = code;
  i.from = from;
  i.name = name;
  i.game = "kestrune";
  i.title = "Kestrune";
  i.ask = ask;
  return i;
}

struct RoomApp : onlinetest::OnlineApp {
  explicit RoomApp(const std::string& name, const std::string& room = kNowhereRoom, int width = 900,
                   int height = 1300)
      : OnlineApp(name, onlinetest::kNowhere, width, height) {
    tree.description.online.room_address = room;
  }

  // Makes the application object with settings text for launcher.ini (a checked disc by default).
  launcher::App& make_with(const std::string& settings = "[game]\ndisc = /games/kestrune.cue\n") {
    launchertest::write_text(tree.home() / "launcher.ini", settings);
    launcher::App& app = make();
    app.online().set_chime([this] { ++chimes; });
    return app;
  }

  // The follower's step as the page dispatch takes it.
  void step(bool on = true) { app->follow_room(on && !app->any_running()); }

  // Steps until the check-in under way has been taken (the service answers in its own time).
  void until_answered(bool on = true) {
    for (int i = 0; i < 4000 && app->online().room_job().valid(); ++i) {
      if (app->online().room_job().wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) break;
    }
    step(on);
  }

  // Hands the follower an answer in place of the check-in's; taken at the next step.
  void answer_with(launcher::Room room) {
    if (app->online().room_job().valid()) app->online().room_job().wait();
    std::promise<launcher::Room> promise;
    promise.set_value(std::move(room));
    app->online().room_job() = promise.get_future();
  }

  // Enters the room (its first check-in fails at once on port 9) and takes an answer.
  void enter_with(const launcher::Room& room) {
    step();
    answer_with(room);
    step();
  }

  int chimes = 0;
};

// The requests to a path (without query) that the service has seen, after the launcher's own
// posts on threads of their own have ended.
inline std::vector<FakeRequest> requests_to(const FakeOnlineService& service, const std::string& path) {
  launcher::join_detached_posts();
  std::vector<FakeRequest> found;
  for (const FakeRequest& r : service.requests()) {
    if (r.path == path) found.push_back(r);
  }
  return found;
}

inline launcher::Room answered_room() {
  launcher::Room room;
  room.ok = true;
  room.id = "me1";
  return room;
}

}  // namespace roomtest
