// What the players kept of their games: the saved scenes and kept matches the last look found, the
// pictures shown for them, the scene page being written and the replay being exported, with the
// background jobs that look and write.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher/app/game_runs.h"
#include "launcher/app/game_settings.h"
#include "launcher/library/library.h"
#include "launcher/library/saved_things.h"

namespace launcher {

// One saved scene of a game, one kept match, what a look found and what opening a scene wrote.
struct SavedScene {
  size_t slot = 0;
  recomp::scenes::Saved saved;
};
struct SavedReplay {
  size_t slot = 0;
  std::filesystem::path path;
  std::string detail;
  int64_t time = 0;  // seconds since 1970
  bool watchable = false;
};
struct SavedThings {
  std::vector<SavedScene> scenes;
  std::vector<SavedReplay> replays;
};
struct OpenedScene {
  std::filesystem::path page;
  std::string error;  // empty when the page was written
};

class Keepsakes {
 public:
  using ReplayFinder = std::function<std::vector<KeptMatch>(const std::filesystem::path&)>;
  static constexpr uint64_t kLookEveryMs = 5000;

  // The App's window, library and clock are read where they stand, as tests swap them.
  Keepsakes(const GameSettings& settings, const GameRuns& runs, const Library* const& library,
            const std::filesystem::path& launcher_folder, SDL_Window* const& window,
            const std::function<uint64_t()>& ticks)
      : settings_(settings), runs_(runs), library_(library), launcher_folder_(launcher_folder), window_(window),
        ticks_(ticks) {}
  Keepsakes(const Keepsakes&) = delete;
  Keepsakes& operator=(const Keepsakes&) = delete;

  const Library* library() const { return library_; }
  const std::filesystem::path& launcher_folder() const { return launcher_folder_; }
  // Milliseconds of the App's clock, else SDL's.
  uint64_t now_ms() const;

  // The background jobs (launcher/library/saved_things.cpp, scene_page.cpp): copies in, one result out.
  void saved_look();
  // The frame's step: takes what a finished job found or wrote.
  void saved_step();
  void open_scene(const recomp::scenes::Saved& scene);
  static SavedThings saved_look_job(const std::vector<std::pair<size_t, std::filesystem::path>>& places, bool scan,
                                    const ReplayFinder& finder, const std::shared_ptr<JobWake>& wake);
  static OpenedScene open_scene_job(const std::filesystem::path& template_path, const std::filesystem::path& scene,
                                    const std::shared_ptr<JobWake>& wake);

  // A scene's picture as a texture, made at its first drawing; null without one.
  SDL_Texture* scene_picture(const std::string& path);
  // Where the export of a kept match writes its video.
  static std::filesystem::path replay_video(const std::filesystem::path& file);
  void clear_export();

  // The tools page's game chooser and its two "Show all" flags.
  std::string saved_game;
  bool show_all_scenes = false;
  bool show_all_matches = false;
  // Saved scenes and kept matches of the last look, the pictures shown, the scene being opened.
  std::vector<SavedScene> scenes;
  std::vector<SavedReplay> matches;
  bool looked = false;
  uint64_t last_look = 0;
  std::map<std::string, SDL_Texture*> scene_pictures;  // freed with the renderer
  std::filesystem::path opening;
  std::string open_error;
  // The replays card's started game and the one export.
  long match_slot = -1;
  long export_slot = -1;
  std::filesystem::path export_match, export_video;
  int export_percent = 0;
  uint64_t export_polled = 0;
  std::map<std::filesystem::path, bool> videos_known;

 private:
  const GameSettings& settings_;
  const GameRuns& runs_;
  const Library* const& library_;
  const std::filesystem::path& launcher_folder_;
  SDL_Window* const& window_;
  const std::function<uint64_t()>& ticks_;

 public:
  // The jobs, last: the part closes their wake-up, then waits for each as it goes.
  std::shared_ptr<JobWake> job_wake = std::make_shared<JobWake>();
  std::future<SavedThings> look_job;
  std::future<OpenedScene> open_job;

 private:
  struct ClosingJobs {
    std::shared_ptr<JobWake> wake;
    ~ClosingJobs() { wake->close(); }
  };
  ClosingJobs closing_jobs_{job_wake};
};

}  // namespace launcher
