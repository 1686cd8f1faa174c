// The port's own features (run-ahead, the picture's shape and shader, the soundtrack, touch
// controls, online, window and CRT output) and the shader preset they choose.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "port/port.h"
#include "shared/system/own_program.h"

namespace port {

namespace {

// Puts the help text together on the first call and gives the same string on each later one.
// RegisterPortFeatures passes on its c_str(), so this must stay a lasting string: a temporary
// would leave the feature record with a dangling pointer.
const std::string& BorderlessHelp() {
  // Built once and kept: the feature record points at it for the whole run.
  static const std::string help = [] {
    std::string text =
        "Full screen takes the screen over. Borderless window fills it with an edgeless window, for overlays, "
        "recorders and RTX HDR. Used by the launcher's Full screen";
    // The key list brings its own comma and the full stop is added apart from it, so the sentence
    // ends "the launcher's Full screen, F11 and Alt+Enter."
    const std::string keys = "F11 and Alt+Enter";
    if (!keys.empty()) text += ", " + keys;
    text += ".";
    text += " The Arcade monitor's modes always take the screen over.";
    return text;
  }();
  return help;
}

// Indexed by the value of display_shader, so the order must match that feature's choices: 5 is
// "CRT Light" and gives crt/zfast-crt.slangp. Entry 0 stands for "Off". "Your own", value 12, has
// no entry, and ShaderPreset must deal with it before it indexes here. A new shader needs its
// place in both lists and a change to the numbers tested there.
const char* const kPresets[12] = {
    "",
    "crt/crt-geom-mini.slangp",
    "crt/crt-lottes.slangp",
    "crt/crt-royale.slangp",
    "crt/crt-guest-advanced-fast.slangp",
    "crt/zfast-crt.slangp",
    "scanlines/scanline-fract.slangp",
    "pixel-art-scaling/sharp-bilinear-scanlines.slangp",
    "scanlines/ossc.slangp",
    "scanlines/integer-scaling-scanlines.slangp",
    "edge-smoothing/xbrz/xbrz-freescale-multipass.slangp",
    "edge-smoothing/scalefx/scalefx.slangp",
};

// Follows links, and counts a path whose status cannot be read as absent, so ShaderPreset goes on
// to its next folder instead of throwing.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  const auto s = std::filesystem::status(p, ec);
  return !ec && s.type() != std::filesystem::file_type::not_found;
}

// A chosen preset names a .slangp file below a shaders folder; anything that could reach outside
// that folder is refused.
bool PresetNameInsideFolder(const std::string& name) {
  constexpr size_t kLongestName = 4096;
  // An empty name would join to the shaders folder itself, so it is refused before any path is
  // built from it.
  if (name.empty() || name.size() > kLongestName) return false;
  const std::filesystem::path path(name);
  // Joining a folder with a rooted path drops the folder, so "/tmp/a.slangp" has to be refused
  // here.
  if (path.has_root_name() || path.has_root_directory()) return false;
  // Looks at whole path components, not at the text: "crt/../../a.slangp" is refused, while
  // "a..b.slangp" passes because its dots are part of a file name.
  for (const auto& part : path)
    if (part == ".." || part == ".") return false;
  // The ending is compared without regard to case, so "crt/Mine.SLANGP" passes. Just the letters A
  // to Z are folded, which keeps the result independent of the locale.
  std::string ending = path.extension().string();
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return ending == ".slangp";
}

// The preset the player chose in the launcher (RECOMP_OWN_SHADER): the game's own shaders folder
// beside its settings is looked in first, then the folder every game shares (RECOMP_SHADERS). A
// name that is refused or found in neither leaves the picture plain, with a note saying so.
std::string ChosenOwnPreset(const std::string& name, const std::string& settings) {
  if (!PresetNameInsideFolder(name)) {
    std::fprintf(stderr, "shader: the chosen preset \"%s\" is not a .slangp file inside a shaders folder; "
                         "the picture is drawn without a shader\n", name.c_str());
    return {};
  }
  // The order of this list is the order of the search. With settings in /g/game.ini and the name
  // crt/a.slangp, /g/shaders/crt/a.slangp is tried first, then the same name below RECOMP_SHADERS.
  // Without a settings path or that variable, its folder is left out, and the list may be empty.
  std::vector<std::filesystem::path> folders;
  if (!settings.empty()) folders.push_back(std::filesystem::path(settings).parent_path() / "shaders");
  if (const char* shared = std::getenv("RECOMP_SHADERS"); shared && *shared) folders.emplace_back(shared);
  for (const auto& folder : folders) {
    // With an error code, a missing or unreadable folder gives false and the search moves on,
    // where the other form would throw.
    std::error_code ec;
    const auto path = folder / name;
    if (std::filesystem::is_regular_file(path, ec)) return path.string();
  }
  std::fprintf(stderr, "shader: the chosen preset \"%s\" is gone from the shaders folder; the picture is drawn "
                       "without a shader\n", name.c_str());
  return {};
}

}  // namespace

