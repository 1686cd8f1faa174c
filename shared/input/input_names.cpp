/*
 * Translates between the numbers of keys, gamepad buttons and axes and the words that stand for
 * them in settings files. Each kind has one table indexed by the number, so number to word is a
 * bounds check and a lookup, while word to number is a linear search that ignores letter case. The
 * scancode table is put together at compile time from several lists. The returned views point at
 * string literals, so callers may keep them.
 */
#include "shared/input/input_names.h"

#include <array>
#include <cstddef>

namespace recomp {

namespace {

struct NamedKey {
  int32_t scancode;
  std::string_view name;
};

// Letters and digits are filled in by the table builder below; these are the rest.
constexpr NamedKey kNamedKeys[] = {
    {40, "Return"}, {41, "Escape"}, {42, "Backspace"}, {43, "Tab"}, {44, "Space"}, {45, "-"},
    {46, "="}, {47, "["}, {48, "]"}, {49, "\\"}, {50, "#"}, {51, ";"}, {52, "'"}, {53, "`"},
    {54, ","}, {55, "."}, {56, "/"}, {57, "CapsLock"},
    {70, "PrintScreen"}, {71, "ScrollLock"}, {72, "Pause"}, {73, "Insert"}, {74, "Home"},
    {75, "PageUp"}, {76, "Delete"}, {77, "End"}, {78, "PageDown"}, {79, "Right"}, {80, "Left"},
    {81, "Down"}, {82, "Up"}, {83, "Numlock"}, {84, "Keypad /"}, {85, "Keypad *"},
    {86, "Keypad -"}, {87, "Keypad +"}, {88, "Keypad Enter"}, {89, "Keypad 1"}, {90, "Keypad 2"},
    {91, "Keypad 3"}, {92, "Keypad 4"}, {93, "Keypad 5"}, {94, "Keypad 6"}, {95, "Keypad 7"},
    {96, "Keypad 8"}, {97, "Keypad 9"}, {98, "Keypad 0"}, {99, "Keypad ."},
    {101, "Application"}, {102, "Power"}, {103, "Keypad ="},
    {116, "Execute"}, {117, "Help"}, {118, "Menu"}, {119, "Select"}, {120, "Stop"}, {121, "Again"},
    {122, "Undo"}, {123, "Cut"}, {124, "Copy"}, {125, "Paste"}, {126, "Find"}, {127, "Mute"},
    {128, "VolumeUp"}, {129, "VolumeDown"}, {133, "Keypad ,"}, {134, "Keypad = (AS400)"},
    {153, "AltErase"}, {154, "SysReq"}, {155, "Cancel"}, {156, "Clear"}, {157, "Prior"},
    {158, "Return"}, {159, "Separator"}, {160, "Out"}, {161, "Oper"}, {162, "Clear / Again"},
    {163, "CrSel"}, {164, "ExSel"},
    {176, "Keypad 00"}, {177, "Keypad 000"}, {178, "ThousandsSeparator"}, {179, "DecimalSeparator"},
    {180, "CurrencyUnit"}, {181, "CurrencySubUnit"}, {182, "Keypad ("}, {183, "Keypad )"},
    {184, "Keypad {"}, {185, "Keypad }"}, {186, "Keypad Tab"}, {187, "Keypad Backspace"},
    {188, "Keypad A"}, {189, "Keypad B"}, {190, "Keypad C"}, {191, "Keypad D"}, {192, "Keypad E"},
    {193, "Keypad F"}, {194, "Keypad XOR"}, {195, "Keypad ^"}, {196, "Keypad %"}, {197, "Keypad <"},
    {198, "Keypad >"}, {199, "Keypad &"}, {200, "Keypad &&"}, {201, "Keypad |"},
    {202, "Keypad ||"}, {203, "Keypad :"}, {204, "Keypad #"}, {205, "Keypad Space"},
    {206, "Keypad @"}, {207, "Keypad !"}, {208, "Keypad MemStore"}, {209, "Keypad MemRecall"},
    {210, "Keypad MemClear"}, {211, "Keypad MemAdd"}, {212, "Keypad MemSubtract"},
    {213, "Keypad MemMultiply"}, {214, "Keypad MemDivide"}, {215, "Keypad +/-"},
    {216, "Keypad Clear"}, {217, "Keypad ClearEntry"}, {218, "Keypad Binary"},
    {219, "Keypad Octal"}, {220, "Keypad Decimal"}, {221, "Keypad Hexadecimal"},
    {224, "Left Ctrl"}, {225, "Left Shift"}, {226, "Left Alt"}, {227, "Left GUI"},
    {228, "Right Ctrl"}, {229, "Right Shift"}, {230, "Right Alt"}, {231, "Right GUI"},
    {257, "ModeSwitch"}, {258, "AudioNext"}, {259, "AudioPrev"}, {260, "AudioStop"},
    {261, "AudioPlay"}, {262, "AudioMute"}, {263, "MediaSelect"}, {264, "WWW"}, {265, "Mail"},
    {266, "Calculator"}, {267, "Computer"}, {268, "AC Search"}, {269, "AC Home"},
    {270, "AC Back"}, {271, "AC Forward"}, {272, "AC Stop"}, {273, "AC Refresh"},
    {274, "AC Bookmarks"}, {275, "BrightnessDown"}, {276, "BrightnessUp"},
    {277, "DisplaySwitch"}, {278, "KBDIllumToggle"}, {279, "KBDIllumDown"}, {280, "KBDIllumUp"},
    {281, "Eject"}, {282, "Sleep"}, {283, "App1"}, {284, "App2"}, {285, "AudioRewind"},
    {286, "AudioFastForward"}, {287, "SoftLeft"}, {288, "SoftRight"}, {289, "Call"},
    {290, "EndCall"},
};

// Position matters: BuildNames puts the first letter at scancode 4 and the rest after it, which
// makes "Z" 4 + 25 = 29, the value of kScancodeZ.
constexpr std::string_view kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                         "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                         "S", "T", "U", "V", "W", "X", "Y", "Z"};
// Zero comes last because its scancode follows that of 9: "1" lands at 30 and "0" at 39.
constexpr std::string_view kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
constexpr std::string_view kFunctionKeys[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",
                                              "F7",  "F8",  "F9",  "F10", "F11", "F12",
                                              "F13", "F14", "F15", "F16", "F17", "F18",
                                              "F19", "F20", "F21", "F22", "F23", "F24"};

using NameTable = std::array<std::string_view, kScancodeCount>;

// Places that no list fills keep an empty view, which is how a scancode without a name is
// recognised. An index beyond the array would stop compilation, as kNames is constexpr.
constexpr NameTable BuildNames() {
  NameTable names{};
  for (size_t i = 0; i < std::size(kLetters); ++i) names[4 + i] = kLetters[i];
  for (size_t i = 0; i < std::size(kDigits); ++i) names[30 + i] = kDigits[i];
  for (size_t i = 0; i < 12; ++i) names[58 + i] = kFunctionKeys[i];
  // The function keys lie in two separate runs: F1 to F12 take 58 to 69, then F13 (i = 12) starts
  // again at 104 and F24 (i = 23) ends at 115.
  for (size_t i = 12; i < std::size(kFunctionKeys); ++i) names[104 + i - 12] = kFunctionKeys[i];
  for (const NamedKey& key : kNamedKeys) names[size_t(key.scancode)] = key.name;
  return names;
}

constexpr NameTable kNames = BuildNames();

// The order has to follow the PadButton numbers, since a word's position is its button: "dpup"
// stands at 11, as kPadDpadUp does.
constexpr std::string_view kButtonWords[kPadButtonCount] = {
    "a",         "b",          "x",           "y",            "back",          "guide",
    "start",     "leftstick",  "rightstick",  "leftshoulder", "rightshoulder", "dpup",
    "dpdown",    "dpleft",     "dpright",     "misc1",        "paddle1",       "paddle2",
    "paddle3",   "paddle4",    "touchpad"};

constexpr std::string_view kAxisWords[kPadAxisCount] = {"leftx",  "lefty",       "rightx",
                                                        "righty", "lefttrigger", "righttrigger"};

// Folds only ASCII letters, so the result does not depend on the process locale as tolower would.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Without the length test "F1" would match "F12", and the loop could read past the shorter name.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

template <size_t N>
int32_t FindWord(const std::string_view (&words)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (SameIgnoringCase(words[i], name)) return int32_t(i);
  return -1;
}

}  // namespace

std::string_view ScancodeName(int32_t scancode) {
  // The range is tested before the cast, which would turn a negative number into a huge index.
  if (scancode <= 0 || scancode >= kScancodeCount) return {};
  return kNames[size_t(scancode)];
}

// Searching upwards settles shared names: "Return" belongs to 40 and 158 and gives 40. The search
// starts at 1 because 0 is the answer for no match.
int32_t ScancodeFromName(std::string_view name) {
  // An empty name would otherwise equal the first nameless place, scancode 1.
  if (name.empty()) return 0;
  for (size_t i = 1; i < kNames.size(); ++i)
    if (SameIgnoringCase(kNames[i], name)) return int32_t(i);
  return 0;
}

std::string_view PadButtonName(int32_t button) {
  if (button < 0 || button >= kPadButtonCount) return {};
  return kButtonWords[button];
}

// Failure is -1 here, not 0 as for scancodes, because 0 is a real button.
int32_t PadButtonFromName(std::string_view name) { return FindWord(kButtonWords, name); }

std::string_view PadAxisName(int32_t axis) {
  if (axis < 0 || axis >= kPadAxisCount) return {};
  return kAxisWords[axis];
}

// Finds stick axes as well as triggers; ReadPad decides which of them may be bound.
int32_t PadAxisFromName(std::string_view name) { return FindWord(kAxisWords, name); }

}  // namespace recomp
