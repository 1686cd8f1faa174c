// The menu's answer to buttons, held directions and the pointer, and the power request it leaves
// for the launcher.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "shared/i18n/i18n.h"
#include "shared/menu/menu.h"

namespace recomp {

using i18n::Tr;
using i18n::TrFormat;

namespace {

constexpr unsigned kDirections = kMenuUp | kMenuDown | kMenuLeft | kMenuRight;

// The first repeat comes this many passes after the press, then one every 4 passes until the
// fast phase, then one every 2.
constexpr int kFirstRepeat = 17;
constexpr int kFastRepeat = 59;

int Wrap(int v, int n) { return ((v % n) + n) % n; }

}  // namespace

unsigned MenuRepeat::Step(unsigned b) {
  const unsigned pressed = b & ~held;
  const unsigned directions = b & kDirections;
  if (directions == 0 || directions != (held & kDirections) || pressed != 0) {
    count = 0;
    held = b;
    return pressed;
  }
  const int n = count++;
  held = b;
  if (n < kFirstRepeat) return 0;
  if (n < kFastRepeat) return n % 4 == 1 ? directions : 0;
  return n % 2 == 1 ? directions : 0;
}

bool WritePowerRequest(bool restart) {
  const char* path = std::getenv("RECOMP_POWER_FILE");
  if (!path || !*path) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << (restart ? "restart" : "shutdown") << '\n';
  out.flush();
  return out.good();
}

void Menu::CloseQuestion() {
  confirming = false;
  cursor = confirmCursor;
  Fill();
}

void Menu::EndConfirm() { CloseQuestion(); }

void Menu::Enter(const std::string& name) {
  cursorStack.push_back(cursor);
  page = name;
  cursor = 0;
  Fill();
}

void Menu::Leave() {
  page = Parent(page);
  if (!config.tabs.empty() && InTab(page)) page.clear();
  if (cursorStack.empty()) {
    cursor = 0;
  } else {
    cursor = cursorStack.back();
    cursorStack.pop_back();
  }
  if (page.empty()) cursorStack.clear();
  Fill();
}

void Menu::MoveSlot(int d) { slot = Wrap(slot - 1 + d, Slots()) + 1; }

void Menu::ResetPageValues(const std::string& name) {
  if (config.setValue)
    for (size_t i = 0; i < config.features.size(); ++i)
      if (FeatureUnderPage(i, name)) config.setValue(i, FeatureDefault(i));
  const MenuPage* p = PageOf(name);
  if (p && std::find(p->tops.begin(), p->tops.end(), int(MenuItem::Speed)) != p->tops.end())
    speed = HeldSpeed(config.defaultSpeed);
  message = Tr("Reset to defaults.");
}

Menu::Chosen Menu::PowerRow(uint32_t kind) {
  if (lastArmedRow != int(kind)) {
    armedRow = int(kind);
    message = TrFormat(kind == kRowRestart ? "{} again to quit the game and restart the computer."
                                           : "{} again to quit the game and shut down the computer.",
                       {i18n::tr_string(config.confirmLegend)});
    return {};
  }
  if (WritePowerRequest(kind == kRowRestart)) return {Chosen::Quit, 0};
  message = Tr("The launcher could not be told. Quit the game and use the launcher's Start up card.");
  return {};
}

Menu::Chosen Menu::Buttons(unsigned b) {
  if (!config.tabs.empty()) return ButtonsTabbed(b);
  if (b == 0 || !open || rows.empty()) return {};
  message.clear();
  lastArmedRow = armedRow;
  armedRow = -1;
  if ((b & (kMenuBack | kMenuLeft)) && confirming) {
    CloseQuestion();
    return {};
  }
  if (b & kMenuBack) {
    if (!page.empty()) {
      Leave();
    } else {
      open = false;
    }
    return {};
  }
  const int n = int(rows.size());
  if (b & kMenuUp) cursor = (cursor + n - 1) % n;
  if (b & kMenuDown) cursor = (cursor + 1) % n;
  return RowButtons(b);
}

Menu::Chosen Menu::RowButtons(unsigned b) {
  if (rows.empty()) return {};
  cursor = std::clamp(cursor, 0, int(rows.size()) - 1);
  const Row row = rows[size_t(cursor)];
  const bool left = b & kMenuLeft, right = b & kMenuRight, confirm = b & kMenuConfirm;
  const bool acts = left || right || confirm;
  const int d = left ? -1 : (right || confirm) ? 1 : 0;
  const bool isFeature = (row.kind == kRowFeature || row.kind == kRowFavourites) && row.index < config.features.size();
  const int n = isFeature ? int(config.features[row.index].choices.size()) : 0;

  if (acts && row.kind == kRowSlot) {
    MoveSlot(d);
    return {};
  }
  if (acts && row.kind == kRowMute && BothMute()) {
    config.setMuted(!config.muted());
    return {};
  }
  if (acts && row.kind == kRowSpeed) {
    const int speeds = int(config.speeds.size());
    if (speeds > 0) speed = confirm ? (speed + 1) % speeds : std::clamp(speed + d, 0, speeds - 1);
    return {};
  }
  if (confirm && row.kind == kRowFeature && isFeature && Favourites(row.index)) {
    const int v = FeatureValue(row.index);
    config.setFavourite(row.index, v, !config.isFavourite(row.index, v));
    return {};
  }
  if (acts && row.kind == kRowFavourites && isFeature) {
    if (n < 2 || !config.setValue || !config.isFavourite) return {};
    int k = FeatureValue(row.index) + d;
    for (int tries = 0; tries < n - 1; ++tries) {
      const int j = Wrap(k, n);
      if (config.isFavourite(row.index, j)) {
        config.setValue(row.index, j);
        break;
      }
      k += d;
    }
    return {};
  }
  if (acts && row.kind == kRowFeature && isFeature && !(!confirm && n == 0)) {
    if (!config.setValue) return {};
    const size_t f = row.index;
    if (n == 0) {
      config.setValue(f, FeatureValue(f) == 0 ? 1 : 0);
      return {};
    }
    const int cur = std::clamp(FeatureValue(f), 0, n - 1);
    auto isOffered = [&](int j) { return j == 0 || j == cur || !config.offered || config.offered(f, j); };
    int j = cur;
    if (!confirm) {
      do {
        j += d;
      } while (j >= 0 && j < n && !isOffered(j));
      if (j < 0 || j >= n) j = cur;
    } else {
      do {
        j = (j + 1) % n;
      } while (j != 0 && j != cur && !isOffered(j));
    }
    config.setValue(f, j);
    return {};
  }
  if (!confirm) {
    if (left && !page.empty()) {
      Leave();
    } else if (right && row.kind == kRowPage) {
      Enter(row.text);
    }
    return {};
  }
  switch (row.kind) {
    case kRowSaveState: return {Chosen::SaveState, 0};
    case kRowLoadState: return {Chosen::LoadState, 0};
    case kRowItem: return {Chosen::Item, row.index < items.size() ? items[row.index].id : 0};
    case kRowQuit: return {Chosen::Quit, 0};
    case kRowResume: open = false; return {};
    case kRowAction: return {Chosen::Action, int32_t(row.index)};
    case kRowPage: Enter(row.text); return {};
    case kRowBack: Leave(); return {};
    case kRowResetGame: return {Chosen::ResetGame, 0};
    case kRowResetAll:
      confirming = true;
      confirmItem = row.index;
      confirmCursor = cursor;
      cursor = 0;
      Fill();
      return {};
    case kRowResetPage: ResetPageValues(row.text); return {};
    case kRowNo: CloseQuestion(); return {};
    case kRowYes:
      CloseQuestion();
      speed = HeldSpeed(config.defaultSpeed);
      return {Chosen::ResetAll, 0};
    case kRowRestart:
    case kRowShutDown: return PowerRow(row.kind);
    default: return {};
  }
}

Menu::Chosen Menu::ButtonsTabbed(unsigned b) {
  if (b == 0 || !open || hotkeyFeature >= 0) return {};
  message.clear();
  const int armed = armedBar;
  armedBar = -1;
  lastArmedRow = armedRow;
  armedRow = -1;
  if (choosingSlot) {
    if (b & (kMenuLeft | kMenuRight)) {
      MoveSlot(b & kMenuRight ? 1 : -1);
    } else {
      choosingSlot = false;
    }
    return {};
  }
  if ((b & (kMenuBack | kMenuLeft)) && confirming) {
    CloseQuestion();
    return {};
  }
  if (b & kMenuBack) {
    if (!page.empty()) {
      Leave();
      focus = 2;
    } else {
      open = false;
    }
    return {};
  }
  if (b & (kMenuNextTab | kMenuPrevTab)) {
    ShowTab(b & kMenuNextTab ? tab + 1 : tab - 1);
    focus = rows.empty() ? 1 : 2;
    return {};
  }
  if (focus == 1) {
    if (b & kMenuRight) {
      ShowTab(tab + 1);
    } else if (b & kMenuLeft) {
      ShowTab(tab - 1);
    } else if (b & kMenuUp) {
      focus = 0;
    } else if ((b & (kMenuDown | kMenuConfirm)) && !rows.empty()) {
      focus = 2;
    }
    return {};
  }
  if (focus == 2) {
    if (rows.empty()) {
      focus = 1;
      return {};
    }
    const int n = int(rows.size());
    cursor = std::clamp(cursor, 0, n - 1);
    const Row& row = rows[size_t(cursor)];
    const bool onFeature = row.kind == kRowFeature && row.index < config.features.size();
    if (b & kMenuUp) {
      if (cursor > 0) {
        --cursor;
      } else {
        focus = shownTabs.empty() ? 0 : 1;
      }
      return {};
    }
    if (b & kMenuDown) {
      cursor = (cursor + 1) % n;
      return {};
    }
    if (b & (kMenuLeft | kMenuRight)) {
      if (row.kind == kRowMute && BothMute()) {
        config.setMuted((b & kMenuRight) != 0);
        return {};
      }
      if (onFeature && config.features[row.index].choices.empty() && config.setValue) {
        config.setValue(row.index, (b & kMenuRight) ? 1 : 0);
        return {};
      }
    }
    if ((b & kMenuHotkey) && config.hotkeyText) {
      if (onFeature) {
        hotkeyFeature = int(row.index);
        hotkeyMessage.clear();
      }
      return {};
    }
    if (b & kMenuDefault) {
      if (row.kind == kRowSpeed) {
        speed = HeldSpeed(config.defaultSpeed);
      } else if (row.kind == kRowMute && BothMute()) {
        if (config.muted()) config.setMuted(false);
      } else if (onFeature && config.setValue) {
        config.setValue(row.index, FeatureDefault(row.index));
      }
      return {};
    }
    return RowButtons(b);
  }
  // The bar.
  const int last = int(bar.size()) - 1;
  if (b & kMenuLeft) {
    barCursor = std::max(barCursor - 1, 0);
  } else if (b & kMenuRight) {
    barCursor = std::min(barCursor + 1, last);
  } else if (b & kMenuDown) {
    if (!shownTabs.empty()) focus = 1;
  } else if ((b & kMenuConfirm) && last >= 0) {
    barCursor = std::clamp(barCursor, 0, last);
    const BarItem button = bar[size_t(barCursor)];
    switch (button.kind) {
      case kRowSaveState: return {Chosen::SaveState, 0};
      case kRowLoadState: return {Chosen::LoadState, 0};
      case kRowSlot: choosingSlot = true; break;
      case kRowSpeed:
        if (!config.speeds.empty()) speed = (speed + 1) % int(config.speeds.size());
        break;
      case kRowItem: return {Chosen::Item, button.index < items.size() ? items[size_t(button.index)].id : 0};
      case kRowQuit:
      case kRowResetGame:
        if (armed == barCursor) return {button.kind == kRowQuit ? Chosen::Quit : Chosen::ResetGame, 0};
        armedBar = barCursor;
        message = TrFormat(button.kind == kRowQuit ? "{} again to quit the game." : "{} again to reset the game.",
                           {i18n::tr_string(config.confirmLegend)});
        break;
      case kRowResume: open = false; break;
      case kRowBack:
        if (!page.empty()) {
          Leave();
        } else {
          open = false;
        }
        break;
      case kRowMute:
        if (BothMute()) config.setMuted(!config.muted());
        break;
      default: break;
    }
  }
  return {};
}

std::string Menu::Step(size_t feature, int direction) {
  if (feature >= config.features.size() || !config.setValue) return {};
  const MenuFeature& f = config.features[feature];
  const int v = FeatureValue(feature);
  const int n = int(f.choices.size());
  int j;
  if (n == 0) {
    j = v == 0 ? 1 : 0;
  } else {
    const int start = std::clamp(v, 0, n - 1);
    const int s = direction < 0 ? -1 : 1;
    j = start;
    do {
      j = Wrap(j + s, n);
    } while (j != start && j != 0 && config.offered && !config.offered(feature, j));
  }
  config.setValue(feature, j);
  if (config.value) j = config.value(feature);
  const std::string valueText = n == 0 ? (j != 0 ? "On" : "Off") : f.choices[size_t(std::clamp(j, 0, n - 1))];
  return i18n::tr_string(f.label) + ": " + i18n::tr_string(valueText);
}

Menu::Chosen Menu::Mouse(MenuMouse kind, float x, float y) {
  if (!config.tabs.empty()) return MouseTabbed(kind, x, y);
  if (!open || rows.empty()) return {};
  const int n = int(rows.size());
  if (kind == kMouseWheelUp || kind == kMouseWheelDown) {
    message.clear();
    lastArmedRow = armedRow;
    armedRow = -1;
    cursor = kind == kMouseWheelDown ? (cursor + 1) % n : (cursor + n - 1) % n;
    return RowButtons(kind == kMouseWheelDown ? kMenuDown : kMenuUp);
  }
  if (kind == kMouseBack) return Buttons(kMenuBack);
  if (plainBoxes.empty() || x < rowsLeft || x >= rowsRight) return {};
  int hit = -1;
  for (const PlainBox& box : plainBoxes)
    if (y >= box.top && y < box.bottom && box.row >= 0 && box.row < n) hit = box.row;
  if (hit < 0) return {};
  cursor = hit;
  return kind == kMousePress ? Buttons(kMenuConfirm) : Chosen{};
}

Menu::Chosen Menu::MouseTabbed(MenuMouse kind, float x, float y) {
  if (!open) return {};
  if (kind == kMouseBack) {
    if (hotkeyFeature >= 0) return {};
    message.clear();
    lastArmedRow = armedRow;
    armedBar = -1;
    armedRow = -1;
    if (choosingSlot) {
      choosingSlot = false;
    } else if (confirming) {
      CloseQuestion();
    } else if (!page.empty()) {
      Leave();
      focus = 2;
    } else {
      open = false;
    }
    return {};
  }
  const TabbedBox* hit = nullptr;
  for (const TabbedBox& box : tabbedBoxes)
    if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) hit = &box;
  if (kind == kMouseWheelUp || kind == kMouseWheelDown) {
    const int d = kind == kMouseWheelDown ? 1 : -1;
    if (hit && hit->kind >= 1 && hit->kind <= 3) {
      ShowTab(tab + d);
    } else if (!rows.empty()) {
      focus = 2;
      cursor = std::clamp(cursor + d, 0, int(rows.size()) - 1);
    }
    return {};
  }
  if (!hit) return {};
  const TabbedBox box = *hit;
  const bool press = kind == kMousePress;
  switch (box.kind) {
    case 0:
      if (box.value != barCursor) armedBar = -1;
      focus = 0;
      barCursor = box.value;
      if (!press) return {};
      if (box.value >= 0 && size_t(box.value) < bar.size() && bar[size_t(box.value)].kind == kRowSlot) {
        MoveSlot(x >= box.x + 0.5f * box.width ? 1 : -1);
        return {};
      }
      return ButtonsTabbed(kMenuConfirm);
    case 1:
      if (press) {
        ShowTab(box.value);
        focus = 1;
      }
      return {};
    case 2:
    case 3:
      if (press) {
        ShowTab(box.kind == 2 ? tab - 1 : tab + 1);
        focus = 1;
      }
      return {};
    case 4:
    case 5:
    case 6:
      if (box.value < 0 || box.value >= int(rows.size())) return {};
      focus = 2;
      cursor = box.value;
      if (!press) return {};
      message.clear();
      return RowButtons(box.kind == 4 ? kMenuConfirm : box.kind == 5 ? kMenuLeft : kMenuRight);
    case 7:
      if (press && !rows.empty()) {
        const Row& row = rows[size_t(std::clamp(cursor, 0, int(rows.size()) - 1))];
        if (row.kind == kRowSpeed) {
          speed = HeldSpeed(box.value);
        } else if (row.kind == kRowFeature && config.setValue) {
          config.setValue(row.index, box.value);
        }
      }
      return {};
    case 9:
    case 10:
      focus = 0;
      barCursor = box.value;
      armedBar = -1;
      if (press) MoveSlot(box.kind == 9 ? -1 : 1);
      return {};
    default: return {};
  }
}

}  // namespace recomp
