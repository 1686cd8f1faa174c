// The one rule for what the updater and the messages feed hand to the HTTP client: with file
// addresses refused (a feed from the settings, the updater without a local releases list) and allowed.
#include "launcher/update/client_address.h"

#include <gtest/gtest.h>

namespace {

TEST(client_address, OnlyPlainAddressesReachTheClient) {
  struct Case {
    const char* address;
    bool files_refused;
    bool files_allowed;
  };
  const Case cases[] = {
      {"https://example.org/messages.json", true, true},
      {"file:///tmp/messages.json", false, true},
      {"file:///tmp/a b.txt", false, false},
      {"http://example.org/messages.json", false, false},
      {"-o/tmp/stolen", false, false},
      {"--config=/tmp/x", false, false},
      {"https://example.org/a b", false, false},
      {"https://example.org/a\tb", false, false},
      {"https://example.org/a\nb", false, false},
      {"https://example.org/a\rb", false, false},
      {"https://example.org/\"", false, false},
      {"https://example.org/'", false, false},
      {" https://example.org/", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(launcher::client_address_allowed(c.address, false), c.files_refused) << c.address;
    EXPECT_EQ(launcher::client_address_allowed(c.address, true), c.files_allowed) << c.address;
  }
}

}  // namespace
