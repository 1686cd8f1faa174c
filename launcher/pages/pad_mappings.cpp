/*
 * Builds controller mapping lines in SDL's text format, gives them to SDL and keeps the player's
 * own in a file. At start load_mapping_files adds the built-in line and the files' lines, and
 * add_generic_mapping then covers joysticks that are still unknown. The wizard's answers become a
 * line in pad_setup_mapping, which save_pad_mapping merges into the data folder's file. A line
 * there is found again by its GUID and platform together.
 */
#include "launcher/pages/pad_mappings.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "shared/settings/file_replace.h"
#include "shared/system/outside_file.h"

namespace launcher {
namespace fs = std::filesystem;
using Input = recomp::PadCapture::Input;

namespace {

constexpr int kDpUp = 0, kDpDown = 1, kDpLeft = 2, kDpRight = 3;
constexpr int kCentred = 7999;
constexpr int kFarOut = 16001;

// The button codes of the generic line, by joystick button number.
constexpr const char* kGenericCodes[] = {"x", "a", "b", "y", "leftshoulder", "rightshoulder", "lefttrigger",
                                         "righttrigger", "back", "start", "leftstick", "rightstick", "guide"};

// The low byte comes first, as GUID texts have it: 0x1234 gives "3412".
std::string hex16_low_first(uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof(text), "%02x%02x", value & 0xFF, value >> 8);
  return text;
}

// Commas (and, for the wizard's line, line breaks) would end the field early.
std::string clean_name(const std::string& name, bool line_breaks) {
  std::string out = name;
  for (char& c : out) {
    if (c == ',' || (line_breaks && (c == '\n' || c == '\r'))) c = ' ';
  }
  return out.empty() ? "Joystick" : out;
}

// Kind 1 is a button, 2 a hat with its direction bit and 3 an axis. A half axis carries a sign, as
// in "+a2", while a full one is plain "a2". An unanswered input gives an empty text.
std::string input_text(const Input& input) {
  switch (input.kind) {
    case 1: return "b" + std::to_string(input.index);
    case 2: return "h" + std::to_string(input.index) + "." + std::to_string(input.direction);
    case 3:
      if (input.full) return "a" + std::to_string(input.index);
      return std::string(input.direction > 0 ? "+" : "-") + "a" + std::to_string(input.index);
    default: return {};
  }
}

// The stick code for two opposite answers on one axis, or an empty text when they are not that.
std::string axis_pair_mapping(const char* code, const Input& first, const Input& second) {
  if (first.kind != 3 || second.kind != 3 || first.index != second.index) return {};
  if (first.full || second.full || first.direction == second.direction) return {};
  // Callers pass up or left first, which SDL has at the negative end of a stick axis. When that
  // answer was the positive end, "~" inverts the axis: up on +a1 and down on -a1 give
  // ",lefty:a1~".
  return std::string(",") + code + ":a" + std::to_string(first.index) + (first.direction > 0 ? "~" : "");
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // A final "\n" ends the last line; it starts none.
  if (!lines.empty() && lines.back().empty() && (text.empty() || text.back() == '\n')) lines.pop_back();
  return lines;
}

}  // namespace

// The fields add up to 32 digits: vendor 0x0010 and product 0x0082 with zeros for the rest give
// "03000000100000008200000000000000".
std::string joystick_guid_text(uint16_t vendor, uint16_t product, uint16_t crc, uint16_t version) {
  return "0300" + hex16_low_first(crc) + hex16_low_first(vendor) + "0000" + hex16_low_first(product) + "0000" +
         hex16_low_first(version) + "0000";
}

