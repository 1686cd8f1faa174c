// The controls part: the key and gamepad bindings of every game and the players of the gamepads,
// the controllers page's capture of a button, and the gamepad test and set-up wizard's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "launcher/app/game_settings.h"
#include "launcher/pages/pad_setup.h"
#include "shared/input/bindings.h"
#include "shared/input/controller_slots.h"
#include "shared/sdl/compat.h"

namespace launcher {

class Controllers {
 public:
  // ticks is the App's millisecond clock, which tests drive by hand.
  Controllers(GameSettings& settings, const std::filesystem::path& launcher_folder,
              const std::filesystem::path& data_home, const std::function<uint64_t()>& ticks)
      : ticks(ticks), settings_(settings), launcher_folder_(launcher_folder), data_home_(data_home) {}
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Bindings (launcher/pages/bindings.cpp).
  // The view of the buttons the controllers page edits, and their layout.
  recomp::Bindings bind_buttons() const;
  recomp::BindTable& bind_layout();
  recomp::Bindings shared_buttons() const;
  recomp::Bindings own_buttons(size_t slot) const;
  void read_bindings();
  void bindings_after_game(size_t slot);
  void write_bindings(Slot& slot, const recomp::Bindings& buttons, const recomp::BindTable& layout);
  void save_bindings();
  void bind(int player, bool pad, int row, SDL_Scancode key, recomp::PadInput input);
  bool has_own_layout(size_t slot) const;
  void set_own_layout(size_t slot, bool own);
  void choose_pad_player(const std::string& pad_key, int player);
  // Every event while a button row waits for input; true when it was used up here.
  bool capture(const recomp::sdl::Event& event);

  // Pad test and set-up wizard (launcher/pages/pad_setup.cpp).
  void pad_test_frame();
  void begin_pad_setup(recomp::sdl::JoystickId pad);
  void end_pad_setup(bool save);
  void cancel_pad_setup();
  void skip_pad_step();
  void reset_pad_setup(recomp::sdl::JoystickId pad);
  bool has_saved_pad_mapping(recomp::sdl::JoystickId pad) const;
  bool pad_setup_event(const recomp::sdl::Event& event);
  // The joysticks connected when the launcher starts, and each one added later.
  void load_pad_mappings();

  const GameSettings& settings() const { return settings_; }
  GameSettings& settings() { return settings_; }

  // Bindings and the players of the gamepads.
  recomp::BindTable shared_bindings;
  std::vector<recomp::BindTable> game_bindings;  // one a slot; used by games with their own layout
  recomp::ControllerSlots pad_players;          // pad key -> player, -1 automatic, -2 not used
  std::vector<std::string> binding_save_errors;  // settings files that could not be saved

  // The controllers page.
  int layout_game = -1;
  int bind_player = 0;
  int bind_waiting = -1;
  bool bind_waiting_pad = false;
  std::vector<recomp::sdl::JoystickId> opened_pads;
  std::vector<recomp::sdl::Gamepad*> opened_gamepads;
  int test_pad_index = 0;
  recomp::sdl::JoystickId test_pad = recomp::sdl::kNoJoystick;  // the reserved pad: it drives nothing else
  uint64_t test_hold_since = 0;
  bool test_shown = false;
  recomp::PadCapture pad_capture;
  bool pad_setup_active = false;
  bool pad_setup_shown = false;
  uint64_t pad_step_since = 0;
  std::string pad_setup_message;
  recomp::sdl::JoystickId pad_setup_message_pad = recomp::sdl::kNoJoystick;
  std::map<std::string, std::string> default_mappings;
  // Set when a capture or the wizard ends: navigation waits until every input is released.
  bool hold_navigation = false;
  // Capture and set-up states of the controllers page, which pause the pages' navigation.
  int bind_mode = 0;      // 0 keyboard, 1 gamepad
  const std::function<uint64_t()>& ticks;

 private:
  GameSettings& settings_;
  std::filesystem::path launcher_folder_;
  std::filesystem::path data_home_;
};

}  // namespace launcher
