// The tools page over the test library: its TOOLS card's rows, a tool run over every set-up game
// with the stand-in game program (one, two or three at a time, stopped, skipped and failed), the
// page's picture, and a look over many scene folders that leaves the frames going.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "launcher/pages/tools_page.h"
#include "shared/png/png.h"
#include "tests/launcher/fake_library.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/scoped_variable.h"

namespace fs = std::filesystem;
using launchertest::FakeLibrary;
using launchertest::read_text;
using launchertest::write_text;

namespace {

// The stand-in's ways to end otherwise than at once with 0, which an earlier test in the same
// process may have left set, taken away for one test.
struct PlainEnding {
  testsupport::ScopedVariable signal{"FAKE_KESTRUNE_SIGNAL", nullptr};
  testsupport::ScopedVariable exit{"FAKE_KESTRUNE_EXIT", nullptr};
  testsupport::ScopedVariable write{"FAKE_KESTRUNE_WRITE", nullptr};
  testsupport::ScopedVariable sleep{"FAKE_KESTRUNE_SLEEP_MS", nullptr};
};

// The set-up games of the test library with their own program: seven.
constexpr int kSetUp = 7;

launcher::Tool run_tool(int parallel) {
  launcher::Tool tool;
  tool.name = "Run everything";
  tool.description = "Each game once.";
  tool.button = "Run";
  tool.arguments = {"--self-check", "--quiet"};
  tool.parallel = parallel;
  tool.expected_code = FakeLibrary::kToolNothingToDo;
  return tool;
}

// Steps the run until it ends; the most games that ran at once after a step.
size_t run_to_end(launcher::App& app) {
  size_t most = 0;
  while (app.runs.tool) {
    app.tool_step();
    most = std::max(most, app.runs.tool_running.size());
    std::this_thread::yield();
  }
  return most;
}

size_t count_of_looking(const testsupport::LauncherHarness& harness) {
  size_t n = 0;
  for (const ui::DrawnItem& item : harness.items()) n += item.label == "Looking…";
  return n;
}

// A picture of a few colour bands, as a saved scene's.
void write_scene_picture(const fs::path& path, uint32_t width, uint32_t height, uint32_t colour) {
  fs::create_directories(path.parent_path());
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width / 3; ++x) pixels[y * width + x] = 0xff2080f0u;
  }
  port::WritePng(path.string(), pixels.data(), width, height);
}

}  // namespace

TEST(tools, ParallelRunsKeepThatManyGamesGoing) {
  const PlainEnding plain;
  for (int parallel : {0, 1, 3}) {
    testsupport::ScopedVariable sleep("FAKE_KESTRUNE_SLEEP_MS", "50");
    FakeLibrary fake("tools-parallel-" + std::to_string(parallel));
    auto app = fake.make_app();
    const launcher::Tool tool = run_tool(parallel);
    const int checks = fake.quick_checks.load();
    app->tool_start(tool);
    // The checks the workers made say which games run; no disc is checked again.
    EXPECT_EQ(fake.quick_checks.load(), checks);
    EXPECT_EQ(app->runs.tool_total, kSetUp);
    app->tool_step();
    const size_t at_once = static_cast<size_t>(std::max(parallel, 1));
    EXPECT_EQ(app->runs.tool_running.size(), at_once);
    EXPECT_EQ(app->runs.tool_queue.size(), static_cast<size_t>(kSetUp) - at_once);
    // The first started is the first of the launcher's order.
    EXPECT_EQ(app->settings.slots[app->runs.tool_running.front().first]->id, "storm");
    EXPECT_NE(launcher::tool_note(app->runs, tool).find("0 of 7 games · Storm Fighters"), std::string::npos);
    EXPECT_EQ(run_to_end(*app), at_once);
    EXPECT_EQ(app->runs.tool_result, "Done: 7 of 7 games");
    EXPECT_EQ(app->runs.last_tool, &tool);
    EXPECT_EQ(launcher::tool_note(app->runs, tool), "Each game once.\nDone: 7 of 7 games");
  }
}

