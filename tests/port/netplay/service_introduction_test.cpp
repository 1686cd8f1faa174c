// The introduction through the online service, against the fake service with the real HTTP client
// program. Every timer runs on the manual clock; only the requests' round trips are waited for, each
// within a bounded real time.
#include "port/netplay/service_introduction.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/coturn_server.h"
#include "tests/support/fake_online_service.h"
#include "tests/support/loopback_ports.h"
#include "tests/support/manual_net_clock.h"
#include "tests/support/scoped_variable.h"

namespace {

using port::NetAddress;
using port::ServiceIntroduction;

using testsupport::ScopedVariable;

// A start without relay and without router, so that a test switches on just what it is about. A
// relayMode of -1 is off, 0 keeps the relay as the last resort and 1 sends every packet through
// it.
port::Netplay::Settings SettingsFor(const std::string& service, bool host) {
  port::Netplay::Settings settings;
  settings.host = host;
  settings.service = service;
  settings.relayMode = -1;
  settings.forward = false;
  return settings;
}

// One side of a match: its socket, its clock and its introduction, with one loopback address of
// its own and one on a home network (which the fake service does not pass on).
struct Side {
  // Each side has a clock of its own, so a test can age the host's code while the joiner stands
  // still. Declared before the socket that is built with it.
  testsupport::ManualNetClock clock;
  port::RelaySocket socket{clock};
  // Made in the constructor once the socket is open, since the addresses offered carry the
  // socket's port; being declared after the socket, it is also destroyed before it.
  std::unique_ptr<ServiceIntroduction> intro;
  std::string error;
  // Set by a pass that fails and not cleared again; error then holds the words for the player.
  bool failed = false;

  // A host passes an empty join code. With no STUN servers given, no outside address is learnt
  // from them.
  Side(const port::Netplay::Settings& settings, const std::string& joinCode,
       std::vector<NetAddress> stunServers = {}, const port::portmap::Options& forward = {}) {
    std::string openError;
    EXPECT_TRUE(socket.Open(0, openError)) << openError;
    intro = std::make_unique<ServiceIntroduction>(socket, settings, port::ServiceIdentity{"KST-1", "Kestrune", 4023233417u},
                                                  joinCode);
    // Fixed addresses in place of the machine's own, so that a request body can be compared word
    // for word.
    intro->SetLocalAddresses([] { return std::vector<std::string>{"127.0.0.1", "192.168.1.5"}; });
    // The list is captured by copy, because the function may be called after this constructor has
    // returned.
    intro->StartJobs(clock.Milliseconds(), forward, [stunServers] { return stunServers; });
  }
  uint64_t Now() const { return clock.Milliseconds(); }

