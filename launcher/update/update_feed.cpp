/*
 * Joins the updater and the messages feed behind one object that tells whether either is busy,
 * whether there is update news and which message to show. Either part may be absent, and the
 * queries then answer from what remains.
 */
#include "launcher/update/update_feed.h"

#include <utility>

#include "shared/settings/ini.h"

namespace launcher {

bool update_news(Updater::State state) {
  using State = Updater::State;
  return state == State::available || state == State::cannot_update || state == State::installing ||
         state == State::relaunching || state == State::ready;
}

UpdateFeed::UpdateFeed(std::unique_ptr<Updater> updater, std::unique_ptr<Messages> messages)
    : updater_(std::move(updater)), messages_(std::move(messages)) {}

UpdateFeed::~UpdateFeed() {
  // Destroying Messages joins its fetch thread, so a running fetch and its `changed` call are over
  // before the updater goes.
  messages_.reset();
  updater_.reset();
}

void UpdateFeed::replace_updater(std::unique_ptr<Updater> updater) { updater_ = std::move(updater); }

// Waits for a fetch under way, and ends the life of pointers handed out by message_to_show().
void UpdateFeed::drop_messages() { messages_.reset(); }

void UpdateFeed::load_feed() {
  // Messages also reports not done before load(), so without this flag busy() would be true for a
  // feed nobody started. messages_ must be present here.
  feed_started_ = true;
  messages_->load();
}

bool UpdateFeed::busy() const {
  if (updater_ && updater_->busy()) return true;
  return messages_ && feed_started_ && !messages_->done();
}

bool UpdateFeed::news() const { return updater_ && update_news(updater_->status().state); }

// Depends on seeing the states in order: installing then failed gives true, and so do repeated
// failed calls, but installing, ready, failed gives false.
bool UpdateFeed::install_failed(Updater::State state) {
  if (state == Updater::State::installing) {
    install_seen_ = true;
  } else if (state != Updater::State::failed) {
    install_seen_ = false;
  }
  return state == Updater::State::failed && install_seen_;
}

// The first message in feed order that is neither dismissed nor recorded in the settings; null
// while the fetch runs, as list() is then empty.
const Message* UpdateFeed::message_to_show(const recomp::Ini& settings) const {
  if (!messages_) return nullptr;
  for (const Message& m : messages_->list()) {
    if (dismissed_.count(m.id) || settings.has("messages", m.id)) continue;
    return &m;
  }
  return nullptr;
}

bool UpdateFeed::show_message(const std::string& id) {
  if (id == message_shown_) return false;
  message_shown_ = id;
  return true;
}

}  // namespace launcher
