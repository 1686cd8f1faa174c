// Frames of the Online tab at 1280x720 with a 20-match lobby, while the service takes 2 s to
// answer the next fetch: the fetch runs on its job, so no frame waits for it. Goal: no frame over
// 16 ms (the "longest_ms" counter); whole_frame/1 adds the software renderer's pixels. Run with --benchmark_min_time=3 so the answer comes
// within the run.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "launcher/app/app.h"
#include "launcher/online/online_page.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/scripted_http_server.h"

namespace {

std::string twenty_matches() {
  std::string list;
  for (int i = 0; i < 20; ++i) {
    list += std::string(i ? "," : "") + R"({"game":"kestrune","code":"C)" + std::to_string(i) + R"(","name":"Player )" +
            std::to_string(i + 1) + R"(","waiting":)" + std::to_string(i * 45) + R"(,"version":")" +
            (i % 5 == 4 ? "0.4.1" : "0.4.0") + R"(","ping":)" + std::to_string(20 + i) + "}";
  }
  return "{\"matches\":[" + list + "]}";
}

void BM_OnlinePageWhileTheServiceIsSlow(benchmark::State& state) {
  const std::string body = twenty_matches();
  testsupport::ScriptedHttpServer server;
  const bool listening = server.Start(0x7F000001, 0, [&](const std::string&) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  });
  testsupport::LauncherHarness harness(1280, 720, 1.0f);
  if (!listening || !harness.ok()) {
    state.SkipWithError("no loopback server or no offscreen renderer");
    return;
  }
  launchertest::AppTree tree("bench-online-page");
  tree.description.online.lobby_address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/v1/lobby/kestrune";
  tree.description.online.room_address = "";
  auto app = tree.make();
  app->focus = [] { return true; };
  app->online().lobby() = launcher::read_matches(body);
  app->online().set_followed_lobby(tree.description.online.lobby_address);
  app->online().set_lobby_time(0);  // the first frame starts the slow fetch
  const bool whole = state.range(0) != 0;
  harness.frame([&] { launcher::single_online_page(app->online(), 1240); });
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (whole) {
      harness.frame([&] { launcher::single_online_page(app->online(), 1240); });
    } else {
      // The page's own cost: Dear ImGui's new frame through its render, without the pixels.
      ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("##online", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      launcher::single_online_page(app->online(), 1240);
      ImGui::End();
      ImGui::Render();
    }
    longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["longest_ms"] = longest;
  state.counters["fetch_running"] = app->online().lobby_job().valid() ? 1 : 0;
  state.counters["rows"] = static_cast<double>(app->online().lobby().size());
}
BENCHMARK(BM_OnlinePageWhileTheServiceIsSlow)->ArgName("whole_frame")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
