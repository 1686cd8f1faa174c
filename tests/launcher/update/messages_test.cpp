/*
 * Tests the launcher's message feed in two halves. The parsing half hands feed texts to
 * Messages::parse with a fixed project, version, platform and day, and compares which messages
 * survive and how their translations fall back. The fetching half builds a Messages object, calls
 * load() and waits for the change callback, with a fake download that counts its calls. The
 * address comes from the constructor or from RECOMP_MESSAGES, which is set before the object is
 * built. A refused or failed fetch must still end with done() and one callback.
 */
#include "launcher/update/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <string>

using launcher::FeedBody;
using launcher::Message;
using launcher::Messages;

namespace {

// A fixed day keeps the "until" rows independent of the calendar. The end day itself still counts,
// "2026-12" has already passed because as text it sorts before "2026-12-31", and "2027" sorts
// after it.
const std::string kToday = "2026-12-31";

// Keeps the order of the list, so comparing identifiers also checks the order of the messages.
std::vector<std::string> Ids(const std::vector<Message>& list) {
  std::vector<std::string> ids;
  for (const Message& m : list) ids.push_back(m.id);
  return ids;
}

std::vector<Message> Parse(const std::string& feed) {
  return Messages::parse(feed, "kestrune-recomp", "0.4.0", "macos", kToday);
}

// The pointer leads into the given list and is good only while that list lives unchanged; null
// means no such message.
const Message* Find(const std::vector<Message>& list, const std::string& id) {
  for (const Message& m : list)
    if (m.id == id) return &m;
  return nullptr;
}

// Sets (or removes) RECOMP_MESSAGES for one test and puts the old value back afterwards.
class FeedVariable {
 public:
  // Null and "" are different cases: null removes the variable, while an empty value still takes
  // the place of the address from the settings.
  explicit FeedVariable(const char* value) {
    // Copied into a string at once, because the pointer from getenv may no longer be good after
    // setenv.
    if (const char* old = std::getenv(kName)) old_ = old;
    if (value)
      ::setenv(kName, value, 1);
    else
      ::unsetenv(kName);
  }
  ~FeedVariable() {
    if (old_)
      ::setenv(kName, old_->c_str(), 1);
    else
      ::unsetenv(kName);
  }

 private:
  static constexpr const char* kName = "RECOMP_MESSAGES";
  // Empty when the variable was not set, so the destructor removes it again instead of leaving it
  // set to "".
  std::optional<std::string> old_;
};

// A download that reads "file://" addresses from the disc, counts its calls and, when gated, waits
// until the test opens the gate; and a change callback that counts and signals its first call.
struct FakeFeed {
  // Atomic because the fetch runs beside the test's own thread, which reads the counters.
  std::atomic<int> downloads{0};
  std::atomic<int> changes{0};
  std::promise<void> first_change;
  std::optional<std::shared_future<void>> gate;

