/*
 * Builds the constant record that describes this one game to the launcher, and turns a launch into
 * the game program's command line. describe() builds the record once, from the build's service
 * address and the environment, and hands out the same one afterwards. The record stores
 * disc_arguments, check_disc and find_extra_disc as functions to be called later, so building it
 * touches no disc. The toggles' keys tie the two halves together: disc_arguments asks for them by
 * the same names.
 */
#include "launcher/library/description.h"

#include <cstdlib>
#include <cstring>

#include "shared/input/binding_table.h"

#ifndef KESTRUNE_SERVICE_BASE
// Used only when the build doesn't define its own address; the lobby and room addresses are both
// built on it.
#define KESTRUNE_SERVICE_BASE "https://online.kestrune.invalid"
#endif
#ifndef KESTRUNE_COMMUNITY_LINK
#define KESTRUNE_COMMUNITY_LINK "https://discord.gg/kestrune"
#endif

namespace launcher {

namespace {

// An unset variable is false, and the value must match exactly, so "true" doesn't count as "1".
bool variable_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// The games whose disc images the replacement soundtrack can take its music from.
constexpr char kOtherSoundtrackGames[] = "Kestrune Prelude or Kestrune Rising";

}  // namespace

// Any one of the three variables is enough.
bool fullscreen_by_default() {
  return variable_is("XDG_CURRENT_DESKTOP", "gamescope") || variable_is("SteamGamepadUI", "1") ||
         variable_is("SteamDeck", "1");
}

// Options and their values are separate items in the list, so a path with spaces needs no quoting
// here. Saves and settings both lie in the launch's own folder.
std::vector<std::string> disc_arguments(const Launch& launch) {
  std::vector<std::string> words{"--disc",     launch.disc,
                                 "--backup",   (launch.folder / "saves" / "backup.bin").string(),
                                 "--settings", (launch.folder / "settings.ini").string()};
  // An empty result means that there is no extra disc, and the option is then left out.
  const std::string extra = find_extra_disc(launch.disc);
  if (!extra.empty()) {
    words.push_back("--extra-disc");
    words.push_back(extra);
  }
  if (launch.on("fullscreen")) words.push_back("--fullscreen");
  // Widescreen counts only with high resolution. With high resolution off, the software renderer
  // is asked for and the widescreen toggle is ignored, whatever its state.
  if (launch.on("high_resolution")) {
    if (launch.on("widescreen")) words.push_back("--widescreen");
  } else {
    words.push_back("--video");
    words.push_back("software");
  }
  return words;
}

// Fields not set here keep the defaults from their declarations. Many are bare pointers, so they
// need text that lasts as long as the record, such as literals; text assembled here has to go into
// a std::string field.
Description build_description(const std::string& service_base, bool fullscreen_default) {
  Description d;
  d.subtitle = "native port";
  d.community_link = KESTRUNE_COMMUNITY_LINK;
  d.community_title = "Join us on Discord";
  d.community_text = "Find players for a match, tell us what to fix or add, and hear about new versions first.";
  d.community_button = "Open Discord";
  d.needs_file = true;
  // Also becomes the features page's name in the sidebar, in place of "Features".
  d.settings_title = "Settings";
  d.presets = true;
  d.launcher_features_only = true;
  // With this value App::scroll_sidebar takes no scrolling.
  d.look = 1;
  d.library_style = 1;
  d.hardware_phrase = "on the Nembra";

  d.file_heading = "GAME DISC";
  d.file_help =
      "Choose your own copy of the game (a disc image). It stays where it is: the launcher only reads it. "
      "Pictures you export from the in-game menu (Export pictures) go to the pictures folder of YOUR FILES, below.";
  d.file_missing = "No game disc chosen. Drop its .chd, .cue or .iso file on this window or choose it.";
  d.file_not_set_up = "The game isn't set up yet. Open the launcher (without --play) once to choose your game disc.";
  d.file_kind = "Nembra disc image";
  d.file_types = "chd;cue;iso";
  d.file_key = "disc";
  d.version_label = "Version";
  d.check = check_disc;
  d.extra_disc = find_extra_disc;

  d.arguments = disc_arguments;
  d.saves_folder = true;
  d.mute_option = "--mute";
  // The first piece is made a std::string so that the plus signs join text; two bare literals
  // can't be added.
  const std::string soundtrack_help = std::string(
                          "Music in place of the disc's, while the Custom soundtrack feature is on. Put in this "
                          "folder your own music files, named after the songs") +
                      ", or the disc image of " + kOtherSoundtrackGames + " (its .chd, or its .cue and .bin files)" +
                      ". The game writes songs.txt there: the songs' names, and what plays for each. None chosen: "
                      "the soundtrack folder in the game's own folder.";
  d.options.push_back({"soundtrack", "Custom soundtrack", soundtrack_help, "--soundtrack"});

  Online& o = d.online;
  o.host_word = "--host";
  o.join_word = "--join";
  o.port = 7846;
  o.codes = true;
  o.help =
      "Two players, each on their own machine with the game, anywhere: one hosts and gives the other the code "
      "their game shows; the other joins with it. Both games start from the beginning with the host's saves and "
      "settings (the rounds, the modes' options, the unlocks); training aids are off. Rollback keeps it smooth.";
  // Must be set before the lobby address, which carries it: the query ends in "protocol=6003". Set
  // later, the address would carry the default 0.
  o.protocol = 6003;
  o.lobby_address = service_base + "/v1/lobby/kestrune?protocol=" + std::to_string(o.protocol);
  o.list_word = "--net-list";
  o.name_word = "--net-name";
  o.delay_word = "--net-delay";
  o.default_delay = 2;
  o.invite_word = "--net-invite";
  o.invite_name_word = "--net-invite-name";
  o.room_address = service_base + "/v1/room";
  o.room_game = "kestrune";

  // The keys are the words disc_arguments passes to launch.on(), so a key renamed here must be
  // renamed there too. Widescreen names high_resolution as the toggle it needs. Only the
  // full-screen default varies, with the caller's argument.
  d.toggles = {
      {"fullscreen", "Full screen", "F11 switches while playing.", fullscreen_default, nullptr, false},
      {"high_resolution", "High resolution", "Polygons drawn at the window's resolution. Off: the original's.", true,
       nullptr, false},
      {"widescreen", "Widescreen", "16:9: fights show more at the sides. Needs high resolution.", false,
       "high_resolution", false},
  };

  // The record keeps a pointer to the table's rows, not a copy, so the table has to outlive it.
  const recomp::Bindings& table = port::BindingTable();
  d.controls = {table.buttons, table.count, table.players};
  d.keys_heading = "WHILE PLAYING";
  d.keys.push_back({"Keys",
                    "Esc or F1: menu (save states, cheats, training aids, quit)   F11: full screen. On a gamepad: "
                    "Back (Select), alone or with Start, or a stick's click opens and closes the menu. (A button "
                    "given to the game above does only that.)"});
  d.online_offered = true;
  return d;
}

const Description& describe() {
  // Built on the first call, and C++ makes that safe when threads call at once. The environment is
  // read at that moment only, so later changes to it have no effect.
  static const Description record = build_description(KESTRUNE_SERVICE_BASE, fullscreen_by_default());
  return record;
}

}  // namespace launcher
