/*
 * Builds a button's text in two steps: a switch on the row kind picks a long or short translated
 * label, then capitals are applied to the whole string if asked for. The slot, speed and mute
 * state are read from the menu on each call. The slot row returns early and skips the capitals. An
 * unknown kind, or an item index past the end, gives an empty string.
 */
#include "shared/menu/menu_quick_label.h"

#include "shared/i18n/i18n.h"

namespace recomp {

using i18n::Tr;

std::string UpperCaseLabel(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Read as unsigned, because a plain char may be signed and would then never equal 0xC3.
    unsigned char& c = reinterpret_cast<unsigned char&>(text[i]);
    if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // The byte after 0xC3 picks the letter: C3 A9 becomes C3 89. 0xBF is left alone, since its
      // capital has another lead byte.
      unsigned char& next = reinterpret_cast<unsigned char&>(text[i + 1]);
      // 0xC3 0xB7 is the division sign, which has no capital.
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) next = static_cast<unsigned char>(next - 0x20);
      ++i;
    }
  }
  return text;
}

std::string QuickActionLabel(const Menu& menu, uint32_t kind, uint64_t index, int level, bool upperCase) {
  const bool small = level >= 1;
  if (kind == Menu::kRowSlot) {
    const std::string number = std::to_string(menu.slot);
    if (small || upperCase) return "< " + number + " >";
    return std::string(Tr("Slot")) + "  < " + number + " >";
  }
  std::string label;
  switch (kind) {
    case Menu::kRowSaveState: label = small ? Tr("Save") : Tr("Save state"); break;
    case Menu::kRowLoadState: label = small ? Tr("Load") : Tr("Load state"); break;
    case Menu::kRowSpeed: {
      const int s = menu.speed;
      // A speed outside the list gives an empty name, leaving the word and a space.
      const std::string name =
          s >= 0 && size_t(s) < menu.config.speeds.size() ? i18n::tr_string(menu.config.speeds[size_t(s)]) : "";
      label = std::string(Tr("Speed")) + " " + name;
      break;
    }
    case Menu::kRowItem:
      if (index < menu.items.size()) label = i18n::tr_string(menu.items[size_t(index)].text);
      break;
    case Menu::kRowQuit: label = small ? Tr("Quit") : Tr("Quit game"); break;
    case Menu::kRowResume: label = Tr("Resume"); break;
    case Menu::kRowBack: label = level > 2 ? std::string("<") : std::string("< ") + Tr("Back"); break;
    case Menu::kRowMute: {
      // muted is a callable that may be unset, which counts as Off.
      const bool muted = menu.config.muted && menu.config.muted();
      label = std::string(Tr("Mute")) + " " + (muted ? Tr("On") : Tr("Off"));
      break;
    }
    case Menu::kRowResetGame: label = small ? Tr("Reset") : Tr("Reset game"); break;
    default: break;
  }
  return upperCase ? UpperCaseLabel(label) : label;
}

}  // namespace recomp
