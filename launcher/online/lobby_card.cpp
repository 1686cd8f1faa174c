/*
 * Keeps the list of open matches current while it is on screen and gives each match a row with a
 * Join or Watch button. Drawing drives the fetching: lobby_card calls follow_lobby on each draw,
 * which takes a finished answer, notes a changed address and starts another fetch when one is due.
 * The fetch runs on its own thread and hands its result back through a future instead of writing
 * the shared list. A pressed button has join_arguments build the words and passes them to the
 * launcher's play.
 */
#include "launcher/online/lobby_card.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#include "launcher/online/online_args.h"
#include "launcher/online/online_page.h"
#include "launcher/online/online_room.h"
#include "launcher/online/outside_texts.h"
#include "launcher/pages/card.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

// The background window asks the service at most this often, whatever the setting.
constexpr int kBackgroundSeconds = 10;

bool offered(const char* word) { return word && *word; }

}  // namespace

// Builds the note piece by piece. A match that is not running, with waiting 150, ping 40 and
// version "0.4.0", gives "Waiting 2 min. Ping ~40 ms. Version 0.4.0" before translation, as 150 /
// 60 drops the remainder. A negative ping or an empty version leaves its piece out.
std::string lobby_note(const OpenMatch& match) {
  using recomp::i18n::Tr;
  using recomp::i18n::TrFormat;
  std::string note;
  if (match.watching) {
    note = Tr("Match in progress");
  } else if (match.waiting < 60) {
    note = Tr("Waiting for a player");
  } else {
    note = TrFormat("Waiting {} min", {std::to_string(match.waiting / 60)});
  }
  if (match.ping >= 0) note += TrFormat(". Ping ~{} ms", {std::to_string(match.ping)});
  if (!match.version.empty()) {
    note += TrFormat(". Version {}", {match.version});
    if (!version_matches(match.version)) {
      note += TrFormat(" (you have {}): both need the same version.", {own_version()});
    }
  }
  return note;
}

bool OnlineRoom::follows_library_lobby() const {
  const OnlineLibrary* library = launcher_.library();
  return library && !library->lobby_address.empty() && library->lobby_address == followed_lobby_;
}

void OnlineRoom::follow_lobby(const std::string& address) {
  const uint64_t now = launcher_.now_ms();
  // The library's lobby comes with the waiting room's answers while the launcher is in the room.
  const OnlineLibrary* library = launcher_.library();
  const bool library_lobby = library && !library->lobby_address.empty() && library->lobby_address == address;
  // The zero wait only asks whether the job is done, so drawing never stalls on the network. get()
  // also empties the future, which ends lobby_busy() and lets another fetch start.
  if (lobby_job_.valid() && lobby_job_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    std::pair<bool, std::vector<OpenMatch>> answer = lobby_job_.get();
    clean_for_showing(answer.second);
    lobby_failed_ = !answer.first;
    // After a failure the earlier matches stay listed. The time is stamped either way, so a failed
    // fetch also waits out the period before the next try.
    if (answer.first) lobby_ = std::move(answer.second);
    lobby_time_ = now;
  }
  if (address != followed_lobby_) {
    followed_lobby_ = address;
    lobby_.clear();
    lobby_failed_ = false;
    lobby_time_ = 0;
    // In the room the list comes with the room's answer, so its time is zeroed to bring the next
    // check-in forward.
    if (library_lobby && in_room_) room_answered_ = 0;
    if (lobby_job_.valid()) return;
  }
  // Past this line lobby_job_ is empty. That matters for the assignment below, since replacing a
  // future from std::async that is still running would block until it ends.
  if (lobby_job_.valid() || (library_lobby && in_room_ && room_lobby_)) return;
  // A time of 0 skips both the period and the refresh setting, so the first fetch and a Refresh
  // press work even with refresh at 0.
  if (lobby_time_ != 0) {
    const int seconds = refresh();
    if (seconds == 0) return;
    // With a refresh of 3 the wait is 3000 ms in focus and 10000 ms without it; a longer setting
    // would be kept as it is.
    const int period = launcher_.focused() ? seconds : std::max(seconds, kBackgroundSeconds);
    if (now - lobby_time_ <= static_cast<uint64_t>(period) * 1000) return;
  }
  // The job owns its copy of the address and touches nothing of the launcher, so a fetch still
  // under way when the launcher closes is left to end by itself.
  lobby_job_ = std::async(std::launch::async, [address] {
    std::vector<OpenMatch> matches;
    const bool ok = fetch_lobby(address, matches);
    return std::make_pair(ok, std::move(matches));
  });
}

void lobby_card(OnlineRoom& online, size_t slot, float width, bool can_play) {
  OnlineLauncher& launcher = online.launcher();
  // lobby_button dereferences the same description without a check, so this test has to come
  // first.
  if (slot >= launcher.game_count() || !launcher.game_description(slot)) return;
  online.follow_lobby(launcher.game_description(slot)->online.lobby_address);
  const ui::Palette& p = *ui::palette();
  ui::gap(24);
  live_label(online, "ONLINE MATCHES", online.lobby_busy(), width);
  const std::vector<OpenMatch>& lobby = online.lobby();
  ui::text("Join a waiting match to play, or Watch a running match whose host allows spectators.", ui::Font::regular,
           12.5f, p.text_secondary, width / ui::scale());
  ui::gap(10);
  Card card = open_card(width, false);
  if (lobby.empty()) {
    // Order matters: a failed fetch also stamps the time, and a time of 0 means no answer has been
    // taken since the last reset.
    if (online.lobby_failed()) {
      empty_row(card, "Couldn't reach the online service.", false);
    } else if (online.lobby_time() == 0) {
      empty_row(card, "Looking…", true);
    } else {
      empty_row(card, "None right now. They show here as players host them in the lobby, a few seconds after.", false);
    }
    end_card(card);
    return;
  }
  for (size_t i = 0; i < lobby.size(); ++i) {
    const OpenMatch& match = lobby[i];
    // The button labels repeat from row to row, so the index keeps the ImGui IDs of equal labels
    // apart.
    ImGui::PushID(static_cast<int>(i));
    const std::string note = lobby_note(match);
    setting_row(card, i == 0, match.name.c_str(), note.c_str(), 130, 36,
                [&](ImVec2) { lobby_button(online, slot, match, can_play); });
    ImGui::PopID();
  }
  end_card(card);
}

void lobby_button(OnlineRoom& online, size_t slot, const OpenMatch& match, bool can_play) {
  const Online& record = online.launcher().game_description(slot)->online;
  const bool differs = !version_matches(match.version);
  // A version that differs disables both buttons. With equal versions, or none stated, a running
  // match also needs the game to have a watch word.
  const bool enabled = can_play && (match.watching && !differs ? offered(record.watch_word) : !differs);
  if (ui::button(match.watching ? "Watch" : "Join", ui::Kind::secondary, 130, enabled, 36)) {
    online.launcher().play(slot, online.join_arguments(record, match.code, match.watching));
  }
}

}  // namespace launcher
