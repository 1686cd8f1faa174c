#include "launcher/online/waiting_room.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#include "launcher/app/data_folder.h"
#include "launcher/online/online_args.h"
#include "launcher/online/online_room.h"
#include "launcher/online/outside_texts.h"
#include "launcher/ui/flags.h"
#include "shared/settings/ini.h"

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

std::optional<std::string> OnlineRoom::room_url() const {
  const OnlineLibrary* library = launcher_.library();
  const std::string& room = library ? library->room_address : launcher_.description()->online.room_address;
  if (room.empty()) return std::nullopt;
  return room;
}

bool OnlineRoom::room_away() const {
  const uint64_t last_active = launcher_.last_active();
  return last_active != 0 && launcher_.now_ms() - last_active > kRoomAwayAfterMs;
}

std::string OnlineRoom::room_secret() const { return launcher_.settings().get(kSection, "room"); }

void OnlineRoom::follow_room(bool on) {
  const std::string address = room_url().value_or(std::string());
  // A clock that reads 0 would look like "check in at once": the stamps start at 1.
  const uint64_t now = std::max<uint64_t>(launcher_.now_ms(), 1);
  if (launcher_.last_active() == 0 || launcher_.any_running()) launcher_.set_last_active(now);

  if (ready(accept_job_)) {
    const bool accepted = accept_job_.get();
    if (!accepted && !joining_.from.empty()) {
      challenge_noted("{}'s challenge is over: they took it back, or it ran out.", joining_.name, now);
      joining_ = Joining();
    }
  }

  if (ready(room_job_)) {
    Room answer = room_job_.get();
    if (!in_room_) {
      // The room was left while this check-in was under way: the leave waited for it. The stamp
      // stays 0, so that coming back checks in at once.
      if (answer.ok) room_leave(address, room_secret());
    } else {
      room_answered_ = now;
      if (answer.ok) {
        take_room_answer(std::move(answer));
      } else {
        // The lists stay as they were; only the flag says the room could not be reached.
        room_.ok = false;
        // A lobby that comes with the check-ins failed with it.
        if (room_lobby_ && follows_library_lobby()) {
          lobby_failed_ = true;
          lobby_time_ = room_answered_;
        }
      }
    }
  }

  if (!on) {
    leave_room(address);
    return;
  }
  in_room_ = true;
  uint64_t period = static_cast<uint64_t>(every());
  if (!challenge_.to.empty() || !joining_.from.empty()) {
    period = kRoomPendingPeriodMs;
  } else if (!room_.ok) {
    period = kRoomUnansweredPeriodMs;
  }
  // The period counts from the last answer taken, so a slow service is never asked twice at once.
  if (!room_job_.valid() && (room_answered_ == 0 || (now >= room_answered_ && now - room_answered_ >= period))) {
    start_check_in(address);
  }
}

void OnlineRoom::minimized() {
  if (in_room_) follow_room(!launcher_.any_running());
}

void OnlineRoom::start_check_in(const std::string& address) {
  std::string secret = room_secret();
  if (secret.size() != kSecretLength) {
    secret = new_room_secret();
    if (!secret.empty()) {
      recomp::Ini& settings = launcher_.settings();
      keep_private(settings.path());
      settings.set(kSection, "room", secret);
      save_settings(settings);
    }
  }
  load();

  const recomp::Ini& ini = launcher_.settings();
  RoomCheckIn check_in;
  check_in.secret = secret;
  check_in.name = name_;
  check_in.country = flags::known(ini.get(kSection, "country"));
  for (size_t i = 0; i < launcher_.game_count(); ++i) {
    if (launcher_.can_play(i) || launcher_.game_running(i)) check_in.games.push_back(room_game(i));
  }
  check_in.protocol = room_protocol();
  check_in.version = own_version();
  check_in.invitable = ini.get(kSection, "invitable") != "0";
  check_in.blocked = blocked_ids(ini.get(kSection, "blocked"));
  // A library's lobby comes with the room's answers, so lobby and room never disagree.
  const OnlineLibrary* library = launcher_.library();
  check_in.lobby = library && !library->lobby_address.empty();
  check_in.away = room_away();
  if (!challenge_.to.empty()) {
    check_in.ask_to = challenge_.to;
    check_in.ask_game = challenge_.game;
    check_in.ask_title =
        challenge_.slot < launcher_.game_count() ? launcher_.game_title(challenge_.slot) : challenge_.game;
  }
  // The job owns its copies and touches nothing of the launcher, so a check-in still under way when
  // the launcher closes is left to end by itself.
  room_job_ = std::async(std::launch::async,
                         [address, check_in = std::move(check_in)] { return room_check_in(address, check_in); });
}

void OnlineRoom::take_room_answer(Room answer) {
  clean_for_showing(answer);
  keep_standing(handled_invitations_, answer.invitations);
  bool arrived = false;
  for (const Invitation& invitation : answer.invitations) {
    if (holds(handled_invitations_, invitation.code) || holds(announced_invitations_, invitation.code)) continue;
    announced_invitations_.push_back(invitation.code);
    arrived = true;
  }
  keep_standing(announced_invitations_, answer.invitations);
  if (arrived && launcher_.settings().get("audio", "muted") != "1" && chime_) chime_();

  // With the automatic refresh off the shown lists change only when the player asks.
  const bool lists_kept = refresh() == 0 && !room_refresh_asked_ && room_.ok;
  if (lists_kept) {
    answer.players = room_.players;
    answer.others = room_.others;
  }
  room_refresh_asked_ = false;
  room_lobby_ = answer.has_matches;
  if (!lists_kept && answer.has_matches && follows_library_lobby()) {
    lobby_ = answer.matches;
    lobby_failed_ = false;
    lobby_time_ = room_answered_;
  }
  room_ = std::move(answer);
  follow_challenges();
}

void OnlineRoom::leave_room(const std::string& address) {
  if (!in_room_) return;
  in_room_ = false;
  room_ = Room();
  room_answered_ = 0;
  // A check-in under way posts the leave when its answer comes, and only when that answer counts.
  if (!room_job_.valid()) room_leave(address, room_secret());
}

}  // namespace launcher
