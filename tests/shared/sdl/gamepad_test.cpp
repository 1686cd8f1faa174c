/*
 * Attaches virtual controllers through SDL and checks how the wrapper lists, names, opens and
 * reads them. SDL's attach and detach calls work with device indexes, which shift as pads come and
 * go, while the wrapper's calls take instance ids, so the tests cross between the two. The
 * fixture's tests start SDL with gamepad support and shut it down again; the last test starts it
 * with no subsystem, since the button and axis words need no pad.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/sdl/compat.h"

namespace {

namespace rs = recomp::sdl;

class Gamepads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment; "offscreen" is only
    // the default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(rs::Init(rs::kInitGamepad)) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }

  // A pad of the one virtual model; its device index.
  int Attach() {
    // No vendor, product or name is given, so pads attached here share one GUID.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    // ASSERT_GE can't be used here, because it returns without a value.
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }
  // The instance ids of the gamepad-added events waiting.
  static std::vector<rs::JoystickId> Added() {
    std::vector<rs::JoystickId> ids;
    rs::Event e;
    // Empties the whole queue and drops other kinds of event, so a second call reports only pads
    // added since the first.
    while (rs::PollEvent(e)) {
      if (e.type == rs::kEventGamepadAdded) ids.push_back(e.gamepad.which);
    }
    return ids;
  }
};

TEST_F(Gamepads, TwoPadsOfOneModelKeepApartAndOpenByInstanceId) {
  Attach();
  Attach();
  const std::vector<rs::JoystickId> ids = rs::Gamepads();
  ASSERT_EQ(ids.size(), 2u);
  const std::string guid = rs::GamepadGuidText(ids[0]);
  ASSERT_EQ(guid.size(), 32u);
  EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(rs::GamepadGuidText(ids[1]), guid);
  // Equal GUIDs are told apart by list order: the first pad keeps the bare GUID, the second gets
  // "-2".
  EXPECT_EQ(rs::GamepadIdentity(ids[0]), guid);
  EXPECT_EQ(rs::GamepadIdentity(ids[1]), guid + "-2");
  // No pad has this id: the lookups give an empty text and null.
  EXPECT_EQ(rs::GamepadIdentity(12345), "");
  EXPECT_EQ(rs::OpenGamepad(12345), nullptr);

  // Opened in reverse order, so a handle that followed the order of opening would fail the id
  // checks below.
  rs::Gamepad* second = rs::OpenGamepad(ids[1]);
  rs::Gamepad* first = rs::OpenGamepad(ids[0]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(rs::GamepadId(first), ids[0]);
  EXPECT_EQ(rs::GamepadId(second), ids[1]);

  // Only the second pad's south button and left trigger are pressed.
  SDL_Joystick* stick = SDL_GameControllerGetJoystick(reinterpret_cast<SDL_GameController*>(second));
  ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED), 0);
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), 0);
  // Virtual values take effect only at an update; without it the reads below would still see the
  // pad at rest.
  SDL_GameControllerUpdate();
  EXPECT_TRUE(rs::GamepadButton(second, rs::kGamepadButtonSouth));
  EXPECT_FALSE(rs::GamepadButton(second, rs::kGamepadButtonEast));
  EXPECT_FALSE(rs::GamepadButton(first, rs::kGamepadButtonSouth));
  EXPECT_EQ(rs::GamepadAxis(second, rs::kGamepadAxisLeftTrigger), 32767);
  // Numbers outside the range read as released and as 0.
  EXPECT_FALSE(rs::GamepadButton(second, 99));
  EXPECT_EQ(rs::GamepadAxis(second, -1), 0);
  rs::CloseGamepad(first);
  rs::CloseGamepad(second);
}

TEST_F(Gamepads, AddedEventsNameThePadByInstanceIdNotByItsPlace) {
  const int first = Attach();
  Attach();
  // Also empties the queue, so that the later call sees the third pad's event alone.
  ASSERT_EQ(Added().size(), 2u);
  // Takes a device index; the pad that stays moves down to place 0.
  ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0);
  // The third pad takes the freed place 1 in the list but gets an instance id of its own.
  const int third = Attach();
  EXPECT_EQ(third, 1);
  const rs::JoystickId thirdId = SDL_JoystickGetDeviceInstanceID(third);
  // The place is used again but the instance id is not, so here the two numbers differ and can't
  // be mistaken for each other.
  EXPECT_NE(thirdId, third);
  const std::vector<rs::JoystickId> added = Added();
  ASSERT_EQ(added.size(), 1u);
  // SDL 2's own added event carries the device index, which would be 1 here; the wrapper's event
  // must carry the id.
  EXPECT_EQ(added[0], thirdId);
  rs::Gamepad* pad = rs::OpenGamepad(added[0]);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(rs::GamepadId(pad), thirdId);
  rs::CloseGamepad(pad);
}

TEST(GamepadNames, ButtonsAndAxesKeepTheirNumbersAndNames) {
  // Face buttons by position: south, east, west, north.
  EXPECT_TRUE(rs::Init(0));
  // Init sets this hint even when asked for no subsystem. With "0" SDL reports face buttons by
  // position, so "a" is the south button whatever its label says.
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS), "0");
  // The place in the list is the button's number: "a" is 0, "dpup" 11, "touchpad" 20.
  const std::vector<std::string> buttons = {"a", "b", "x", "y", "back", "guide", "start", "leftstick",
                                            "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown",
                                            "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3",
                                            "paddle4", "touchpad"};
  // Stops the test on a mismatch, as the loop below indexes the list up to this count.
  ASSERT_EQ(buttons.size(), size_t(rs::kGamepadButtonCount));
  for (int i = 0; i < rs::kGamepadButtonCount; ++i) {
    EXPECT_EQ(rs::GamepadButtonFromString(buttons[size_t(i)].c_str()), i);
    EXPECT_EQ(rs::GamepadButtonName(i), buttons[size_t(i)]);
  }
  const std::vector<std::string> axes = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
  for (int i = 0; i < rs::kGamepadAxisCount; ++i) {
    EXPECT_EQ(rs::GamepadAxisFromString(axes[size_t(i)].c_str()), i);
    EXPECT_EQ(rs::GamepadAxisName(i), axes[size_t(i)]);
  }
  // Position words such as "south" are not accepted, only the stored ones.
  for (const char* unknown : {"misc2", "south", "", "leftx "}) {
    EXPECT_EQ(rs::GamepadButtonFromString(unknown), rs::kGamepadButtonInvalid) << unknown;
  }
  EXPECT_EQ(rs::GamepadButtonFromString(nullptr), rs::kGamepadButtonInvalid);
  EXPECT_EQ(rs::GamepadAxisFromString("a"), rs::kGamepadAxisInvalid);
  // The count is one past the last button.
  EXPECT_EQ(rs::GamepadButtonName(rs::kGamepadButtonCount), nullptr);
  EXPECT_EQ(rs::GamepadAxisName(-1), nullptr);
  SDL_Quit();
}

}  // namespace