  launcher::FeedDownload download() {
    // The returned function holds a pointer to this object, so a FakeFeed must outlive the
    // Messages it serves; the tests declare it first for that reason.
    return [this](const std::string& address) {
      ++downloads;
      if (gate) gate->wait();
      FeedBody out;
      if (address.rfind("file://", 0) != 0) return out;
      std::ifstream in(address.substr(7), std::ios::binary);
      out.body.assign(std::istreambuf_iterator<char>(in), {});
      // The iterators read from the buffer and leave the stream's state alone, so this is false
      // when the file could not be opened.
      out.ok = bool(in) || in.eof();
      return out;
    };
  }
  std::function<void()> changed() {
    return [this] {
      // A promise can be set once and a second set_value would throw. Later calls are still
      // counted, so a test can see a surplus one.
      if (++changes == 1) first_change.set_value();
    };
  }
  // get_future works once per promise, so wait at most once on each FakeFeed.
  void wait_for_change() { first_change.get_future().wait(); }
};

std::string WriteFeed(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  // The unnamed stream is closed at the end of this statement, so the file is complete before its
  // path is handed out.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace

TEST(messages, FilterWithAFixedToday) {
  // Each is exactly at its limit: 64 for an identifier, 200 for a title, 1000 for a text, 40 for a
  // button. The feed repeats each with one character more, and that message is dropped.
  const std::string id64(64, 'i'), t200(200, 't'), x1000(1000, 'x'), b40(40, 'b');
  // Each item ends in a comma, so the feed has to close with an element that has none.
  auto item = [](const std::string& id, const std::string& more = "") {
    return "{\"id\": \"" + id + "\", \"title\": \"T\"" + more + "},";
  };
  // A number serves as identifier ("42"), a boolean does not. "dup2" survives because its first
  // element has an empty title and so claims nothing. "for" must be an array naming the project,
  // or null; a string, an object or an empty array shuts the message out. "below" 0.4.0 does not
  // match version 0.4.0, while a "below" that is a number or empty sets no limit.
  const std::string feed =
      "{\"messages\": [" + item("plain") + item(id64) + item(id64 + "j") + item("") + item("has space") +
      item("a/b") + item("ok-_.09AZ") + "{\"id\": 42, \"title\": \"number id\"}," +
      "{\"id\": true, \"title\": \"boolean id\"}," + "{\"id\": \"t200\", \"title\": \"" + t200 + "\"}," +
      "{\"id\": \"t201\", \"title\": \"" + t200 + "t\"}," + "{\"id\": \"t0\", \"title\": \"\"}," +
      // A title of control characters alone is empty once cleaned: no message.
      "{\"id\": \"ctl\", \"title\": \"\\u0007\\u001b\"}," +
      "{\"id\": \"nt\"}," + item("x1000", ", \"text\": \"" + x1000 + "\"") +
      item("x1001", ", \"text\": \"" + x1000 + "x\"") + item("b40", ", \"button\": \"" + b40 + "\"") +
      item("b41", ", \"button\": \"" + b40 + "b\"") +
      // The first well-formed element claims its identifier even when it is not for this launcher.
      item("dup", ", \"for\": [\"another-project\"]") + item("dup") +
      "{\"id\": \"dup2\", \"title\": \"\"}," + item("dup2") +
      item("for-array", ", \"for\": [\"x\", \"kestrune-recomp\"]") +
      item("for-string", ", \"for\": \"kestrune-recomp\"") + item("for-empty", ", \"for\": []") +
      item("for-null", ", \"for\": null") + item("for-object", ", \"for\": {}") +
      item("platform-ok", ", \"platforms\": [\"macos\"]") + item("platform-other", ", \"platforms\": [\"linux\"]") +
      item("below-same", ", \"below\": \"0.4.0\"") + item("below-next", ", \"below\": \"0.4.1\"") +
      item("below-number", ", \"below\": 1") + item("below-empty", ", \"below\": \"\"") +
      item("until-today", ", \"until\": \"" + kToday + "\"") + item("until-yesterday", ", \"until\": \"2026-12-30\"") +
      item("until-prefix", ", \"until\": \"2026-12\"") + item("until-later", ", \"until\": \"2027\"") +
      item("link-http", ", \"link\": \"http://example.org/\"") +
      item("link-https", ", \"link\": \"https://example.org/\"") +
      item("translated", ", \"text\": \"Text\", \"button\": \"Go\", \"es\": {\"title\": \"Hola\"}, \"de\": {\"title\": \"" +
                             t200 + "t\"}, \"fr\": {\"title\": \"\", \"text\": \"Texte\"}, \"pt-BR\": {\"title\": "
                             "\"A\"}, \"pt-BR\": {\"title\": \"B\", \"button\": 7}, \"it\": \"not an object\"") +
      "\"not an object\"]}";

  const auto list = Parse(feed);
  const std::vector<std::string> expected = {
      "plain",      "" + id64,    "ok-_.09AZ",   "42",           "t200",         "x1000",       "b40",
      "dup2",       "for-array",  "for-null",    "platform-ok",  "below-next",   "below-number", "below-empty",
      "until-today", "until-later", "link-http", "link-https",   "translated"};
  EXPECT_EQ(Ids(list), expected);

  ASSERT_NE(Find(list, "link-http"), nullptr);
  EXPECT_EQ(Find(list, "link-http")->link, "") << "a plain link is dropped, the message kept";
  EXPECT_EQ(Find(list, "link-https")->link, "https://example.org/");

  const Message* m = Find(list, "translated");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->translations.count("de"), 0u) << "a translation too long is left out";
  EXPECT_EQ(m->translations.count("it"), 0u);
  // Fallback works field by field: "fr" has an empty title and takes "T", but keeps its own text.
  // "de" was dropped whole, so it shows the base texts. Of the two "pt-BR" entries the later one
  // counts, and its button 7 becomes "7".
  const std::pair<const char*, Message::Texts> languages[] = {
      {"en", {"T", "Text", "Go"}},
      {"es", {"Hola", "Text", "Go"}},
      {"de", {"T", "Text", "Go"}},
      {"fr", {"T", "Texte", "Go"}},
      {"pt-BR", {"B", "Text", "7"}},
  };
  for (const auto& [language, texts] : languages) {
    const Message::Texts got = m->in(language);
    EXPECT_EQ(got.title, texts.title) << language;
    EXPECT_EQ(got.text, texts.text) << language;
    EXPECT_EQ(got.button, texts.button) << language;
  }
}

TEST(messages, TextsThatAreNoFeedGiveNothing) {
  // The last text breaks off after a complete message. Nothing of it is shown, although the reader
  // may keep a partial tree.
  for (const char* feed : {"", "not json", "[]", "{}", "{\"messages\": {}}", "{\"messages\": [{\"id\": \"a\", "
                                                                               "\"title\": \"T\"}"}) {
    EXPECT_TRUE(Parse(feed).empty()) << feed;
  }
  EXPECT_EQ(Parse("{\"messages\": [{\"id\": \"a\", \"title\": \"T\"}]}").size(), 1u);
}

TEST(messages, FileFeedFromTheEnvironmentIsFetchedOnce) {
  const std::string path = WriteFeed("messages-env.json", "{\"messages\": [{\"id\": \"hello\", \"title\": \"Hi\"}]}");
  const FeedVariable variable(("file://" + path).c_str());
  FakeFeed fake;
  std::promise<void> open;
  fake.gate = open.get_future().share();
  Messages feed("https://example.org/messages.json", "kestrune-recomp", "0.4.0", "macos", fake.changed(),
                fake.download());
  EXPECT_EQ(feed.feed_address(), "file://" + path);
  EXPECT_TRUE(feed.list().empty());

  // The second call comes while the first fetch is held at the gate and must not start another
  // download.
  feed.load();
  feed.load();
  EXPECT_FALSE(feed.done());
  EXPECT_TRUE(feed.list().empty()) << "nothing is shown while the fetch runs";
  // Opened after the checks above, which would otherwise race with the fetch. Leaving the test
  // earlier would hang, as the destructor of feed waits for a download still held at the gate.
  open.set_value();
  fake.wait_for_change();
  // Loading again after the end fetches nothing either; the download count below stays at 1.
  feed.load();

  EXPECT_TRUE(feed.done());
  EXPECT_EQ(Ids(feed.list()), std::vector<std::string>{"hello"});
  EXPECT_EQ(fake.downloads, 1);
  EXPECT_EQ(fake.changes, 1);
}

TEST(messages, RefusedOrFailedFetchesStillEnd) {
  const std::string path = WriteFeed("messages-setting.json", "{\"messages\": [{\"id\": \"a\", \"title\": \"T\"}]}");
  struct Case {
    const char* variable;  // nullptr: no RECOMP_MESSAGES
    std::string setting;
    int downloads;
  };
  const Case cases[] = {
      {nullptr, "file://" + path, 0},  // file addresses only from the environment
      {nullptr, "-o" + path, 0},
      {"", "https://example.org/messages.json", 0},  // an empty variable still replaces the setting
      {nullptr, "https://example.org/messages.json", 1},  // the fake cannot fetch it
      {"https://example.org/x y", "https://example.org/messages.json", 0},
  };
  for (const Case& c : cases) {
    const FeedVariable variable(c.variable);
    FakeFeed fake;
    {
      Messages feed(c.setting, "kestrune-recomp", "0.4.0", "macos", fake.changed(), fake.download());
      feed.load();
      // The callback also comes for addresses that are refused without a download; without it this
      // wait would never return.
      fake.wait_for_change();
      EXPECT_TRUE(feed.done()) << c.setting;
      EXPECT_TRUE(feed.list().empty()) << c.setting;
    }
    // Read after the inner block has destroyed the feed, so a late download or callback would be
    // counted too.
    EXPECT_EQ(fake.downloads, c.downloads) << c.setting;
    EXPECT_EQ(fake.changes, 1) << c.setting;
  }
}

TEST(messages, NotJsonOrNoCallbackStillEnds) {
  // The file can be read but its JSON breaks off, so the download succeeds and the parsing fails.
  const std::string path = WriteFeed("messages-broken.json", "{\"messages\": [");
  const FeedVariable variable(("file://" + path).c_str());
  FakeFeed fake;
  {
    Messages feed("", "kestrune-recomp", "0.4.0", "macos", fake.changed(), fake.download());
    feed.load();
    fake.wait_for_change();
    EXPECT_TRUE(feed.done());
    EXPECT_TRUE(feed.list().empty());
  }
  EXPECT_EQ(fake.downloads, 1);
  // No callback and the launcher's own download: the destructor waits for the fetch to end.
  Messages quiet("", "kestrune-recomp", "0.4.0", "macos", nullptr);
  quiet.load();
}

TEST(messages, ClientArgumentsEndWithTheAddress) {
  // The address comes last, directly after --url, so curl takes it as that option's value. With
  // --globoff, brackets and braces in it are not expanded into several addresses.
  EXPECT_EQ(launcher::feed_download_arguments("https://example.org/m.json"),
            (std::vector<std::string>{"-fsSL", "--connect-timeout", "5", "--max-time", "10", "-A", "recomp-launcher",
                                      "--globoff", "--url", "https://example.org/m.json"}));
  // Ten characters, as in "2026-12-31", the form the "until" dates are compared with.
  EXPECT_EQ(launcher::utc_today().size(), 10u);
}

// The launcher's own download: curl reads the file feed, and a missing file ends the fetch with
// nothing kept.
TEST(messages, CurlFetchesAFileFeed) {
  const std::string path = WriteFeed("messages-curl.json", "{\"messages\": [{\"id\": \"curl\", \"title\": \"Hi\"}]}");
  for (const auto& [address, ids] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"file://" + path, {"curl"}}, {"file://" + path + ".missing", {}}}) {
    const FeedVariable variable(address.c_str());
    FakeFeed counted;
    // No download is passed, so the launcher's own one runs and only the change counter of the
    // fake is used.
    Messages feed("", "kestrune-recomp", "0.4.0", "macos", counted.changed());
    feed.load();
    counted.wait_for_change();
    EXPECT_TRUE(feed.done());
    EXPECT_EQ(Ids(feed.list()), ids) << address;
    EXPECT_EQ(counted.changes, 1);
  }
}
