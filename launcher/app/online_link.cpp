// The application object's side of its two outward parts: what the updater and feed's cards and
// the online room and lobby ask of the launcher, and the forwards the frame and the pages call by
// their old names.
#include <SDL.h>

#include <mutex>

#include "launcher/app/app.h"
#include "launcher/online/host_join_card.h"
#include "launcher/online/library_online_page.h"
#include "launcher/online/online_page.h"
#include "launcher/pages/feature_rows.h"
#include "launcher/pages/play_cards.h"
#include "launcher/pages/update_card.h"
#include "shared/settings/feature_settings.h"

namespace launcher {
namespace {

// Answers the online room's questions about the launcher and passes its requests on to the App.
// The link holds a reference to the App and reads its state at the time of each call; the library
// record is the one thing it copies. make_online creates the link and then the room on top of it,
// and has to run before the App forwards that use online_. Feature rows are exchanged as indexes
// into the shared feature list, so an index is good only while that list stays unchanged.
class AppOnlineLink final : public OnlineLauncher {
 public:
  explicit AppOnlineLink(App& app) : app_(app) {}

  recomp::Ini& settings() override { return app_.settings.ini; }
  const Description* description() const override { return app_.description; }
  const OnlineLibrary* library() const override {
    if (!app_.library) return nullptr;
    // The record stays what it was for the application object's life; only a test swaps it.
    if (library_of_ != app_.library) {
      // The copy is renewed when the pointer changes, so a change made inside the same record
      // would not reach the room.
      const Library& l = *app_.library;
      library_ = OnlineLibrary{l.online_note, l.lobby_address,     l.code_lookup_address, l.room_address,
                               l.file_word,   l.host_feature_keys, l.protocol};
      library_of_ = app_.library;
    }
    // Points at the member, which a later call may overwrite after a swap; the pointer itself
    // stays valid as long as the link.
    return &library_;
  }
  bool interactive() const override { return app_.runs.interactive; }

  size_t game_count() const override { return app_.settings.slots.size(); }
  const std::string& game_id(size_t game) const override { return app_.settings.slots[game]->id; }
  const std::string& game_title(size_t game) const override { return app_.settings.slots[game]->title; }
  const Description* game_description(size_t game) const override { return app_.settings.slots[game]->description; }
  bool game_running(size_t game) const override { return app_.settings.slots[game]->process.running(); }
  bool game_checking(size_t game) const override { return app_.settings.slots[game]->checking.load(); }
  bool game_usable(size_t game) const override {
    // The check's state is read under this mutex, here and in can_play. A game still being checked
    // does not count as usable yet.
    std::lock_guard<std::mutex> lock(app_.files.result_mutex);
    return !app_.settings.slots[game]->checking.load() && app_.settings.slots[game]->check.state != 2;
  }
  bool game_has_program(size_t game) const override { return app_.settings.slots[game]->has_program(); }
  int game_online_kind(size_t game) const override { return app_.settings.slots[game]->online_kind; }
  bool can_play(size_t game) const override { return app_.can_play(game); }
  // An empty answer means there is nothing to explain, not that the game can start: a running game
  // and an index out of range both give one. A missing program is named before any other reason.
  std::string play_blocked(size_t game) const override {
    if (game >= app_.settings.slots.size() || app_.settings.slots[game]->process.running()) return {};
    if (!app_.settings.slots[game]->has_program())
      return recomp::i18n::Tr("The game program wasn't found next to the launcher.");
    return play_disabled_reason(app_.files, game);
  }
  bool any_running() const override { return app_.any_running(); }
  // The false leaves full screen unforced.
  bool play(size_t game, const std::vector<std::string>& words) override { return app_.play(game, words, false); }
  void choose_file(size_t game) override { app_.open_browser(game, false); }
  std::vector<size_t> listed() const override { return app_.titled(); }
  std::vector<size_t> order() const override { return app_.listing.order; }
  long online_elsewhere(size_t game) const override { return app_.online_elsewhere(game); }
  std::string online_busy(size_t game) const override { return app_.online_busy(game); }
  // Also tidies up: once online_elsewhere gives a negative answer for a game, its held message is
  // cleared, so the call changes the slots and a later call no longer returns that line.
  std::vector<std::string> held_back_starts() override {
    std::vector<std::string> lines;
    for (size_t i = 0; i < app_.settings.slots.size(); ++i) {
      App::Slot& slot = *app_.settings.slots[i];
      if (!slot.message_flag) continue;
      if (app_.online_elsewhere(i) < 0) {
        slot.message_flag = false;
        slot.message.clear();
        continue;
      }
      lines.push_back(slot.title + ": " + slot.message);
    }
    return lines;
  }

