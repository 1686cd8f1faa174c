/*
 * Draws the two cards about matches between named players: one for the player's own challenge or
 * the match about to start, one for invitations still unanswered. Both are rebuilt from the online
 * part's state on each call and keep nothing here. The invitations card first drops what has been
 * handled, draws the challenge card above itself, then makes a row for each remaining invitation
 * by looking its game up in the launcher. That lookup decides the row's wording and its first
 * button, and a press goes straight back to the online part or the launcher.
 */
#include "launcher/online/invitation_cards.h"

#include <algorithm>

#include "launcher/online/online_room.h"
#include "launcher/pages/card.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

// The buttons' column of an invitation row: Accept, Decline and Block with their gaps.
constexpr float kAcceptWidth = 130, kDeclineWidth = 120, kBlockWidth = 100, kButtonGap = 10;
// Comes to 130 + 10 + 120 + 10 + 100 = 370, the width each row reserves. A changed button or gap
// must be carried through here and in the offsets used to place Decline and Block.
constexpr float kInvitationButtons = kAcceptWidth + kButtonGap + kDeclineWidth + kButtonGap + kBlockWidth;

void card_title(const char* title) {
  ui::text(title, ui::Font::semibold, 12.5f, ui::palette()->accent);
  ui::gap(10);
}

// False for empty text, and it accepts ASCII digits only.
bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// "FT5" becomes "a first-to-5 set". A bare "FT" fails the length test and "FTx" fails the digit
// test, so both come back unchanged, as does an empty set, which the invitation row uses to leave
// the set out of its sentence.
std::string set_phrase(const std::string& set) {
  if (set == "Casual") return recomp::i18n::Tr("a casual match");
  if (set.size() > 2 && set.compare(0, 2, "FT") == 0 && all_digits(set.substr(2))) {
    return recomp::i18n::TrFormat("a first-to-{} set", {set.substr(2)});
  }
  return set;
}

void challenge_card(OnlineRoom& online, float width) {
  const OnlineRoom::Challenge& challenge = online.challenge();
  const OnlineRoom::Joining& joining = online.joining();
  const std::string& challenge_note = online.challenge_note();
  const bool pending = !challenge.to.empty();
  const bool waiting = !joining.from.empty();
  // The last outcome goes by its age: noted at 5000 ms, it shows until the clock reaches 15000.
  const bool noted =
      !challenge_note.empty() && online.launcher().now_ms() - online.challenge_note_at() < kChallengeNoteMs;
  if (!pending && !waiting && !noted) return;
  card_title("CHALLENGE");
  Card card = open_card(width, false);
  std::string first;
  const char* second = nullptr;
  // The order is a priority: a challenge awaiting its answer hides a match being joined, and
  // either hides an old outcome.
  if (pending) {
    first = recomp::i18n::TrFormat("Waiting for {} to accept", {challenge.name});
    second = "No game starts until they accept. They have 30 seconds.";
  } else if (waiting) {
    first = recomp::i18n::TrFormat("Starting the match with {}", {joining.name});
    second = "Your game starts as soon as theirs is ready.";
  } else {
    first = challenge_note;
  }
  // Only a pending challenge can be cancelled, so in the other two states the row reserves no room
  // for a button.
  setting_row(card, true, first.c_str(), second, pending ? 130.0f : 0.0f, pending ? 36.0f : 0.0f, [&](ImVec2) {
    if (pending && ui::button("Cancel##challenge", ui::Kind::secondary, 130, true, 36)) online.cancel_challenge();
  });
  end_card(card);
  ui::gap(24);
}