  // One pass as the waiting loop makes it: what the socket holds goes to the STUN client first.
  bool Pass() {
    socket.Tick();
    uint8_t buffer[2048];
    NetAddress from;
    long got = 0;
    while ((got = socket.Receive(buffer, sizeof buffer, from)) >= 0) intro->TakeStun(buffer, size_t(got), from, Now());
    if (!intro->Introduce(Now(), error)) failed = true;
    return !failed;
  }
  // Passes at the same time until `done` holds or the pass failed; false after ten real seconds.
  template <typename Done>
  bool PassUntil(Done done) {
    // The deadline is real time, because the HTTP requests are; the match's clock stands still
    // throughout, so no further timer of the match comes due while waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // A failed pass also gives true, so that a test need not wait ten seconds for a failure it
      // expects. Callers that need success have to look at failed too.
      if (!Pass() || done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Past the three seconds the checks may take, then until the first request is out and answered.
  bool Introduced() {
    clock.Advance(3000);
    // Leaving kAsk is not enough on its own: no request may be under way either. A failed start
    // ends the wait as well.
    return PassUntil([this] { return intro->CurrentStep() != ServiceIntroduction::kAsk && !intro->Asking(); });
  }
  // One pass at the current time; true when it sent a poll, which is then answered.
  bool Polled() {
    // A single pass decides whether a poll is due. With false nothing was sent, which is how the
    // tests check the exact millisecond.
    Pass();
    if (!intro->Asking()) return false;
    return PassUntil([this] { return !intro->Asking(); });
  }
};

std::string PortOf(const port::RelaySocket& socket) { return std::to_string(socket.LocalPort()); }

// A router that answers NAT-PMP on a loopback port: its outside address, and every mapping asked
// for on the given outside port.
class NatPmpRouter {
 public:
  NatPmpRouter(uint32_t outside, uint16_t mappedPort) : outside_(outside), mappedPort_(mappedPort) {
    std::string error;
    socket_.RefuseDualStack();
    EXPECT_TRUE(socket_.Open(0, error)) << error;
    // The thread starts last, when the socket is open and the members it reads are set.
    thread_ = std::thread([this] { Serve(); });
  }
  ~NatPmpRouter() {
    // The thread sees the flag after at most one 20 ms poll. It uses the socket, so it has to be
    // joined before the members go.
    stop_ = true;
    thread_.join();
  }
  uint16_t Port() const { return socket_.LocalPort(); }

 private:
  void Serve() {
    while (!stop_) {
      pollfd waiting{socket_.Descriptor(), POLLIN, 0};
      // A timeout and an error both lead back to the check of stop_.
      if (poll(&waiting, 1, 20) != 1) continue;
      uint8_t request[64];
      NetAddress from;
      const long got = socket_.Receive(request, sizeof request, from);
      if (got < 2 || request[0] != 0) continue;
      // Opcode 0 asks for the outside address. An answer's opcode is the request's plus 128, then
      // come result 0, the router's age in seconds, here 1, and the address high byte first:
      // 0xCB007109 goes out as 203, 0, 113, 9.
      if (request[1] == 0) {
        const uint8_t answer[12] = {0, 128, 0, 0, 0, 0, 0, 1, uint8_t(outside_ >> 24), uint8_t(outside_ >> 16),
                                    uint8_t(outside_ >> 8), uint8_t(outside_)};
        socket_.Send(from, answer, sizeof answer);
      } else if (request[1] == 1 && got >= 12) {
        // Opcode 1 maps a UDP port. Bytes 4 and 5 give back the machine's own port from the
        // request, hence the check for 12 bytes; the outside port is the one given to the
        // constructor, whatever was asked for, 7000 going out as 0x1B, 0x58. The lifetime 0x1C20
        // is 7200 seconds. Other opcodes get no answer.
        const uint8_t answer[16] = {0, 129, 0, 0, 0, 0, 0, 1, request[4], request[5], uint8_t(mappedPort_ >> 8),
                                    uint8_t(mappedPort_), 0, 0, 0x1C, 0x20};
        socket_.Send(from, answer, sizeof answer);
      }
    }
  }

  port::UdpSocket socket_;
  uint32_t outside_;
  uint16_t mappedPort_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(ServiceIntroduction, TheHostsCodeBodyAndPollsByTheCodesAge) {
  FakeMatchService matches;
  matches.code = "ABCDEF";
  // Holds characters that mean something in a URL or in JSON, and a letter of two UTF-8 bytes; the
  // poll's path below shows them percent-encoded.
  matches.secret = "s+/\"\xC3\xA9";
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  port::Netplay::Settings settings = SettingsFor(service.address(""), true);
  settings.listed = true;
  // The quotes must arrive escaped and the tab is left out: the service reads Al "Q"X.
  settings.name = "Al \"Q\"\tX";
  settings.invitationCode = "INV\"1";
  settings.invitationSender = "bob\\";
  testing::internal::CaptureStderr();
  Side host(settings, "");
  ASSERT_TRUE(host.Introduced());
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("online: the match's code is ABC-DEF\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("online: no relay: --net-relay off\n"), std::string::npos) << lines;
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kHolding);
  EXPECT_EQ(host.intro->MatchCode(), "ABC-DEF");
  EXPECT_EQ(host.intro->StatusText(), "Waiting for the other player");

  std::vector<FakeRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/host");
  // Compared whole, so the order of the fields is fixed here too. Both local addresses carry the
  // port of the one open socket.
  EXPECT_EQ(requests[0].body,
            "{\"game\":\"KST-1\",\"title\":\"Kestrune\",\"version\":\"0.4.0\",\"protocol\":6003,\"build\":\"4023233417\","
            "\"listed\":true,\"name\":\"Al \\\"Q\\\"X\",\"invite\":\"INV\\\"1\",\"from\":\"bob\\\\\",\"addresses\":["
            "\"127.0.0.1:" + PortOf(host.socket) + "\",\"192.168.1.5:" + PortOf(host.socket) + "\"]}");

  // Younger than two minutes: every 2000 ms, none at exactly 2000.
  host.clock.Advance(2000);
  EXPECT_FALSE(host.Polled());
  host.clock.Advance(1);
  EXPECT_TRUE(host.Polled());
  requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "GET");
  // In a query a bare plus sign may be read as a space, so it has to go out as %2B.
  EXPECT_EQ(requests[1].path, "/v1/host/ABCDEF?secret=s%2B%2F%22%C3%A9");
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kHolding);

  // Two to ten minutes old: every 5000 ms; then every 10000 ms.
  host.clock.Advance(120000 - 2001);
  // 2001 + 117999 puts the code's age at exactly 120000 ms, where the 5000 ms spacing begins; this
  // poll is overdue under either spacing and sets the start for the next two checks.
  EXPECT_TRUE(host.Polled());
  host.clock.Advance(5000);
  EXPECT_FALSE(host.Polled());
  host.clock.Advance(1);
  EXPECT_TRUE(host.Polled());
  // The age is 125001 ms here, so this brings it to 600000 ms, where the spacing becomes 10000 ms.
  host.clock.Advance(600000 - 125001);
  EXPECT_TRUE(host.Polled());
  host.clock.Advance(10000);
  EXPECT_FALSE(host.Polled());
  host.clock.Advance(1);
  EXPECT_TRUE(host.Polled());
  EXPECT_EQ(host.intro->MatchCode(), "ABC-DEF");
}

TEST(ServiceIntroduction, ARunOutCodeIsRenewedAndAFailedRenewalKeepsTheCode) {
  FakeMatchService matches;
  matches.code = "ABCDEF";
  matches.secret = "hush";
  // The entries for one method and path are used up in order. A status of -1 lets the fake service
  // answer as usual, so the first hosting and the renewal succeed and the third POST gets the 503.
  matches.script = {{"GET", "/v1/host/ABCDEF", 404, "{\"error\":\"no such match\"}"},
                    {"POST", "/v1/host", -1, ""},
                    {"POST", "/v1/host", -1, ""},
                    {"POST", "/v1/host", 503, "{}"}};
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  Side host(SettingsFor(service.address(""), true), "");
  ASSERT_TRUE(host.Introduced());
  host.clock.Advance(2001);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(host.Polled());
  // The 404 to a poll means that the service no longer knows the code, so the host goes back to
  // asking.
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kAsk);
  // The renewal goes out at once and gets the same code back.
  ASSERT_TRUE(host.PassUntil([&] { return host.intro->CurrentStep() == ServiceIntroduction::kHolding; }));
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("online: the code ran out: asking for it again\n"), std::string::npos) << lines;
  std::vector<FakeRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  // Searching backwards from position 0 tests for the beginning: a renewal puts the old code and
  // secret before the usual fields, and the service gives the same code again.
  EXPECT_EQ(requests[2].body.rfind("{\"code\":\"ABCDEF\",\"secret\":\"hush\",\"game\":\"KST-1\"", 0), 0u)
      << requests[2].body;
  EXPECT_EQ(host.intro->MatchCode(), "ABC-DEF");

