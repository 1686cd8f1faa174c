// The online room and lobby as one part of the launcher: the player's online name and join text,
// this computer's addresses, the lobby followed, the waiting room with its challenges and
// invitations, and the lookup of a match code. What the part needs of the rest of the launcher it
// asks through OnlineLauncher, which the application object fills.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "launcher/library/description.h"
#include "shared/service/lobby.h"
#include "shared/service/room.h"

namespace recomp {
class Ini;
}

namespace launcher {

// What a library of many games tells its online page; the one-game layout has none.
struct OnlineLibrary {
  std::string online_note;
  std::string lobby_address;
  std::string code_lookup_address;
  std::string room_address;
  std::string file_word;
  std::string host_feature_keys;
  int32_t protocol = 0;  // of its waiting room and lobby
};

// One of the library's online features as the online page lists it; index names it to the launcher.
struct OnlineFeature {
  std::string key;
  std::string section;
  size_t index = 0;
};

// The rest of the launcher as the online part and its cards see it: the settings, the games and
// starting them, the page, the window and the clock.
class OnlineLauncher {
 public:
  virtual ~OnlineLauncher() = default;

  // launcher.ini, whose [online] section holds the player's choices.
  virtual recomp::Ini& settings() = 0;
  virtual const Description* description() const = 0;
  virtual const OnlineLibrary* library() const = 0;
  // Whether addresses may be opened with the system (not in a screenshot run).
  virtual bool interactive() const = 0;

  // The game slots.
  virtual size_t game_count() const = 0;
  virtual const std::string& game_id(size_t game) const = 0;
  virtual const std::string& game_title(size_t game) const = 0;
  virtual const Description* game_description(size_t game) const = 0;
  virtual bool game_running(size_t game) const = 0;
  virtual bool game_checking(size_t game) const = 0;
  // No check of its file runs and the last did not fail.
  virtual bool game_usable(size_t game) const = 0;
  virtual bool game_has_program(size_t game) const = 0;
  // Of the game's last run: 0 none, 1 hosting, 2 joining.
  virtual int game_online_kind(size_t game) const = 0;
  virtual bool can_play(size_t game) const = 0;
  // Why the game cannot start now, translated; empty when it can or while it runs.
  virtual std::string play_blocked(size_t game) const = 0;
  virtual bool any_running() const = 0;
  // Starts the game with the words appended to its own arguments; whether its process started.
  virtual bool play(size_t game, const std::vector<std::string>& words) = 0;
  // Opens the launcher's file chooser for the game.
  virtual void choose_file(size_t game) = 0;
  // The listed games, and every game in the library's order.
  virtual std::vector<size_t> listed() const = 0;
  virtual std::vector<size_t> order() const = 0;
  // The first other game whose run is online (-1 none), and what a start says of it.
  virtual long online_elsewhere(size_t game) const = 0;
  virtual std::string online_busy(size_t game) const = 0;
  // "Title: message" of every game whose last start was held back by another game's online run,
  // forgetting those whose reason has gone.
  virtual std::vector<std::string> held_back_starts() = 0;

  // The library's online features, and one's row drawn at the width.
  virtual std::vector<OnlineFeature> online_features() const = 0;
  virtual void online_feature_row(float width, size_t index) = 0;

  // The updater's news, and the version it offers.
  virtual bool update_news() const = 0;
  virtual std::string update_version() const = 0;
  // Shows the page with the update card.
  virtual void open_update_page() = 0;

