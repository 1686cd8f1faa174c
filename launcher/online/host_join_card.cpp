/*
 * Draws a game's online card: rows for hosting, for joining and for the options that go with them,
 * then the invitations, room and lobby cards where they apply. The fields edit buffers kept by
 * OnlineRoom, and changes go straight into the "online" section of the settings and are saved.
 * Host and Join turn the game's record into command line words through OnlineRoom and hand them to
 * the launcher. The option rows are a function of their own that reports nothing back, so other
 * cards can place them too.
 */
#include "launcher/online/host_join_card.h"

#include <algorithm>

#include "launcher/online/invitation_cards.h"
#include "launcher/online/lobby_card.h"
#include "launcher/online/online_room.h"
#include "launcher/online/room_card.h"
#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/text_inputs.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/ini.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";

bool offered(const char* word) { return word && *word; }

// A disabled Host or Join tells a pointer resting on it why.
void explain_when_hovered(const std::string& why_not) {
  // This asks about the last item drawn, so it must directly follow its button. Disabled items
  // count as not hovered without the flag. The text goes through "%s" so that a percent sign in it
  // isn't read as a format.
  if (!why_not.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", why_not.c_str());
}

}  // namespace

// Addresses are joined with commas and the port follows once after the last: "A" and "B" with port
// 7000 give "A, B (UDP port 7000)". A port of 0 is left out, and without addresses a general
// phrase takes their place.
std::string host_note(const Online& record, const std::vector<std::string>& address_lines) {
  std::string where;
  for (const std::string& line : address_lines) where += (where.empty() ? "" : ", ") + line;
  if (where.empty()) where = recomp::i18n::Tr(record.codes ? "this machine's address" : "its address");
  if (record.port != 0) where += recomp::i18n::TrFormat(" (UDP port {})", {std::to_string(record.port)});
  return recomp::i18n::TrFormat(record.codes ? "Waits for the other player. The game shows a code to give them; on "
                                               "this network they can also join at {}."
                                             : "Waits for the other player, who joins this machine at {}. Over the "
                                               "internet: this network's public address, with that port forwarded "
                                               "to this machine.",
                                {where});
}