  std::vector<OnlineFeature> online_features() const override {
    std::vector<OnlineFeature> features;
    if (!app_.library || app_.library->online_section.empty()) return features;
    for (size_t i = 0; i < app_.settings.shared.size(); ++i) {
      const App::SharedFeature& entry = app_.settings.shared[i];
      // Entries without a game are left out because online_feature_row takes the first game of an
      // entry without checking.
      if (entry.info.section != app_.library->online_section || entry.games.empty()) continue;
      if (!app_.in_launcher(entry.info)) continue;
      // i is the place in settings.shared, not in this shorter list; online_feature_row expects it
      // back unchanged.
      features.push_back(OnlineFeature{entry.info.key, entry.info.section, i});
    }
    return features;
  }
  void online_feature_row(float width, size_t index) override {
    const App::SharedFeature& entry = app_.settings.shared[index];
    // The first game carrying the feature stands for all of them when the value and the menu
    // choices are read.
    const auto& [slot, feature] = entry.games.front();
    App::FeatureRow row;
    row.info = &entry.info;
    const std::vector<int> values =
        recomp::FeatureValues(app_.settings.slots[slot]->settings, app_.settings.slots[slot]->features);
    // The value list may be shorter than the feature's number; the row then shows 0.
    row.value = feature < values.size() ? values[feature] : 0;
    row.index = index;
    // Every game carrying the feature gets each change, written and saved at once.
    App& app = app_;
    auto set = [&app](const App::FeatureRow& r, int value) { app.set_shared(r.index, value); };
    auto choices = [&app](const App::FeatureRow& r) {
      const auto& [s, f] = app.settings.shared[r.index].games.front();
      return recomp::MenuChoices(app.settings.slots[s]->settings, app.settings.slots[s]->features[f]);
    };
    // Choices are read from one game but written to all, and each pair brings that game's own slot
    // and feature number.
    auto set_choices = [&app](const App::FeatureRow& r, const std::vector<bool>& offered) {
      for (const auto& [s, f] : app.settings.shared[r.index].games) app.set_menu_choices(s, f, offered);
    };
    app_.feature_row(width, row, set, choices, set_choices);
  }

  bool update_news() const override { return app_.update_news(); }
  std::string update_version() const override {
    const Updater* updater = app_.update_feed().updater();
    return updater ? updater->status().version : std::string();
  }
  // In the library layout page 0 is the library page, whose parts include the update card when
  // there is an updater.
  void open_update_page() override { app_.ui.page = 0; }

  bool focused() const override { return app_.window_focused(); }
  SDL_Renderer* renderer() const override { return app_.window ? SDL_GetRenderer(app_.window) : nullptr; }
  uint64_t now_ms() const override { return app_.now_ms(); }
  uint64_t last_active() const override { return app_.last_active; }
  void set_last_active(uint64_t ms) override { app_.last_active = ms; }

 private:
  App& app_;
  // Mutable because library() is const but fills the copy on first use.
  mutable OnlineLibrary library_;
  mutable const Library* library_of_ = nullptr;
};

}  // namespace

void App::make_online() {
  // The link comes first, since the room is built on a reference to it.
  online_link_ = std::make_unique<AppOnlineLink>(*this);
  online_ = std::make_unique<OnlineRoom>(*online_link_);
}

// The launcher:: is needed here: the member of the same name hides the free function, and the call
// would not compile without it.
void App::single_online_page(float width) { launcher::single_online_page(*online_, width); }

void App::online_page(float width) { library_online_page(*online_, width); }

void App::online_card(size_t game, float width, bool can_play) {
  launcher::online_card(*online_, game, width, can_play);
}

void App::community_card(float width, const std::string& address, const char* title, const char* note,
                         const char* button) {
  launcher::community_card(width, address, title, note, button, runs.interactive);
}

void App::follow_room(bool on) { online_->follow_room(on); }

void App::minimized() { online_->minimized(); }

std::vector<std::string> App::host_arguments(const Online& record) const { return online_->host_arguments(record); }

// Asks more than game_usable: the program must be there and the game must not be running already.
bool App::can_play(size_t game) const {
  if (game >= settings.slots.size()) return false;
  const Slot& slot = *settings.slots[game];
  int state = 0;
  {
    // The lock covers just the copy of the state, so the remaining tests run without holding it.
    std::lock_guard<std::mutex> lock(files.result_mutex);
    state = slot.check.state;
  }
  return !slot.checking.load() && state != 2 && slot.has_program() && !slot.process.running();
}

bool App::window_focused() const {
  // A focus function, when set, answers in place of the window; with neither, the launcher counts
  // as unfocused.
  if (focus) return focus();
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

uint64_t App::now_ms() const {
  const double seconds = clock ? clock() : SDL_GetTicks() / 1000.0;
  // Adding 0.5 rounds to the nearest millisecond: 2.0006 seconds become 2001. Zero and negative
  // times give 0, as a negative double must not be converted to an unsigned number.
  return seconds > 0 ? static_cast<uint64_t>(seconds * 1000.0 + 0.5) : 0;
}

UpdateSurroundings App::update_surroundings() {
  return UpdateSurroundings{settings.ini, runs.interactive, description->look};
}

void App::update_card(float width, bool below, bool always, bool headed) {
  launcher::update_card(*update_feed_, update_surroundings(), any_running(), width, below, always, headed);
}

void App::load_feed() { update_feed_->load_feed(); }

}  // namespace launcher
