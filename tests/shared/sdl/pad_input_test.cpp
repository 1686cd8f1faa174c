/*
 * Drives pads from SDL's virtual joysticks through the code that assigns them to players and turns
 * their buttons into menu and binding states. The fixture keeps the opened pads in one list, and
 * the player choices are indexes into it, so its order matters. A press is set on the virtual
 * joystick and followed by an update before anything reads it.
 */
#include "shared/sdl/pad_input.h"
#include "shared/sdl/compat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "shared/input/binding_table.h"
#include "shared/input/controller_slots.h"
#include "shared/input/menu_buttons.h"

namespace {

// Virtual gamepads on SDL's dummy drivers: no window, no sound, no device of the machine's.
class VirtualPads : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    recomp::sdl::UsePositionalFaceButtons();
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    // Pads are closed while SDL still runs; a failed open has left a null in the list.
    for (SDL_GameController* pad : open_)
      if (pad) SDL_GameControllerClose(pad);
    SDL_Quit();
  }

  // Attaches a pad of this model and opens it; it joins the open list.
  SDL_GameController* Attach(Uint16 product) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1209;
    // The product number is the only thing that differs between pads, so equal numbers mean one
    // model.
    desc.product_id = product;
    desc.name = "Test Pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(device, 0) << SDL_GetError();
    SDL_GameController* pad = SDL_GameControllerOpen(device);
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    open_.push_back(pad);
    return pad;
  }

  // Closes and unplugs the open pad at this place of the open list.
  void Detach(size_t place) {
    // The id is read first, because the handle is no use after closing.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open_[place]));
    SDL_GameControllerClose(open_[place]);
    open_.erase(open_.begin() + long(place));
    // The place in the open list need not be the device index, so the device is found by its
    // instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0);
      }
  }

  static void Press(SDL_GameController* pad, int button, bool down) {
    SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(pad), button, down ? 1 : 0);
    SDL_GameControllerUpdate();
  }

  // For each player the index of a pad in the open list, or -1 for none; two players are asked
  // for, so the last two stay -1.
  std::array<int, 4> Players(const recomp::ControllerSlots& slots) const {
    std::array<int, 4> pads{};
    recomp::ChoosePlayerPads(slots, recomp::sdl::PadIdentities(open_.data(), int(open_.size())), 2, pads.data());
    return pads;
  }

  std::vector<SDL_GameController*> open_;
};

TEST_F(VirtualPads, TwoPadsOfOneModelGoToThePlayersTheirSlotsName) {
  Attach(0x0001);
  Attach(0x0001);
  const std::vector<std::string> identities = recomp::sdl::PadIdentities(open_.data(), 2);
  ASSERT_EQ(identities[0].size(), 32u);
  EXPECT_EQ(identities[0].find_first_not_of("0123456789abcdef"), std::string::npos) << identities[0];
  EXPECT_EQ(identities[1], identities[0] + "-2");

  // Gives the second pad to player 0; the pad left over, 0, then goes to player 1.
  const recomp::ControllerSlots slots = {{identities[1], 0}};
  EXPECT_EQ(Players(slots), (std::array<int, 4>{1, 0, -1, -1}));
  // With no slots the pads go out in list order.
  EXPECT_EQ(Players({}), (std::array<int, 4>{0, 1, -1, -1}));

  // A third pad comes and goes: the two players keep theirs.
  Attach(0x0002);
  // The first 32 characters are the GUID without any "-2", so this compares models.
  EXPECT_NE(recomp::sdl::PadIdentities(open_.data(), 3)[2].substr(0, 32), identities[0]);
  EXPECT_EQ(Players(slots), (std::array<int, 4>{1, 0, -1, -1}));
  Detach(2);
  EXPECT_EQ(Players(slots), (std::array<int, 4>{1, 0, -1, -1}));
  EXPECT_EQ(recomp::sdl::GamepadIdentity(-12345), "");
}

TEST_F(VirtualPads, ButtonsReachTheMenuAndTheBindings) {
  SDL_GameController* first = Attach(0x0001);
  SDL_GameController* second = Attach(0x0003);
  EXPECT_EQ(recomp::sdl::MenuHeld(nullptr, open_.data(), 2), 0u);
  Press(second, SDL_CONTROLLER_BUTTON_A, true);
  const recomp::PadState state = recomp::sdl::ReadPad(second);
  EXPECT_TRUE(state.Held(recomp::kPadSouth));
  EXPECT_FALSE(recomp::sdl::ReadPad(first).Held(recomp::kPadSouth));
  // South confirms, unless the process-wide choice puts confirm on east; then south goes back.
  EXPECT_EQ(recomp::sdl::MenuHeld(nullptr, open_.data(), 2),
            recomp::ProcessMenuButtonChoices().confirm_east ? recomp::kMenuBack : recomp::kMenuConfirm);

  const recomp::Bindings& list = port::BindingTable();
  const recomp::BindTable table = recomp::bind_table_from(list);
  const int b = port::BindingIndex(list, "b");  // south on both players' pads
  SDL_GameController* players[4] = {first, nullptr, nullptr, nullptr};
  // The pressed pad belongs to no player yet, so it doesn't count, and the empty places are passed
  // over.
  EXPECT_FALSE(recomp::sdl::BindingHeld(table, list, b, nullptr, 0, players));
  // The binding also lists player 1's south button, so the same press now counts.
  players[1] = second;
  EXPECT_TRUE(recomp::sdl::BindingHeld(table, list, b, nullptr, 0, players));
  Press(second, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_FALSE(recomp::sdl::BindingHeld(table, list, b, nullptr, 0, players));
  // The guide button belongs to the menu except in mode 2.
  EXPECT_EQ(recomp::sdl::MenuButton(SDL_CONTROLLER_BUTTON_GUIDE), recomp::ProcessMenuButtonChoices().mode != 2);
}

}  // namespace