TEST(tools, EachGameRunsInItsFolderWithTheToolsWordsAndLog) {
  const PlainEnding plain;
  FakeLibrary fake("tools-words");
  auto app = fake.make_app();
  const launcher::Tool tool = run_tool(2);
  app->tool_start(tool);
  run_to_end(*app);
  const std::string record = read_text(fake.scratch / "record.txt");
  EXPECT_NE(record.find("cwd\t" + fake.game_folder("blade").string() + "\n"), std::string::npos);
  EXPECT_NE(record.find("arg\t--self-check\narg\t--quiet\n"), std::string::npos);
  EXPECT_EQ(record.find("cwd\t" + fake.game_folder("rivals").string()), std::string::npos);
  EXPECT_EQ(record.find("cwd\t" + fake.game_folder("lost").string()), std::string::npos);
  EXPECT_EQ(record.find("cwd\t" + fake.game_folder("broken").string()), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(fake.game_folder("storm") / "logs" / "tool.log"));
}

TEST(tools, SkippedFailedAndStoppedRunsSayWhatHappened) {
  const PlainEnding plain;
  struct Case {
    const char* exit;
    const char* result;
  };
  const Case cases[] = {
      {"3", "Done: 0 of 0 games"},
      {"1", "Done: 0 of 7 games (7 could not be done: each one's logs/tool.log says why)"},
  };
  for (const Case& c : cases) {
    testsupport::ScopedVariable code("FAKE_KESTRUNE_EXIT", c.exit);
    FakeLibrary fake(std::string("tools-exit-") + c.exit);
    auto app = fake.make_app();
    const launcher::Tool tool = run_tool(3);
    app->tool_start(tool);
    run_to_end(*app);
    EXPECT_EQ(app->runs.tool_result, c.result);
  }

  // A game whose program went away after the run started could not be started.
  FakeLibrary fake("tools-stop");
  auto app = fake.make_app();
  const launcher::Tool tool = run_tool(2);
  app->tool_start(tool);
  app->tool_step();
  ASSERT_EQ(app->runs.tool_running.size(), 2u);
  app->runs.tool_queue.clear();  // what Stop does
  run_to_end(*app);
  EXPECT_EQ(app->runs.tool_result, "Done: 2 of 7 games");
  fs::remove(fake.bin() / "blade-kestrune");
  app->tool_start(tool);
  EXPECT_EQ(app->runs.tool_total, kSetUp);
  EXPECT_EQ(app->runs.tool_result, "");
  fake.now = fake.now + 10;  // past the program look's two seconds
  run_to_end(*app);
  EXPECT_EQ(app->runs.tool_result, "Done: 6 of 7 games (1 could not be done: each one's logs/tool.log says why)");
}

TEST(tools, TheCardShowsRunsAndFilesFoundBesideTheLauncher) {
  const PlainEnding plain;
  testsupport::LauncherHarness harness(900, 1200);
  ASSERT_TRUE(harness.ok());
  FakeLibrary fake("tools-card");
  auto app = fake.make_app();
  auto body = [&] {
    app->tool_step();
    app->tools_card(ui::px(860));
  };
  harness.frame(body);
  ASSERT_TRUE(harness.item("TOOLS"));
  EXPECT_TRUE(harness.item("Check"));
  EXPECT_FALSE(harness.item("Manual"));  // manual.html is not beside the launcher
  write_text(fake.scratch / "Resources" / "manual.html", "<html></html>");
  harness.frame(body);
  EXPECT_TRUE(harness.item("Manual"));
  EXPECT_TRUE(harness.item("Open"));

  // Long enough that the run is still going when Stop is pressed, three frames later.
  testsupport::ScopedVariable sleep("FAKE_KESTRUNE_SLEEP_MS", "1000");
  const ui::DrawnItem* check = harness.item("Check");
  widgettest::Input input(harness);
  input.click(check->x + check->w / 2, check->y + check->h / 2, body);
  ASSERT_EQ(app->runs.tool, &fake.library.tools[0]);
  harness.frame(body);
  const ui::DrawnItem* stop = harness.item("Stop");
  ASSERT_TRUE(stop);
  EXPECT_NE(harness.item("0 of 7 games · Storm Fighters · Storm Fighters 2"), nullptr);
  input.click(stop->x + stop->w / 2, stop->y + stop->h / 2, body);
  EXPECT_TRUE(app->runs.tool_queue.empty());
  harness.frame(body);
  if (app->runs.tool) {
    EXPECT_TRUE(harness.item("Finishing..."));
  }
  while (app->runs.tool) harness.frame(body);
  EXPECT_NE(app->runs.tool_result.find("Done: "), std::string::npos);

  // A library whose only tool is a missing file draws nothing, not even the heading.
  fake.library.tools = {fake.library.tools[1]};
  fake.library.tools[0].file = "gone.html";
  harness.frame(body);
  EXPECT_TRUE(harness.items().empty());
}