  // Then a renewal that the service answers with 503, asked for by an absent joiner's rule.
  host.intro->Renew();
  testing::internal::CaptureStderr();
  // A host that has a code goes back to holding it after a failed renewal. One that never had a
  // code ends in kIdle instead.
  ASSERT_TRUE(host.PassUntil([&] { return host.intro->CurrentStep() == ServiceIntroduction::kHolding; }));
  lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("online: the code not renewed yet: the online service did not answer (503)\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(host.intro->MatchCode(), "ABC-DEF");
  EXPECT_TRUE(host.intro->Stun().RenewalWanted());
  // A renewal is wanted, so the polls stay 2000 ms apart whatever the code's age.
  host.clock.Advance(200000);
  EXPECT_TRUE(host.Polled());
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kAsk);  // the poll's 200 asks again
}

TEST(ServiceIntroduction, AJoinerMeetsTheHostAndAnAbsentJoinerOpensTheCodeAgain) {
  FakeMatchService matches;
  matches.code = "ABCDEF";
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  Side host(SettingsFor(service.address(""), true), "");
  ASSERT_TRUE(host.Introduced());

  testing::internal::CaptureStderr();
  Side joiner(SettingsFor(service.address(""), false), "ABCDEF");
  ASSERT_TRUE(joiner.Introduced());
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(joiner.failed) << joiner.error;
  EXPECT_NE(lines.find("online: match ABC-DEF: trying 1 of the host's address (0 on the internet, 1 on a home "
                       "network)\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(joiner.intro->CurrentStep(), ServiceIntroduction::kIntroduced);
  EXPECT_EQ(joiner.intro->AddressesCameAt(), joiner.Now());
  ASSERT_EQ(joiner.intro->Candidates().size(), 1u);
  EXPECT_EQ(joiner.intro->Candidates()[0], NetAddress::FromIpv4(0x7F000001, host.socket.LocalPort()));
  EXPECT_EQ(service.requests().back().path, "/v1/join/ABCDEF");

  // The host learns of the joiner from its next poll, so its clock must pass the 2000 ms first.
  host.clock.Advance(2001);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(host.Polled());
  lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("online: someone joined by the code: trying 1 of their address (0 on the internet, 1 on a "
                       "home network)\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kIntroduced);
  EXPECT_EQ(host.intro->JoinedAt(), host.Now());
  ASSERT_EQ(host.intro->Candidates().size(), 1u);
  EXPECT_EQ(host.intro->Candidates()[0], NetAddress::FromIpv4(0x7F000001, joiner.socket.LocalPort()));

  // The joiner has 30000 ms from JoinedAt to be heard. Exactly 30000 still waits; one more opens
  // the code.
  host.clock.Advance(30000);
  host.Pass();
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kIntroduced);
  host.clock.Advance(1);
  testing::internal::CaptureStderr();
  host.Pass();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "online: the player who joined did not come: the code is open again\n");
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kAsk);
}

