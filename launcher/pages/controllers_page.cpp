/*
 * Draws the controllers page anew each frame and turns input events into bindings while a button
 * waits for one. Nearly all state lives in Controllers: bind_player, bind_waiting and
 * bind_waiting_pad say which chip is waiting, a click in buttons_card sets them, and capture takes
 * the next fitting event, ends the wait and calls bind. controllers_page opens the gamepads and
 * works out which player has which, then hands both lists to buttons_card so that it can name
 * buttons as that pad prints them. layout_buttons_card has to run before buttons_card, since it
 * may change the chosen game and its result decides whether the buttons are drawn.
 */
#include "launcher/pages/controllers_page.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/app/controllers.h"
#include "launcher/pages/controller_features_card.h"
#include "launcher/pages/bindings.h"
#include "launcher/pages/card.h"
#include "launcher/pages/menu_buttons.h"
#include "launcher/pages/pad_mappings.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/fonts.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/input/binding_table.h"

namespace launcher {
namespace sdl = recomp::sdl;
using recomp::i18n::Tr;

namespace {

// Limits only the rows drawn under CONNECTED. The list of pads is not cut, so pads past the eighth
// still take part in the choice of players.
constexpr int kListedPads = 8;
// Buttons are polled by index, from 0 to 25.
constexpr int kHeldButtons = 26;
// Out of a full pull of 32767, so a little under half. The comparisons are strict: 16000 is not a
// pull, 16001 is.
constexpr int kTriggerPulled = 16000;

// word is the identifier SDL gives for a button or axis, and name is the English text shown for
// it. The "none" row serves inputs that SDL has no word for.
struct DisplayName {
  const char* word;
  const char* name;
};
constexpr DisplayName kDisplayNames[] = {
    {"a", "A / Cross (bottom)"},        {"b", "B / Circle (right)"},        {"x", "X / Square (left)"},
    {"y", "Y / Triangle (top)"},        {"leftshoulder", "Left shoulder"},  {"rightshoulder", "Right shoulder"},
    {"lefttrigger", "Left trigger"},    {"righttrigger", "Right trigger"},  {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},           {"dpleft", "D-pad left"},           {"dpright", "D-pad right"},
    {"start", "Start"},                 {"back", "Back / Select"},          {"guide", "Guide"},
    {"leftstick", "Left stick click"},  {"rightstick", "Right stick click"}, {"none", "Not set"},
};

// The printed face labels of the known models, by face button (south, east, west, north).
const char* face_label(int type, int button) {
  // All three tables go by position, so button 1 is the right-hand one everywhere: "B" on Xbox,
  // "Circle" on PlayStation, "A" on Nintendo. The index is not checked here; the caller must pass
  // 0 to 3.
  static constexpr const char* kXbox[] = {"A", "B", "X", "Y"};
  static constexpr const char* kPlayStation[] = {"Cross", "Circle", "Square", "Triangle"};
  static constexpr const char* kNintendo[] = {"B", "A", "Y", "X"};
  switch (type) {
    case sdl::kGamepadTypeXbox360:
    case sdl::kGamepadTypeXboxOne: return kXbox[button];
    case sdl::kGamepadTypePs3:
    case sdl::kGamepadTypePs4:
    case sdl::kGamepadTypePs5: return kPlayStation[button];
    case sdl::kGamepadTypeSwitchPro:
    case sdl::kGamepadTypeJoyConPair: return kNintendo[button];
    // A null label sends pad_button_name on to the general names, such as "A / Cross (bottom)".
    default: return nullptr;
  }
}

// In the same order as the label tables, so that one button index serves both.
constexpr const char* kPositions[] = {"bottom", "right", "left", "top"};

// word brings its own trailing space ("Player "), and that space is part of the text looked up for
// translation.
std::string numbered(const char* word, int number) { return std::string(Tr(word)) + std::to_string(number); }

// The connected gamepads' pad keys, in the system's order: one pass over the list.
std::vector<std::string> connected_pad_keys(const std::vector<sdl::JoystickId>& pads) {
  // Each pad's identity is worked out from the GUIDs up to and including its own, so the GUID must
  // be added before PadIdentity is called with the last index. keys[i] belongs to pads[i], which
  // the page relies on when it looks up a row's key.
  std::vector<std::string> guids, keys;
  for (sdl::JoystickId id : pads) {
    guids.push_back(sdl::GamepadGuidText(id));
    keys.push_back(recomp::PadIdentity(guids, guids.size() - 1));
  }
  return keys;
}

// assignment holds an index into the pad list for each player, or -1 for a player without a pad.
// pad_index must therefore not be negative: -1 would match the first empty place. The result
// counts from 0, with -1 for a pad that plays nothing.
int player_of(const int assignment[4], int pad_index) {
  for (int p = 0; p < 4; ++p) {
    if (assignment[p] == pad_index) return p;
  }
  return -1;
}

void dim_text(const char* text, float size, float wrap) {
  ui::text(text, ui::Font::regular, size, ui::palette()->text_secondary, wrap);
}

}  // namespace

// The button is looked at before the axis, and an input with both negative is unbound. On a PS4
// pad button 0 gives "Cross (bottom)"; on a pad of unknown type it goes through SDL's word "a" to
// "A / Cross (bottom)". The result is not translated here.
std::string pad_button_name(recomp::PadInput input, int gamepad_type) {
  if (input.button < 0 && input.axis < 0) return "Not set";
  // The range check keeps both the label tables and kPositions within their four entries; other
  // buttons, and the triggers, go by SDL's word.
  if (gamepad_type >= sdl::kGamepadTypeXbox360 && input.button >= 0 && input.button <= 3) {
    if (const char* label = face_label(gamepad_type, input.button)) {
      return std::string(label) + " (" + kPositions[input.button] + ")";
    }
  }
  // The first test has ruled out both being negative, so the axis is valid whenever the button is
  // not.
  const char* word = input.button >= 0 ? sdl::GamepadButtonName(input.button) : sdl::GamepadAxisName(input.axis);
  // A null or empty word becomes "none", which the table turns into "Not set".
  const std::string text = word && *word ? word : "none";
  for (const DisplayName& row : kDisplayNames) {
    if (text == row.word) return row.name;
  }
  // A word without a row in the table is shown as SDL spells it.
  return text;
}

// Returns true when the event was used up by the waiting button, and false when nothing waits or
// the event does not concern the wait. The wait is ended before bind is called, and it ends on a
// key, a gamepad button or a trigger, but goes on after a stick movement or a light pull.
bool Controllers::capture(const sdl::Event& event) {
  if (bind_waiting < 0) return false;
  const recomp::Bindings buttons = bind_buttons();
  // Copied because end_wait sets bind_waiting to -1 before bind needs the row.
  const int row = bind_waiting;
  auto end_wait = [&] { bind_waiting = -1; };
  switch (event.type) {
    case sdl::kEventGamepadButtonDown:
      end_wait();
      // A PadInput is a button and an axis, with -1 for the one not used. While a keyboard chip
      // waits, a gamepad button only ends the wait and binds nothing.
      if (bind_waiting_pad) bind(bind_player, true, row, SDL_SCANCODE_UNKNOWN, {event.gamepad.button, -1});
      hold_navigation = true;
      return true;
    case sdl::kEventGamepadAxisMotion:
      // Only the two triggers can be bound as axes, and only once pulled past the threshold.
      // Everything else is passed on and the wait continues, so a drifting stick cannot end it.
      if (!bind_waiting_pad || (event.gamepad.axis != sdl::kGamepadAxisLeftTrigger &&
                                event.gamepad.axis != sdl::kGamepadAxisRightTrigger) ||
          event.gamepad.value <= kTriggerPulled) {
        return false;
      }
      end_wait();
      bind(bind_player, true, row, SDL_SCANCODE_UNKNOWN, {-1, event.gamepad.axis});
      hold_navigation = true;
      return true;
    case sdl::kEventKeyDown: {
      // Repeats are swallowed, so a key already held down when the wait began does not bind
      // itself.
      if (event.key.repeat) return true;
      const SDL_Scancode code = event.key.scancode;
      // These two clear the waiting chip, whether key or gamepad, and Escape below leaves it
      // unchanged. As they are tested before the general case, none of the three can be bound to a
      // button here.
      if (code == SDL_SCANCODE_BACKSPACE || code == SDL_SCANCODE_DELETE) {
        end_wait();
        bind(bind_player, bind_waiting_pad, row, SDL_SCANCODE_UNKNOWN, {});
      } else if (code == SDL_SCANCODE_ESCAPE) {
        end_wait();
      } else if (!bind_waiting_pad) {
        end_wait();
        bind(bind_player, false, row, code, {});
      }
      (void)buttons;
      // Any other key is used up too while a gamepad chip waits, without ending that wait.
      return true;
    }
    default: return false;
  }
}

// Lists the games that can have a layout, drops a choice no longer among them, then draws the
// dropdown and, for a single game, the toggle for its own layout. Outside the library it draws
// nothing and returns false, so the page goes straight on to buttons_card.
bool layout_buttons_card(const ControllersParts& parts, float width) {
  Controllers& controls = parts.controls;
  const GameSettings& settings = controls.settings();
  if (!settings.library()) return false;
  // Holds slot indices, not positions in the listing. A game is left out if it has no buttons of
  // its own or the listing does not show it at present.
  std::vector<size_t> listed;
  for (size_t game : parts.features.listing.order) {
    if (game < settings.slots.size() && controls.own_buttons(game).count > 0 && parts.features.listing.shown(game)) listed.push_back(game);
  }
  // Done before the return for an empty list, so that buttons_card never goes on editing a game
  // that has just been filtered out of the dropdown.
  if (controls.layout_game >= 0 && std::find(listed.begin(), listed.end(), static_cast<size_t>(controls.layout_game)) == listed.end()) {
    controls.layout_game = -1;
  }
  if (listed.empty()) return false;
  Card card = open_card(width, false);
  setting_row(card, true, "Layout for",
              "Every game has the same keys and buttons, unless it is given a layout of its own.", 280, 36,
              [&](ImVec2 at) {
                ImGui::SetCursorScreenPos(at);
                std::vector<std::string> choices{"Every game"};
                // Entry 0 is "Every game", so listed[i] stands at i + 1. With slots 4 and 7 listed
                // and game 7 chosen, index is 2; picking entry 2 gives listed[1], which is 7
                // again.
                int index = 0;
                for (size_t i = 0; i < listed.size(); ++i) {
                  const std::string& title = settings.slots[listed[i]]->title;
                  choices.push_back(settings.own_layout(listed[i]) ? recomp::i18n::TrFormat("{}  (its own)", {title}) : title);
                  if (static_cast<int>(listed[i]) == controls.layout_game) index = static_cast<int>(i) + 1;
                }
                if (ui::dropdown("##layout-for", choices, &index, 280)) {
                  controls.layout_game = index <= 0 ? -1 : static_cast<int>(listed[static_cast<size_t>(index) - 1]);
                  // The waiting row is an index into the buttons of the layout shown until now;
                  // kept, it could bind a different button of the new one.
                  controls.bind_waiting = -1;
                }
              });
  if (controls.layout_game >= 0) {
    const size_t game = static_cast<size_t>(controls.layout_game);
    const bool own = settings.own_layout(game);
    setting_row(card, false, "Its own layout",
                own ? "This game has keys and buttons of its own, with its own names for its buttons. Off: every "
                      "game's again."
                    : "Off: this game has every game's layout (Every game, above). On: keys and buttons of its own, "
                      "starting as every game's are.",
                42, 24, [&](ImVec2 at) {
                  ImGui::SetCursorScreenPos(at);
                  if (ui::toggle("##own-layout", own)) {
                    controls.set_own_layout(game, !own);
                    controls.bind_waiting = -1;
                  }
                });
  }
  end_card(card);
  ui::gap(10);
  // own_layout is asked again instead of using own, because the toggle above can have changed the
  // answer.
  if (controls.layout_game >= 0 && !settings.own_layout(static_cast<size_t>(controls.layout_game))) {
    // Its keys are those of every game: nothing of its own to edit.
    ui::gap(14);
    return true;
  }
  return false;
}

// layout refers to the live table, so the two buttons at the top edit it in place and must call
// save_bindings themselves. The chips only start a wait; the binding is made later by capture.
// assignment and pads are used just to name the gamepad buttons.
void buttons_card(const ControllersParts& parts, float width, const std::vector<sdl::JoystickId>& pads,
                  const int assignment[4]) {
  Controllers& controls = parts.controls;
  const ui::Palette& colours = *ui::palette();
  const recomp::Bindings buttons = controls.bind_buttons();
  recomp::BindTable& layout = controls.bind_layout();
  // The layout chosen may have fewer players than the one before: with player index 3 and two
  // players it becomes 1. The lower bound of 0 keeps the index valid even for a count of 0.
  if (controls.bind_player > buttons.players - 1) controls.bind_player = std::max(0, buttons.players - 1);
  // Any left click gives up the wait. This comes before the chips are drawn, so that a click on a
  // chip can start a new wait afterwards.
  if (controls.bind_waiting >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) controls.bind_waiting = -1;
  if (buttons.players >= 2) {
    for (int p = 0; p < buttons.players; ++p) {
      ImGui::PushID(p);
      if (ui::button(numbered("Player ", p + 1).c_str(), p == controls.bind_player ? ui::Kind::primary : ui::Kind::secondary,
                     110, true, 36)) {
        controls.bind_player = p;
        controls.bind_waiting = -1;
      }
      ImGui::PopID();
      ImGui::SameLine(0, 8 * ui::scale());
    }
  }
  if (ui::button("Back to the usual layout", ui::Kind::secondary, 200, true, 36)) {
    // The defaults are built for all players, but just the chosen player's keys and pad inputs are
    // copied from them.
    const recomp::BindTable defaults = recomp::bind_table_from(buttons);
    for (int i = 0; i < buttons.count; ++i) {
      layout.keys[controls.bind_player][i] = defaults.keys[controls.bind_player][i];
      layout.pads[controls.bind_player][i] = defaults.pads[controls.bind_player][i];
    }
    // The keyboard is shared, so a key that has come back to this player is taken from any other
    // player who had it. If player 2 had been given player 1's usual start key, resetting player 1
    // leaves that button of player 2 at 0, unset.
    for (int p = 0; p < buttons.players; ++p) {
      if (p == controls.bind_player) continue;
      for (int i = 0; i < buttons.count; ++i) {
        for (int j = 0; j < buttons.count; ++j) {
          // Without the test for 0, two unset buttons would count as a clash.
          if (layout.keys[p][i] != 0 && layout.keys[p][i] == layout.keys[controls.bind_player][j]) layout.keys[p][i] = 0;
        }
      }
    }
    controls.bind_waiting = -1;
    controls.save_bindings();
  }
  ImGui::SameLine(0, 8 * ui::scale());
  if (ui::button("Clear keyboard", ui::Kind::secondary, 150, true, 36)) {
    for (int i = 0; i < buttons.count; ++i) layout.keys[controls.bind_player][i] = 0;
    controls.bind_waiting = -1;
    controls.save_bindings();
  }
  ui::gap(10);

  // Button names follow the player's own pad, then the first connected one, then the unknown type.
  // With assignment {1, -1, -1, -1} and two pads, player 1 sees the names of pads[1] and player 2
  // those of pads[0]. The clamp keeps the lookup within the four places.
  const int shown_pad = assignment[std::clamp(controls.bind_player, 0, 3)];
  const int pad_type = shown_pad >= 0 && static_cast<size_t>(shown_pad) < pads.size()
                           ? sdl::GamepadTypeForId(pads[static_cast<size_t>(shown_pad)])
                       : !pads.empty() ? sdl::GamepadTypeForId(pads[0])
                                       : sdl::kGamepadTypeUnknown;
  Card card = open_card(width, false);
  const std::string title = buttons.players >= 2 ? numbered("Player ", controls.bind_player + 1) : Tr("Buttons");
  const std::string intro =
      buttons.players >= 2
          ? recomp::i18n::TrFormat("The keyboard and player {}'s gamepad (Connected, above). Click a button here, "
                                   "then press the key or the gamepad button for it.",
                                   {std::to_string(controls.bind_player + 1)})
          : Tr("The keyboard and the gamepad. Click a button here, then press the key or the gamepad button for it.");
  setting_row(card, true, title.c_str(), intro.c_str(), 350, 18, [&](ImVec2 at) {
    ImGui::SetCursorScreenPos(at);
    ui::text("Keyboard", ui::Font::semibold, 12.5f, colours.text_secondary);
    ImGui::SetCursorScreenPos(ImVec2(at.x + 180 * ui::scale(), at.y));
    ui::text("Gamepad", ui::Font::semibold, 12.5f, colours.text_secondary);
  });
  for (int i = 0; i < buttons.count; ++i) {
    // Every row uses the same "##key" and "##pad" names, so the row number has to be part of the
    // ImGui ID to tell the chips apart.
    ImGui::PushID(i);
    setting_row(card, false, buttons.buttons[i].label, nullptr, 350, 34, [&](ImVec2 at) {
      ImGui::SetCursorScreenPos(at);
      // One row number and one flag describe the wait, so at most one chip can be waiting.
      const bool key_waits = controls.bind_waiting == i && !controls.bind_waiting_pad;
      // An input the player left unbound may still have the window's own key (F5 saves a state).
      const int32_t bound = layout.keys[controls.bind_player][i];
      const int32_t code = bound != 0 ? bound : port::WindowKeyFor(buttons.buttons[i].name);
      std::string key_text = "Not set";
      if (code != 0) {
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        // Reached only with a code set, so "none" here means a key SDL has no name for, while "Not
        // set" means that there is no key at all.
        key_text = name && *name ? name : "none";
      }
      if (ui::key_chip("##key", key_waits ? "Press a key..." : key_text.c_str(), key_waits, 170)) {
        controls.bind_waiting = i;
        controls.bind_waiting_pad = false;
      }
      ImGui::SetCursorScreenPos(ImVec2(at.x + 180 * ui::scale(), at.y));
      const bool pad_waits = controls.bind_waiting == i && controls.bind_waiting_pad;
      const std::string pad_text = pad_button_name(layout.pads[controls.bind_player][i], pad_type);
      if (ui::key_chip("##pad", pad_waits ? "Press a button..." : pad_text.c_str(), pad_waits, 170)) {
        controls.bind_waiting = i;
        controls.bind_waiting_pad = true;
      }
    });
    ImGui::PopID();
  }
  end_card(card);
  ui::gap(8);
  dim_text("While a button waits: Esc leaves it as it was, Backspace leaves it with nothing. Giving a key or a "
           "button that is in use swaps the two. Clear keyboard leaves every key of this player's Not set. A "
           "gamepad's left stick always works as the directions.",
           12.5f, width);
  ui::gap(24);
  // Asked for again on each draw, so the page keeps being redrawn for as long as the wait lasts.
  if (controls.bind_waiting >= 0) ui::request_frames(2);
}

// Opens any new pads and settles the players first, because the cards below all read those
// results. The rows of CONNECTED can change the stored player of a pad after the assignment was
// made, so such a change reaches the assignment on the next draw.
void controllers_page(const ControllersParts& parts, float width) {
  Controllers& controls = parts.controls;
  const GameSettings& settings = controls.settings();
  const ui::Palette& colours = *ui::palette();
  // The player count comes from the shared buttons even while one game's own layout is being
  // edited. Without shared buttons it is 0, which hides the player dropdowns, the player notes and
  // the BUTTONS card.
  const recomp::Bindings shared = controls.shared_buttons();
  const int players = shared.count > 0 ? shared.players : 0;
  ui::text("Controllers", ui::Font::semibold, 28, colours.text);
  ui::gap(8);
  dim_text(players >= 1 ? "The keyboard always works. Gamepads show up here when connected; press buttons and move the "
                          "sticks to check they work, and choose which player each one is."
                        : "The keyboard always works. Gamepads show up here when connected; press buttons and move the "
                          "sticks to check they work.",
           15, std::min(width, 620.0f));
  ui::gap(26);

  const std::vector<sdl::JoystickId> pads = sdl::Gamepads();
  for (sdl::JoystickId id : pads) {
    // The two lists grow together, and the same index in both means the same pad. A pad that could
    // not be opened is not recorded, so it is tried again on the next draw.
    if (std::find(controls.opened_pads.begin(), controls.opened_pads.end(), id) != controls.opened_pads.end()) continue;
    if (sdl::Gamepad* pad = sdl::OpenGamepad(id)) {
      controls.opened_pads.push_back(id);
      controls.opened_gamepads.push_back(pad);
    }
  }
  // Gives null for a pad that is listed but not open, so callers must check before polling it.
  auto gamepad_of = [&](sdl::JoystickId id) -> sdl::Gamepad* {
    for (size_t i = 0; i < controls.opened_pads.size(); ++i) {
      if (controls.opened_pads[i] == id) return controls.opened_gamepads[i];
    }
    return nullptr;
  };
  const std::vector<std::string> keys = connected_pad_keys(pads);
  // Each place is a player and holds an index into pads and keys; -1 means no pad.
  int assignment[4] = {-1, -1, -1, -1};
  recomp::ChoosePlayerPads(controls.pad_players, keys, players, assignment);

  // CONNECTED
  card_heading("CONNECTED", 0);
  Card connected = open_card(width, false);
  if (pads.empty()) {
    setting_row(connected, true, "No controllers connected", nullptr, 0, 0, [](ImVec2) {});
  }
  for (size_t row = 0; row < pads.size() && row < kListedPads; ++row) {
    const sdl::JoystickId id = pads[row];
    // The joystick's id is used instead of the row number, so a row's widgets keep their identity
    // when another pad is unplugged and the rows move up.
    ImGui::PushID(static_cast<int>(id));
    const std::string name = sdl::GamepadNameForId(id);
    std::string note = numbered("Controller ", static_cast<int>(row) + 1);
    if (players >= 1) {
      const int player = player_of(assignment, static_cast<int>(row));
      note += "  ·  ";
      note += player >= 0 ? numbered("Player ", player + 1) : Tr("plays nothing");
    }
    sdl::Gamepad* pad = gamepad_of(id);
    bool pressed = false;
    // A null pad ends the loop at once, and the row simply reports no press.
    for (int b = 0; b < kHeldButtons && pad; ++b) pressed = pressed || sdl::GamepadButton(pad, b);
    if (pressed) note += std::string("  ·  ") + Tr("button pressed");
    const std::string& key = keys[row];
    setting_row(connected, row == 0, name.empty() ? "?" : name.c_str(), note.c_str(), players >= 1 ? 300.0f : 110.0f,
                36, [&](ImVec2 at) {
                  ImGui::SetCursorScreenPos(at);
                  if (players > 0) {
                    std::vector<std::string> choices{"Automatic"};
                    for (int p = 1; p <= players; ++p) choices.push_back("Player " + std::to_string(p));
                    choices.push_back("Not used");
                    auto found = controls.pad_players.find(key);
                    const int stored = found == controls.pad_players.end() ? -1 : found->second;
                    // Entry 0 is Automatic, 1 to players are the players, and players + 1 is Not
                    // used. With two players, a stored 1 shows entry 2, "Player 2", and entry 3 is
                    // saved as -2. A stored player beyond the present count, such as 3 here, shows
                    // as Automatic but stays stored until another entry is picked.
                    int index = stored == recomp::kSlotNoPlayer ? players + 1
                                : stored >= 0 && stored < players ? stored + 1
                                                                  : 0;
                    if (ui::dropdown("##player", choices, &index, 180)) {
                      controls.choose_pad_player(key, index == 0 ? -1 : index == players + 1 ? -2 : index - 1);
                    }
                    ImGui::SameLine(0, 10 * ui::scale());
                  }
                  const bool testing = controls.test_pad == id;
                  if (ui::button(testing ? "Stop test" : "Test", testing ? ui::Kind::primary : ui::Kind::secondary, 110,
                                 true, 36)) {
                    // Kept when the test stops as well, so the TEST card goes on showing this pad.
                    controls.test_pad_index = static_cast<int>(row);
                    controls.test_pad = testing ? recomp::sdl::kNoJoystick : id;
                    controls.test_hold_since = 0;
                  }
                });
    if (controls.pad_setup_active && controls.pad_capture.pad == id) {
      // Set only when the prompt is really drawn: not for a pad that has gone, or one beyond the
      // rows listed.
      controls.pad_setup_shown = true;
      const std::string label = std::string(Tr("Press")) + ": " + Tr(controls.pad_capture.asking().c_str());
      // step counts from 0, so the first prompt reads 1/17.
      const std::string step = std::string(Tr("Step")) + " " + std::to_string(controls.pad_capture.step + 1) + "/17  ·  " +
                               Tr("Esc cancels, Space skips; or wait 10 seconds.");
      setting_row(connected, false, label.c_str(), step.c_str(), 230, 36, [&](ImVec2 at) {
        ImGui::SetCursorScreenPos(at);
        if (ui::button("Skip", ui::Kind::primary, 110, true, 36)) controls.skip_pad_step();
        ImGui::SameLine(0, 10 * ui::scale());
        if (ui::button("Cancel", ui::Kind::secondary, 110, true, 36)) controls.cancel_pad_setup();
      });
    } else {
      // The message appears under the pad it belongs to; the other rows keep the usual
      // explanation.
      const bool message = controls.pad_setup_message_pad == id && !controls.pad_setup_message.empty();
      // A saved mapping adds the reset button, and the space for the controls grows to fit: 170 +
      // 10 + 150 = 330.
      const bool saved = controls.has_saved_pad_mapping(id);
      setting_row(connected, false, "Set up buttons",
                  message ? controls.pad_setup_message.c_str()
                          : "Press each direction and button of this controller in turn, if its buttons do the wrong "
                            "things.",
                  saved ? 330.0f : 150.0f, 36, [&](ImVec2 at) {
                    ImGui::SetCursorScreenPos(at);
                    if (saved) {
                      if (ui::button("Reset to default", ui::Kind::secondary, 170, true, 36)) controls.reset_pad_setup(id);
                      ImGui::SameLine(0, 10 * ui::scale());
                    }
                    if (ui::button("Set up", ui::Kind::secondary, 150, true, 36)) controls.begin_pad_setup(id);
                  });
    }
    ImGui::PopID();
  }
  end_card(connected);
  if (players >= 1 && !pads.empty()) {
    ui::gap(8);
    dim_text("Automatic: the first player without a gamepad, in the order they were connected. Not used: it plays "
             "nothing (a Steam Deck's own controls, say, so two gamepads plugged into it play each other).",
             12.5f, width);
  }
  ui::gap(24);

  // BUTTONS
  if (controls.layout_game >= static_cast<int>(settings.slots.size()) ||
      (controls.layout_game >= 0 && !settings.slots[static_cast<size_t>(controls.layout_game)]->has_program())) {
    // Back to every game when the slot is gone or has no program. layout_buttons_card makes its
    // own check only in the library, so this one must come before the cards for the other case
    // too.
    controls.layout_game = -1;
  }
  if (shared.count > 0) {
    card_heading("BUTTONS", 0);
    if (!layout_buttons_card(parts, width)) buttons_card(parts, width, pads, assignment);
  }


  // TEST
  if (!pads.empty()) {
    // The remembered row can be out of date after a pad is unplugged: row 3 with two pads left
    // becomes 1. The list is not empty here, so the upper bound is at least 0.
    const size_t row = static_cast<size_t>(std::clamp(controls.test_pad_index, 0, static_cast<int>(pads.size()) - 1));
    const sdl::JoystickId id = pads[row];
    if (sdl::Gamepad* pad = gamepad_of(id)) {
      card_heading("TEST", 0);
      Card card = open_card(width, false);
      const std::string name = sdl::GamepadNameForId(id);
      const bool testing = controls.test_pad == id;
      // Set only while the card of the tested pad is being drawn, as pad_setup_shown is for the
      // set-up prompt.
      if (testing) controls.test_shown = true;
      setting_row(card, true, name.empty() ? "?" : name.c_str(),
                  testing ? "Being tested: its buttons only show here, and move nothing else. Hold B (Circle) for a "
                            "second to stop."
                          : "Press Test (above) to try every button without moving around the launcher.",
                  0, 0, [](ImVec2) {});
      const int type = sdl::GamepadTypeForId(id);
      std::string held;
      for (int b = 0; b < kHeldButtons; ++b) {
        if (!sdl::GamepadButton(pad, b)) continue;
        if (!held.empty()) held += "  ";
        held += Tr(pad_button_name({b, -1}, type).c_str());
      }
      const int16_t left = sdl::GamepadAxis(pad, sdl::kGamepadAxisLeftTrigger);
      const int16_t right = sdl::GamepadAxis(pad, sdl::kGamepadAxisRightTrigger);
      // Triggers are axes, so the button loop does not see them. The threshold is the one capture
      // uses: a trigger listed here is pulled far enough to be bound.
      if (left > kTriggerPulled) held += std::string(held.empty() ? "" : "  ") + "lefttrigger";
      if (right > kTriggerPulled) held += std::string(held.empty() ? "" : "  ") + "righttrigger";
      if (held.empty()) held = Tr("(press any button)");
      setting_row(card, false, "Buttons", held.c_str(), 0, 0, [](ImVec2) {});
      char text[96];
      // 32767 is the largest axis value, so a full pull reads 1.00 and 16000 reads 0.49. The
      // format itself is translated, so a translation must keep the same number specifiers.
      std::snprintf(text, sizeof(text), Tr("left %.2f   right %.2f"), left / 32767.0, right / 32767.0);
      setting_row(card, false, "Triggers", text, 0, 0, [](ImVec2) {});
      // Sticks go both ways from 0, hence the forced sign; the lowest value, -32768, still prints
      // as -1.00.
      std::snprintf(text, sizeof(text), Tr("left %+.2f %+.2f   right %+.2f %+.2f"),
                    sdl::GamepadAxis(pad, sdl::kGamepadAxisLeftX) / 32767.0,
                    sdl::GamepadAxis(pad, sdl::kGamepadAxisLeftY) / 32767.0,
                    sdl::GamepadAxis(pad, sdl::kGamepadAxisRightX) / 32767.0,
                    sdl::GamepadAxis(pad, sdl::kGamepadAxisRightY) / 32767.0);
      setting_row(card, false, "Sticks", text, 0, 0, [](ImVec2) {});
      end_card(card);
      ui::gap(24);
    }
  }

  menu_buttons_card(parts.features.settings, width);
  controller_features_card(parts.features, width);

  // The heading pointer may be null, and it is tested before it is drawn; a heading without notes
  // is left out too.
  if (settings.description().keys_heading && !settings.description().keys.empty()) {
    ui::text(settings.description().keys_heading, ui::Font::semibold, 12.5f, colours.text_secondary);
    ui::gap(10);
    Card notes = open_card(width, false);
    for (size_t i = 0; i < settings.description().keys.size(); ++i) {
      setting_row(notes, i == 0, settings.description().keys[i].title, settings.description().keys[i].text, 0, 0, [](ImVec2) {});
    }
    end_card(notes);
  }
}

}  // namespace launcher
