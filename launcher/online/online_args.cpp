/*
 * Turns a game's online description and the player's saved choices into the words that start it as
 * host, joiner or spectator. host_arguments and join_arguments each build a list in a fixed order,
 * and both leave the delay to delay_arguments. The choices are read from the settings on every
 * call, while the name comes from the buffer the cards edit. The remaining functions compare
 * versions and pick the protocol and game name used for the waiting room.
 */
#include "launcher/online/online_args.h"

#include <algorithm>

#include "launcher/online/online_room.h"
#include "shared/settings/ini.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";

// A null or empty word means the game lacks that option, so the option is skipped.
bool offered(const char* word) { return word && *word; }

}  // namespace

std::string own_version() { return kOnlineVersion; }

bool version_matches(const std::string& version) { return version.empty() || version == kOnlineVersion; }

std::vector<std::string> OnlineRoom::host_arguments(const Online& record) const {
  std::vector<std::string> words = {record.host_word};
  if (offered(record.name_word) && name_[0] != '\0') {
    // The list word is added only along with a name, so a host without a name is not listed.
    if (!record.lobby_address.empty() && offered(record.list_word)) words.push_back(record.list_word);
    words.push_back(record.name_word);
    words.push_back(name_);
  }
  if (offered(record.spectators_word) && spectators_on(record)) words.push_back(record.spectators_word);
  if (offered(record.arcade_word) && launcher_.settings().get(kSection, "arcade") == "1") {
    words.push_back(record.arcade_word);
  }
  delay_arguments(words, record);
  return words;
}

std::vector<std::string> OnlineRoom::join_arguments(const Online& record, const std::string& target, bool watch) const {
  std::vector<std::string> words;
  const char* first = watch ? record.watch_word : record.join_word;
  // A std::string must not be built from null, so a missing word becomes an empty one and the
  // target stays second.
  words.push_back(first ? first : "");
  words.push_back(target);
  if (offered(record.name_word) && name_[0] != '\0') {
    words.push_back(record.name_word);
    words.push_back(name_);
  }
  if (!watch && record.joiner_delay) delay_arguments(words, record);
  return words;
}

void OnlineRoom::delay_arguments(std::vector<std::string>& words, const Online& record) const {
  if (!offered(record.delay_word)) return;
  words.push_back(record.delay_word);
  words.push_back(std::to_string(delay_chosen(record)));
}

int OnlineRoom::delay_chosen(const Online& record) const {
  const std::string value = launcher_.settings().get(kSection, "delay");
  // Accepts a single digit from 0 to 8. "9", "10" or an empty value falls back to the game's
  // default, clamped so that 12 would become 8.
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '8') return value[0] - '0';
  return std::clamp(static_cast<int>(record.default_delay), 0, 8);
}

bool OnlineRoom::spectators_on(const Online& record) const {
  const std::string value = launcher_.settings().get(kSection, "spectators");
  // The game's default applies only while nothing is saved; after that, any value but "1" means
  // off.
  if (value.empty()) return record.spectators_default;
  return value == "1";
}

int OnlineRoom::room_protocol() const {
  // A library of games speaks its own protocol, whatever the game whose description it carries.
  if (const OnlineLibrary* library = launcher_.library()) return library->protocol;
  const Description* description = launcher_.description();
  return description ? description->online.protocol : 0;
}

std::string OnlineRoom::room_game(size_t game) const {
  const Description* description = launcher_.description();
  // Without a library, a room_game in the description replaces the id for every slot. Otherwise a
  // slot out of range gives an empty name.
  if (!launcher_.library() && description && offered(description->online.room_game)) {
    return description->online.room_game;
  }
  return game < launcher_.game_count() ? launcher_.game_id(game) : std::string();
}

}  // namespace launcher
