// Gamepad mapping lines: the wizard's line from its answers, the generic line for a joystick no
// mapping knows, the one built-in correction, and the data folder's "gamecontrollerdb.txt", in which
// a gamepad has at most one line for each platform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/pages/pad_setup.h"

namespace launcher {

inline constexpr const char* kMappingFile = "gamecontrollerdb.txt";
inline constexpr unsigned kRestHasHat = 0x1;
inline constexpr unsigned kRestSticksCentred = 0x100;

// A 32-digit GUID text of a USB device from its numbers.
std::string joystick_guid_text(uint16_t vendor, uint16_t product, uint16_t crc, uint16_t version);

// The wizard's line from its answers (by element) and rest flags.
std::string pad_setup_mapping(const std::string& guid, const std::string& name, const std::string& platform,
                              const recomp::PadCapture::Input (&answers)[recomp::kPadElements], unsigned rest_flags);
// Bit 0: the joystick has a hat; bit 8: axes 0 and 1 rest near the centre.
unsigned pad_setup_rest_flags(recomp::PadCapture& capture);

// The generic line from a joystick's counts; empty when it has too little to be a gamepad.
std::string generic_mapping(const std::string& guid, const std::string& name, int buttons, int axes, int hats);
// The generic line of a connected joystick; empty for none.
std::string joystick_mapping(recomp::sdl::JoystickId id);
// Gives a joystick no mapping knows the generic line; true when it is a gamepad after it.
bool add_generic_mapping(recomp::sdl::JoystickId id);
// The built-in corrected line, on the one platform that needs it.
void corrected_mapping(const std::string& platform);
// The correction, then each folder's mapping file once; the number of lines taken.
int load_mapping_files(const std::vector<std::filesystem::path>& folders);

// Whether the line is this gamepad's on this platform.
bool mapping_line_matches(const std::string& line, const std::string& guid, const std::string& platform);
bool mapping_text_has_line(const std::string& text, const std::string& guid, const std::string& platform);
// The file's text with the gamepad's line replaced (or removed, for an empty line).
std::string merge_mapping_line(const std::string& text, const std::string& guid, const std::string& platform,
                               const std::string& line);
std::string read_mapping_file(const std::filesystem::path& data_folder);
// True when the file was written whole.
bool save_pad_mapping(const std::filesystem::path& data_folder, const std::string& guid, const std::string& platform,
                      const std::string& line);

}  // namespace launcher