TEST(ServiceIntroduction, AHeardJoinerKeepsTheCodeTaken) {
  FakeMatchService matches;
  matches.code = "ABCDEF";
  // Joined with an empty address list still counts as introduced: the host has nowhere to send
  // yet, but the joiner may still be heard.
  matches.script = {{"GET", "/v1/host/ABCDEF", 200, "{\"joined\":true,\"addresses\":[]}"}};
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  Side host(SettingsFor(service.address(""), true), "");
  ASSERT_TRUE(host.Introduced());
  host.clock.Advance(2001);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(host.Polled());
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "online: someone joined by the code: trying 0 of their addresses (0 on the internet, 0 on a home "
                "network)\n"),
            std::string::npos);
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kIntroduced);
  host.intro->SetPeerHeard(true);
  // Twice the 30 s after which the code would otherwise open again; a peer that was heard stops
  // that.
  host.clock.Advance(60000);
  host.Pass();
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kIntroduced);
}

TEST(ServiceIntroduction, TheJoinersFailures) {
  // "Full" with a control character and 300 letters. The character is dropped and the rest cut at
  // 200, which leaves "Full " and 195 letters.
  const std::string longRefusal = "Full\x07 " + std::string(300, 'x');
  struct Case {
    const char* name;
    // The answer scripted for the join; a status of -1 leaves it to the fake service, which knows
    // no code here.
    FakeAnswer answer;
    bool unreachable;
    std::string error;
  };
  // A 409 shows the service's own words, while status 0, a 503 and a failed connection share one
  // text. The last row's three addresses fall out for lack of a port, for a host name and for port
  // 0; a relay server without a port, by contrast, gets a default.
  const Case cases[] = {
      {"unknown code", {"POST", "/v1/join/ABCDEF", -1, ""}, false,
       "There's no match with the code ABC-DEF (codes last 30 minutes)."},
      {"refused", {"POST", "/v1/join/ABCDEF", 409, "{\"error\":\"That match has a player \\\"already\\\"\"}"}, false,
       "That match has a player \"already\""},
      {"refusal cleaned and capped", {"POST", "/v1/join/ABCDEF", 409, "{\"error\":\"" + longRefusal + "\"}"}, false,
       ("Full " + std::string(300, 'x')).substr(0, 200)},
      {"no answer", {"POST", "/v1/join/ABCDEF", 0, ""}, false,
       "Couldn't reach the online service (is this machine on the internet?)."},
      {"service down", {"POST", "/v1/join/ABCDEF", 503, "{}"}, false,
       "Couldn't reach the online service (is this machine on the internet?)."},
      {"unreachable", {"POST", "/v1/join/ABCDEF", -1, ""}, true,
       "Couldn't reach the online service (is this machine on the internet?)."},
      {"no usable address",
       {"POST", "/v1/join/ABCDEF", 200, "{\"addresses\":[\"127.0.0.1\",\"host.kestrune.test:7846\",\"127.0.0.1:0\"]}"},
       false, "The host of that match can't be reached."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMatchService matches;
    matches.script = {c.answer};
    FakeOnlineService service({}, matches);
    ASSERT_TRUE(service.running());
    // The unreachable row points the URL at this port, where the fake service does not listen.
    testsupport::HeldUdpPort closed;
    const std::string base = c.unreachable ? "http://127.0.0.1:" + std::to_string(closed.Port()) : service.address("");
    Side joiner(SettingsFor(base, false), "ABCDEF");
    // True for a failed start as well, so the failure is checked on its own.
    ASSERT_TRUE(joiner.Introduced());
    EXPECT_TRUE(joiner.failed);
    EXPECT_EQ(joiner.error, c.error);
  }
}

TEST(ServiceIntroduction, CandidateIntakeTakesAtMostEightNumericAddresses) {
  std::string list;
  for (int i = 1; i <= 10; ++i) list += std::string(list.empty() ? "" : ",") + "\"127.0.0.1:" + std::to_string(i) + "\"";
  FakeMatchService matches;
  matches.script = {{"POST", "/v1/join/ABCDEF", 200, "{\"addresses\":[\"localhost:5\",\"::1\"," + list + "]}"}};
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  Side joiner(SettingsFor(service.address(""), false), "ABCDEF");
  ASSERT_TRUE(joiner.Introduced());
  ASSERT_FALSE(joiner.failed) << joiner.error;
  const std::vector<NetAddress>& candidates = joiner.intro->Candidates();
  // The limit counts addresses taken: the host name and the one without a port use up no place, so
  // ports 1 to 8 stay and 9 and 10 are dropped.
  ASSERT_EQ(candidates.size(), 8u);
  EXPECT_EQ(candidates[0], NetAddress::FromIpv4(0x7F000001, 1));
  EXPECT_EQ(candidates[7], NetAddress::FromIpv4(0x7F000001, 8));
}

TEST(ServiceIntroduction, AHostWithoutACodeWaitsWithoutTheService) {
  FakeMatchService matches;
  matches.script = {{"POST", "/v1/host", 0, ""}};
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  testing::internal::CaptureStderr();
  Side host(SettingsFor(service.address(""), true), "");
  ASSERT_TRUE(host.Introduced());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("online: no code: the online service did not answer (0)\n"),
            std::string::npos);
  // For a joiner the same silence is a failure; a host carries on without a code, and the
  // following minute brings no error.
  EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kIdle);
  host.clock.Advance(60000);
  EXPECT_TRUE(host.Pass());
  EXPECT_TRUE(host.intro->MatchCode().empty());
}

