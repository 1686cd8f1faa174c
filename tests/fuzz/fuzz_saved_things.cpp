// Feeds arbitrary text to what the library layout reads from files and settings it does not own:
// a saved scene's description, the export's progress line in a game's log, and a game's cover
// names with the addresses made of them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/library/covers.h"
#include "shared/service/percent_encoding.h"
#include "launcher/library/saved_things.h"
#include "launcher/pages/saved_cards.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  return {bytes("{\"kind\": \"clip\", \"frames\": 90, \"fps\": 0, \"stage\": \"Roof \\\"A\\\"\"}"),
          bytes("log\nexport: 50/200\nexport: 4294967295/1\n"),
          bytes(" Blue Harbor ||https://h.invalid/a/My Game.png|||| \xc3\xa9 ||file:///x/.png")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"kind", "frames", "fps", "stage"}) {
    const std::string value = recomp::scenes::json_field(text, key);
    if (value.size() > text.size()) __builtin_trap();
    (void)std::atof(value.c_str());
  }
  int percent = -1;
  if (launcher::export_progress(text, percent) && (percent < 0 || percent > 99)) __builtin_trap();
  for (const std::string& name : launcher::cover_names(text)) {
    if (name.empty() || name.front() == ' ' || name.back() == '\t') __builtin_trap();
    const std::string encoded = launcher::percent_encoded(name);
    if (encoded.size() < name.size() || encoded.size() > 3 * name.size()) __builtin_trap();
    const std::string address = launcher::cover_url("https://covers.invalid/", name);
    if (address.size() < 4 || address.compare(address.size() - 4, 4, ".png") != 0) __builtin_trap();
  }
  return 0;
}
