// Reads arbitrary bytes as command-line words (split at zero bytes) and offers them to the online
// options as the entry does; the settings must stay within their ranges and the index must only
// move forward within the words.
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/netplay.h"
#include "tests/support/fuzz_seeds.h"

namespace {

std::vector<uint8_t> Words(const std::vector<std::string>& words) {
  std::vector<uint8_t> out;
  for (const std::string& w : words) {
    out.insert(out.end(), w.begin(), w.end());
    out.push_back(0);
  }
  return out;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  return {Words({"--host", "9000", "--net-name", "Ann", "--net-delay", "12"}),
          Words({"--join", "ABCDEF", "--net-invite", "ABC:Ann:x", "--net-fake", "100:20:5"}),
          Words({"--net-relay", "only", "--net-forward", "off", "--net-port", "70000", "--net-arcade", "--net-list"}),
          Words({"--net-service", "off", "--net-invite-name", "Bea", "--host", "--net-fake"})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) words.emplace_back();
    else words.back().push_back(char(data[i]));
  }
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  const int argc = int(argv.size());
  port::Netplay::Settings settings;
  bool online = false;
  std::string error;
  for (int i = 0; i < argc; ++i) {
    const int at = i;
    const bool taken = port::Netplay::Option(argc, argv.data(), i, settings, online, &error);
    if (i < at || i >= argc || (!taken && i != at)) __builtin_trap();
    if (settings.delay < 0 || settings.delay > 8 || settings.port < 0 || settings.port > 65535) __builtin_trap();
    if (settings.relayMode < -1 || settings.relayMode > 1) __builtin_trap();
  }
  return 0;
}