TEST(ServiceIntroduction, AServiceCodeMustBeSixCharactersOfTheAlphabet) {
  // Too short, too long, a digit outside the alphabet, lower case, and six characters with the
  // dash that is added when a code is shown.
  for (const char* code : {"ABCDE", "ABCDEFG", "ABCDE1", "abcdef", "ABC-DE"}) {
    SCOPED_TRACE(code);
    FakeMatchService matches;
    matches.script = {{"POST", "/v1/host", 200, std::string("{\"code\":\"") + code + "\",\"secret\":\"s\"}"}};
    FakeOnlineService service({}, matches);
    ASSERT_TRUE(service.running());
    Side host(SettingsFor(service.address(""), true), "");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(host.Introduced());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.intro->CurrentStep(), ServiceIntroduction::kIdle);
  }
  EXPECT_TRUE(port::IsServiceCode("23456Z"));
}

TEST(ServiceIntroduction, StunAnswersComeBeforeTheRequest) {
  // The second STUN server reports the port as seen plus this offset. With 0 both see one address;
  // with 1 they disagree, as behind a router that maps each destination to its own port.
  for (const int offset : {0, 1}) {
    SCOPED_TRACE(offset);
    FakeMatchService matches;
    matches.code = "ABCDEF";
    matches.stun = true;
    matches.secondStunOffset = offset;
    FakeOnlineService service({}, matches);
    ASSERT_TRUE(service.running());
    const std::vector<int> ports = service.stunPorts();
    const std::vector<NetAddress> servers = {NetAddress::FromIpv4(0x7F000001, uint16_t(ports[0])),
                                             NetAddress::FromIpv4(0x7F000001, uint16_t(ports[1]))};
    testing::internal::CaptureStderr();
    Side host(SettingsFor(service.address(""), true), "", servers);
    // No time passes: the two answers alone let the request go.
    ASSERT_TRUE(host.PassUntil([&] { return host.intro->CurrentStep() == ServiceIntroduction::kHolding; }));
    const std::string lines = testing::internal::GetCapturedStderr();
    // The first answer sets it, from whichever server came first.
    const std::string seen = host.intro->Stun().SeenAs();
    const int own = host.socket.LocalPort();
    EXPECT_TRUE(seen == "127.0.0.1:" + std::to_string(own) || seen == "127.0.0.1:" + std::to_string(own + offset))
        << seen;
    EXPECT_EQ(host.intro->Stun().NatVerdict(), offset);
    EXPECT_NE(lines.find("online: the match's code is ABC-DEF (seen at " + seen + ")\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(offset == 0 ? "online: the network keeps one address" : "online: the network looks strict"),
              std::string::npos)
        << lines;
    const std::vector<FakeRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The address seen from outside comes first in the list, before the local ones.
    EXPECT_NE(requests[0].body.find("\"addresses\":[\"" + seen + "\","), std::string::npos) << requests[0].body;
  }
}

TEST(ServiceIntroduction, TheRoutersForwardIsAwaitedAndOffered) {
  NatPmpRouter router(0xCB007109, 7000);
  FakeMatchService matches;
  matches.code = "ABCDEF";
  matches.stun = true;
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  const std::vector<int> ports = service.stunPorts();
  const std::vector<NetAddress> servers = {NetAddress::FromIpv4(0x7F000001, uint16_t(ports[0])),
                                           NetAddress::FromIpv4(0x7F000001, uint16_t(ports[1]))};
  port::Netplay::Settings settings = SettingsFor(service.address(""), true);
  settings.forward = true;
  port::portmap::Options forward;
  // Leads the forwarding job to the router thread above, on its loopback address and the port the
  // system chose.
  forward.router = 0x7F000001;
  forward.natPmpPort = router.Port();
  forward.localAddress = 0x7F000001;
  forward.search = false;
  testing::internal::CaptureStderr();
  Side host(settings, "", servers, forward);
  // No time passes on the match's clock: the forward's own answer lets the request go.
  ASSERT_TRUE(host.PassUntil([&] { return host.intro->CurrentStep() == ServiceIntroduction::kHolding; }));
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("online: the router forwards a port: NAT-PMP at 127.0.0.1, 203.0.113.9:7000 to this "
                       "machine's UDP port " + PortOf(host.socket) + "\n"),
            std::string::npos)
      << lines;
  const std::vector<FakeRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The order is fixed: the address seen by STUN, then the router's, then the local ones.
  EXPECT_NE(requests[0].body.find("\"addresses\":[\"" + host.intro->Stun().SeenAs() + "\",\"203.0.113.9:7000\","),
            std::string::npos)
      << requests[0].body;
}