void invitations_card(OnlineRoom& online, float width) {
  OnlineLauncher& launcher = online.launcher();
  const std::vector<std::string>& handled_invitations = online.handled_invitations();
  std::vector<Invitation> shown;
  for (const Invitation& invitation : online.room().invitations) {
    if (std::find(handled_invitations.begin(), handled_invitations.end(), invitation.code) ==
        handled_invitations.end()) {
      shown.push_back(invitation);
    }
  }
  // Drawn before the empty check, so a challenge still shows when no invitation stands.
  challenge_card(online, width);
  if (shown.empty()) return;
  card_title("INVITATIONS");
  Card card = open_card(width, false);
  // The rows' buttons share their labels with the room card's, so their ids live apart.
  ImGui::PushID("invitations");
  // The rows are drawn from a copy: a button that handles an invitation takes effect next frame.
  for (size_t i = 0; i < shown.size(); ++i) {
    const Invitation& invitation = shown[i];
    ImGui::PushID(static_cast<int>(i));
    // The game count is one past the last valid slot and stands for "not found"; the launcher is
    // asked about the slot only after that is ruled out.
    size_t slot = launcher.game_count();
    for (size_t s = 0; s < launcher.game_count(); ++s) {
      if (online.room_game(s) == invitation.game) slot = s;
    }
    const bool found = slot < launcher.game_count();
    bool usable = false;
    if (found) usable = launcher.game_usable(slot);
    // A game this library lacks has no title here, so the one sent with the invitation is used.
    const std::string title = found ? launcher.game_title(slot) : invitation.title;
    const std::string set = set_phrase(invitation.set);
    const std::string first =
        set.empty() ? recomp::i18n::TrFormat("{} invites you to {}", {invitation.name, title})
                    : recomp::i18n::TrFormat("{} invites you to {} of {}", {invitation.name, set, title});
    std::string second;
    if (found && usable) {
      second = invitation.ask ? recomp::i18n::TrFormat(
                                    "Accept, and the game starts for both of you as soon as {}'s is ready.",
                                    {invitation.name})
                              : recomp::i18n::Tr("Accept starts the game and joins their match.");
    } else if (found) {
      second = recomp::i18n::TrFormat("Add your {} {} to accept.", {title, recomp::i18n::Tr("game files")});
    } else {
      second = recomp::i18n::TrFormat("Your version of {} hasn't {}: update to play it.", {"Kestrune", title});
    }
    setting_row(card, i == 0, first.c_str(), second.c_str(), kInvitationButtons, 36, [&](ImVec2 at) {
      if (!found) {
        ui::button("Accept", ui::Kind::primary, kAcceptWidth, false, 36);
      } else if (usable) {
        // An invitation that asks for acceptance is also held back while another match is being
        // joined; a plain one needs only a playable game.
        const bool enabled = launcher.can_play(slot) && (!invitation.ask || online.joining().from.empty());
        if (ui::button("Accept", ui::Kind::primary, kAcceptWidth, enabled, 36)) {
          if (invitation.ask) {
            online.accept_challenge(0, invitation);
          } else {
            online.accept_invitation(slot, invitation);
          }
        }
      } else if (ui::button("Add…", ui::Kind::secondary, kAcceptWidth, !launcher.game_checking(slot), 36)) {
        // SDL has no file dialog: the launcher's own chooser serves mouse and pad alike.
        launcher.choose_file(slot);
      }
      // The first button has the same width in its three forms, so Decline begins 140 units from
      // the row's button position and Block 270, whichever was drawn. The widths are unscaled and
      // ui::px turns them into screen pixels.
      float x = at.x + ui::px(kAcceptWidth + kButtonGap);
      ImGui::SetCursorScreenPos(ImVec2(x, at.y));
      if (ui::button("Decline", ui::Kind::secondary, kDeclineWidth, true, 36)) online.decline_invitation(invitation);
      x += ui::px(kDeclineWidth + kButtonGap);
      ImGui::SetCursorScreenPos(ImVec2(x, at.y));
      if (ui::button("Block", ui::Kind::secondary, kBlockWidth, true, 36)) online.block(invitation.from);
    });
    ImGui::PopID();
  }
  ImGui::PopID();
  end_card(card);
  ui::gap(24);
}

}  // namespace launcher
