// The in-game menu frame that a port fills with its own content: pages of features and actions,
// tabs and a bar of buttons, the save slot and the speed; it answers buttons and the pointer and
// hands back what only the port can do. The model keeps English; texts are translated as described.
#pragma once

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace recomp {

// What a port puts in a group, a tab or the bar.
struct MenuItem {
  enum Kind : int {
    SaveState = 0,
    LoadState = 1,
    Slot = 2,
    Speed = 3,
    Actions = 4,
    Page = 5,
    Item = 6,
    Quit = 7,
    Resume = 8,
    Mute = 9,
    ResetGame = 10,
    ResetAll = 11,
    ResetPage = 12,
    Restart = 13,
    ShutDown = 14,
  };
  int kind = Item;
  int id = 0;        // the port's own number, handed back when the row is chosen
  std::string text;  // a label, or the page a Page or ResetPage item names
  std::string note;
};

struct MenuFeature {
  std::string page;
  std::string label;
  std::string note;
  std::vector<std::string> choices;  // empty for an on/off feature
  bool favourites = false;
};

struct MenuAction {
  std::string page;  // empty: the first page
  std::string label;
  std::string note;
};

struct MenuPage {
  std::string name;    // also its shown title
  std::string parent;  // empty: a top-level page
  std::string note;    // the link's note; empty: a generic one
  bool countOn = false;
  std::vector<int> tops;  // item kinds shown at the top: ResetPage, Mute, Speed
};

struct MenuTab {
  std::string name;
  std::vector<std::string> pages;
  std::vector<MenuItem> items;
};

struct MenuSlotInfo {
  bool used = false;
  std::string when;
  std::string where;
  std::vector<uint32_t> thumbnail;
  int width = 0;
  int height = 0;
};

struct MenuConfig {
  std::vector<std::vector<MenuItem>> groups;
  std::vector<MenuFeature> features;
  std::vector<MenuAction> actions;
  std::vector<MenuPage> pages;
  std::function<int(size_t)> value;
  std::function<void(size_t, int)> setValue;
  std::function<bool(size_t, int)> offered;
  std::function<bool(size_t, int)> isFavourite;
  std::function<void(size_t, int, bool)> setFavourite;
  std::vector<std::string> speeds;
  int defaultSpeed = 0;
  std::string speedNote;
  std::function<bool()> muted;
  std::function<void(bool)> setMuted;
  std::string confirmLegend = "a button";
  std::string closeLegend = "Esc";
  int slots = 9;
  std::function<MenuSlotInfo(int)> slotInfo;
  std::vector<MenuTab> tabs;
  std::vector<MenuItem> bar;
  std::function<int(size_t)> defaultValue;
  std::string tabLegend = "LB/RB";
  std::string backLegend = "B";
  std::function<std::string(size_t)> hotkeyText;
  // A sentence after a feature's note for this run (what the program lacks here to do it); unset or
  // empty: none.
  std::function<std::string(size_t)> remark;
  std::string hotkeyLegend = "Y";
  std::vector<uint32_t> picture;
  int pictureWidth = 0;
  int pictureHeight = 0;
};

// Menu buttons: the bits the window, the pads and the touch controls press.
enum MenuButton : unsigned {
  kMenuUp = 0x001,
  kMenuDown = 0x002,
  kMenuLeft = 0x004,
  kMenuRight = 0x008,
  kMenuConfirm = 0x010,
  kMenuBack = 0x020,
  kMenuPrevTab = 0x040,
  kMenuNextTab = 0x080,
  kMenuDefault = 0x100,
  kMenuHotkey = 0x200,
};

// The kind of a pointer input; any other value acts as a move.
enum MenuMouse : int { kMouseMove = 0, kMousePress = 1, kMouseBack = 2, kMouseWheelUp = 3, kMouseWheelDown = 4 };

// Turns held buttons into presses: a held direction repeats 18 passes after its press, then every
// 4 passes, and from the 60th pass every 2.
struct MenuRepeat {
  unsigned held = 0;
  int count = 0;
  unsigned Step(unsigned heldButtons);
};

// Writes "restart" or "shutdown" into the file RECOMP_POWER_FILE names; false when it could not.
bool WritePowerRequest(bool restart);

class Menu {
 public:
  enum RowKind : uint32_t {
    kRowSaveState = 0,
    kRowLoadState = 1,
    kRowSlot = 2,
    kRowSpeed = 3,
    kRowItem = 4,
    kRowQuit = 5,
    kRowResume = 6,
    kRowAction = 7,
    kRowPage = 8,
    kRowFeature = 9,
    kRowBack = 10,
    kRowMute = 11,
    kRowFavourites = 12,
    kRowResetGame = 13,
    kRowResetAll = 14,
    kRowResetPage = 15,
    kRowNo = 16,
    kRowYes = 17,
    kRowRestart = 18,
    kRowShutDown = 19,
  };

  struct Row {
    uint32_t kind = 0;
    size_t index = 0;  // an item, feature or action according to the kind
    std::string text;  // the page of a Page or ResetPage row
    bool gap = false;
    std::string heading;  // tabbed: the page whose rows start here
  };

  struct Chosen {
    enum Kind : uint32_t { None = 0, SaveState = 1, LoadState = 2, Quit = 3, Item = 4, Action = 5, ResetGame = 6, ResetAll = 7 };
    uint32_t kind = None;
    int32_t index = 0;
  };

  struct BarItem {
    uint32_t kind = 0;  // a row kind
    uint64_t index = 0;
  };

  // Where the last drawing put the rows (plain layout), for the pointer.
  struct PlainBox {
    float top = 0, bottom = 0;
    int row = 0;
  };
  // A box of the tabbed drawing: 0 bar button, 1 tab, 2 and 3 the tab arrows, 4 a row, 5 and 6 a
  // row's left and right control, 7 a choice, 9 and 10 the Slot button's "<" and ">".
  struct TabbedBox {
    int kind = 0;
    int value = 0;
    float x = 0, y = 0, width = 0, height = 0;
  };
  // A text the tabbed drawing put down, as far as it shows (a scrolling text: its window).
  struct TextBox {
    float x = 0, y = 0, width = 0, height = 0;
    std::string text;
  };

  void Configure(MenuConfig config);
  void Open();
  void Fill();
  void FillTabbed();
  void SetSpeed(int speed);

  const MenuPage* PageOf(const std::string& name) const;
  std::string Parent(const std::string& name) const;
  bool Exists(const std::string& name) const;
  bool InTab(const std::string& name) const;
  bool FeatureUnderPage(size_t feature, const std::string& page) const;
  bool PageHasFeatures(const std::string& page) const;
  int PageChanges(const std::string& page) const;
  bool Changed(size_t feature) const;
  int FeatureDefault(size_t feature) const;
  bool Favourites(size_t feature) const;
  const MenuSlotInfo& SlotInfo(int slot) const;
  std::string SlotLine(int slot) const;
  void Describe(const Row& row, std::string& label, std::string& value, int& state, std::string& note) const;
  bool TabPageShown(const std::string& page) const;
  void ShowTab(int position);

  Chosen Buttons(unsigned buttons);
  Chosen ButtonsTabbed(unsigned buttons);
  Chosen RowButtons(unsigned buttons);
  Chosen Mouse(MenuMouse kind, float x, float y);
  Chosen MouseTabbed(MenuMouse kind, float x, float y);
  void Enter(const std::string& page);
  void Leave();
  void EndConfirm();
  std::string Step(size_t feature, int direction);

  // Drops a second press that is waiting (a Quit or Reset game on the bar, a power row) together
  // with its prompt: the window calls it when a game button or Esc cancels the prompt.
  void CancelConfirmation();

  // Draws the open menu over the picture (32-bit, red in the low byte), leaving the boxes the
  // pointer uses; a menu with tabs is drawn by DrawTabbed.
  void Draw(uint32_t* pixels, int width, int height) const;
  void DrawTabbed(uint32_t* pixels, int width, int height) const;
  // A bar button's label: the short form for a crowded bar, Back as "<" from density 3.
  std::string BarItemLabel(const BarItem& item, bool shortForm, int density) const;

  MenuConfig config;
  bool open = false;
  std::vector<MenuItem> items;
  std::vector<Row> rows;
  std::string page;
  int cursor = 0;
  std::vector<int> cursorStack;
  int speed = -1;
  int slot = 1;
  mutable std::map<int, MenuSlotInfo> slotCache;
  std::string message;
  bool confirming = false;
  size_t confirmItem = 0;
  int confirmCursor = 0;
  int armedRow = -1, lastArmedRow = -1;
  int hotkeyFeature = -1;
  std::string hotkeyMessage;
  std::vector<BarItem> bar;
  std::vector<int> shownTabs;
  std::vector<int> tabCursor;
  int tab = 0;
  int focus = 2;
  int barCursor = 1, armedBar = -1;
  bool choosingSlot = false;

  // Set by the window every frame: the picture goes to a CRT screen (or the CRT look is asked for).
  mutable bool crt = false;
  // Left by the drawing of the last frame.
  mutable std::vector<PlainBox> plainBoxes;
  mutable float rowsLeft = 0, rowsRight = 0;
  mutable std::vector<TabbedBox> tabbedBoxes;
  mutable std::vector<TextBox> textBoxes;
  mutable int rowScroll = 0;
  // What the tabbed drawing describes, and since when: scrolling texts start over when it changes.
  mutable std::string animationKey;
  mutable std::chrono::steady_clock::time_point animationStart{};
  // The clock the scrolling texts run on; unset, the steady clock.
  std::function<std::chrono::steady_clock::time_point()> clock;

 private:
  int Slots() const { return config.slots < 1 ? 9 : config.slots; }
  int FeatureValue(size_t feature) const;
  bool BothMute() const { return config.muted && config.setMuted; }
  bool PowerRows() const;
  void ItemRows(const MenuItem& item, size_t k, bool tabbed);
  void ActionRows(bool tabbed);
  void PageRows(const std::string& name, bool tabbed);
  void SubPageLinks(const std::string& name, bool tabbed);
  void CloseQuestion();
  int HeldSpeed(int s) const;
  void MoveSlot(int d);
  Chosen PowerRow(uint32_t kind);
  void ResetPageValues(const std::string& name);
};

}  // namespace recomp
