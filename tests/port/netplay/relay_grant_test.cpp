// The relay grant: the environment's words, the service's answer, the server list's resolution and
// the reasons a grant is not good; once through the real client against the fake service.
#include "port/netplay/relay_grant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/fake_online_service.h"

namespace {

using port::NetAddress;
using port::RelayGrant;

// Puts the variable that replaces the relay service into a known state for one scope, and on
// leaving puts back what was there. A null value removes the variable, which is not the same as
// setting it to an empty text.
class ScopedRelayWords {
 public:
  explicit ScopedRelayWords(const char* value) {
    const char* old = std::getenv("NEMRECOMP_NET_RELAY");
    had_ = old != nullptr;
    // Copied before the setenv below, which may invalidate the pointer getenv gave.
    if (had_) old_ = old;
    if (value) setenv("NEMRECOMP_NET_RELAY", value, 1); else unsetenv("NEMRECOMP_NET_RELAY");
  }
  ~ScopedRelayWords() {
    if (had_) setenv("NEMRECOMP_NET_RELAY", old_.c_str(), 1); else unsetenv("NEMRECOMP_NET_RELAY");
  }

 private:
  // Tells a variable that was set but empty from one that was not set at all; old_ is empty in
  // both cases.
  bool had_ = false;
  std::string old_;
};

TEST(RelayGrant, EnvironmentWordsReplaceTheService) {
  // The URL leads nowhere: the service must not be asked.
  {
    // The stray spaces and the fourth word must change nothing: the first word is the
    // comma-separated server list, then come the user name and the credential. A server without a
    // port gets 3478.
    ScopedRelayWords words("  127.0.0.1,127.0.0.2   player  pass  extra");
    const RelayGrant grant = port::FetchRelayGrant("http://127.0.0.1:1/v1/relay?game=T");
    EXPECT_TRUE(grant.good) << grant.reason;
    ASSERT_EQ(grant.servers.size(), 2u);
    EXPECT_EQ(grant.servers[0], NetAddress::FromIpv4(0x7F000001, 3478));
    EXPECT_EQ(grant.servers[1], NetAddress::FromIpv4(0x7F000002, 3478));
    EXPECT_EQ(grant.username, "player");
    EXPECT_EQ(grant.credential, "pass");
    EXPECT_EQ(grant.reason, "");
  }
  {
    // A well-formed server alone is not enough: without a user name the grant fails, and the
    // reason quotes the server list as it was written.
    ScopedRelayWords words("127.0.0.1:3479");
    const RelayGrant grant = port::FetchRelayGrant("http://127.0.0.1:1/v1/relay?game=T");
    EXPECT_FALSE(grant.good);
    EXPECT_EQ(grant.reason, "the relay's server was not found (127.0.0.1:3479)");
  }
}

TEST(RelayGrant, ServiceAnswers) {
  struct Case {
    const char* name;
    port::HttpAnswer answer;
    bool good;
    // Filled even where good is false: the row without a user name still resolves its one server.
    std::vector<NetAddress> servers;
    const char* reason;
  };
  const NetAddress one = NetAddress::FromIpv4(0x7F000001, 3478);
  const Case cases[] = {
      {"servers array", {200, R"({"servers":["127.0.0.1","127.0.0.2:3479"],"username":"u","credential":"c"})"}, true,
       {one, NetAddress::FromIpv4(0x7F000002, 3479)}, ""},
      {"single server when the array is empty", {200, R"({"servers":[],"server":"127.0.0.1","username":"u"})"}, true,
       {one}, ""},
      {"six servers, four kept",
       {200, R"({"servers":["127.0.0.1","127.0.0.2","127.0.0.3","127.0.0.4","127.0.0.5","127.0.0.6"],"username":"u"})"},
       true,
       {one, NetAddress::FromIpv4(0x7F000002, 3478), NetAddress::FromIpv4(0x7F000003, 3478),
        NetAddress::FromIpv4(0x7F000004, 3478)},
       ""},
      {"no username", {200, R"({"server":"127.0.0.1"})"}, false, {one},
       "the relay's server was not found (127.0.0.1)"},
      {"empty list", {200, R"({"username":"u"})"}, false, {}, "the relay's server was not found ()"},
      {"port zero and an empty item skipped", {200, R"({"servers":["127.0.0.1:0","","127.0.0.1"],"username":"u"})"},
       true, {one}, ""},
      {"404", {404, R"({"error":"no relay"})"}, false, {}, "the online service has no relay (404)"},
      {"no answer", {0, ""}, false, {}, "the online service did not answer about the relay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayGrant grant = port::GrantFromAnswer(c.answer);
    // The 404 and no-answer rows have their reason from the first step and must keep it, so they
    // skip the resolution.
    if (grant.reason.empty()) port::ResolveGrant(grant);
    EXPECT_EQ(grant.good, c.good);
    EXPECT_EQ(grant.servers, c.servers);
    EXPECT_EQ(grant.reason, c.reason);
  }
}

TEST(RelayGrant, FetchedFromTheFakeService) {
  // With the variable set outside, the fetch would never ask the fake service.
  ScopedRelayWords none(nullptr);
  FakeMatchService matches;
  matches.relayGrant = R"({"servers":["127.0.0.1:3479"],"username":"kestrune","credential":"pw"})";
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  const RelayGrant grant = port::FetchRelayGrant(service.address("/v1/relay?game=T-1"));
  EXPECT_TRUE(grant.good) << grant.reason;
  EXPECT_EQ(grant.serverList, "127.0.0.1:3479");
  EXPECT_EQ(grant.username, "kestrune");
  EXPECT_EQ(grant.credential, "pw");
  // A service with no grant to give answers 404.
  FakeOnlineService without({}, FakeMatchService{});
  EXPECT_EQ(port::FetchRelayGrant(without.address("/v1/relay?game=T-1")).reason,
            "the online service has no relay (404)");
}

}  // namespace