TEST(ServiceIntroduction, TheRelayIsAskedForOnceUnlessItIsOff) {
  FakeMatchService matches;
  matches.code = "ABCDEF";
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  // Removed for the test, since words in the environment would answer in the service's place.
  ScopedVariable words("NEMRECOMP_NET_RELAY", nullptr);
  port::Netplay::Settings settings = SettingsFor(service.address(""), true);
  settings.relayMode = 0;
  testing::internal::CaptureStderr();
  Side host(settings, "");
  ASSERT_TRUE(host.Introduced());
  // A second round of asking for the code, which must not ask for the relay again.
  host.intro->Renew();
  ASSERT_TRUE(host.PassUntil([&] { return host.intro->CurrentStep() == ServiceIntroduction::kHolding; }));
  const std::string lines = testing::internal::GetCapturedStderr();
  const std::string noRelay = "online: no relay: the online service has no relay (404)\n";
  EXPECT_NE(lines.find(noRelay), std::string::npos) << lines;
  EXPECT_EQ(lines.find(noRelay), lines.rfind(noRelay)) << lines;
  size_t relayRequests = 0;
  for (const FakeRequest& request : service.requests()) relayRequests += request.path == "/v1/relay?game=KST-1";
  EXPECT_EQ(relayRequests, 1u);
}

