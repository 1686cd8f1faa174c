// The menu's model: configuration, the rows of the page on show, what each row says, save slots.
#include <algorithm>
#include <cstdlib>

#include "shared/i18n/i18n.h"
#include "shared/menu/menu.h"

namespace recomp {

using i18n::Tr;
using i18n::TrFormat;

namespace {

// A page tree deeper than this is taken for a loop in the configuration.
constexpr int kPageDepth = 8;

}  // namespace

// The variable must be set and not empty; an empty value counts as unset. It is read again at each
// call, so the rows that depend on it follow the environment at the time they are built.
bool Menu::PowerRows() const {
  const char* file = std::getenv("RECOMP_POWER_FILE");
  return file && *file;
}

int Menu::FeatureValue(size_t feature) const { return config.value ? config.value(feature) : 0; }

// Turns any number into an index for config.speeds: with four speeds, 7 becomes 3 and -2 becomes
// 0. An empty list also gives 0, so a caller must check for that before indexing.
int Menu::HeldSpeed(int s) const {
  const int n = int(config.speeds.size());
  if (n == 0 || s < 0) return 0;
  return std::min(s, n - 1);
}

void Menu::Configure(MenuConfig c) {
  config = std::move(c);
  const char* confirm = std::getenv("RECOMP_MENU_CONFIRM");
  // The legends are swapped only when they end in exactly A and B, and only that last letter
  // changes. Any other legend stays as configured.
  if (confirm && std::string(confirm) == "east" && !config.confirmLegend.empty() && config.confirmLegend.back() == 'A' &&
      !config.backLegend.empty() && config.backLegend.back() == 'B') {
    config.confirmLegend.back() = 'B';
    config.backLegend.back() = 'A';
  }
  // The kept slot descriptions came from the old configuration's slotInfo, so they must go with
  // it.
  slotCache.clear();
  // A negative speed means none has been set yet, and the default applies. Either way the result
  // is fitted to the new list, which may be shorter than the old one.
  speed = HeldSpeed(speed >= 0 ? speed : config.defaultSpeed);
  slot = std::min(slot, Slots());
  // A closed menu needs no rows now, since Open fills them itself.
  if (open) Fill();
}

// Drops prompts, messages and kept slot texts, then builds the rows. The flags must be cleared
// before Fill, which would otherwise build the Yes/No prompt if confirming were still set. The
// page, tab and cursor are not reset here.
void Menu::Open() {
  slotCache.clear();
  message.clear();
  hotkeyFeature = -1;
  choosingSlot = false;
  confirming = false;
  // A second press waiting from the last opening would otherwise quit or reset with no prompt shown.
  armedRow = -1;
  lastArmedRow = -1;
  armedBar = -1;
  Fill();
  open = true;
}

// The message is cleared only when something was armed, so that an unrelated message survives a
// call made with nothing to cancel.
void Menu::CancelConfirmation() {
  if (armedBar >= 0 || armedRow >= 0 || lastArmedRow >= 0) message.clear();
  armedBar = -1;
  armedRow = -1;
  lastArmedRow = -1;
}

void Menu::SetSpeed(int s) { speed = HeldSpeed(s); }

// The first page with the name wins. The pointer leads into config.pages, so it must not be kept
// across a Configure.
const MenuPage* Menu::PageOf(const std::string& name) const {
  for (const MenuPage& p : config.pages)
    if (p.name == name) return &p;
  return nullptr;
}

// An empty result means either a page with no parent or a name that no page has; callers can't
// tell the two apart.
std::string Menu::Parent(const std::string& name) const {
  const MenuPage* p = PageOf(name);
  return p ? p->parent : std::string();
}

// The empty name stands for the first page, which is always there. Any other page needs a feature,
// an action or a top row of its own, or a direct child with a feature or an action. The search
// goes one level down, so it can't run round a loop of parents.
bool Menu::Exists(const std::string& name) const {
  if (name.empty()) return true;
  auto hasContent = [&](const std::string& n) {
    for (const MenuFeature& f : config.features)
      if (f.page == n) return true;
    for (const MenuAction& a : config.actions)
      if (a.page == n) return true;
    return false;
  };
  if (hasContent(name)) return true;
  for (const MenuPage& p : config.pages)
    if (p.name == name && !p.tops.empty()) return true;
  for (const MenuPage& p : config.pages)
    if (p.parent == name && p.name != name && hasContent(p.name)) return true;
  return false;
}

bool Menu::InTab(const std::string& name) const {
  for (const MenuTab& t : config.tabs)
    if (std::find(t.pages.begin(), t.pages.end(), name) != t.pages.end()) return true;
  return false;
}

// Climbs from the feature's own page through its parents. With a feature on "Shadows", whose
// parent is "Video", the first pass compares "Shadows" and the second "Video", so both names
// match. The climb stops after kPageDepth names, which ends it even when pages are each other's
// parents. An empty name never matches.
bool Menu::FeatureUnderPage(size_t feature, const std::string& name) const {
  if (feature >= config.features.size()) return false;
  std::string s = config.features[feature].page;
  for (int i = 0; i < kPageDepth; ++i) {
    if (s.empty()) return false;
    if (s == name) return true;
    s = Parent(s);
  }
  return false;
}

bool Menu::PageHasFeatures(const std::string& name) const {
  for (size_t i = 0; i < config.features.size(); ++i)
    if (FeatureUnderPage(i, name)) return true;
  return false;
}

int Menu::FeatureDefault(size_t feature) const { return config.defaultValue ? config.defaultValue(feature) : 0; }

bool Menu::Changed(size_t feature) const {
  // Without a value callback FeatureValue would give 0, and every feature with another default
  // would look changed.
  if (!config.value) return false;
  return config.value(feature) != FeatureDefault(feature);
}

// Counts through FeatureUnderPage, so changes on pages below this one are included, as they are
// when PageHasFeatures decides whether the reset row appears.
int Menu::PageChanges(const std::string& name) const {
  if (!config.value) return 0;
  int n = 0;
  for (size_t i = 0; i < config.features.size(); ++i)
    if (FeatureUnderPage(i, name) && Changed(i)) ++n;
  return n;
}

// Tells whether the feature gets a favourites row. A true result also promises that the choices
// are not empty and that isFavourite can be called, which Describe relies on.
bool Menu::Favourites(size_t feature) const {
  if (feature >= config.features.size()) return false;
  const MenuFeature& f = config.features[feature];
  return f.favourites && !f.choices.empty() && config.isFavourite && config.setFavourite;
}

// Asks config.slotInfo once for each slot and keeps the answer, so that describing a row again
// doesn't repeat the lookup. The answer stays until Open or Configure clears slotCache, so a slot
// written in between needs its entry dropped to show the change.
const MenuSlotInfo& Menu::SlotInfo(int s) const {
  auto it = slotCache.find(s);
  if (it != slotCache.end()) return it->second;
  return slotCache.emplace(s, config.slotInfo ? config.slotInfo(s) : MenuSlotInfo()).first->second;
}

// Gives "Slot 3" without a callback, "Slot 3: empty" for an unused slot, and otherwise the place
// and time joined by a comma. If only one of them is known it stands alone, and if neither is, the
// plain name remains.
std::string Menu::SlotLine(int s) const {
  const std::string base = TrFormat("Slot {}", {std::to_string(s)});
  if (!config.slotInfo) return base;
  const MenuSlotInfo& r = SlotInfo(s);
  if (!r.used) return base + ": " + Tr("empty");
  std::string t = r.where;
  if (!r.when.empty()) {
    if (!t.empty()) t += ", ";
    t += r.when;
  }
  return t.empty() ? base : base + ": " + t;
}

void Menu::ActionRows(bool tabbed) {
  // Here the row's index counts in config.actions, not in items. What an index refers to depends
  // on the row's kind, and Describe reads it accordingly.
  for (size_t i = 0; i < config.actions.size(); ++i)
    if (config.actions[i].page.empty()) rows.push_back({kRowAction, i, {}, false, {}});
  if (tabbed) return;
  // Starts with the pages that have a Page item of their own in the groups, so that no page is
  // linked twice.
  std::vector<std::string> linked;
  for (const auto& group : config.groups)
    for (const MenuItem& item : group)
      if (item.kind == MenuItem::Page) linked.push_back(item.text);
  auto link = [&](const std::string& name) {
    if (name.empty() || std::find(linked.begin(), linked.end(), name) != linked.end()) return;
    linked.push_back(name);
    const MenuPage* p = PageOf(name);
    // A page with a parent is reached from that parent by SubPageLinks, so it gets no link here. A
    // name without a MenuPage record has no known parent and is linked.
    if (p && !p->parent.empty()) return;
    rows.push_back({kRowPage, 0, name, false, {}});
  };
  for (const MenuFeature& f : config.features) link(f.page);
  for (const MenuAction& a : config.actions) link(a.page);
}

void Menu::ItemRows(const MenuItem& item, size_t k, bool tabbed) {
  // The index k is the item's place in items, where Describe later finds its text and note.
  // Callers therefore push the item before calling, and the numbering must stay in step.
  auto add = [&](uint32_t kind, std::string text = {}) { rows.push_back({kind, k, std::move(text), false, {}}); };
  switch (item.kind) {
    case MenuItem::SaveState: add(kRowSaveState); break;
    case MenuItem::LoadState: add(kRowLoadState); break;
    case MenuItem::Slot: add(kRowSlot); break;
    case MenuItem::Speed:
      if (!config.speeds.empty()) add(kRowSpeed);
      break;
    case MenuItem::Actions: ActionRows(tabbed); break;
    case MenuItem::Page:
      // Tabs lead to pages themselves, so links are made only in the plain layout. Resume is left
      // out below for a like reason: the bar has it.
      if (!tabbed && !item.text.empty() && Exists(item.text)) add(kRowPage, item.text);
      break;
    case MenuItem::Item: add(kRowItem); break;
    case MenuItem::Quit: add(kRowQuit); break;
    case MenuItem::Resume:
      if (!tabbed) add(kRowResume);
      break;
    case MenuItem::Mute:
      if (BothMute()) add(kRowMute);
      break;
    case MenuItem::ResetGame: add(kRowResetGame); break;
    case MenuItem::ResetAll: add(kRowResetAll); break;
    case MenuItem::ResetPage:
      // The reset row needs both a way to write values and at least one feature on the page or
      // below it.
      if (config.setValue && PageHasFeatures(item.text)) add(kRowResetPage, item.text);
      break;
    case MenuItem::Restart:
      if (PowerRows()) add(kRowRestart);
      break;
    case MenuItem::ShutDown:
      if (PowerRows()) add(kRowShutDown);
      break;
    default: break;
  }
}

void Menu::SubPageLinks(const std::string& name, bool tabbed) {
  for (const MenuPage& s : config.pages) {
    // The name test keeps a page that is its own parent from linking to itself.
    if (s.parent != name || s.name == name || !Exists(s.name)) continue;
    // A child that has a place in some tab is shown there, so a link would offer it twice.
    if (tabbed && InTab(s.name)) continue;
    rows.push_back({kRowPage, 0, s.name, false, {}});
  }
}

// Adds a page's rows in the order tops, actions, features, for both layouts. It appends to rows
// without clearing, which lets FillTabbed put several pages one after another in a tab.
void Menu::PageRows(const std::string& name, bool tabbed) {
  for (const MenuPage& p : config.pages) {
    if (p.name != name) continue;
    for (int top : p.tops) {
      if (top == MenuItem::ResetPage && config.setValue && PageHasFeatures(name)) {
        // No item stands behind a top row, so the index is 0 and the page name travels in the
        // text, where Describe needs it for counting changes.
        rows.push_back({kRowResetPage, 0, name, false, {}});
      } else if (top == MenuItem::Mute && BothMute()) {
        rows.push_back({kRowMute, 0, {}, false, {}});
      } else if (top == MenuItem::Speed && !config.speeds.empty()) {
        rows.push_back({kRowSpeed, 0, {}, false, {}});
      }
    }
  }
  bool hasAction = false;
  for (size_t i = 0; i < config.actions.size(); ++i)
    if (config.actions[i].page == name) {
      rows.push_back({kRowAction, i, {}, false, {}});
      hasAction = true;
    }
  // Just one of the two SubPageLinks calls runs. The links follow the actions, except on a tabbed
  // page without actions, where they come after the features.
  if (hasAction || !tabbed) SubPageLinks(name, tabbed);
  for (size_t i = 0; i < config.features.size(); ++i) {
    if (config.features[i].page != name) continue;
    rows.push_back({kRowFeature, i, {}, false, {}});
    // This row must directly follow its feature, because its note speaks of "the row above". Both
    // rows carry the same feature index.
    if (Favourites(i)) rows.push_back({kRowFavourites, i, {}, false, {}});
  }
  if (tabbed && !hasAction) SubPageLinks(name, tabbed);
}

// Rebuilds rows and items from the configuration and the present page, then brings the cursor back
// into range. It must run again after anything that changes which rows exist.
void Menu::Fill() {
  if (!config.tabs.empty()) {
    FillTabbed();
    return;
  }
  rows.clear();
  items.clear();
  if (confirming) {
    // The items are listed in the same order as on the first page, so that confirmItem still
    // points at the item that raised the question.
    for (const auto& group : config.groups)
      for (const MenuItem& item : group) items.push_back(item);
    if (confirmItem < items.size() && items[confirmItem].kind == MenuItem::ResetAll) {
      rows.push_back({kRowNo, confirmItem, {}, false, {}});
      rows.push_back({kRowYes, confirmItem, {}, false, {}});
      // Row 0 is No and row 1 is Yes, so a cursor that isn't already past the first row rests on
      // No.
      cursor = cursor > 0 ? 1 : 0;
      return;
    }
    // The item is no longer a ResetAll, as can happen after a new configuration. The question is
    // dropped, the cursor goes back to where it was, and the ordinary rows are built below.
    items.clear();
    confirming = false;
    cursor = confirmCursor;
  }
  // A page can vanish with a new configuration. The oldest cursor on the stack is then used for
  // the first page, and the rest are dropped with the path they belonged to.
  if (!page.empty() && !Exists(page)) {
    page.clear();
    cursor = cursorStack.empty() ? 0 : cursorStack.front();
    cursorStack.clear();
  }
  if (!page.empty()) {
    PageRows(page, false);
    rows.push_back({kRowBack, 0, {}, false, {}});
  } else {
    for (const auto& group : config.groups) {
      // Asks for a space before the group's first row, unless nothing stands above it. With three
      // rows already there and a first item that adds none, the mark goes on rows[3] when the
      // second item adds it. A group without rows leaves no space.
      bool gap = !rows.empty();
      for (const MenuItem& item : group) {
        const size_t k = items.size();
        items.push_back(item);
        const size_t before = rows.size();
        ItemRows(item, k, false);
        if (rows.size() > before && gap) {
          rows[before].gap = true;
          gap = false;
        } else if (rows.size() > before) {
          gap = false;
        }
      }
    }
  }
  if (cursor < 0) cursor = 0;
  if (cursor > int(rows.size()) - 1) cursor = int(rows.size()) - 1;
  // With no rows the line above has set the cursor to -1, so this test has to come last.
  if (rows.empty()) cursor = 0;
}

// Builds the bar, the list of tabs with something to show, and the rows of the present tab or
// page. In items the bar's entries come first and the tab's follow, so the indexes in bar and rows
// count in one shared list.
void Menu::FillTabbed() {
  rows.clear();
  items.clear();
  bar.clear();
  bar.push_back({kRowBack, 0});
  for (const MenuItem& item : config.bar) {
    // Each item takes a place in items even when it gets no button, which keeps the numbering
    // independent of what is shown.
    const size_t k = items.size();
    items.push_back(item);
    switch (item.kind) {
      case MenuItem::SaveState: bar.push_back({kRowSaveState, k}); break;
      case MenuItem::LoadState: bar.push_back({kRowLoadState, k}); break;
      case MenuItem::Slot: bar.push_back({kRowSlot, k}); break;
      case MenuItem::Speed:
        if (!config.speeds.empty()) bar.push_back({kRowSpeed, k});
        break;
      case MenuItem::Item: bar.push_back({kRowItem, k}); break;
      case MenuItem::Quit: bar.push_back({kRowQuit, k}); break;
      case MenuItem::Mute:
        if (BothMute()) bar.push_back({kRowMute, k});
        break;
      case MenuItem::ResetGame: bar.push_back({kRowResetGame, k}); break;
      default: break;
    }
  }
  bar.push_back({kRowResume, 0});
  // Back and Resume are always in the bar, so the upper limit can't fall below the lower one.
  barCursor = std::clamp(barCursor, 0, int(bar.size()) - 1);

  // Holds indexes into config.tabs, while tab is a position in this list. If the middle one of
  // three tabs is empty the list is {0, 2}, and tab 1 means config.tabs[2].
  shownTabs.clear();
  for (size_t t = 0; t < config.tabs.size(); ++t) {
    const MenuTab& tabRecord = config.tabs[t];
    bool shown = std::any_of(tabRecord.pages.begin(), tabRecord.pages.end(),
                             [&](const std::string& p) { return TabPageShown(p); });
    for (const MenuItem& item : tabRecord.items) {
      if (shown) break;
      switch (item.kind) {
        case MenuItem::Speed: shown = !config.speeds.empty(); break;
        case MenuItem::Actions:
          shown = std::any_of(config.actions.begin(), config.actions.end(),
                              [](const MenuAction& a) { return a.page.empty(); });
          break;
        case MenuItem::Page: shown = !item.text.empty() && Exists(item.text); break;
        case MenuItem::Mute: shown = BothMute(); break;
        case MenuItem::Restart:
        case MenuItem::ShutDown: shown = PowerRows(); break;
        // Resume gets no row in a tab, so it can't be the reason to show one.
        case MenuItem::Resume: break;
        default: shown = true; break;
      }
    }
    if (shown) shownTabs.push_back(int(t));
  }
  // Indexed by place in config.tabs rather than in shownTabs, so a remembered cursor stays with
  // its tab when others appear or vanish.
  tabCursor.resize(config.tabs.size(), 0);
  if (shownTabs.empty()) {
    page.clear();
    confirming = false;
    cursor = 0;
    return;
  }
  tab = std::clamp(tab, 0, int(shownTabs.size()) - 1);
  if (!page.empty() && !Exists(page)) {
    page.clear();
    cursor = cursorStack.empty() ? 0 : cursorStack.front();
    cursorStack.clear();
  }
  if (!page.empty()) {
    PageRows(page, true);
  } else {
    const MenuTab& t = config.tabs[size_t(shownTabs[size_t(tab)])];
    // Headings are needed only when several pages share the tab; a single page goes without one.
    const auto m = std::count_if(t.pages.begin(), t.pages.end(), [&](const std::string& p) { return TabPageShown(p); });
    for (const std::string& p : t.pages) {
      if (!TabPageShown(p)) continue;
      const size_t before = rows.size();
      PageRows(p, true);
      if (rows.size() > before && m > 1) rows[before].heading = p;
    }
    bool gap = !rows.empty();
    for (const MenuItem& item : t.items) {
      const size_t k = items.size();
      items.push_back(item);
      const size_t before = rows.size();
      ItemRows(item, k, true);
      if (rows.size() > before) {
        // One space separates the tab's own items from the page rows above; with no page rows
        // there is none.
        rows[before].gap = gap;
        gap = false;
      }
    }
  }
  // Comes after the rows are built because confirmItem can be checked only once items is complete.
  // The rows just made are then replaced by the prompt.
  if (confirming) {
    if (confirmItem < items.size() && items[confirmItem].kind == MenuItem::ResetAll) {
      rows.clear();
      rows.push_back({kRowNo, confirmItem, {}, false, {}});
      rows.push_back({kRowYes, confirmItem, {}, false, {}});
      cursor = cursor > 0 ? 1 : 0;
      return;
    }
    confirming = false;
    cursor = confirmCursor;
  }
  if (cursor < 0) cursor = 0;
  if (cursor > int(rows.size()) - 1) cursor = int(rows.size()) - 1;
  if (rows.empty()) {
    cursor = 0;
    // Without rows there is nothing for focus 2 to rest on.
    if (focus == 2) focus = 1;
  }
}

// Asks more closely than Exists: a Speed or Mute top counts only if it would give a row now, and a
// child page that has its own place in a tab doesn't count.
bool Menu::TabPageShown(const std::string& name) const {
  for (const MenuFeature& f : config.features)
    if (f.page == name) return true;
  for (const MenuAction& a : config.actions)
    if (a.page == name) return true;
  for (const MenuPage& r : config.pages) {
    if (r.name == name) {
      for (int top : r.tops) {
        if (top == MenuItem::Speed && !config.speeds.empty()) return true;
        if (top == MenuItem::Mute && BothMute()) return true;
      }
    }
    if (r.parent == name && r.name != name) {
      if (InTab(r.name)) continue;
      if (Exists(r.name)) return true;
    }
  }
  return false;
}

void Menu::ShowTab(int position) {
  const int n = int(shownTabs.size());
  if (n == 0) return;
  // The cursor is remembered only while it belongs to the tab's own rows. On a deeper page or in
  // the prompt it counts in another list.
  if (page.empty() && !confirming) {
    const int current = shownTabs[size_t(std::clamp(tab, 0, n - 1))];
    if (size_t(current) < tabCursor.size()) tabCursor[size_t(current)] = cursor;
  }
  // Wraps at both ends. In C++ the remainder of a negative number is negative, hence the added n:
  // with three tabs, -1 gives 2 and 3 gives 0.
  tab = ((position % n) + n) % n;
  page.clear();
  cursorStack.clear();
  confirming = false;
  const size_t next = size_t(shownTabs[size_t(tab)]);
  cursor = next < tabCursor.size() ? tabCursor[next] : 0;
  rowScroll = 0;
  // The remembered cursor may lie beyond the tab's present rows; Fill brings it back into range.
  Fill();
}

// Starts with Resume's text, which stays for any kind the switch doesn't handle. Several kinds
// leave value and state untouched, so the caller must set both beforehand. State 2 marks something
// switched on or away from its default, and 1 the resting case.
void Menu::Describe(const Row& row, std::string& label, std::string& value, int& state, std::string& note) const {
  label = Tr("Resume");
  note = Tr("Back to the game.");
  const bool hasFeature = row.index < config.features.size();
  const bool hasItem = row.index < items.size();
  switch (row.kind) {
    case kRowSaveState:
      label = Tr("Save state");
      note = Tr("Keeps the game as it is now in the slot.");
      break;
    case kRowLoadState:
      label = Tr("Load state");
      note = Tr("Goes back to the game kept in the slot.");
      break;
    case kRowSlot:
      label = Tr("Slot");
      value = std::to_string(slot);
      note = TrFormat("Left/Right: the slot (1-{}) that Save state and Load state use.", {std::to_string(Slots())});
      break;
    case kRowSpeed:
      label = Tr("Speed");
      if (!config.speeds.empty()) value = i18n::tr_string(config.speeds[size_t(HeldSpeed(speed))]);
      state = speed == config.defaultSpeed ? 1 : 2;
      note = i18n::tr_string(config.speedNote);
      break;
    case kRowItem:
      label = hasItem ? i18n::tr_string(items[row.index].text) : std::string();
      note = hasItem ? i18n::tr_string(items[row.index].note) : std::string();
      break;
    case kRowQuit:
      label = Tr("Quit game");
      note = Tr("Closes the game.");
      break;
    case kRowAction:
      if (row.index < config.actions.size()) {
        label = i18n::tr_string(config.actions[row.index].label);
        note = i18n::tr_string(config.actions[row.index].note);
      }
      break;
    case kRowPage: {
      label = i18n::tr_string(row.text);
      const MenuPage* p = PageOf(row.text);
      int n = 0;
      // Counts features directly on the page whose value isn't 0, unlike PageChanges, which
      // compares with defaults and includes pages below. Values 0, 2 and 1 give "2 on  >". A page
      // without a record is counted too.
      if ((!p || p->countOn) && !config.features.empty())
        for (size_t i = 0; i < config.features.size(); ++i)
          if (config.features[i].page == row.text && FeatureValue(i) != 0) ++n;
      if (n > 0) {
        value = TrFormat("{} on  >", {std::to_string(n)});
        state = 2;
      } else {
        value = ">";
        state = 1;
      }
      note = p && !p->note.empty() ? i18n::tr_string(p->note)
                                   : TrFormat("The page of {} choices.", {i18n::tr_string(row.text)});
      break;
    }
    case kRowFeature: {
      if (!hasFeature) break;
      const MenuFeature& f = config.features[row.index];
      const int v = FeatureValue(row.index);
      label = i18n::tr_string(f.label);
      if (f.choices.empty()) {
        value = Tr(v != 0 ? "On" : "Off");
      } else {
        // A value outside the list shows the nearest choice: 7 with three choices shows the last.
        // The state below still goes by the value itself.
        const int shown = std::clamp(v, 0, int(f.choices.size()) - 1);
        value = i18n::tr_string(f.choices[size_t(shown)]);
        if (Favourites(row.index) && config.isFavourite(row.index, shown)) value += "  *";
      }
      state = v != 0 ? 2 : 1;
      note = i18n::tr_string(f.note);
      if (const std::string remark = config.remark ? config.remark(row.index) : std::string(); !remark.empty())
        note += " " + i18n::tr_string(remark);
      if (Favourites(row.index))
        note += TrFormat(" ({}: the one shown a favourite, or not.)", {i18n::tr_string(config.confirmLegend)});
      break;
    }
    case kRowBack: {
      label = Tr("Back");
      const std::string parent = Parent(page);
      note = !parent.empty() ? TrFormat("To the {} page (Left does the same).", {i18n::tr_string(parent)})
                             : std::string(Tr("To the first page (Left does the same)."));
      break;
    }
    case kRowMute: {
      const bool m = config.muted && config.muted();
      label = Tr("Mute");
      value = Tr(m ? "On" : "Off");
      state = m ? 2 : 1;
      note = Tr("Switches the game's sound off, and on again.");
      break;
    }
    case kRowFavourites: {
      label = Tr("Favourites");
      if (!hasFeature) break;
      const MenuFeature& f = config.features[row.index];
      const int n = int(f.choices.size());
      const int v = FeatureValue(row.index);
      int count = 0;
      for (int j = 0; j < n && config.isFavourite; ++j)
        if (config.isFavourite(row.index, j)) ++count;
      // Three cases: no favourites, the present choice being one, or neither. With choices 1 and 4
      // marked, value 4 shows that choice's text, while value 2 shows "2 >".
      if (n < 1 || count == 0) {
        value = Tr("none yet");
        state = 1;
      } else if (v >= 0 && v < n && config.isFavourite(row.index, v)) {
        value = i18n::tr_string(f.choices[size_t(v)]);
        state = 2;
      } else {
        value = std::to_string(count) + " >";
        state = 1;
      }
      note = TrFormat(
          "Left/Right: through your favourites of {} alone. {} on the row above marks the one shown a favourite, or "
          "not.",
          {i18n::tr_string(f.label), i18n::tr_string(config.confirmLegend)});
      break;
    }
    case kRowResetGame:
      label = Tr("Reset game");
      note = hasItem && !items[row.index].note.empty() ? i18n::tr_string(items[row.index].note)
                                                       : std::string(Tr("Starts the game again, as if switched off and on."));
      break;
    case kRowResetAll:
    case kRowYes:
      // The Yes row carries the index of the ResetAll item, so the prompt repeats that item's own
      // note.
      label = Tr(row.kind == kRowYes ? "Yes" : "Reset all options");
      note = hasItem && !items[row.index].note.empty()
                 ? i18n::tr_string(items[row.index].note)
                 : std::string(Tr("Puts every option back as it first was, and the speed to full."));
      break;
    case kRowResetPage: {
      label = Tr("Reset all");
      const int n = PageChanges(row.text);
      if (n >= 1) {
        value = TrFormat("{} changed", {std::to_string(n)});
        state = 2;
      }
      note = Tr("Puts every option on this page back to its default.");
      break;
    }
    case kRowNo:
      label = Tr("No");
      note = Tr("Keeps every option as it is.");
      break;
    case kRowRestart:
      label = Tr("Restart the computer");
      note = Tr("Closes the game, then the launcher restarts the computer. Asks for a second press.");
      break;
    case kRowShutDown:
      label = Tr("Shut down the computer");
      note = Tr("Closes the game, then the launcher shuts the computer down. Asks for a second press.");
      break;
    default: break;
  }
  // Done after the switch because it goes in front of the note chosen there, as in "Slot 2: empty.
  // Keeps the game as it is now in the slot."
  if (config.slotInfo && (row.kind == kRowSaveState || row.kind == kRowLoadState || row.kind == kRowSlot))
    note = SlotLine(slot) + ". " + note;
}

}  // namespace recomp
