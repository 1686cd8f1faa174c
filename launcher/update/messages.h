// The messages feed: short notices from the launcher's makers, fetched once per run on a thread of
// its own and filtered down to those meant for this project, platform, version and day.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launcher/update/feed_download.h"

namespace launcher {

struct Message {
  struct Texts {
    std::string title;
    std::string text;
    std::string button;
  };

  std::string id;     // 1 to 64 of letters, digits, "-", "_" and "."
  std::string link;   // an "https://" address, or empty
  std::string title;  // 1 to 200 bytes
  std::string text;   // at most 1000 bytes
  std::string button;  // the link button's label, at most 40 bytes
  std::map<std::string, Texts> translations;  // by language code, such as "es" or "pt-BR"

  // The texts in that language: each of the message's own texts, unless the translation gives a
  // non-empty one in its place.
  Texts in(const std::string& language) const;
};

class Messages {
 public:
  // The environment variable RECOMP_MESSAGES, when it exists (even empty), replaces `address`.
  Messages(std::string address, std::string project, std::string version, std::string platform,
           std::function<void()> changed, FeedDownload download = download_with_curl);
  ~Messages();
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // Starts the one fetch of this object's life; later calls do nothing.
  void load();

  // The kept messages once the fetch has ended, else an empty list. Safe from any thread.
  const std::vector<Message>& list() const;
  bool done() const { return state.load(std::memory_order_acquire) == kDone; }
  const std::string& feed_address() const { return address; }

  // The messages of a feed text meant for this project, version and platform on `today`
  // ("YYYY-MM-DD"), in feed order; empty for a text that is not a feed.
  static std::vector<Message> parse(std::string_view feed, const std::string& project, const std::string& version,
                                    const std::string& platform, const std::string& today);

 private:
  enum : int { kNotStarted = 0, kFetching = 1, kDone = 2 };

  void fetch_feed();

  std::string address;
  std::string project;
  std::string version;
  std::string platform;
  std::function<void()> changed;
  std::vector<Message> messages;  // written by the fetch thread before `state` becomes kDone, never after
  std::atomic<int> state{kNotStarted};
  std::thread fetcher;
  bool address_from_environment = false;
  FeedDownload download;
};

// Today's date in UTC as "YYYY-MM-DD", the form of a message's "until".
std::string utc_today();

}  // namespace launcher