  // Whether the launcher's window has keyboard focus; its renderer for the flags.
  virtual bool focused() const = 0;
  virtual SDL_Renderer* renderer() const = 0;
  // Milliseconds of the launcher's clock, and of the player's last input on it (0: not yet known).
  virtual uint64_t now_ms() const = 0;
  virtual uint64_t last_active() const = 0;
  virtual void set_last_active(uint64_t ms) = 0;
};

// The state the cards draw stays here; the accessors that hand out references let a test set up
// what the service would have brought (a room's answer, a challenge under way, a lookup's job).
class OnlineRoom {
 public:
  // The player's own challenge; `to` empty: none.
  struct Challenge {
    std::string to;  // the challenged player's room id
    std::string name;
    std::string game;  // the room's word for the game to play
    size_t slot = 0;   // the game slot that hosts once they accept
    uint64_t since = 0;
  };
  // The match this launcher waits to join after a challenge was accepted or crossed; `from` empty: none.
  struct Joining {
    std::string from;  // the challenger's room id
    std::string name;
    std::string game;
    uint64_t since = 0;
  };
  static constexpr size_t kNameSize = 64;
  static constexpr size_t kAddressSize = 256;
  static constexpr size_t kCodeSize = 32;

  explicit OnlineRoom(OnlineLauncher& launcher);
  // Requests still under way are left to end by themselves: closing the launcher never waits for
  // a service that does not answer.
  ~OnlineRoom();
  OnlineRoom(const OnlineRoom&) = delete;
  OnlineRoom& operator=(const OnlineRoom&) = delete;

  OnlineLauncher& launcher() const { return launcher_; }

  // The online settings, read once (name, join text, this computer's addresses).
  void load();
  // The typed name and join text; the cards edit them in place.
  char* name() { return name_; }
  const char* name() const { return name_; }
  char* address() { return address_; }
  const char* address() const { return address_; }
  const std::vector<std::string>& address_lines() const { return address_lines_; }
  // The lists' refresh in seconds (0: only when asked), the waiting room's period in milliseconds,
  // and the Refresh link's request.
  int refresh() const;
  int every() const;
  void refresh_lists();
  // The name row stands on the page once it was shown there with an empty name.
  bool name_row_shown() const { return name_row_shown_; }
  void show_name_row() { name_row_shown_ = true; }
  // The countries by translated name, kept for the current language.
  const std::vector<int>& country_order();

  // The lobby: fetched on a job of its own at the lists' period.
  void follow_lobby(const std::string& address);
  // The lobby followed is the library's, which the room's answers carry.
  bool follows_library_lobby() const;
  std::vector<OpenMatch>& lobby() { return lobby_; }
  const std::vector<OpenMatch>& lobby() const { return lobby_; }
  bool lobby_failed() const { return lobby_failed_; }
  // When the last fetch result was taken; 0 fetches as soon as none runs.
  uint64_t lobby_time() const { return lobby_time_; }
  void set_lobby_time(uint64_t ms) { lobby_time_ = ms; }
  const std::string& followed_lobby() const { return followed_lobby_; }
  void set_followed_lobby(const std::string& address) { followed_lobby_ = address; }
  bool lobby_busy() const { return lobby_job_.valid(); }
  std::future<std::pair<bool, std::vector<OpenMatch>>>& lobby_job() { return lobby_job_; }
  bool room_refresh_asked() const { return room_refresh_asked_; }

  // The waiting room: check-ins, the away rule and leaving.
  std::optional<std::string> room_url() const;
  bool room_away() const;
  std::string room_secret() const;
  // The follower's step: in the room while on, out of it otherwise.
  void follow_room(bool on);
  // Only the step of a room already entered (a minimized window).
  void minimized();
  void start_check_in(const std::string& address);
  void take_room_answer(Room answer);
  void leave_room(const std::string& address);
  bool in_room() const { return in_room_; }
  // The last answer of the room, whose lists the cards draw.
  Room& room() { return room_; }
  const Room& room() const { return room_; }
  // The room ids of the players whose game list the room card shows in full; kept while they are
  // away from the room.
  std::set<std::string>& expanded_game_lists() { return expanded_game_lists_; }
  const std::set<std::string>& expanded_game_lists() const { return expanded_game_lists_; }
  // When the last answer was taken; 0 checks in at the next step.
  uint64_t room_answered() const { return room_answered_; }
  void set_room_answered(uint64_t ms) { room_answered_ = ms; }
  bool checking_in() const { return room_job_.valid(); }
  std::future<Room>& room_job() { return room_job_; }
  // Plays the chime for a new invitation; tests count the calls.
  void set_chime(std::function<void()> chime) { chime_ = std::move(chime); }