// Directions that make an opposite pair on one axis are written as a stick, and every other answer
// under its own element code. Unanswered elements are left out.
std::string pad_setup_mapping(const std::string& guid, const std::string& name, const std::string& platform,
                              const Input (&answers)[recomp::kPadElements], unsigned rest_flags) {
  std::string line = guid + "," + clean_name(name, true);
  const std::string vertical = axis_pair_mapping("lefty", answers[kDpUp], answers[kDpDown]);
  const std::string horizontal = axis_pair_mapping("leftx", answers[kDpLeft], answers[kDpRight]);
  line += vertical + horizontal;
  bool any_direction = false, loose_direction = false, hat0_used = false, sticks_used = false;
  for (int e = 0; e < recomp::kPadElements; ++e) {
    const Input& answer = answers[e];
    if (answer.kind == 0) continue;
    if (answer.kind == 2 && answer.index == 0) hat0_used = true;
    if (answer.kind == 3 && (answer.index == 0 || answer.index == 1)) sticks_used = true;
    const bool in_pair = ((e == kDpUp || e == kDpDown) && !vertical.empty()) ||
                         ((e == kDpLeft || e == kDpRight) && !horizontal.empty());
    if (e <= kDpRight) {
      any_direction = true;
      // A direction outside a pair is written as its own dpad entry, so the hat defaults below
      // must not add a second one.
      if (!in_pair) loose_direction = true;
    }
    if (in_pair) continue;
    line += std::string(",") + pad_element_code(e) + ":" + input_text(answer);
  }
  // With at least one direction answered, the controls the player did not use are filled in:
  // answers on hat 0 get axes 0 and 1 as the left stick, and answers on those axes as a stick get
  // hat 0 as the dpad.
  if (any_direction) {
    if ((rest_flags & kRestHasHat) && !hat0_used && !loose_direction) {
      line += ",dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8";
    }
    if ((rest_flags & kRestSticksCentred) && !sticks_used && vertical.empty() && horizontal.empty()) {
      line += ",leftx:a0,lefty:a1";
    }
  }
  return line + ",platform:" + platform + ",";
}

unsigned pad_setup_rest_flags(recomp::PadCapture& capture) {
  unsigned flags = capture.has_hat ? kRestHasHat : 0;
  if (capture.rest.size() < 2) return flags;
  recomp::sdl::Joystick* joystick = recomp::sdl::JoystickFromId(capture.pad);
  for (int axis = 0; axis < 2; ++axis) {
    // This is a reference, so a corrected rest value is also stored in the capture.
    int& rest = capture.rest[static_cast<size_t>(axis)];
    if (std::abs(rest) < kFarOut) continue;
    // A far-out rest value gives way only to a known initial state near the centre. An axis that
    // truly rests at its end keeps its value and so leaves the centred flag unset.
    if (auto initial = recomp::sdl::JoystickAxisInitialState(joystick, axis); initial && std::abs(*initial) <= kCentred) {
      rest = *initial;
    }
  }
  if (std::abs(capture.rest[0]) <= kCentred && std::abs(capture.rest[1]) <= kCentred) flags |= kRestSticksCentred;
  return flags;
}

std::string generic_mapping(const std::string& guid, const std::string& name, int buttons, int axes, int hats) {
  // The least that counts as a gamepad is four buttons and something to steer with, a hat or two
  // axes.
  if (buttons < 4 || (hats < 1 && axes < 2)) return {};
  std::string line = guid + "," + clean_name(name, false);
  constexpr int kCodes = static_cast<int>(sizeof(kGenericCodes) / sizeof(kGenericCodes[0]));
  // Codes are given out in button order until either side runs out: ten buttons end with
  // "start:b9", and a fourteenth button gets no code.
  for (int i = 0; i < buttons && i < kCodes; ++i) line += std::string(",") + kGenericCodes[i] + ":b" + std::to_string(i);
  if (hats >= 1) line += ",dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8";
  if (axes >= 2) line += ",leftx:a0,lefty:a1";
  return line + ",";
}

std::string joystick_mapping(recomp::sdl::JoystickId id) {
  if (id < 0) return {};
  recomp::sdl::Joystick* joystick = recomp::sdl::OpenJoystick(id);
  // The joystick is open only while its counts are read, and each successful open is matched by
  // one close.
  if (!joystick) return {};
  const int buttons = recomp::sdl::JoystickButtonCount(joystick);
  const int axes = recomp::sdl::JoystickAxisCount(joystick);
  const int hats = recomp::sdl::JoystickHatCount(joystick);
  recomp::sdl::CloseJoystick(joystick);
  return generic_mapping(recomp::sdl::JoystickGuidText(id), recomp::sdl::JoystickNameForId(id), buttons, axes, hats);
}

bool add_generic_mapping(recomp::sdl::JoystickId id) {
  // A joystick that already has a mapping is left alone, so the generic line cannot displace a
  // better one.
  if (id < 0 || recomp::sdl::IsGamepad(id)) return false;
  const std::string line = joystick_mapping(id);
  if (line.empty()) return false;
  if (recomp::sdl::AddGamepadMapping(line) < 0) {
    SDL_Log("generic mapping for %s: %s", line.substr(0, line.find(',')).c_str(), recomp::sdl::LastError().c_str());
    return false;
  }
  SDL_Log("generic mapping for an unknown controller: %s", line.c_str());
  return recomp::sdl::IsGamepad(id);
}

