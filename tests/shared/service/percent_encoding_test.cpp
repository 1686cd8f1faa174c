// The one percent-encoder of web addresses, service queries and file:// links.
#include "shared/service/percent_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncoding, UnreservedBytesAndTheKeptOnesStay) {
  const struct {
    const char* text;
    const char* kept;
    const char* encoded;
  } cases[] = {
      {"Az09-._~", "", "Az09-._~"},
      {"a b/c", "", "a%20b%2Fc"},
      {"\xc3\xa9", "", "%C3%A9"},
      {"a+b=c&d", "", "a%2Bb%3Dc%26d"},
      {"a b/c:d", "/", "a%20b/c%3Ad"},
      {"a b/c:d", "/:", "a%20b/c:d"},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(launcher::percent_encoded(c.text, c.kept), c.encoded) << c.text;
  // A zero byte is encoded like any other: the sets' own terminators never keep it.
  EXPECT_EQ(launcher::percent_encoded(std::string("a\0b", 3), "/"), "a%00b");
}

TEST(PercentEncoding, FileUrlsOfLocalPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a b/ü", "file:///a%20b/%C3%BC"},
      {"/home/me/My Games/logs", "file:///home/me/My%20Games/logs"},
      {"C:/logs?#", "file:///C:/logs%3F%23"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(launcher::file_url(path), url) << path;
}

}  // namespace