TEST(ServiceIntroduction, AGrantedRelayIsAwaitedAndOffered) {
  testsupport::CoturnServer coturn;
  ASSERT_TRUE(coturn.Ready()) << coturn.Error();
  const std::string words =
      "127.0.0.1:" + std::to_string(coturn.Port()) + " " + coturn.Username() + " " + coturn.Password();
  ScopedVariable relay("NEMRECOMP_NET_RELAY", words.c_str());
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    FakeMatchService matches;
    matches.code = "ABCDEF";
    FakeOnlineService service({}, matches);
    ASSERT_TRUE(service.running());
    port::Netplay::Settings settings = SettingsFor(service.address(""), true);
    settings.relayMode = mode;
    testing::internal::CaptureStderr();
    Side host(settings, "");
    ASSERT_TRUE(host.Introduced());
    const std::string lines = testing::internal::GetCapturedStderr();
    const std::string relayed = host.socket.RelayAddress();
    ASSERT_FALSE(relayed.empty()) << lines;
    EXPECT_NE(lines.find("online: relay address " + relayed +
                         (mode == 1 ? " (every packet through it)\n" : " (the last resort, if no direct way works)\n")),
              std::string::npos)
        << lines;
    const std::vector<FakeRequest> requests = service.requests();
    // The one request is the hosting itself: with the variable set the service is not asked for a
    // relay.
    ASSERT_EQ(requests.size(), 1u);
    // With mode 1 the closing bracket follows at once: the relay's address is the only one told.
    // With mode 0 it comes first and a comma shows that others follow.
    const std::string offered = mode == 1 ? "\"addresses\":[\"" + relayed + "\"]}" : "\"addresses\":[\"" + relayed + "\",";
    EXPECT_NE(requests[0].body.find(offered), std::string::npos) << requests[0].body;
  }
}