void corrected_mapping(const std::string& platform) {
  if (platform != "Windows") return;
  const std::string line = joystick_guid_text(0x0010, 0x0082, 0, 0) +
                           ",PS360+,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,"
                           "leftshoulder:b4,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,righttrigger:b7,"
                           "start:b9,x:b0,y:b3,";
  if (recomp::sdl::AddGamepadMapping(line) < 0) {
    SDL_Log("corrected controller mapping: %s", recomp::sdl::LastError().c_str());
  }
}

int load_mapping_files(const std::vector<fs::path>& folders) {
  // This goes in before the files, because SDL lets a later line for the same GUID replace an
  // earlier one and a file can thus override it.
  corrected_mapping(recomp::sdl::Platform());
  std::set<fs::path> loaded;
  int total = 0;
  for (const fs::path& folder : folders) {
    if (folder.empty()) continue;
    const fs::path path = folder / kMappingFile;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    // Two folders may lead to the same file by different spellings, so files are compared by
    // canonical path, or by the path as given when that fails.
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec) canonical = path;
    if (!loaded.insert(canonical).second) continue;
    const int count = recomp::sdl::AddGamepadMappingsFromFile(path.string());
    // A file SDL cannot take is logged and skipped, so its negative count never lowers the total.
    if (count < 0) {
      SDL_Log("%s: %s", path.string().c_str(), recomp::sdl::LastError().c_str());
      continue;
    }
    SDL_Log("%s: %d controller mappings", path.string().c_str(), count);
    total += count;
  }
  return total;
}

// The GUID is compared up to the first comma without regard to case. The platform must stand
// between commas, so "Mac" does not match a line for "Mac OS X", and a line without a platform
// field never matches.
bool mapping_line_matches(const std::string& line, const std::string& guid, const std::string& platform) {
  if (guid.empty()) return false;
  if (lower(line.substr(0, line.find(','))) != lower(guid)) return false;
  return line.find(",platform:" + platform + ",") != std::string::npos;
}

bool mapping_text_has_line(const std::string& text, const std::string& guid, const std::string& platform) {
  for (const std::string& line : split_lines(text)) {
    if (mapping_line_matches(line, guid, platform)) return true;
  }
  return false;
}

std::string merge_mapping_line(const std::string& text, const std::string& guid, const std::string& platform,
                               const std::string& line) {
  std::string out;
  bool replaced = false;
  // The first matching line is replaced where it stands and further matches are dropped, which
  // leaves one line for the gamepad. Other lines keep their order and text, but each now ends in a
  // plain line feed.
  for (const std::string& old : split_lines(text)) {
    if (!mapping_line_matches(old, guid, platform)) {
      out += old + "\n";
    } else if (!replaced) {
      replaced = true;
      if (!line.empty()) out += line + "\n";
    }
  }
  if (!replaced && !line.empty()) out += line + "\n";
  return out;
}

std::string read_mapping_file(const fs::path& data_folder) {
  // A line per pad the player mapped; far more than any player has.
  constexpr size_t kLargestMappingFile = 4 << 20;
  recomp::OutsideFile file = recomp::ReadOutsideFile(data_folder / kMappingFile, {kLargestMappingFile});
  // A missing file is normal before the first save, so it is not reported.
  if (!file.ok() && !file.missing()) std::fprintf(stderr, "controllers: %s\n", file.error.c_str());
  return std::move(file.bytes);
}

bool save_pad_mapping(const fs::path& data_folder, const std::string& guid, const std::string& platform,
                      const std::string& line) {
  std::error_code ec;
  fs::create_directories(data_folder, ec);
  // The old text is read and merged first because the file is replaced as a whole, and the other
  // gamepads' lines have to be carried over.
  const std::string text = merge_mapping_line(read_mapping_file(data_folder), guid, platform, line);
  std::string error;
  if (recomp::ReplaceFile((data_folder / kMappingFile).string(), reinterpret_cast<const uint8_t*>(text.data()),
                          text.size(), &error)) {
    return true;
  }
  std::fprintf(stderr, "controllers: %s: %s\n", (data_folder / kMappingFile).string().c_str(), error.c_str());
  return false;
}

}  // namespace launcher
