// Reads arbitrary bytes as the online service's answers: the key readers, the lobby's matches, the
// room's players and invitations, a whole check-in answer and a code lookup's status line.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/service/invitations.h"
#include "shared/service/lobby.h"
#include "shared/service/room.h"
#include "shared/service/service_json.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string seeds[] = {
      R"({"id":"me","players":[{"id":"p1","name":"B\"o","games":["a","b\\"],"ping":-3,"asks":true}],)"
      R"("others":[{"id":"o"}],"invitations":[{"code":"C","from":"p1","ask":true,"set":"3"}],)"
      R"("matches":[{"code":"M","waiting":99999999999,"watching":true},{"code":"N"],"ask":{"to":"p1","state":"busy"}})",
      "{\"game\":\"kestrune\",\"title\":\"K\\u00e9\",\"error\":\"x\"}\n404",
      R"({"m":[{"o":{"i":"}"},"p":2},{"q":[")",
  };
  std::vector<std::vector<uint8_t>> out;
  for (const std::string& s : seeds) out.emplace_back(s.begin(), s.end());
  // A long list whose objects leave most fields out: a reader that searches past an object's end
  // for an absent field takes quadratic time here and shows as a timeout.
  std::string many = "m{\"matches\":[";
  for (int i = 0; i < 8000; ++i) many += std::string(i ? "," : "") + "{\"code\":\"C" + std::to_string(i) + "\"}";
  many += "],\"players\":[";
  for (int i = 0; i < 8000; ++i) many += std::string(i ? "," : "") + "{\"id\":\"p" + std::to_string(i) + "\"}";
  many += "]}";
  out.emplace_back(many.begin(), many.end());
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  // The first byte picks a key, so short keys and the service's own keys both meet the patterns.
  static const char* const kKeys[] = {"m", "matches", "players", "id", "code", "games", "ask", ""};
  const std::string key = kKeys[size ? data[0] % 8 : 0];

  (void)launcher::json_text(answer, key);
  const std::vector<launcher::ObjectSpan> spans = launcher::json_objects(answer, key);
  size_t previous_end = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    const launcher::ObjectSpan s = spans[i];
    if (s.begin >= s.end || s.end > answer.size() || answer[s.begin] != '{') __builtin_trap();
    if (i && s.begin <= previous_end) __builtin_trap();
    previous_end = s.end;
    (void)launcher::json_field_text(answer, s, key);
    (void)launcher::json_field_flag(answer, s, key);
    (void)launcher::json_field_number(answer, s, key, -1);
    for (const std::string& t : launcher::json_field_list(answer, s, key)) {
      if (t.size() > s.end - s.begin) __builtin_trap();
    }
  }

  for (const launcher::OpenMatch& m : launcher::read_matches(answer)) {
    if (m.code.empty()) __builtin_trap();
  }
  for (const launcher::RoomPlayer& p : launcher::read_players(answer, "players")) {
    if (p.id.empty()) __builtin_trap();
  }
  for (const launcher::Invitation& i : launcher::Invitations(answer)) {
    if (i.code.empty()) __builtin_trap();
  }
  const launcher::Room room = launcher::read_room(answer);
  if (!room.ok && (!room.players.empty() || !room.invitations.empty() || room.has_matches)) __builtin_trap();
  const launcher::CodeLookup lookup = launcher::read_code_lookup(answer);
  if (answer.find('\n') == std::string::npos && lookup.status != 0) __builtin_trap();

  // What the writers make reads back as it was written, control bytes left out.
  const std::string quoted = "{\"v\":" + launcher::json_quoted(answer) + "}";
  std::string kept;
  for (const char c : answer) {
    if (static_cast<unsigned char>(c) >= 0x20) kept.push_back(c);
  }
  if (launcher::json_text(quoted, "v") != kept) __builtin_trap();
  return 0;
}
