#include "launcher/update/messages.h"

#include <cstdlib>
#include <ctime>
#include <set>

#include "launcher/update/client_address.h"
#include "launcher/update/json.h"
#include "launcher/update/updater.h"
#include "shared/text/clean_text.h"

namespace launcher {

namespace {

constexpr size_t kMaxId = 64, kMaxTitle = 200, kMaxText = 1000, kMaxButton = 40;

// A member's text when it is a string or a number (as written); empty otherwise.
const std::string& TextOf(const Json& value) {
  return value.kind == Json::string || value.kind == Json::number ? value.text : Json::kNone().text;
}

bool IsIdentifier(const std::string& id) {
  if (id.empty() || id.size() > kMaxId) return false;
  for (const char c : id) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
    if (!fits) return false;
  }
  return true;
}

bool TextsFit(const Message::Texts& t) {
  return t.title.size() <= kMaxTitle && t.text.size() <= kMaxText && t.button.size() <= kMaxButton;
}

// The texts as the banner shows them: whoever writes the feed could put control characters or
// broken UTF-8 in them.
Message::Texts Shown(const Message::Texts& t) {
  using recomp::CleanText;
  using recomp::Kept;
  return {CleanText(t.title, kMaxTitle, Kept::kAllButControls), CleanText(t.text, kMaxText, Kept::kAllButControls),
          CleanText(t.button, kMaxButton, Kept::kAllButControls)};
}

Message::Texts TextsOf(const Json& value) {
  return {TextOf(value["title"]), TextOf(value["text"]), TextOf(value["button"])};
}

// A "for" or "platforms" member: absent or null lets every reader through; otherwise it must be an
// array that names this reader.
bool Admits(const Json& list, const std::string& word) {
  if (list.kind == Json::null) return true;
  if (list.kind != Json::array) return false;
  for (const Json& item : list.items)
    if (item.text == word) return true;
  return false;
}

}  // namespace

Message::Texts Message::in(const std::string& language) const {
  Texts out{title, text, button};
  const auto found = translations.find(language);
  if (found == translations.end()) return out;
  const Texts& t = found->second;
  if (!t.title.empty()) out.title = t.title;
  if (!t.text.empty()) out.text = t.text;
  if (!t.button.empty()) out.button = t.button;
  return out;
}

Messages::Messages(std::string address, std::string project, std::string version, std::string platform,
                   std::function<void()> changed, FeedDownload download)
    : address(std::move(address)),
      project(std::move(project)),
      version(std::move(version)),
      platform(std::move(platform)),
      changed(std::move(changed)),
      download(std::move(download)) {
  if (const char* value = std::getenv("RECOMP_MESSAGES")) {
    this->address = value;
    address_from_environment = true;
  }
}

Messages::~Messages() {
  if (fetcher.joinable()) fetcher.join();
}

void Messages::load() {
  int expected = kNotStarted;
  if (state.compare_exchange_strong(expected, kFetching)) fetcher = std::thread(&Messages::fetch_feed, this);
}

const std::vector<Message>& Messages::list() const {
  static const std::vector<Message> none;
  return done() ? messages : none;
}

void Messages::fetch_feed() {
  // An address that could read as an option or split into several arguments never reaches the client.
  if (download && client_address_allowed(address, address_from_environment)) {
    const FeedBody fetched = download(address);
    if (fetched.ok) messages = parse(fetched.body, project, version, platform, utc_today());
  }
  state.store(kDone, std::memory_order_release);
  if (changed) changed();
}

std::vector<Message> Messages::parse(std::string_view feed, const std::string& project, const std::string& version,
                                     const std::string& platform, const std::string& today) {
  std::vector<Message> kept;
  Json top;
  if (!parse_json(feed, top)) return kept;
  std::set<std::string> claimed;
  for (const Json& item : top["messages"].items) {
    Message m;
    m.id = TextOf(item["id"]);
    m.link = TextOf(item["link"]);
    m.title = TextOf(item["title"]);
    m.text = TextOf(item["text"]);
    m.button = TextOf(item["button"]);
    if (!IsIdentifier(m.id)) continue;
    if (m.title.empty() || !TextsFit({m.title, m.text, m.button})) continue;
    const Message::Texts shown = Shown({m.title, m.text, m.button});
    m.title = shown.title;
    m.text = shown.text;
    m.button = shown.button;
    // A title of control characters alone is no title once cleaned.
    if (m.title.empty()) continue;
    // The first element that is well formed claims its identifier, even when it is not for us.
    if (!claimed.insert(m.id).second) continue;
    if (!Admits(item["for"], project) || !Admits(item["platforms"], platform)) continue;
    if (const std::string& below = item["below"].text; !below.empty() && Updater::compare_versions(version, below) != -1)
      continue;
    // A message runs through its last day; "until" is compared byte by byte with today's date.
    if (const std::string& until = item["until"].text; !until.empty() && until < today) continue;
    if (!m.link.starts_with("https://")) m.link.clear();
    for (const auto& [language, value] : item.members) {
      if (value.kind != Json::object) continue;
      const Message::Texts texts = TextsOf(value);
      if (TextsFit(texts)) m.translations[language] = Shown(texts);
    }
    kept.push_back(std::move(m));
  }
  return kept;
}

std::string utc_today() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return std::string(text, n);
}

}  // namespace launcher
