// Reads arbitrary bytes as what the online service and the STUN servers send back: the HTTP client
// program's output, the JSON members taken from an answer, the masked debug text, and a STUN
// Binding answer.
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/relay_grant.h"
#include "port/netplay/service_requests.h"
#include "port/netplay/stun_client.h"
#include "tests/support/fuzz_seeds.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  return {
      Bytes("{\"code\":\"ABCDEF\",\"secret\":\"s\\\"x\"}\n200"),
      Bytes("{\"joined\":true,\"addresses\":[\"127.0.0.1:7846\",\"[::1]:7846\"]}\n200"),
      Bytes("{\"servers\":[],\"server\":\"127.0.0.1:3479\",\"username\":\"u\",\"credential\" : \"c\\\\\"}\n200"),
      Bytes("{\"error\":\"full\\\n409"),
      {0x01, 0x01, 0x00, 0x0C, 0x21, 0x12, 0xA4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
       0x00, 0x20, 0x00, 0x08, 0x00, 0x01, 0xC4, 0x33, 0xE1, 0x12, 0xA6, 0x43},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const port::HttpAnswer answer = port::ReadServiceOutput(0, text);
  if (answer.status < 0 || answer.body.size() > size) __builtin_trap();
  if (port::ReadServiceOutput(28, text).status != 0) __builtin_trap();

  for (const char* key : {"code", "secret", "error", "invite", "username", "credential", "server"}) {
    if (port::JsonText(text, key).size() > size) __builtin_trap();
  }
  size_t total = 0;
  for (const std::string& item : port::JsonTexts(text, "addresses")) total += item.size();
  if (total > size) __builtin_trap();

  const std::string masked = port::MaskSecrets(text);
  if (masked.size() > 4 * size + 16) __builtin_trap();

  port::RelayGrant grant = port::GrantFromAnswer({200, text});
  grant.serverList.clear();  // no name look-ups: only the reading is fuzzed here
  if (grant.username.size() > size || grant.credential.size() > size) __builtin_trap();

  std::string seen;
  if (port::MappedAddressText(data, size, seen) && (seen.size() < 9 || seen.size() > 21)) __builtin_trap();
  port::IsBindingAnswer(data, size, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  return 0;
}
