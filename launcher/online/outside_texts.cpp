/*
 * Strips control characters from the texts the online service sends and limits their length before
 * the cards draw them. Each clean_for_showing overload rewrites its answer in place through
 * shown_text, with a limit for each kind of text. follow_lobby calls it before storing a lobby, so
 * version_matches also compares the cleaned version.
 */
#include "launcher/online/outside_texts.h"

#include "shared/text/clean_text.h"

namespace launcher {

namespace {

void clean(std::string& text, size_t limit) { text = shown_text(text, limit); }

void clean_players(std::vector<RoomPlayer>& players) {
  for (RoomPlayer& player : players) {
    clean(player.name, kShownNameBytes);
    clean(player.version, kShownVersionBytes);
  }
}

}  // namespace

std::string shown_text(const std::string& text, size_t limit) {
  return recomp::CleanText(text, limit, recomp::Kept::kAllButControls);
}

void clean_for_showing(std::vector<OpenMatch>& matches) {
  for (OpenMatch& match : matches) {
    clean(match.title, kShownTitleBytes);
    clean(match.version, kShownVersionBytes);
    clean(match.name, kShownNameBytes);
  }
}

void clean_for_showing(Room& room) {
  clean_players(room.players);
  clean_players(room.others);
  for (Invitation& invitation : room.invitations) {
    clean(invitation.name, kShownNameBytes);
    clean(invitation.title, kShownTitleBytes);
    clean(invitation.version, kShownVersionBytes);
  }
  // The room's answer carries its own match list, which goes through the same overload as a
  // fetched lobby.
  clean_for_showing(room.matches);
}

void clean_for_showing(CodeLookup& lookup) {
  clean(lookup.title, kShownTitleBytes);
  clean(lookup.version, kShownVersionBytes);
  clean(lookup.error, kShownMessageBytes);
}

}  // namespace launcher