  // Challenges and invitations.
  void start_challenge(size_t slot, const RoomPlayer& player);
  void cancel_challenge();
  void accept_challenge(size_t slot, const Invitation& invitation);
  void follow_challenges();
  std::vector<std::string> invite_arguments(const Online& record, const RoomPlayer& player) const;
  void accept_invitation(size_t slot, const Invitation& invitation);
  void decline_invitation(const Invitation& invitation);
  void block(const std::string& id);
  std::string challenge_said(const RoomPlayer& player) const;
  void challenge_noted(const char* pattern, const std::string& name, uint64_t now);
  Challenge& challenge() { return challenge_; }
  const Challenge& challenge() const { return challenge_; }
  Joining& joining() { return joining_; }
  const Joining& joining() const { return joining_; }
  // The last outcome, translated and filled in, and when it came.
  std::string& challenge_note() { return challenge_note_; }
  const std::string& challenge_note() const { return challenge_note_; }
  uint64_t challenge_note_at() const { return challenge_note_at_; }
  // Codes acted upon (accepted, declined, joined, blocked), and codes already chimed for.
  std::vector<std::string>& handled_invitations() { return handled_invitations_; }
  const std::vector<std::string>& handled_invitations() const { return handled_invitations_; }
  const std::vector<std::string>& announced_invitations() const { return announced_invitations_; }
  std::future<bool>& accept_job() { return accept_job_; }

  // Online game arguments.
  std::vector<std::string> host_arguments(const Online& record) const;
  std::vector<std::string> join_arguments(const Online& record, const std::string& target, bool watch) const;
  void delay_arguments(std::vector<std::string>& words, const Online& record) const;
  int delay_chosen(const Online& record) const;
  bool spectators_on(const Online& record) const;
  int room_protocol() const;
  std::string room_game(size_t game) const;

  // The code lookup: the typed code, whether its card is open, the lookup under way with the
  // cleaned code it asked for (which the match is joined with), its note and the game to add.
  char* join_code() { return join_code_; }
  const char* join_code() const { return join_code_; }
  bool join_code_open() const { return join_code_open_; }
  void open_join_code() { join_code_open_ = true; }
  void start_code_lookup(const std::string& code);
  void take_code_answer();
  std::future<CodeLookup>& code_job() { return code_job_; }
  std::string& code_job_code() { return code_job_code_; }
  std::string& join_code_note() { return join_code_note_; }
  const std::string& join_code_note() const { return join_code_note_; }
  int join_code_game() const { return join_code_game_; }
  void set_join_code_game(int game) { join_code_game_ = game; }

 private:
  OnlineLauncher& launcher_;

  char name_[kNameSize] = {};
  char address_[kAddressSize] = {};
  bool loaded_ = false;
  std::vector<std::string> address_lines_;
  bool name_row_shown_ = false;
  std::vector<int> country_order_;
  std::string country_language_;  // the one the countries were sorted for

  std::future<std::pair<bool, std::vector<OpenMatch>>> lobby_job_;
  std::vector<OpenMatch> lobby_;
  std::string followed_lobby_;
  bool lobby_failed_ = false;
  uint64_t lobby_time_ = 0;

  bool room_refresh_asked_ = false;
  uint64_t room_answered_ = 0;
  bool in_room_ = false;
  bool room_lobby_ = false;
  std::future<Room> room_job_;
  Room room_;
  std::set<std::string> expanded_game_lists_;
  std::vector<std::string> handled_invitations_;
  std::vector<std::string> announced_invitations_;
  Challenge challenge_;
  Joining joining_;
  std::future<bool> accept_job_;
  std::string challenge_note_;
  uint64_t challenge_note_at_ = 0;
  std::function<void()> chime_;

  char join_code_[kCodeSize] = {};
  bool join_code_open_ = false;
  std::future<CodeLookup> code_job_;
  std::string code_job_code_;
  std::string join_code_note_;
  int join_code_game_ = -1;
};

}  // namespace launcher
