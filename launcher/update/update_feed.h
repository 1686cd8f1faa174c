// The updater and the messages feed as one part of the launcher: the release check and the
// install, the feed's one fetch, and what the banners and the grid's drawer keep between frames.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "launcher/update/messages.h"
#include "launcher/update/updater.h"

namespace recomp {
class Ini;
}

namespace launcher {

// States 3, 4, 5, 6 and 8 are news the player should see.
bool update_news(Updater::State state);

class UpdateFeed {
 public:
  UpdateFeed(std::unique_ptr<Updater> updater, std::unique_ptr<Messages> messages);
  ~UpdateFeed();
  UpdateFeed(const UpdateFeed&) = delete;
  UpdateFeed& operator=(const UpdateFeed&) = delete;

  // Either may be absent: a test runs without them, or with an updater of its own.
  Updater* updater() const { return updater_.get(); }
  Messages* messages() const { return messages_.get(); }
  void replace_updater(std::unique_ptr<Updater> updater);
  void drop_messages();

  // Starts the feed's one fetch.
  void load_feed();
  bool feed_started() const { return feed_started_; }
  // Whether a release check, an install or the feed's fetch is under way.
  bool busy() const;
  // Whether the updater has news the player should see.
  bool news() const;

  // The update banner reports a failure only of an install this run saw begin; the state of this
  // frame is noted for the next.
  bool install_failed(Updater::State state);
  // The first message neither dismissed this run nor hidden for good in the settings; null for none.
  const Message* message_to_show(const recomp::Ini& settings) const;
  // Notes the message the banner shows (empty: none); true when it is another than last frame's.
  bool show_message(const std::string& id);

  // Whether the library grid's Update drawer is open.
  bool& drawer_open() { return drawer_open_; }

 private:
  std::unique_ptr<Updater> updater_;
  // After the updater, so that the feed goes first when the part is destroyed.
  std::unique_ptr<Messages> messages_;
  bool feed_started_ = false;
  bool install_seen_ = false;
  std::string message_shown_;
  std::set<std::string> dismissed_;
  bool drawer_open_ = false;
};

}  // namespace launcher
