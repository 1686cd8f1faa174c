/*
 * Checks how code lookups and lobby lists are parsed, first on fixed text and then through
 * requests to a fake service. A lookup reads a body followed by a status line and turns it into a
 * status plus text fields. A lobby fetch fills a list the caller passes in, so the tests also
 * check what becomes of its earlier content when the fetch fails.
 */
#include "shared/service/lobby.h"

#include <gtest/gtest.h>

#include "tests/support/fake_online_service.h"

using launcher::CodeLookup;
using launcher::OpenMatch;

namespace {
// Puts the status first and turns it into text, so one comparison covers the whole lookup and a
// failure prints every field.
std::vector<std::string> fields(const CodeLookup& l) {
  return {std::to_string(l.status), l.game, l.title, l.version, l.error};
}
}  // namespace

// The text after the last newline is the status. Without a newline the status is 0 and the body is
// ignored, even if it is valid JSON. The number is read leniently: " 201x" gives 201.
TEST(CodeLookup, StatusSplit) {
  struct Case {
    std::string output;
    std::vector<std::string> want;  // status, game, title, version, error
  } cases[] = {
      {"\n404", {"404", "", "", "", ""}},
      {R"({"game":"kestrune"})", {"0", "", "", "", ""}},  // no status line
      {"{\"game\":\"kestrune\",\"title\":\"Kestrune\",\"version\":\"0.4.0\"}\n200",
       {"200", "kestrune", "Kestrune", "0.4.0", ""}},
      {"{\"error\":\"no such code\"}\n404", {"404", "", "", "", "no such code"}},
      {"{\"title\":\"two\nlines\"}\n200", {"200", "", "two\nlines", "", ""}},  // only the last newline splits
      {"{}\n 201x", {"201", "", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(fields(launcher::read_code_lookup(c.output)), c.want) << c.output;
}

TEST(OpenMatches, ReadFromTheList) {
  const std::string answer =
      R"({"matches":[{"code":"","name":"nobody"},)"
      R"({"game":"kestrune","title":"Kestrune","version":"0.4.0","code":"AB12","name":"Host","waiting":75,)"
      R"("watching":true,"ping":40},{"code":"CD34"}]})";
  const std::vector<OpenMatch> m = launcher::read_matches(answer);
  // The entry with an empty code is skipped, so two of three remain.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].game, "kestrune");
  EXPECT_EQ(m[0].title, "Kestrune");
  EXPECT_EQ(m[0].version, "0.4.0");
  EXPECT_EQ(m[0].code, "AB12");
  EXPECT_EQ(m[0].name, "Host");
  EXPECT_EQ(m[0].waiting, 75);
  EXPECT_TRUE(m[0].watching);
  EXPECT_EQ(m[0].ping, 40);
  EXPECT_EQ(m[1].code, "CD34");
  // The second entry has just a code, so these are the defaults. Ping falls back to -1, which
  // keeps "not given" apart from a measured 0.
  EXPECT_EQ(m[1].waiting, 0);
  EXPECT_FALSE(m[1].watching);
  EXPECT_EQ(m[1].ping, -1);
}

TEST(OnlineService, LookupAndLobby) {
  FakeOnlineService service({
      {"GET", "/v1/match/AB12", 200, R"({"game":"kestrune","title":"Kestrune","version":"0.4.0"})"},
      {"GET", "/v1/match/ZZ", 404, R"({"error":"unknown code"})"},
      {"GET", "/full", 200, R"({"matches":[{"code":"AB12","name":"Host"}]})"},
      {"GET", "/empty", 200, R"({"matches":[]})"},
      {"GET", "/mention", 200, R"({"error":"bad field","field":"matches"})"},
      {"GET", "/other", 200, R"({"error":"busy"})"},
  });
  ASSERT_TRUE(service.running());
  EXPECT_EQ(fields(launcher::lookup_code(service.address("/v1/match/AB12"))),
            (std::vector<std::string>{"200", "kestrune", "Kestrune", "0.4.0", ""}));
  EXPECT_EQ(fields(launcher::lookup_code(service.address("/v1/match/ZZ"))),
            (std::vector<std::string>{"404", "", "", "", "unknown code"}));

  // Each case starts from this one old match. A successful fetch replaces it, even with an empty
  // list, while a failed one must leave "OLD" in place.
  const std::vector<OpenMatch> previous = {OpenMatch{"g", "t", "v", "OLD", "n", 1, false, 2}};
  struct Case {
    const char* path;
    bool ok;
    std::vector<std::string> codes;
  } cases[] = {
      {"/full?protocol=3", true, {"AB12"}},
      {"/empty", true, {}},
      {"/mention", true, {}},  // names "matches" but holds no list
      {"/other", false, {"OLD"}},
      {"/unknown", false, {"OLD"}},  // the service's 404 answer
  };
  for (const Case& c : cases) {
    std::vector<OpenMatch> list = previous;
    EXPECT_EQ(launcher::fetch_lobby(service.address(c.path), list), c.ok) << c.path;
    std::vector<std::string> codes;
    for (const OpenMatch& m : list) codes.push_back(m.code);
    EXPECT_EQ(codes, c.codes) << c.path;
  }
}

TEST(OnlineService, UnreachableLookupAndLobby) {
  std::string address;
  {
    FakeOnlineService gone({});
    address = gone.address("/v1/lobby/kestrune");
  }
  // No answer at all gives status 0, which differs from the 404 of a service that answered but
  // does not know the code.
  EXPECT_EQ(fields(launcher::lookup_code(address)), (std::vector<std::string>{"0", "", "", "", ""}));
  // One default entry stands in for an earlier list and must survive the failed fetch.
  std::vector<OpenMatch> list(1);
  EXPECT_FALSE(launcher::fetch_lobby(address, list));
  EXPECT_EQ(list.size(), 1u);
}