// Adds the port's rows to the game's feature list. The game definition must already be filled in,
// because the soundtrack row depends on its music list and the set format row on matchResult and
// versus. The keys are what other code looks a feature up by, as ShaderPreset does with
// "display_shader", so a renamed key has to change there too.
void RegisterPortFeatures() {
  nemrecomp::Game& g = *nemrecomp::TheGame();
  using F = nemrecomp::Feature;
  auto add = [&](const char* key, const char* page, const char* title, const char* help, uint32_t flags,
                 std::vector<std::string> choices) {
    // Every Port registers them: a feature already listed keeps its one row and its value.
    const bool listed = std::any_of(g.features.begin(), g.features.end(),
                                    [&](const F& f) { return std::strcmp(f.key, key) == 0; });
    // A key already listed keeps its first title, help, flags and choices; the new ones are
    // dropped. Calling RegisterPortFeatures again therefore adds no duplicates.
    if (!listed) g.features.push_back(F{key, page, title, help, flags, std::move(choices)});
  };
  add("run_ahead", "Game", "Run-ahead",
      "Shows the game a frame or two further on than it is, so that what you press is seen sooner (input lag taken "
      "away). The game runs exactly as without it; it takes two or three times the processor.",
      0, {"Off", "1 frame", "2 frames"});
  add("widescreen", "Display", "Widescreen",
      "16:9: fights show more at the sides. The launcher's switch changes with it. Needs high resolution.", 0x10, {});
  add("display_scaling", "Display", "Scaling",
      "Sharp: as large as fits. Whole pixels: as tall as a whole number of the Nembra's lines fits, a border round "
      "it. Smooth: with high resolution off, the Nembra's picture softened up to the size (with it on, polygons are "
      "drawn at the window's size either way).",
      0, {"Sharp", "Whole pixels", "Smooth"});
  add("display_shape", "Display", "Picture shape",
      "4:3: as a television showed it (16:9 in widescreen). Square pixels: each pixel as wide as it is tall, a "
      "little wider. Fill: the whole window or screen, stretched to it.",
      0, {"4:3", "Square pixels", "Fill"});
  // A choice's value is its position here, and ShaderPreset relies on it: 0 is "Off", 1 to 11 pick
  // from kPresets, 12 is "Your own". Putting a choice in the middle would shift the meaning of
  // those after it.
  add("display_shader", "Display", "Shader",
      "The picture drawn through one of RetroArch's shaders, at the Nembra's own resolution. CRT Geom: a curved "
      "television. CRT Lottes and CRT Guest: flat screens, sharp and bright. CRT Royale: the closest to a real "
      "screen's glass and the slowest. CRT Light: lines and a faint mask, for a slow computer. Scanlines: the lines "
      "alone, light, strong, as an OSSC draws them, or dark. xBRZ and ScaleFX: the pixels' edges made smooth lines "
      "and curves. Your own: the .slangp preset chosen in the launcher, or without a choice the first one in the "
      "shaders folder beside the game's settings. The picture's shape stays as set.",
      0, {"Off", "CRT Geom", "CRT Lottes", "CRT Royale", "CRT Guest", "CRT Light", "Scanlines: light",
          "Scanlines: strong", "Scanlines: OSSC", "Scanlines: dark", "xBRZ", "ScaleFX", "Your own"});
  // A game that lists no music has no songs to replace, so it gets no such row.
  if (!g.music.empty())
    add("custom_soundtrack", "Sound", "Custom soundtrack",
        "Your own music in place of the disc's: files named after the songs (the songs.txt in the folder lists "
        "them) in the folder chosen on the launcher's game page, or tracks of another disc named in its "
        "soundtrack.ini. The game's volume and fades apply to it.",
        0x2, {});
  add("touch_controls", "Controls", "Touch controls",
      "The on-screen buttons for a touch screen. Automatic: shown on a phone until a gamepad or a key is used, and "
      "back when the screen is touched. On: always shown. Off: never; the screen's touches are the mouse's, and a "
      "phone's Back key opens the menu.",
      0, {"Automatic", "On", "Off"});
  add("online_ping", "Online", "Ping",
      "In an online match, at the bottom of the picture: the time a packet takes to the other player's machine and "
      "back.",
      0x100002, {});
  add("online_delay", "Online", "Input delay",
      "In an online match, at the bottom of the picture: how many frames each player's controls are held back (the "
      "host's choice), which keeps the guesses rollback has to make few.",
      0x100000, {});
  add("online_hide_names", "Online", "Hide names",
      "In an online match, the two players' names are not shown at the bottom of the picture.", 0x100000, {});
  // Needs both a way to tell a match's result and a versus mode; a game with just one of them has
  // no set to keep score of.
  if (g.matchResult && g.versus)
    add("online_first_to", "Online", "Set format",
        "The host chooses Casual, or a set of first to 3, 5 or 10 matches, before hosting. Both players see the "
        "score at the top of the picture (in Casual, the matches each has won). Once both agree on the winner of a "
        "set, it is shown a moment and the match is over.",
        0x100000, {"Casual", "FT3", "FT5", "FT10"});
  // The choices are not in order of size: position 0 is 3x and position 1 is 2x, so a position
  // cannot be read as the multiplier.
  add("window_size", "Display", "Window size",
      "How large the window opens, in times 240 lines (it can be made any size by dragging its edges; full screen is "
      "on the launcher's first page and F11).",
      0, {"3x", "2x", "4x", "5x", "6x"});
  add("display_borderless", "Display", "Full screen as", BorderlessHelp().c_str(), 0,
      {"Full screen", "Borderless window"});
  add("crt_output", "Arcade monitor", "CRT output",
      "For a CRT of 15 kHz (CRT Emudriver on Windows, or a desktop at 15 kHz). The game goes full screen on the CRT "
      "in 240 lines at the Nembra's own rate (59.83 Hz; 59.76 in its 320-dot modes), a picture of 224 lines in the "
      "middle. On Windows the mode is made as the game starts, as GroovyMAME does; elsewhere a mode the system "
      "lists, or the desktop's own. TV: a consumer TV's ranges. Arcade monitor: a standard-resolution arcade "
      "monitor's. Set on the launcher.",
      0, {"Off", "TV", "Arcade monitor"});
  add("crt_display", "Arcade monitor", "CRT screen",
      "Which screen is the CRT. Auto: the one with 576 lines or fewer, else the main one.", 0,
      {"Auto", "Main", "Second", "Third", "Fourth"});
}

