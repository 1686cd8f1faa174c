#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shared/menu/menu.h"

namespace {

using recomp::Menu;
using recomp::MenuConfig;
using recomp::MenuItem;
using Chosen = Menu::Chosen;

MenuItem It(int kind, std::string text = {}) { return MenuItem{kind, 0, std::move(text), {}}; }

constexpr unsigned kUp = recomp::kMenuUp, kDown = recomp::kMenuDown, kLeft = recomp::kMenuLeft,
                   kRight = recomp::kMenuRight, kConfirm = recomp::kMenuConfirm, kBack = recomp::kMenuBack;

std::string ScratchPath(const std::string& name) {
  const char* dir = std::getenv("TEST_TMPDIR");
  const std::filesystem::path base = dir && *dir ? dir : std::filesystem::temp_directory_path().string();
  return (base / (name + "_" + std::to_string(::getpid()))).string();
}

// Sets an environment variable for one test and puts it back.
struct ScopedEnv {
  ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { ::unsetenv(name_); }
  const char* name_;
};

struct FakePort {
  std::map<size_t, int> values;
  bool muted = false;
  std::vector<int> offered = {1, 0, 0, 1, 0};  // of the five-choice feature

  MenuConfig Config() {
    MenuConfig c;
    c.features = {{"Options", "Switch", "", {}, false},
                  {"Options", "Five", "", {"a", "b", "c", "d", "e"}, false}};
    c.value = [this](size_t f) { return values[f]; };
    c.setValue = [this](size_t f, int v) { values[f] = v; };
    c.offered = [this](size_t f, int j) { return f != 1 || offered[size_t(j)]; };
    c.muted = [this] { return muted; };
    c.setMuted = [this](bool m) { muted = m; };
    c.speeds = {"1/2", "Full", "2x"};
    c.defaultSpeed = 1;
    return c;
  }
  MenuConfig Plain() {
    MenuConfig c = Config();
    c.groups = {{It(MenuItem::Slot), It(MenuItem::Speed), It(MenuItem::Page, "Options"), It(MenuItem::ResetAll),
                 It(MenuItem::Restart), It(MenuItem::ShutDown), It(MenuItem::Quit)}};
    return c;
  }
  MenuConfig Tabbed() {
    MenuConfig c = Config();
    c.tabs = {{"Options", {"Options"}, {It(MenuItem::Mute), It(MenuItem::Restart)}}, {"Other", {}, {It(MenuItem::Quit)}}};
    c.bar = {It(MenuItem::Slot), It(MenuItem::Quit), It(MenuItem::ResetGame)};
    return c;
  }
};

// Rows of the plain fixture's first page.
enum PlainRow { kSlotRow, kSpeedRow, kOptionsRow, kResetAllRow, kRestartRow, kShutDownRow, kQuitRow };

TEST(MenuRepeat, HeldDirectionsRepeatAfter18ThenEvery4ThenEvery2) {
  recomp::MenuRepeat r;
  std::vector<int> passes;
  for (int pass = 0; pass <= 70; ++pass)
    if (r.Step(kDown) & kDown) passes.push_back(pass);
  std::vector<int> expected = {0};
  for (int p = 18; p <= 58; p += 4) expected.push_back(p);
  for (int p = 60; p <= 70; p += 2) expected.push_back(p);
  EXPECT_EQ(passes, expected);

  // A new press while Down is held: the press alone, and the wait starts again.
  EXPECT_EQ(r.Step(kDown | kConfirm), kConfirm);
  for (int pass = 1; pass < 18; ++pass) EXPECT_EQ(r.Step(kDown | kConfirm), 0u) << pass;
  EXPECT_EQ(r.Step(kDown | kConfirm), kDown);

  // Releasing one of two directions: the other waits the 18 passes again; other buttons never repeat.
  recomp::MenuRepeat two;
  two.Step(kDown | kRight);
  for (int pass = 1; pass < 30; ++pass) two.Step(kDown | kRight);
  EXPECT_EQ(two.Step(kRight), 0u);
  for (int pass = 1; pass < 18; ++pass) EXPECT_EQ(two.Step(kRight), 0u) << pass;
  EXPECT_EQ(two.Step(kRight), kRight);
  recomp::MenuRepeat confirm;
  EXPECT_EQ(confirm.Step(kConfirm), kConfirm);
  for (int pass = 1; pass < 80; ++pass) EXPECT_EQ(confirm.Step(kConfirm), 0u);
}

TEST(MenuInput, PlainCursorSlotAndSpeed) {
  FakePort port;
  Menu m;
  m.Configure(port.Plain());
  m.Open();
  const int n = int(m.rows.size());
  m.Buttons(kUp);
  EXPECT_EQ(m.cursor, n - 1);
  m.Buttons(kDown);
  EXPECT_EQ(m.cursor, 0);

  // The Slot row wraps both ways; Confirm counts as Right.
  struct Step {
    unsigned button;
    int slot;
  };
  for (const Step s : {Step{kLeft, 9}, Step{kRight, 1}, Step{kConfirm, 2}, Step{kLeft, 1}}) {
    m.Buttons(s.button);
    EXPECT_EQ(m.slot, s.slot) << s.button;
  }
  m.cursor = kSpeedRow;
  for (const Step s : {Step{kLeft, 0}, Step{kLeft, 0}, Step{kRight, 1}, Step{kRight, 2}, Step{kRight, 2},
                       Step{kConfirm, 0}}) {
    m.Buttons(s.button);
    EXPECT_EQ(m.speed, s.slot) << s.button;
  }
  // Back at the first page closes the menu; a closed menu takes nothing.
  m.Buttons(kBack);
  EXPECT_FALSE(m.open);
  m.Buttons(kDown);
  EXPECT_EQ(m.cursor, kSpeedRow);
}

TEST(MenuInput, FeatureChoicesSkipWhatIsNotOffered) {
  FakePort port;
  Menu m;
  m.Configure(port.Plain());
  m.Open();
  m.cursor = kOptionsRow;
  m.Buttons(kConfirm);
  ASSERT_EQ(m.page, "Options");
  ASSERT_EQ(m.rows[1].kind, uint32_t(Menu::kRowFeature));
  m.cursor = 1;
  m.Buttons(kRight);  // b and c are not offered
  EXPECT_EQ(port.values[1], 3);
  m.Buttons(kRight);  // e is not offered and nothing lies beyond: no change
  EXPECT_EQ(port.values[1], 3);
  m.Buttons(kConfirm);  // wraps, and the first choice always counts
  EXPECT_EQ(port.values[1], 0);
  m.Buttons(kLeft);
  EXPECT_EQ(port.values[1], 0);

  // An on/off feature: Confirm toggles; in the plain layout Left leaves the page, Right does nothing.
  m.cursor = 0;
  m.Buttons(kConfirm);
  EXPECT_EQ(port.values[0], 1);
  m.Buttons(kRight);
  EXPECT_EQ(port.values[0], 1);
  EXPECT_EQ(m.page, "Options");
  m.Buttons(kLeft);
  EXPECT_TRUE(m.page.empty());
  EXPECT_EQ(m.cursor, kOptionsRow);
  // And in the tabbed layout Left and Right set it off and on.
  Menu t;
  t.Configure(port.Tabbed());
  t.Open();
  ASSERT_EQ(t.rows[0].kind, uint32_t(Menu::kRowFeature));
  t.cursor = 0;
  t.Buttons(kLeft);
  EXPECT_EQ(port.values[0], 0);
  t.Buttons(kRight);
  EXPECT_EQ(port.values[0], 1);
  t.Buttons(kConfirm);
  EXPECT_EQ(port.values[0], 0);
}

TEST(MenuInput, ResetAllOptionsAsksFirst) {
  FakePort port;
  Menu m;
  m.Configure(port.Plain());
  m.Open();
  m.speed = 2;
  m.cursor = kResetAllRow;
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::None);
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[0].kind, uint32_t(Menu::kRowNo));
  EXPECT_EQ(m.cursor, 0);
  m.Buttons(kLeft);
  EXPECT_FALSE(m.confirming);
  EXPECT_EQ(m.cursor, kResetAllRow);
  m.Buttons(kConfirm);
  m.Buttons(kDown);
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::ResetAll);
  EXPECT_EQ(m.speed, 1);
  EXPECT_EQ(m.cursor, kResetAllRow);
}

