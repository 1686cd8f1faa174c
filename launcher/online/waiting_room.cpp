#include "launcher/online/waiting_room.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#include "launcher/app/app.h"
#include "launcher/app/data_folder.h"
#include "launcher/ui/flags.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";
constexpr size_t kSecretLength = 32;

bool holds(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Keeps only the codes that still stand among the invitations, in their order.
void keep_standing(std::vector<std::string>& codes, const std::vector<Invitation>& invitations) {
  codes.erase(std::remove_if(codes.begin(), codes.end(),
                             [&](const std::string& code) {
                               return std::none_of(invitations.begin(), invitations.end(),
                                                   [&](const Invitation& i) { return i.code == code; });
                             }),
              codes.end());
}

template <typename T>
bool ready(const std::future<T>& job) {
  return job.valid() && job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The settings file holds the room secret from now on, so that only its owner may read it: it is
// made so before the secret is first written, and the file's replacement keeps its mode.
void keep_private(const std::filesystem::path& path) {
  if (path.empty()) return;
  // A settings file behind a link is saved into the file it points at; that file is the one to keep.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
}

}  // namespace

std::vector<std::string> blocked_ids(const std::string& stored) {
  std::vector<std::string> ids;
  size_t start = 0;
  while (start <= stored.size()) {
    const size_t comma = std::min(stored.find(',', start), stored.size());
    if (comma > start) ids.push_back(stored.substr(start, comma - start));
    start = comma + 1;
  }
  return ids;
}

bool App::room_away() const {
  return last_active != 0 && now_ms() - last_active > kRoomAwayAfterMs;
}

std::string App::room_secret() const { return ini.get(kSection, "room"); }

void App::follow_room(bool on) {
  const std::string address = room_url().value_or(std::string());
  // A clock that reads 0 would look like "check in at once": the stamps start at 1.
  const uint64_t now = std::max<uint64_t>(now_ms(), 1);
  if (last_active == 0 || any_running()) last_active = now;

  if (ready(accept_job)) {
    const bool accepted = accept_job.get();
    if (!accepted && !joining.from.empty()) {
      challenge_noted("{}'s challenge is over: they took it back, or it ran out.", joining.name, now);
      joining = Joining();
    }
  }

  if (ready(room_job)) {
    Room answer = room_job.get();
    if (!in_room) {
      // The room was left while this check-in was under way: the leave waited for it. The stamp
      // stays 0, so that coming back checks in at once.
      if (answer.ok) room_leave(address, room_secret());
    } else {
      room_answered = now;
      if (answer.ok) {
        take_room_answer(std::move(answer));
      } else {
        // The lists stay as they were; only the flag says the room could not be reached.
        room.ok = false;
      }
    }
  }

  if (!on) {
    leave_room(address);
    return;
  }
  in_room = true;
  uint64_t period = static_cast<uint64_t>(online_every());
  if (!challenge.to.empty() || !joining.from.empty()) {
    period = kRoomPendingPeriodMs;
  } else if (!room.ok) {
    period = kRoomUnansweredPeriodMs;
  }
  // The period counts from the last answer taken, so a slow service is never asked twice at once.
  if (!room_job.valid() && (room_answered == 0 || (now >= room_answered && now - room_answered >= period))) {
    start_check_in(address);
  }
}

void App::minimized() {
  if (in_room) follow_room(!any_running());
}

void App::start_check_in(const std::string& address) {
  std::string secret = room_secret();
  if (secret.size() != kSecretLength) {
    secret = new_room_secret();
    if (!secret.empty()) {
      keep_private(ini.path());
      ini.set(kSection, "room", secret);
      save_settings(ini);
    }
  }
  load_online();

  RoomCheckIn check_in;
  check_in.secret = secret;
  check_in.name = online_name;
  check_in.country = flags::known(ini.get(kSection, "country"));
  for (size_t i = 0; i < slots.size(); ++i) {
    if (can_play(i) || slots[i]->process.running()) check_in.games.push_back(room_game(i));
  }
  check_in.protocol = room_protocol();
  check_in.version = own_version();
  check_in.invitable = ini.get(kSection, "invitable") != "0";
  check_in.blocked = blocked_ids(ini.get(kSection, "blocked"));
  // Only a library with a lobby of its own has the room carry the matches; this layout has none.
  check_in.lobby = false;
  check_in.away = room_away();
  if (!challenge.to.empty()) {
    check_in.ask_to = challenge.to;
    check_in.ask_game = challenge.game;
    check_in.ask_title = challenge.slot < slots.size() ? slots[challenge.slot]->title : challenge.game;
  }
  // The job owns its copies and touches nothing of the launcher; releasing an unfinished job's
  // future waits for it, so closing the launcher waits out a check-in under way.
  room_job = std::async(std::launch::async,
                        [address, check_in = std::move(check_in)] { return room_check_in(address, check_in); });
}

void App::take_room_answer(Room answer) {
  keep_standing(handled_invitations, answer.invitations);
  bool arrived = false;
  for (const Invitation& invitation : answer.invitations) {
    if (holds(handled_invitations, invitation.code) || holds(announced_invitations, invitation.code)) continue;
    announced_invitations.push_back(invitation.code);
    arrived = true;
  }
  keep_standing(announced_invitations, answer.invitations);
  if (arrived && ini.get("audio", "muted") != "1" && chime) chime();

  // With the automatic refresh off the shown lists change only when the player asks.
  if (online_refresh() == 0 && !room_refresh_asked && room.ok) {
    answer.players = room.players;
    answer.others = room.others;
  }
  room_refresh_asked = false;
  room_lobby = answer.has_matches;
  room = std::move(answer);
  follow_challenges();
}

void App::leave_room(const std::string& address) {
  if (!in_room) return;
  in_room = false;
  room = Room();
  room_answered = 0;
  // A check-in under way posts the leave when its answer comes, and only when that answer counts.
  if (!room_job.valid()) room_leave(address, room_secret());
}

}  // namespace launcher