// Gives the path of the preset to draw with, or an empty string for a plain picture. A shader
// named in the options wins over the feature. After that the value decides: 12 looks for the
// player's own preset, 1 to 11 for one from kPresets, and other values give none.
std::string Port::ShaderPreset() const {
  if (!options.shader.empty()) return options.shader;
  const int v = nemrecomp::FeatureValue("display_shader");
  if (v == 12) {
    // A named preset settles the matter: if ChosenOwnPreset refuses it or cannot find it, the
    // result is empty and the first file in the folder is not tried in its place.
    if (const char* chosen = std::getenv("RECOMP_OWN_SHADER"); chosen && *chosen)
      return ChosenOwnPreset(chosen, options.settings);
    if (options.settings.empty()) return {};
    const auto folder = std::filesystem::path(options.settings).parent_path() / "shaders";
    std::vector<std::string> found;
    std::error_code ec;
    // Looks at the folder itself, not at folders below it. A missing folder sets the error code at
    // once, so the loop does not run and the result is empty; an error on the way ends the loop
    // with what was found so far.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
      if (it->path().extension() == ".slangp") found.push_back(it->path().string());
    // The order of a directory listing is unspecified; sorting makes the first preset the same on
    // every start.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
  }
  // Keeps the index within kPresets and stops "Off" from naming the bare shaders folder.
  if (v < 1 || v > 11) return {};
  const std::string p = kPresets[v];
  // When this variable is set, its folder is taken without checking that the preset is there, and
  // the folders near the program are not looked at.
  if (const char* shaders = std::getenv("NEMRECOMP_SHADERS")) return (std::filesystem::path(shaders) / p).string();
  const std::filesystem::path program = recomp::OwnProgramFile();
  // Falls back to the working directory when the program's own path is not known.
  const std::filesystem::path base = program.empty() ? std::filesystem::path(".") : program.parent_path();
  if (Exists(base / "shaders" / p)) return (base / "shaders" / p).string();
  // The layout of a macOS application bundle, where the program lies in Contents/MacOS and its
  // data in Contents/Resources.
  if (Exists(base / ".." / "Resources" / "shaders" / p)) return (base / ".." / "Resources" / "shaders" / p).string();
  return {};
}

}  // namespace port