TEST(MenuInput, PowerRowsNeedTwoPressesInARow) {
  const std::string path = ScratchPath("power_request");
  ScopedEnv env("RECOMP_POWER_FILE", path);
  FakePort port;
  Menu m;
  m.Configure(port.Plain());
  m.Open();
  m.cursor = kRestartRow;
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::None);
  EXPECT_EQ(m.message, "a button again to quit the game and restart the computer.");
  // Anything in between asks again.
  m.Buttons(kDown);
  m.Buttons(kUp);
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::None);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::Quit);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "restart\n");
  std::filesystem::remove(path);

  // A file that cannot be written: the menu says so and stays.
  ScopedEnv bad("RECOMP_POWER_FILE", "/nonexistent-folder/power");
  m.cursor = kShutDownRow;
  m.Buttons(kConfirm);
  EXPECT_EQ(m.message, "a button again to quit the game and shut down the computer.");
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::None);
  EXPECT_EQ(m.message, "The launcher could not be told. Quit the game and use the launcher's Start up card.");
}

TEST(MenuInput, TabbedBarQuitNeedsTwoPressesInARow) {
  FakePort port;
  Menu m;
  m.Configure(port.Tabbed());
  m.Open();
  m.focus = 0;
  m.barCursor = 2;  // Back, Slot, Quit, Reset game, Resume
  ASSERT_EQ(m.bar[2].kind, uint32_t(Menu::kRowQuit));
  for (unsigned b : {kConfirm, kLeft, kRight}) EXPECT_EQ(m.Buttons(b).kind, Chosen::None);
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::None);
  EXPECT_EQ(m.message, "a button again to quit the game.");
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::Quit);
  m.barCursor = 3;
  m.Buttons(kConfirm);
  EXPECT_EQ(m.message, "a button again to reset the game.");
  EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::ResetGame);
}