// With every packet through the relay, a relay that refuses the credentials ends the start with its
// words, before any address of this side goes to the service.
TEST(ServiceIntroduction, RelayOnlyWithoutTheRelayFailsAndOffersNoAddress) {
  testsupport::CoturnServer coturn;
  ASSERT_TRUE(coturn.Ready()) << coturn.Error();
  // The last word takes the password's place, so the server refuses the signed request.
  const std::string words = "127.0.0.1:" + std::to_string(coturn.Port()) + " " + coturn.Username() + " wrong";
  ScopedVariable relay("NEMRECOMP_NET_RELAY", words.c_str());
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "joiner");
    FakeMatchService matches;
    matches.code = "ABCDEF";
    FakeOnlineService service({}, matches);
    ASSERT_TRUE(service.running());
    port::Netplay::Settings settings = SettingsFor(service.address(""), host);
    settings.relayMode = 1;
    testing::internal::CaptureStderr();
    Side side(settings, host ? "" : "ABCDEF");
    side.Introduced();
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(side.failed) << lines;
    EXPECT_EQ(side.error,
              "The relay can't be used (the relay server refused the credentials), and with --net-relay only the match "
              "goes through it or not at all.");
    // Other requests, or none, are allowed as long as no body mentions addresses.
    for (const FakeRequest& request : service.requests())
      EXPECT_EQ(request.body.find("addresses"), std::string::npos) << request.path << " " << request.body;
  }
}

TEST(ServiceIntroduction, TheDebugLinesShowStepsAndMaskTheSecret) {
  FakeMatchService matches;
  matches.code = "ABCDEF";
  matches.secret = "hunter2";
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  ScopedVariable debug("NEMRECOMP_NET_DEBUG", "1");
  testing::internal::CaptureStderr();
  Side host(SettingsFor(service.address(""), true), "");
  ASSERT_TRUE(host.Introduced());
  host.clock.Advance(2001);
  ASSERT_TRUE(host.Polled());
  const std::string lines = testing::internal::GetCapturedStderr();
  // The secret travels in the service's answer and in the poll's URL, so it has to be masked in
  // both places.
  EXPECT_EQ(lines.find("hunter2"), std::string::npos) << lines;
  EXPECT_NE(lines.find("online: intro 2, stun servers 0, seen as ''\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("online: intro 3, stun servers 0, seen as ''\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\"secret\":\"***\""), std::string::npos) << lines;
  EXPECT_NE(lines.find("/v1/host/ABCDEF?secret=***: curl 0: "), std::string::npos) << lines;
  // The poll and its passes leave the step as it was, so the line must not appear again.
  EXPECT_EQ(lines.find("intro 3, stun"), lines.rfind("intro 3, stun")) << lines;
}

TEST(ServiceIntroduction, PunchedAddressesOnlyForAJoinerByCode) {
  FakeMatchService matches;
  FakeOnlineService service({}, matches);
  Side joiner(SettingsFor(service.address(""), false), "ABCDEF");
  testing::internal::CaptureStderr();
  for (uint16_t i = 1; i <= 9; ++i) {
    // The same limit of eight holds as for the addresses the service tells; the ninth is refused.
    EXPECT_EQ(joiner.intro->Punched(NetAddress::FromIpv4(0x7F000001, i), false), i <= 8) << i;
  }
  // Known already, and the list is full as well.
  EXPECT_FALSE(joiner.intro->Punched(NetAddress::FromIpv4(0x7F000001, 1), false));
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines.find("online: the host was heard from another address than it told: trying that too\n"), 0u);
  EXPECT_EQ(joiner.intro->Candidates().size(), 8u);

  Side again(SettingsFor(service.address(""), false), "ABCDEF");
  // Put in as if the service had told it; with room left in the list, it is the repetition that is
  // refused.
  again.intro->Candidates().push_back(NetAddress::FromIpv4(0x7F000001, 5));
  EXPECT_FALSE(again.intro->Punched(NetAddress::FromIpv4(0x7F000001, 5), false));
  // A new address and room for it, yet true as the second argument refuses it.
  EXPECT_FALSE(again.intro->Punched(NetAddress::FromIpv4(0x7F000001, 6), true));
  // No join code and the service off: such a joiner takes no address this way.
  Side typed(SettingsFor("off", false), "");
  EXPECT_FALSE(typed.intro->Punched(NetAddress::FromIpv4(0x7F000001, 6), false));
}

}  // namespace
