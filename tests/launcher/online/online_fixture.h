// An application object with this game's description and a harness to draw its online cards in,
// with the lobby pointed at loopback so that nothing leaves the machine.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "launcher/app/app.h"
#include "launcher/online/host_join_card.h"
#include "launcher/online/invitation_cards.h"
#include "launcher/online/join_code.h"
#include "launcher/online/library_online_page.h"
#include "launcher/online/lobby_card.h"
#include "launcher/online/online_page.h"
#include "launcher/online/online_room.h"
#include "launcher/online/room_card.h"
#include "launcher/online/room_player_row.h"
#include "launcher/online/you_card.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace onlinetest {

// Nothing listens on port 9 of loopback: a fetch that starts by mistake fails at once.
inline const std::string kNowhere = "http://127.0.0.1:9/v1/lobby/kestrune?protocol=6003";

struct OnlineApp {
  OnlineApp(const std::string& name, const std::string& lobby_address = kNowhere, int width = 900, int height = 1300)
      : tree(name), harness(width, height) {
    tree.description.online.lobby_address = lobby_address;
    tree.description.online.room_address = "";
    tree.description.community_link = "";
  }

  // Makes the application object (after any settings the test wrote), with the window focused.
  launcher::App& make() {
    app = tree.make();
    launchertest::AppTree::settle(*app);
    app->focus = [this] { return focused; };
    return *app;
  }

  // One frame of body at the top left of the harness's window.
  void frame(const std::function<void()>& body) {
    harness.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      body();
    });
  }

  // Frames of body until the lobby's fetch has been taken (the service answers on its own time).
  void until_fetched(const std::function<void()>& body) {
    for (int i = 0; i < 2000; ++i) {
      frame(body);
      if (!app->online().lobby_job().valid()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void advance_ms(double ms) { tree.now = tree.now.load() + ms / 1000.0; }

  launchertest::AppTree tree;
  std::unique_ptr<launcher::App> app;
  testsupport::LauncherHarness harness;
  bool focused = true;
};

}  // namespace onlinetest
