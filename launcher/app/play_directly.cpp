/*
 * Runs one game from start to finish and turns the way it ended into an exit status.
 * play_from_options prepares the folders and hands over to play_directly, which loads the
 * settings, refuses a disc that fails its check, starts the process and blocks until it ends. A
 * power request from the run is acted on first; otherwise a code other than 0 goes to report_end,
 * which builds its message from exit_summary and exit_explanation.
 */
#include "launcher/app/play_directly.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "launcher/app/data_folder.h"
#include "launcher/app/game_args.h"
#include "launcher/app/game_logs.h"
#include "launcher/app/game_process.h"
#include "launcher/app/host_services.h"
#include "launcher/app/language.h"
#include "launcher/app/play.h"
#include "launcher/library/disc_check.h"
#include "launcher/pages/menu_buttons.h"
#include "shared/service/percent_encoding.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"

#ifndef KESTRUNE_ISSUE_TRACKER
// A build may define its own tracker; issue_address_at appends a path straight to it, so it must
// not end in a slash.
#define KESTRUNE_ISSUE_TRACKER "https://github.com/kestrune/kestrune-recomp"
#endif

namespace launcher {
namespace fs = std::filesystem;

namespace {

// Short enough that the launcher ends well within 150 ms of the game, which whoever started it may
// be waiting on; a flag read costs nothing.
constexpr auto kPoll = std::chrono::milliseconds(50);

// What the reason word of a "recomp stop: " line is about.
const char* subject_of(const std::string& reason) {
  // The first prefix that matches wins, tested only at the start of the reason: "d3d:x" gives "its
  // graphics", and a reason with no entry falls through to "it". The subjects stay English here;
  // exit_explanation translates them.
  static constexpr std::pair<const char*, const char*> kSubjects[] = {
      {"dsound:", "its sound"},
      {"audio", "its sound"},
      {"d3d", "its graphics"},
      {"input:", "the controllers"},
      {"memory:", "its memory"},
      {"kernel:", "the Xbox system it runs on"},
      {"xapi:", "the Xbox system it runs on"},
      {"import:", "the Xbox system it runs on"},
      {"save", "its saves"},
      {"file", "reading the game's files"},
  };
  for (const auto& [prefix, subject] : kSubjects) {
    if (reason.rfind(prefix, 0) == 0) return subject;
  }
  return "it";
}

// The cases are negated signal numbers as macOS counts them: -11 is a segmentation fault and -10 a
// bus error, so they share a text. The leading space is part of the text, because exit_explanation
// puts it straight after "crashed".
const char* crash_detail(int32_t code) {
  switch (code) {
    case -11:
    case -10:
      return " (a bad memory access)";
    case -9:
      return " (it was killed, perhaps by the system for using too much memory)";
    case -6:
      return " (it gave up on an error)";
    case -4:
      return " (an instruction it couldn't run)";
    case -8:
      return " (a bad calculation)";
    default:
      return "";
  }
}

void wait_for(const GameProcess& game) {
  while (game.running()) std::this_thread::sleep_for(kPoll);
}

// The report of a run that ended badly, and the box that offers to report it or show its log.
int32_t report_end(const std::string& title, int32_t code, const fs::path& game_folder) {
  const auto [kept, reason] = keep_stopped_log(game_folder);
  const std::string summary = exit_summary(title, code, reason);
  std::string message = summary + ".";
  const std::string explanation = exit_explanation(code, reason);
  if (!explanation.empty()) message += "\n\n" + explanation;
  if (!kept.empty()) {
    message += "\n\n" + std::string(recomp::i18n::Tr(
                            "To report it, open an issue on GitHub, say what you were doing, and attach this run's log:")) +
               "\n" + kept;
  }
  std::fprintf(stderr, "%s\n", message.c_str());

  std::vector<recomp::sdl::BoxButton> buttons{{1, recomp::i18n::Tr("Report on GitHub"), false, false}};
  // The log button exists only with a kept log, so answer 2 below never meets an empty path.
  if (!kept.empty()) buttons.push_back({2, recomp::i18n::Tr("Show the log"), false, false});
  buttons.push_back({0, recomp::i18n::Tr("Close"), true, true});
  const int chosen = recomp::sdl::AskButtons(0x10, title.c_str(), message.c_str(), buttons);
  if (chosen == 1) recomp::sdl::OpenUrl(issue_address(summary).c_str());
  if (chosen == 2) recomp::sdl::OpenUrl(file_url(fs::path(kept).parent_path().string()).c_str());
  return code;
}

}  // namespace

// Ends without a full stop, because the same text becomes the title of an issue; report_end adds
// the stop for its message.
std::string exit_summary(const std::string& title, int32_t code, const std::string& reason) {
  if (reason.empty()) return recomp::i18n::TrFormat("{} stopped with code {}", {title, std::to_string(code)});
  return recomp::i18n::TrFormat("{} stopped with code {} ({})", {title, std::to_string(code), reason});
}

// The reason is looked at before the code, so a run that named its reason is never described as a
// crash. With no reason, -1 to -63 count as crashes: -11 gets a detail, -5 the bare sentence, and
// 3 an empty string.
std::string exit_explanation(int32_t code, const std::string& reason) {
  if (reason == "gpu:no-driver") {
    return recomp::i18n::Tr(
        "This Mac's graphics have no Metal support, which the game needs to draw. It needs macOS on a Mac with Metal "
        "graphics.");
  }
  if (!reason.empty()) {
    return recomp::i18n::TrFormat(
        "The game met something in {} that this version can't handle yet, so it closed itself rather than go on "
        "wrong. It's a bug in the port, not in your copy of the game.",
        {recomp::i18n::Tr(subject_of(reason))});
  }
  if (code >= -63 && code <= -1) {
    const char* detail = crash_detail(code);
    return recomp::i18n::TrFormat("The game crashed{}. It's a bug in the port, not in your copy of the game.",
                                  {*detail ? recomp::i18n::Tr(detail) : ""});
  }
  return {};
}

std::string issue_address_at(const std::string& tracker, const std::string& summary) {
  // Unencoded, an & or # in the summary would cut the title short in the query.
  return tracker + "/issues/new?title=" + percent_encoded(summary, "");
}

std::string issue_address(const std::string& summary) { return issue_address_at(KESTRUNE_ISSUE_TRACKER, summary); }

int play_directly(const std::string& id, const std::vector<std::string>& options) {
  const std::vector<Target> games = the_games();
  if (games.empty()) return 1;
  Target game = games.front();
  for (const Target& candidate : games) {
    // There is no break: of two equal identifiers the last is played, and with no match the first
    // game stays.
    if (candidate.id == id) game = candidate;
  }
  const Description& description = *game.description;

  recomp::Ini ini(data_home() / "launcher.ini");
  ini.load();
  use_language(ini);
  use_menu_settings(ini);

  if (description.needs_file) {
    const std::string stored = ini.get(game.section, description.file_key ? description.file_key : "");
    FileCheck check;
    if (!stored.empty() && description.check) check = description.check(stored_path(stored).string());
    if (check.state == 2) {
      // A disc that was chosen and refused says why; one never chosen says how to choose it.
      const bool refused = !stored.empty() && !check.message.empty();
      const std::string text =
          refused ? recomp::i18n::TrFormat("The chosen disc was refused: {} Open the launcher (without --play) to "
                                           "choose your game disc.",
                                           {shown_check_message(check)})
                  : std::string(description.file_not_set_up ? description.file_not_set_up : "");
      show_message(0x40, game.title, text);
      return 1;
    }
  }
  // This comes before the start, since the rotation moves the last run's game.log aside and the
  // new run logs under that same name.
  prepare_game_folder(description, game.folder);

  std::vector<std::string> arguments = arguments_for(ini, game);
  arguments.insert(arguments.end(), options.begin(), options.end());
  const fs::path ini_folder = ini.path().parent_path();
  // Only a run started with the request file exported may ask for a restart or shut-down.
  const bool power_armed = ini.get("launcher", "power_menu") == "1";
  // The result is dropped on purpose: a request left from before must not pass for this run's when
  // it is read after the end.
  take_power_request(ini_folder);

  GameProcess process;
  std::string error;
  if (!process.start(program_path(game.program), arguments, game.folder, error, game.folder / "logs" / "game.log")) {
    show_message(0x10, game.title, error);
    return 1;
  }
  wait_for(process);

  const Power request = take_power_request(ini_folder);
  // An armed request wins over the exit code: the result is 0 and no report appears, even if
  // carrying it out fails. An unarmed one is ignored and the code decides.
  if (request != Power::none && power_armed) {
    if (!power(request, error)) show_message(0x10, "Kestrune", error);
    return 0;
  }
  const int32_t code = process.exit_code();
  if (code == 0) return 0;
  return report_end(game.title, code, game.folder);
}

// An empty result means --play wasn't asked for and SDL is left alone; both other paths shut SDL
// down before returning a status.
std::optional<int> play_from_options(const Options& options) {
  if (!options.play) return std::nullopt;
  if (!prepare_folders(options.screenshot.empty())) {
    SDL_Quit();
    return 1;
  }
  const int result = play_directly(options.game, options.passed_on);
  SDL_Quit();
  return result;
}

}  // namespace launcher