// The whole page in a picture, for a look; a look over 500 scene folders leaves the frames going.
TEST(tools, ThePageDrawsWhileALookGoesThroughManyScenes) {
  testsupport::LauncherHarness harness(900, 1500);
  ASSERT_TRUE(harness.ok());
  FakeLibrary fake("tools-page");
  write_text(fake.bin() / fake.library.scene_viewer, "<html><body></body></html>");
  write_text(fake.bin() / "manual.html", "<html></html>");
  // The look's replay finder waits for the test, so the frames drawn meanwhile are known to be
  // drawn while it runs.
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  auto finder = fake.library.replay_finder;
  fake.library.replay_finder = [&, finder](const fs::path& folder) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return release; });
    return finder(folder);
  };
  const fs::path scenes = fake.game_folder("storm") / "saves" / "exports" / "scenes";
  for (int i = 0; i < 500; ++i) {
    write_text(scenes / ("scene-" + std::to_string(i)) / "scene.json",
               R"({"kind": "clip", "frames": 90, "fps": 0})");
    // The first six have pictures of the three shapes the box treats apart, and are the newest, so
    // that they are the rows shown; the others have none.
    if (i >= 6) continue;
    const uint32_t sizes[][2] = {{64, 22}, {22, 32}, {32, 24}};
    const fs::path folder = scenes / ("scene-" + std::to_string(i));
    write_scene_picture(folder / "picture.png", sizes[i % 3][0], sizes[i % 3][1], 0xff000000u | (0x30u * i) << 8 | 0x40u);
    fs::last_write_time(folder / "scene.json", fs::file_time_type::clock::now() + std::chrono::minutes(1 + i));
  }
  write_text(fake.game_folder("kestrune") / "exports" / "stages" / "roof" / "stage.json",
             R"({"kind": "stage", "stage": "Roof"})");
  auto app = fake.make_app();
  app->window = SDL_RenderGetWindow(harness.renderer());
  auto body = [&] {
    app->saved_step();
    app->tools_page(ui::px(860));
  };
  for (int frame = 0; frame < 3; ++frame) {
    harness.frame(body);
    EXPECT_EQ(count_of_looking(harness), 2u);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  changed.notify_all();
  app->keepsakes.look_job.wait();
  harness.frame(body);
  EXPECT_TRUE(app->keepsakes.looked);
  EXPECT_EQ(app->keepsakes.scenes.size(), 501u);
  EXPECT_TRUE(harness.item("6 of 501 shown"));
  EXPECT_TRUE(harness.item("REPLAYS"));
  EXPECT_TRUE(harness.item("COVERS"));
  EXPECT_TRUE(harness.item("Manual"));
  harness.frame(body);
  if (const char* tmp = std::getenv("TEST_TMPDIR")) {
    EXPECT_TRUE(harness.save_png(std::string(tmp) + "/tools-page.png"));
  }
}