// Strips spaces and tabs at both ends only: " ab " has first 1 and last 2, so two characters are
// kept. Text of nothing but blanks gives an empty string, which keeps Join disabled.
std::string trimmed_target(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Draws nothing for a game that lacks either the host or the join word. The row functions capture
// locals by reference, so they must run before this returns.
void online_card(OnlineRoom& online, size_t game, float width, bool can_play) {
  OnlineLauncher& launcher = online.launcher();
  if (game >= launcher.game_count() || !launcher.game_description(game)) return;
  const Online& record = launcher.game_description(game)->online;
  if (!offered(record.host_word) || !offered(record.join_word)) return;
  // Comes before the first use of the name and address, whose buffers the fields below edit.
  online.load();
  recomp::Ini& ini = launcher.settings();
  const OnlineLibrary* library = launcher.library();
  const ui::Palette& p = *ui::palette();

  // The card draws its own heading only where no Online tab of its own stands above it.
  if (library || !launcher.game_description(game)->online_offered) {
    ui::gap(28);
    ui::text("ONLINE", ui::Font::semibold, 12.5f, p.text_secondary);
    if (offered(record.help)) {
      ui::gap(6);
      ui::text(record.help, ui::Font::regular, 12.5f, p.text_secondary, width / ui::scale());
    }
    ui::gap(10);
  }

  Card card = open_card(width, false);
  // What keeps the game from starting stands in the Host row's note too, where a keyboard or
  // gamepad player, who never hovers, reads it.
  const std::string why_not = can_play ? std::string() : launcher.play_blocked(game);
  std::string note = host_note(record, online.address_lines());
  if (!why_not.empty()) note = why_not + " " + note;
  setting_row(card, true, "Host a match", note.c_str(), 130, 36, [&](ImVec2) {
    if (ui::button("Host", ui::Kind::secondary, 130, can_play, 36)) launcher.play(game, online.host_arguments(record));
    explain_when_hovered(why_not);
  });
  arcade_row(online, card, record, false);

  // The name row appears only when the game has a lobby address and both the list and name words.
  if (!record.lobby_address.empty() && offered(record.list_word) && offered(record.name_word)) {
    setting_row(card, false, "Your name",
                "With a name, the matches you host are listed in the lobby under it until someone joins. Without "
                "one, only those you give the code to can join.",
                190, 36, [&](ImVec2) {
                  if (ui::text_field("##online_name", online.name(), OnlineRoom::kNameSize, "Your name", 190)) {
                    ini.set(kSection, "name", online.name());
                    ini.save();
                  }
                });
  }

  setting_row(card, false, "Join a match",
              record.codes ? "The code the host's game shows, or the host's address."
                           : "The host's address, as their Online card says it (ADDRESS, or ADDRESS:PORT).",
              330, 36, [&](ImVec2 at) {
                if (ui::text_field("##online_address", online.address(), OnlineRoom::kAddressSize,
                                   record.codes ? "Code or address" : "The host's address", 190)) {
                  ini.set(kSection, "address", online.address());
                  ini.save();
                }
                // Join is placed by hand beside the field: 190 for the field, a gap of 10 and 130
                // for the button make the 330 given to the row. px scales the offset along with
                // the interface.
                ImGui::SetCursorScreenPos(ImVec2(at.x + ui::px(200), at.y));
                // Trimmed for joining only; the settings keep the address as typed, so a space
                // isn't taken away while the player is still typing.
                const std::string target = trimmed_target(online.address());
                if (ui::button("Join", ui::Kind::secondary, 130, can_play && !target.empty(), 36)) {
                  launcher.play(game, online.join_arguments(record, target, false));
                }
                // Explains only a game that can't start; with just the address empty, why_not is
                // empty and no tooltip appears.
                explain_when_hovered(why_not);
              });
  end_card(card);

  // With a library these cards are not drawn here; without one the room is limited to this game.
  if (!library && !record.room_address.empty()) {
    ui::gap(24);
    invitations_card(online, width);
    room_card(online, width, {game});
  }
  if (!record.lobby_address.empty() && offered(record.list_word)) lobby_card(online, game, width, can_play);
}

// Draws up to three rows, each only if the game's record has the word for it. The parameter first
// says whether the next row opens the card; online_card passes false because its Host row already
// did.
void arcade_row(OnlineRoom& online, const Card& card, const Online& record, bool first) {
  recomp::Ini& ini = online.launcher().settings();
  bool first_row = first;
  if (offered(record.spectators_word)) {
    setting_row(card, first_row, "Allow spectators",
                "Let viewers watch your running match from the public lobby. Viewers cannot control the players.",
                42, 24, [&](ImVec2) {
                  // The effective state from spectators_on is shown, and a click stores its
                  // opposite, so the first click also works when nothing is stored yet.
                  const bool on = online.spectators_on(record);
                  if (ui::toggle("##online_spectators", on)) {
                    ini.set(kSection, "spectators", on ? "0" : "1");
                    ini.save();
                  }
                });
    first_row = false;
  }
  if (offered(record.delay_word)) {
    std::vector<std::string> entries;
    // Nine entries from 0 to 8, so an entry's index is also its number of frames.
    for (int i = 0; i <= 8; ++i) {
      // The dropdown translates its entries: each count is a text of its own in the tables.
      entries.push_back(i == 1 ? std::string("1 frame") : std::to_string(i) + " frames");
    }
    // The default named in the note is held to the entries offered: a record's 12 would read as 8.
    const std::string fallback = std::to_string(std::clamp(static_cast<int>(record.default_delay), 0, 8));
    const std::string note = recomp::i18n::TrFormat(
        record.joiner_delay
            ? "Frames your own controls wait in every match you host or join; the other player chooses theirs. "
              "Fewer feel quicker, but the other player sees more of your moves corrected on a slow connection. {} "
              "unless you choose."
            : "Frames each player's controls wait in the matches you host; the other player gets the same. Fewer "
              "feel quicker but leave more to guess on a slow connection, which shows as corrections. {} unless you "
              "choose.",
        {fallback});
    setting_row(card, first_row, "Input delay", note.c_str(), 190, 36, [&](ImVec2) {
      int chosen = online.delay_chosen(record);
      if (ui::dropdown("##online_delay", entries, &chosen, 190)) {
        // The index is stored unchanged, so picking "2 frames" saves "2".
        ini.set(kSection, "delay", std::to_string(chosen));
        ini.save();
      }
    });
    first_row = false;
  }
  if (offered(record.arcade_word)) {
    setting_row(card, first_row, "Arcade while waiting",
                "Play the game on your own until someone joins. They come into the game as it is, and press Start to "
                "challenge you.",
                42, 24, [&](ImVec2) {
                  // Only "1" means on, so the option is off until chosen.
                  // OnlineRoom::invite_arguments reads the same key in the same way.
                  const bool on = ini.get(kSection, "arcade") == "1";
                  if (ui::toggle("##online_arcade", on)) {
                    ini.set(kSection, "arcade", on ? "0" : "1");
                    ini.save();
                  }
                });
  }
}

}  // namespace launcher
