// The router forward against a scripted router in a network namespace of its own: NAT-PMP answers
// and refusals, UPnP errors, the notes, the timing of the rounds, and the answers it must not trust.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "port/netplay/portmap.h"
#include "port/netplay/portmap_job.h"
#include "port/netplay/portmap_upnp.h"
#include "tests/support/fake_router.h"
#include "tests/support/router_namespaces.h"

namespace {

using port::portmap::Mapping;
using port::portmap::Options;
using testsupport::FakeRouter;
using testsupport::FakeRouterScript;
using testsupport::RouterNamespaces;

// In hexadecimal 7846 is 0x1EA6, which appears as the bytes 1E A6 in the NAT-PMP requests compared
// below.
constexpr uint16_t kGamePort = 7846;
const std::string kPrivate = port::portmap::kPrivateOutsideSentence;
// The expected notes join what each method has to say with "; ", so this text stands alone or
// beside a NAT-PMP part.
const std::string kNoSearchAnswer = "UPnP: no router answered the search";

// The check of the rounds subtracts a time from here from the router's atMs, so both have to count
// milliseconds on the same clock.
uint64_t SteadyMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// startMs is kept beside the duration so that a check can place each datagram the router saw
// relative to the start of the forward.
struct TimedForward {
  Mapping mapping;
  uint64_t startMs = 0;
  uint64_t tookMs = 0;
};

// Forward as the match start runs it, from the lan.
TimedForward ForwardFromLan(const RouterNamespaces& namespaces, const Options& options = Options{}) {
  // The lambda fills this through a reference while it runs in the lan's namespace, where the
  // route to the scripted router exists. Only Forward itself lies between the two clock readings,
  // so entering the namespace doesn't count towards tookMs.
  TimedForward result;
  EXPECT_TRUE(testsupport::RunInNetworkNamespace(namespaces.Lan(), [&] {
    result.startMs = SteadyMs();
    result.mapping = port::portmap::Forward(kGamePort, port::portmap::kForwardLimitMs, options);
    result.tookMs = SteadyMs() - result.startMs;
  }));
  return result;
}

// The removal has to leave from the lan too, as the router's lan address is reached from there.
// The limit for it is 800 ms.
void RemoveFromLan(const RouterNamespaces& namespaces, const Mapping& mapping) {
  EXPECT_TRUE(testsupport::RunInNetworkNamespace(namespaces.Lan(), [&] { port::portmap::Remove(mapping, 800); }));
}

// The second byte of a NAT-PMP request is its opcode: 0 asks for the outside address, 1 maps a UDP
// port. Datagrams too short to have one are left out, and the order of arrival is kept, which
// callers rely on when they take the first or last entry.
std::vector<testsupport::SeenDatagram> WithOpcode(const std::vector<testsupport::SeenDatagram>& requests,
                                                  uint8_t opcode) {
  std::vector<testsupport::SeenDatagram> chosen;
  for (const auto& request : requests) {
    if (request.bytes.size() >= 2 && request.bytes[1] == opcode) chosen.push_back(request);
  }
  return chosen;
}

// NAT-PMP mapping requests with external port and lifetime 0: the removal of a forward.
size_t Removals(const std::vector<testsupport::SeenDatagram>& requests) {
  size_t count = 0;
  for (const auto& request : WithOpcode(requests, 1)) {
    // Bytes 6 and 7 are the outside port and bytes 8 to 11 the lifetime. The internal port in
    // bytes 4 and 5 may be anything, so 0 1 0 0 1E A6 followed by six zeros counts, while the
    // first request, with 1E A6 again at byte 6, does not.
    if (request.bytes.size() == 12 &&
        std::all_of(request.bytes.begin() + 6, request.bytes.end(), [](uint8_t b) { return b == 0; })) {
      ++count;
    }
  }
  return count;
}

std::string Element(const std::string& body, const std::string& name) {
  return port::portmap::ElementText(body, name, 0);
}

// One row of the table: the script the router plays, the Mapping expected from Forward and the
// time it may take, both bounds included. Rows are filled by position, so a new field belongs at
// the end or in every row.
struct RouterCase {
  const char* name;
  FakeRouterScript script;
  bool made;
  bool ok;
  const char* method;
  std::string external;
  std::string note;
  // How long the forward took: at once, the early end at 1.5 s, or the whole 2.8 s, with room for
  // a busy machine but never so much that one could pass for another.
  uint64_t fromMs;
  uint64_t toMs;
  // Runs after the common expectations and may send a removal itself. It is empty for rows with
  // nothing more to check.
  std::function<void(const RouterNamespaces&, const FakeRouter&, const TimedForward&)> check;
};

// A router that speaks NAT-PMP, with the script's defaults for the rest. The change is applied
// last, so it can override anything set here.
FakeRouterScript NatPmp(std::function<void(FakeRouterScript&)> change = {}) {
  FakeRouterScript script;
  script.natPmp = true;
  if (change) change(script);
  return script;
}

// The same for UPnP. NAT-PMP isn't switched on, which is why the notes of the failing UPnP rows
// end in "NAT-PMP: no answer".
FakeRouterScript Upnp(std::function<void(FakeRouterScript&)> change = {}) {
  FakeRouterScript script;
  script.upnp = true;
  if (change) change(script);
  return script;
}

// The table is built once, on the first call. The parameter range, the test names and the test
// body all read this one vector, so an index means the same row in each.
const std::vector<RouterCase>& Cases() {
  static const std::vector<RouterCase> cases = {
      {"NatPmpForwardsAndIsRemoved", NatPmp(), true, true, "NAT-PMP", "45.77.0.1:7846", "", 0, 1400,
       [](const RouterNamespaces& namespaces, const FakeRouter& router, const TimedForward& forward) {
         EXPECT_EQ(forward.mapping.router, "192.168.77.1");
         EXPECT_EQ(forward.mapping.internalClient, "192.168.77.2");
         EXPECT_EQ(forward.mapping.internalPort, kGamePort);
         EXPECT_EQ(forward.mapping.externalPort, kGamePort);
         const auto mappings = WithOpcode(router.NatPmpRequests(), 1);
         ASSERT_FALSE(mappings.empty());
         // Version 0, opcode 1, two reserved bytes, the internal port 7846, the same port asked
         // for outside, and a lifetime of 0x1C20 = 7200 seconds.
         EXPECT_EQ(mappings[0].bytes, (std::vector<uint8_t>{0, 1, 0, 0, 0x1E, 0xA6, 0x1E, 0xA6, 0, 0, 0x1C, 0x20}));
         // Counted before Remove is called, so that the one removal found afterwards must come
         // from it.
         EXPECT_EQ(Removals(router.NatPmpRequests()), 0u);
         RemoveFromLan(namespaces, forward.mapping);
         // Remove waits for the answer, which the router sends after it noted the request.
         const auto after = WithOpcode(router.NatPmpRequests(), 1);
         EXPECT_EQ(Removals(after), 1u);
         EXPECT_EQ(after.back().bytes, (std::vector<uint8_t>{0, 1, 0, 0, 0x1E, 0xA6, 0, 0, 0, 0, 0, 0}));
       }},
      {"NatPmpResultTwo", NatPmp([](FakeRouterScript& s) { s.mappingResult = 2; }), false, false, "", "",
       kNoSearchAnswer + "; NAT-PMP: the router said no (result 2)", 1500, 2400,
       [](const RouterNamespaces& namespaces, const FakeRouter& router, const TimedForward& forward) {
         // A forward that was not made is not removed; a removal would have been noted by the
         // time Remove returned, since Remove waits for its answer.
         RemoveFromLan(namespaces, forward.mapping);
         EXPECT_EQ(Removals(router.NatPmpRequests()), 0u);
       }},
      {"NatPmpPrivateOutsideAddress",
       NatPmp([](FakeRouterScript& s) { s.outsideAddress = 0x0A000001; }),
       true,
       false,
       "NAT-PMP",
       "10.0.0.1:7846",
       "NAT-PMP: the router's own address outside is 10.0.0.1" + kPrivate + "; " + kNoSearchAnswer,
       0,
       1400,
       {}},
      {"NothingAnswers",
       FakeRouterScript{},
       false,
       false,
       "",
       "",
       kNoSearchAnswer + "; NAT-PMP: no answer",
       1500,
       2400,
       {}},
      {"NatPmpNeverAnswersTheMappingRequest", NatPmp([](FakeRouterScript& s) { s.answerMappingRequests = false; }),
       false, false, "", "", kNoSearchAnswer, 2800, 3600,
       [](const RouterNamespaces&, const FakeRouter& router, const TimedForward& forward) {
         // Here the router answers the address request but not the mapping request. Having heard
         // from a router, the forward uses its whole 2.8 s instead of ending at 1.5 s as it does
         // when nothing answers.
         const auto requests = router.NatPmpRequests();
         EXPECT_EQ(WithOpcode(requests, 0).size(), 1u);  // answered at once, so never asked again
         const auto mappings = WithOpcode(requests, 1);
         // The send times in milliseconds after the start: one request at once, then repeats after
         // gaps of 500, 1000 and 1000.
         const uint64_t expected[] = {0, 500, 1500, 2500};
         ASSERT_EQ(mappings.size(), 4u);
         for (size_t i = 0; i < 4; ++i) {
           const uint64_t at = mappings[i].atMs - forward.startMs;
           // The slack is added on the left because the values are unsigned: expected[0] - 5 would
           // wrap round to a huge number.
           EXPECT_GE(at + 5, expected[i]) << i;
           // 400 ms of delay is allowed, less than the shortest gap of 500, so a late request
           // can't pass for the next round's.
           EXPECT_LE(at, expected[i] + 400) << i;
         }
       }},
      {"NatPmpAnswerFromAnotherMachine",
       NatPmp([](FakeRouterScript& s) { s.natPmpAnswersFrom = 0xC0A84D03; }),
       false,
       false,
       "",
       "",
       kNoSearchAnswer + "; NAT-PMP: no answer",
       1500,
       2400,
       {}},
      {"UpnpLeaseZeroAfter725", Upnp([](FakeRouterScript& s) { s.addPortMappingErrors = {"725"}; }), true, true, "UPnP",
       "45.77.0.1:7846", "", 0, 1400,
       [](const RouterNamespaces& namespaces, const FakeRouter& router, const TimedForward& forward) {
         EXPECT_EQ(forward.mapping.router, "192.168.77.1");
         EXPECT_EQ(forward.mapping.internalClient, "192.168.77.2");
         // Remove is given nothing but the mapping and a time limit, so the control URL and the
         // service type must be kept in the mapping for the later DeletePortMapping.
         EXPECT_EQ(forward.mapping.controlUrl, "http://192.168.77.1:5000/ctl/IPConn");
         EXPECT_EQ(forward.mapping.serviceType, FakeRouter::kServiceType);
         const auto adds = router.SoapBodies("AddPortMapping");
         // Error 725 means the router takes only permanent leases. The script gives it to the
         // first request, with a lease of 7200 seconds; the second asks for lease 0 and succeeds,
         // with the port and client unchanged.
         ASSERT_EQ(adds.size(), 2u);
         EXPECT_EQ(Element(adds[0], "NewLeaseDuration"), "7200");
         EXPECT_EQ(Element(adds[1], "NewLeaseDuration"), "0");
         for (const auto& add : adds) {
           EXPECT_EQ(Element(add, "NewExternalPort"), "7846");
           EXPECT_EQ(Element(add, "NewInternalClient"), "192.168.77.2");
           EXPECT_EQ(Element(add, "NewPortMappingDescription"), "Pellanor online");
         }
         // A round sends three searches, so 3 means one round and the 6 in the rows below means
         // two.
         EXPECT_EQ(router.SsdpSearches(), 3);  // found in the first round
         RemoveFromLan(namespaces, forward.mapping);
         const auto deletes = router.SoapBodies("DeletePortMapping");
         ASSERT_EQ(deletes.size(), 1u);
         EXPECT_EQ(Element(deletes[0], "NewExternalPort"), "7846");
         EXPECT_EQ(Element(deletes[0], "NewProtocol"), "UDP");
       }},
      {"UpnpPortTakenFourTimes", Upnp([](FakeRouterScript& s) {
         s.addPortMappingErrors = {"718", "718", "718", "718", "718"};
       }),
       false, false, "", "", "UPnP: AddPortMapping said error 718 (the port is taken); NAT-PMP: no answer", 1500, 2400,
       [](const RouterNamespaces&, const FakeRouter& router, const TimedForward&) {
         const auto adds = router.SoapBodies("AddPortMapping");
         // The script holds five refusals, so a fifth attempt would have been refused and recorded
         // as well. A count of 4 therefore shows the client's own limit: the game's port first,
         // then three others from 20000 to 59999.
         ASSERT_EQ(adds.size(), 4u);
         EXPECT_EQ(Element(adds[0], "NewExternalPort"), "7846");
         for (size_t i = 1; i < adds.size(); ++i) {
           const int port = std::stoi(Element(adds[i], "NewExternalPort"));
           EXPECT_GE(port, 20000);
           EXPECT_LE(port, 59999);
         }
       }},
      {"UpnpReadOnly", Upnp([](FakeRouterScript& s) { s.addPortMappingErrors = {"606"}; }), false, false, "", "",
       "UPnP: AddPortMapping said error 606 (not allowed: the router's UPnP is read-only); NAT-PMP: no answer", 1500,
       2400,
       [](const RouterNamespaces&, const FakeRouter& router, const TimedForward&) {
         // Error 606 ends the attempts at once, unlike 718 and 725, since another port or lease
         // would not change a read-only router's answer.
         EXPECT_EQ(router.SoapBodies("AddPortMapping").size(), 1u);
       }},
      {"UpnpWithoutOutsideAddress", Upnp([](FakeRouterScript& s) { s.outsideAddressText = ""; }), true, false, "UPnP",
       "", "UPnP: the forward was made, but the router did not say its address outside; NAT-PMP: no answer", 1500, 2400,
       [](const RouterNamespaces&, const FakeRouter&, const TimedForward& forward) {
         // Worked on as a copy, because the forward is const here and CompleteFromSeenAs changes
         // the mapping it is given.
         Mapping completed = forward.mapping;
         EXPECT_TRUE(port::portmap::CompleteFromSeenAs(completed, "203.0.113.7:50000"));
         EXPECT_TRUE(completed.ok);
         EXPECT_EQ(completed.external, "203.0.113.7:7846");
         EXPECT_EQ(completed.method, "UPnP (its address outside as the STUN servers saw it)");
       }},
      {"ControlUrlOnAnotherHost",
       Upnp([](FakeRouterScript& s) { s.controlUrl = "http://192.168.77.3:5000/ctl/IPConn"; }), false, false, "", "",
       "UPnP: the router has no service that forwards ports; NAT-PMP: no answer", 1500, 2400,
       [](const RouterNamespaces&, const FakeRouter& router, const TimedForward&) {
         // AddPortMapping was never posted. The control URL has to be on the same host and port as
         // the description, and the next row covers a port that differs.
         EXPECT_EQ(router.HttpRequestCount(), 1);  // the description only
       }},
      {"ControlUrlOnAnotherPort",
       Upnp([](FakeRouterScript& s) { s.controlUrl = "http://192.168.77.1:5001/ctl/IPConn"; }),
       false,
       false,
       "",
       "",
       "UPnP: the router has no service that forwards ports; NAT-PMP: no answer",
       1500,
       2400,
       {}},
      {"LocationOnAnotherHost", Upnp([](FakeRouterScript& s) { s.location = "http://192.168.77.3:5000/rootDesc.xml"; }),
       false, false, "", "", kNoSearchAnswer + "; NAT-PMP: no answer", 1500, 2400,
       [](const RouterNamespaces&, const FakeRouter& router, const TimedForward&) {
         // An answer whose location is on another machine counts as no answer, so the search goes
         // into its second round and the note is the same as for silence.
         EXPECT_EQ(router.SsdpSearches(), 6);  // rounds 0 and 1
         EXPECT_EQ(router.HttpRequestCount(), 0);
       }},
      {"LocationOnLoopback", Upnp([](FakeRouterScript& s) { s.location = "http://127.0.0.1:5000/rootDesc.xml"; }),
       false, false, "", "", kNoSearchAnswer + "; NAT-PMP: no answer", 1500, 2400,
       [](const RouterNamespaces&, const FakeRouter& router, const TimedForward&) {
         EXPECT_EQ(router.SsdpSearches(), 6);
         // A loopback location would name the asking machine itself, not the router, so its
         // description isn't fetched.
         EXPECT_EQ(router.HttpRequestCount(), 0);
       }},
  };
  return cases;
}

// The parameter is an index into Cases() rather than a RouterCase, which keeps the strings and
// functions of a row out of the parameter.
class PortmapFakeRouter : public testing::TestWithParam<size_t> {};

TEST_P(PortmapFakeRouter, Forward) {
  const RouterCase& c = Cases()[GetParam()];
  RouterNamespaces namespaces;
  MAKE_ROUTER_NAMESPACES_OR_SKIP(namespaces, true);
  // Declared after the namespaces, so it is destroyed before them, and started before the forward,
  // so it can answer the first round.
  FakeRouter router;
  std::string error;
  ASSERT_TRUE(router.Start(namespaces, c.script, error)) << error;
  // Default options: nothing tells the forward where the router is, so each row covers finding it
  // as well as asking it.
  const TimedForward forward = ForwardFromLan(namespaces);
  EXPECT_EQ(forward.mapping.made, c.made);
  EXPECT_EQ(forward.mapping.ok, c.ok);
  EXPECT_EQ(forward.mapping.method, c.method);
  EXPECT_EQ(forward.mapping.external, c.external);
  EXPECT_EQ(forward.mapping.note, c.note);
  EXPECT_GE(forward.tookMs, c.fromMs);
  EXPECT_LE(forward.tookMs, c.toMs);
  // Calling an empty std::function throws, so rows without a check are skipped here.
  if (c.check) c.check(namespaces, router, forward);
}

// The range excludes its end, so the indices run from 0 to the last row. The row's name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PortmapFakeRouter, testing::Range(size_t(0), Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) { return Cases()[info.param].name; });

// No router is started and the lan gets no way out. The forward then gives this one note in place
// of a report from each method.
TEST(PortmapNamespaces, ALanWithoutARouteOutHasNoForward) {
  RouterNamespaces namespaces;
  MAKE_ROUTER_NAMESPACES_OR_SKIP(namespaces, false);
  const TimedForward forward = ForwardFromLan(namespaces);
  EXPECT_FALSE(forward.mapping.made);
  EXPECT_FALSE(forward.mapping.ok);
  EXPECT_EQ(forward.mapping.note, "no network leads out");
}

// A job is pending from Start until its result is handed over. TakeIfReady returns at once, with
// false while the work goes on; Finish waits for the end and fills in the mapping.
TEST(PortmapNamespaces, TheJobIsPolledThenWaitedForAndRemoved) {
  RouterNamespaces namespaces;
  MAKE_ROUTER_NAMESPACES_OR_SKIP(namespaces, true);
  FakeRouter router;
  std::string error;
  // Silence on mapping requests makes the forward last its full time, so the poll right after
  // Start can't find it already done.
  ASSERT_TRUE(router.Start(namespaces, NatPmp([](FakeRouterScript& s) { s.answerMappingRequests = false; }), error))
      << error;
  ASSERT_TRUE(testsupport::RunInNetworkNamespace(namespaces.Lan(), [&] {
    port::portmap::ForwardJob job;
    job.Start(kGamePort, Options{});
    EXPECT_TRUE(job.Started());
    Mapping mapping;
    // The job runs 2.8 s against this router, so a poll now finds nothing and does not wait.
    const uint64_t before = SteadyMs();
    EXPECT_FALSE(job.TakeIfReady(mapping));
    EXPECT_LT(SteadyMs() - before, 1000u);
    EXPECT_TRUE(job.Pending());
    job.Finish(mapping);
    EXPECT_FALSE(job.Pending());
    EXPECT_FALSE(mapping.made);
    EXPECT_EQ(mapping.note, kNoSearchAnswer);
  }));
  // The same four requests as in the table's row for this router, so polling and then finishing
  // ran the forward once. As nothing was made, nothing was removed either.
  EXPECT_EQ(WithOpcode(router.NatPmpRequests(), 1).size(), 4u);
  EXPECT_EQ(Removals(router.NatPmpRequests()), 0u);
}

// After GiveUp the result is never handed out, whether or not the job has ended by then. Both ways
// of taking it must leave the caller's mapping alone, and Finish must still return.
TEST(PortmapNamespaces, AJobGivenUpIsNotTakenAtTheEnd) {
  RouterNamespaces namespaces;
  MAKE_ROUTER_NAMESPACES_OR_SKIP(namespaces, false);
  ASSERT_TRUE(testsupport::RunInNetworkNamespace(namespaces.Lan(), [&] {
    port::portmap::ForwardJob job;
    job.Start(kGamePort, Options{});
    job.GiveUp();
    EXPECT_FALSE(job.Pending());
    Mapping mapping;
    // A marker: the later comparison would fail if either call wrote a result, even one for a
    // forward that was not made.
    mapping.note = "as it was";
    EXPECT_FALSE(job.TakeIfReady(mapping));
    job.Finish(mapping);
    EXPECT_EQ(mapping.note, "as it was");
  }));
}

}  // namespace
