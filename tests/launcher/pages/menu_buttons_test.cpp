// The three menu settings read from launcher.ini and handed on in the environment.
#include "launcher/pages/menu_buttons.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/launcher/launcher_scratch.h"

namespace {

// Runs the cases in order over one Ini and one process environment, so a value set by one case
// stays until the next replaces it. Each case stores its settings, calls use_menu_settings() and
// compares the three variables, then checks that the two readers agree with them.
TEST(menu_buttons, ReadersAndTheVariablesAfterEachChange) {
  launchertest::Scratch scratch("menu-buttons");
  recomp::Ini ini((scratch / "launcher.ini").string());
  struct Case {
    const char* button;
    const char* tabs;
    const char* confirm;
    const char* want_button;
    const char* want_tabs;
    const char* want_confirm;
  } cases[] = {
      {nullptr, nullptr, nullptr, "guide-stick", "1", "south"},
      {"guide", "0", "east", "guide", "0", "east"},
      {"chord", "00", "East", "chord", "1", "south"},
      {"Guide", "no", "south", "guide-stick", "1", "south"},
  };
  // Matching is exact: "Guide" and "East" fall back to the defaults, and for the tabs only "0"
  // means off, so "00" and "no" give "1".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want_button);
    // A null leaves the key unset, which works only in the first case, before anything is stored.
    if (c.button) ini.set("launcher", "menu_button", c.button);
    if (c.tabs) ini.set("launcher", "menu_tabs", c.tabs);
    if (c.confirm) ini.set("launcher", "menu_confirm", c.confirm);
    launcher::use_menu_settings(ini);
    EXPECT_STREQ(std::getenv("RECOMP_MENU_BUTTON"), c.want_button);
    EXPECT_STREQ(std::getenv("RECOMP_MENU_TABS"), c.want_tabs);
    EXPECT_STREQ(std::getenv("RECOMP_MENU_CONFIRM"), c.want_confirm);
    EXPECT_EQ(launcher::menu_tabs_setting(ini), std::string(c.want_tabs) == "1");
    EXPECT_EQ(launcher::menu_confirm_east(ini), std::string(c.want_confirm) == "east");
  }
}

}  // namespace
