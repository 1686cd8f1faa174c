// The launcher's entry: the command line, the data folder, then the launcher's window and its loop.
#include <SDL.h>

#include <optional>

#include "launcher/app/command_line.h"
#include "launcher/app/data_folder.h"
#include "launcher/app/event_loop.h"
#include "launcher/app/play_directly.h"

int main(int argc, char** argv) {
  const launcher::Options options = launcher::parse_options(argc, argv);
  if (options.help) {
    launcher::print_usage(argv[0]);
    return 0;
  }
  // --play starts the game without the launcher's window.
  if (const std::optional<int> played = launcher::play_from_options(options)) return *played;
  SDL_SetHint(SDL_HINT_APP_NAME, "Kestrune");
  if (!launcher::prepare_folders(options.screenshot.empty())) {
    SDL_Quit();
    return 1;
  }
  return launcher::run_launcher(options);
}