// A prompt that is cancelled, or a menu that is closed and opened again, leaves nothing armed: the
// next Confirm asks again instead of quitting with no prompt on show.
TEST(MenuInput, CancelledOrReopenedConfirmationsAreDisarmed) {
  const std::string path = ScratchPath("power_disarm");
  ScopedEnv env("RECOMP_POWER_FILE", path);
  FakePort port;
  for (bool reopen : {false, true}) {
    Menu m;
    m.Configure(port.Tabbed());
    m.Open();
    m.focus = 0;
    m.barCursor = 2;
    m.Buttons(kConfirm);
    ASSERT_FALSE(m.message.empty());
    if (reopen) {
      m.open = false;
      m.Open();
    } else {
      m.CancelConfirmation();
      EXPECT_TRUE(m.message.empty());
    }
    EXPECT_EQ(m.Buttons(kConfirm).kind, Chosen::None) << reopen;
    EXPECT_EQ(m.message, "a button again to quit the game.");

    Menu p;
    p.Configure(port.Plain());
    p.Open();
    p.cursor = kRestartRow;
    p.Buttons(kConfirm);
    if (reopen) {
      p.open = false;
      p.Open();
    } else {
      p.CancelConfirmation();
    }
    EXPECT_EQ(p.Buttons(kConfirm).kind, Chosen::None) << reopen;
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(MenuInput, TabbedSlotChoiceFocusAndBack) {
  FakePort port;
  Menu m;
  m.Configure(port.Tabbed());
  m.Open();
  // Up from the first row goes to the tab strip, then the bar.
  m.cursor = 0;
  m.Buttons(kUp);
  EXPECT_EQ(m.focus, 1);
  m.Buttons(kUp);
  EXPECT_EQ(m.focus, 0);
  m.barCursor = 1;
  m.Buttons(kConfirm);
  EXPECT_TRUE(m.choosingSlot);
  m.Buttons(kLeft);
  EXPECT_EQ(m.slot, 9);
  m.Buttons(kRight);
  m.Buttons(kRight);
  EXPECT_EQ(m.slot, 2);
  // Back only ends the slot choice; a second Back at the tab's root closes the menu.
  m.Buttons(kBack);
  EXPECT_FALSE(m.choosingSlot);
  EXPECT_TRUE(m.open);
  m.Buttons(kBack);
  EXPECT_FALSE(m.open);
}

TEST(MenuInput, PointerOverThePlainRows) {
  FakePort port;
  Menu m;
  m.Configure(port.Plain());
  m.Open();
  m.plainBoxes = {{10, 20, kSlotRow}, {20, 30, kSpeedRow}, {30, 40, kOptionsRow}, {40, 50, 99}};
  m.rowsLeft = 5;
  m.rowsRight = 100;
  struct Case {
    float x, y;
    int cursor;
  };
  for (const Case c : {Case{50, 25, kSpeedRow}, Case{4, 35, kSpeedRow}, Case{100, 35, kSpeedRow},
                       Case{50, 45, kSpeedRow}, Case{50, 30, kOptionsRow}, Case{50, 5, kOptionsRow}}) {
    EXPECT_EQ(m.Mouse(recomp::kMouseMove, c.x, c.y).kind, Chosen::None);
    EXPECT_EQ(m.cursor, c.cursor) << c.x << "," << c.y;
  }
  // A press is a hover and a Confirm.
  m.Mouse(recomp::kMousePress, 50, 12);
  EXPECT_EQ(m.slot, 2);
  m.Mouse(recomp::kMousePress, 50, 35);
  EXPECT_EQ(m.page, "Options");
  // The right button is Back; the wheel wraps like Up and Down.
  m.Mouse(recomp::kMouseBack, 0, 0);
  EXPECT_TRUE(m.page.empty());
  m.cursor = 0;
  m.Mouse(recomp::kMouseWheelUp, 0, 0);
  EXPECT_EQ(m.cursor, int(m.rows.size()) - 1);
}

TEST(MenuInput, PointerOverTheTabbedBoxes) {
  FakePort port;
  Menu m;
  m.Configure(port.Tabbed());
  m.Open();
  m.tabbedBoxes = {
      {0, 1, 0, 0, 40, 10},    // the bar's Slot button
      {0, 2, 40, 0, 40, 10},   // Quit
      {1, 0, 0, 10, 40, 10},   // tab 0
      {1, 1, 40, 10, 40, 10},  // tab 1
      {4, 0, 0, 20, 80, 10},   // row 0, the on/off feature
      {5, 1, 0, 30, 10, 10},   // row 1's left control
      {6, 1, 70, 30, 10, 10},  // and its right one
  };
  m.focus = 2;
  // The wheel over the tabs changes the tab, the focus stays.
  m.Mouse(recomp::kMouseWheelDown, 50, 15);
  EXPECT_EQ(m.tab, 1);
  EXPECT_EQ(m.focus, 2);
  m.Mouse(recomp::kMousePress, 5, 15);
  EXPECT_EQ(m.tab, 0);
  EXPECT_EQ(m.focus, 1);
  // Elsewhere it moves the row cursor and stops at the ends.
  const int rows = int(m.rows.size());
  for (int i = 0; i < rows + 2; ++i) m.Mouse(recomp::kMouseWheelDown, 200, 200);
  EXPECT_EQ(m.cursor, rows - 1);
  EXPECT_EQ(m.focus, 2);
  for (int i = 0; i < rows + 2; ++i) m.Mouse(recomp::kMouseWheelUp, 200, 200);
  EXPECT_EQ(m.cursor, 0);
  // The halves of the Slot button step the slot.
  m.Mouse(recomp::kMousePress, 30, 5);
  EXPECT_EQ(m.slot, 2);
  m.Mouse(recomp::kMousePress, 10, 5);
  m.Mouse(recomp::kMousePress, 10, 5);
  EXPECT_EQ(m.slot, 9);
  EXPECT_EQ(m.focus, 0);
  // A row press confirms it; its controls are Left and Right.
  m.Mouse(recomp::kMousePress, 30, 25);
  EXPECT_EQ(port.values[0], 1);
  EXPECT_EQ(m.cursor, 0);
  m.Mouse(recomp::kMousePress, 75, 35);
  EXPECT_EQ(port.values[1], 3);
  m.Mouse(recomp::kMousePress, 5, 35);
  EXPECT_EQ(port.values[1], 0);
  // Quit on the bar: two presses in a row.
  EXPECT_EQ(m.Mouse(recomp::kMousePress, 50, 5).kind, Chosen::None);
  EXPECT_EQ(m.Mouse(recomp::kMousePress, 50, 5).kind, Chosen::Quit);
}

}  // namespace
