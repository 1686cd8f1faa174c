// An application object over a scratch tree: a launcher folder holding the stand-in game program,
// a data home, a manual clock, and a description whose check a test holds at a gate.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/app.h"
#include "shared/settings/feature_list.h"
#include "tests/launcher/launcher_scratch.h"
#include "tests/support/fake_game.h"

namespace launchertest {

// Checks that wait until the test lets them through (one at a time, or all), or until the App they
// belong to is being destroyed. Folders and paths ending in ".bad" are refused.
class CheckGate {
 public:
  launcher::FileCheck check(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++running_;
    most_ = std::max(most_, running_);
    changed_.notify_all();
    // The App's stop flag cannot notify this wait, so it is looked at every millisecond.
    while (!open_ && passes_ == 0 && !(app_ && app_->stopping())) changed_.wait_for(lock, std::chrono::milliseconds(1));
    if (passes_ > 0) --passes_;
    --running_;
    ++done_;
    changed_.notify_all();
    return judged(path);
  }

  // What the stand-in check says of a path: folders and names ending in ".bad" are refused.
  static launcher::FileCheck judged(const std::string& path) {
    launcher::FileCheck result;
    std::error_code ec;
    const bool bad = (path.size() >= 4 && path.compare(path.size() - 4, 4, ".bad") == 0) ||
                     std::filesystem::is_directory(path, ec);
    result.state = bad ? 2 : 0;
    result.message = "checked " + path;
    return result;
  }

  void watch(const launcher::App* app) {
    std::lock_guard<std::mutex> lock(mutex_);
    app_ = app;
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void pass_one() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++passes_;
    changed_.notify_all();
  }
  // Waits until `running` checks are inside and `done` have finished.
  void wait_for(int running, int done) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return running_ == running && done_ == done; });
  }
  int most() {
    std::lock_guard<std::mutex> lock(mutex_);
    return most_;
  }
  int done() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const launcher::App* app_ = nullptr;
  bool open_ = false;
  int passes_ = 0;
  int running_ = 0, most_ = 0, done_ = 0;
};

class AppTree {
 public:
  explicit AppTree(const std::string& name, bool with_program = true) : scratch(name) {
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(home());
    if (with_program) testsupport::PlaceFakeGame(bin().string());
    ::unsetenv("RECOMP_UPDATE_RELEASES");
    ::unsetenv("RECOMP_MESSAGES");
    ::unsetenv("APPIMAGE");
    ::setenv("FAKE_KESTRUNE_FEATURES", (scratch / "features.txt").c_str(), 1);
    ::setenv("FAKE_KESTRUNE_RECORD", (scratch / "record.txt").c_str(), 1);
    description = launcher::describe();
    description.look = 0;
    description.check = [this](const std::string& path) {
      if (gated) return gate.check(path);
      ++quick_checks;
      return CheckGate::judged(path);
    };
  }

  std::filesystem::path bin() const { return scratch / "bin"; }
  std::filesystem::path home() const { return scratch / "home"; }

  void write_features(const std::vector<recomp::FeatureInfo>& features, const std::string& note = "") {
    std::string text = recomp::FeatureListText(features);
    if (!note.empty()) text = recomp::FeatureListNote(note) + text;
    write_text(scratch / "features.txt", text);
  }

  // Games of the given ids, each with its own folder below the data home.
  void games(const std::vector<std::string>& ids) {
    targets.clear();
    for (const std::string& id : ids) {
      launcher::Target t;
      t.description = &description;
      t.id = id;
      t.title = id;
      t.program = "kestrune";
      t.section = id.empty() ? "game" : "game." + id;
      t.folder = home() / (id.empty() ? "game" : id);
      targets.push_back(t);
    }
  }

  std::unique_ptr<launcher::App> make(const launcher::Library* library = nullptr) {
    launcher::AppSetup setup;
    setup.description = &description;
    setup.library = library;
    setup.games = targets;
    setup.launcher_folder = bin();
    setup.data_home = home();
    setup.clock = [this] { return now.load(); };
    setup.releases_repository = "owner/name";
    setup.feed_address = "https://feed.invalid/feed.json";
    auto app = std::make_unique<launcher::App>(std::move(setup));
    gate.watch(app.get());
    return app;
  }

  // Waits until no slot's check runs on a worker.
  static void settle(const launcher::App& app) {
    for (const auto& slot : app.settings.slots) {
      while (slot->checking.load()) std::this_thread::yield();
    }
  }

  std::string launcher_ini() const { return read_text(home() / "launcher.ini"); }

  Scratch scratch;
  launcher::Description description;
  std::vector<launcher::Target> targets;
  CheckGate gate;
  bool gated = false;
  std::atomic<int> quick_checks{0};
  std::atomic<double> now{100.0};
};

}  // namespace launchertest
