// Reads arbitrary bytes as JSON and as a messages feed, and holds every tree built, whole or partial,
// to the shape of its kinds.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/update/json.h"
#include "launcher/update/messages.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Walks the tree depth first and traps on the first node that carries data belonging to another
// kind.
void Check(const launcher::Json& v, int depth) {
  using launcher::Json;
  // The root is depth 0, so a node at depth 65 still passes and one at 66 traps. This also bounds
  // the recursion here.
  if (depth > 65) __builtin_trap();
  if (v.flag && v.kind != Json::boolean) __builtin_trap();
  if (!v.items.empty() && v.kind != Json::array) __builtin_trap();
  if (!v.members.empty() && v.kind != Json::object) __builtin_trap();
  if (v.kind == Json::number) {
    if (v.text.empty()) __builtin_trap();
    // strchr also finds the terminating zero of its set, so a zero byte must be refused before the
    // call. Only the characters are checked, not their order: "1-2e" would pass.
    for (const char c : v.text)
      if (c == '\0' || !std::strchr("+-0123456789.eE", c)) __builtin_trap();
  } else if (v.kind != Json::string && !v.text.empty()) {
    __builtin_trap();
  }
  for (const Json& item : v.items) Check(item, depth + 1);
  for (const auto& member : v.members) Check(member.second, depth + 1);
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string releases =
      R"([{"tag_name": "v0.4.1", "draft": false, "prerelease": false, "html_url": "https://example.org/r",)"
      R"( "assets": [{"name": "update-macos.txt", "browser_download_url": "https://example.org/u.txt"}]},)"
      R"( {"tag_name": "0.4.0-rc.1", "draft": true, "assets": [], "n": -1.5e+3, "z": null}])";
  // The first message carries a full surrogate pair. The second has a number for its id and a high
  // surrogate followed by a plain letter's escape.
  const std::string feed =
      R"({"messages": [{"id": "hello", "title": "Hi \u00e9\uD83D\uDE00", "text": "a\nb", "button": "Go",)"
      R"( "link": "https://example.org/", "for": ["kestrune-recomp"], "platforms": ["macos"],)"
      R"( "below": "0.5", "until": "2030-01-01", "es": {"title": "Hola"}}, {"id": 7, "title": "\uD83D\u0041"}]})";
  return {std::vector<uint8_t>(releases.begin(), releases.end()), std::vector<uint8_t>(feed.begin(), feed.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  launcher::Json value;
  launcher::parse_json(text, value);
  Check(value, 0);
  (void)value["messages"]["id"].text.size();

  // Program, version, platform and date are fixed, so the outcome depends on the input alone and
  // the seed's "hello" message names this same program and platform.
  for (const launcher::Message& m : launcher::Messages::parse(text, "kestrune-recomp", "0.4.0", "macos", "2026-12-31")) {
    if (m.id.empty() || m.id.size() > 64 || m.title.empty() || m.title.size() > 200 || m.text.size() > 1000 ||
        m.button.size() > 40)
      __builtin_trap();
    // rfind from position 0 can match only at the start, which makes this a prefix test. A message
    // without a link is fine.
    if (!m.link.empty() && m.link.rfind("https://", 0) != 0) __builtin_trap();
    // Translations have only upper limits: unlike the message's own title, a translated one may be
    // empty.
    for (const auto& [language, texts] : m.translations)
      if (texts.title.size() > 200 || texts.text.size() > 1000 || texts.button.size() > 40) __builtin_trap();
    (void)m.in("es");
  }
  return 0;
}
