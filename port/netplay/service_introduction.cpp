/*
 * Brings two players together through an online service: a host gets a code, a joiner uses one,
 * and each side receives addresses to try. Introduce is a step machine, called repeatedly with the
 * current time. In kAsk it waits for Ready to settle STUN, the router's forward and the relay;
 * kFirstAnswer takes the reply; a host then polls in kHolding until someone joins, which leads to
 * kIntroduced. Slow work runs in jobs that are asked whether they are ready, so the steps don't
 * wait for it. StartJobs has to come first, because Ready measures its waits from the time set
 * there.
 */
#include "port/netplay/service_introduction.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "port/netplay/udp_socket.h"
#include "shared/service/percent_encoding.h"
#include "shared/text/clean_text.h"

namespace port {

namespace {

// Leaves out 0, 1, I, L and O, which are easily mistaken for one another.
constexpr char kCodeAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr char kVersion[] = "0.4.0";
constexpr int kServiceProtocol = 6003;

constexpr uint64_t kStunWaitMs = 3000;
constexpr uint64_t kStunSecondAnswerMs = 500;
constexpr uint64_t kStunRepeatMs = 401;
constexpr uint64_t kRelayGrantWaitMs = 3000;
constexpr uint64_t kRelayAddressWaitMs = 4000;
constexpr uint64_t kPollMs = 2000;
constexpr uint64_t kSlowerPollAfterMs = 120000;
constexpr uint64_t kSlowPollMs = 5000;
constexpr uint64_t kSlowestPollAfterMs = 600000;
constexpr uint64_t kSlowestPollMs = 10000;
constexpr uint64_t kAbsentJoinerMs = 30001;
constexpr size_t kMostCandidates = 8;
constexpr size_t kMostPunched = 8;
constexpr size_t kMostErrorBytes = 200;

// The step the debug line printed last, for the whole process.
std::atomic<int32_t> lastPrintedStep{-1};

// The shown code without its dash.
std::string PlainCode(const std::string& shown) {
  // The dash is taken to be the fourth character, so "ABC-DEF" gives "ABCDEF". Shorter text goes
  // the other way because substr(4) would throw on it.
  return shown.size() < 4 ? shown.substr(0, 3) : shown.substr(0, 3) + shown.substr(4);
}

// A candidate's host: an address written out, never a name to be looked up on the main thread.
bool IsNumericHost(const std::string& host) {
  if (ParseIPv4(host) != 0) return true;
  in6_addr six{};
  return inet_pton(AF_INET6, host.c_str(), &six) == 1;
}

}  // namespace

// Expects the plain form: a small letter, or the dash of a shown code, makes it false.
bool IsServiceCode(const std::string& code) {
  if (code.size() != 6) return false;
  for (const char c : code) {
    if (c == '\0' || std::string(kCodeAlphabet).find(c) == std::string::npos) return false;
  }
  return true;
}

ServiceIntroduction::ServiceIntroduction(RelaySocket& socket, const Netplay::Settings& settings,
                                         ServiceIdentity identity, std::string joinCode)
    : socket_(socket), settings_(settings), identity_(std::move(identity)), joinCode_(std::move(joinCode)) {
  const bool serviceOn = !settings_.service.empty() && settings_.service != "off";
  // In kIdle, Introduce does nothing and returns true. That is the start for a service left empty
  // or set to "off", and for a joiner without a code.
  step_ = serviceOn && (settings_.host || !joinCode_.empty()) ? kAsk : kIdle;
}

ServiceIntroduction::~ServiceIntroduction() { stunJob_.Abandon(); }

void ServiceIntroduction::StartJobs(uint64_t now, const portmap::Options& forwardOptions,
                                    const StunResolver& resolve) {
  if (!stunJob_.Start(resolve)) {
    std::fprintf(stderr, "online: no thread could be started to find the STUN servers: going on without them\n");
  }
  // Set even when no thread started, because the waits for STUN and for the forward both count
  // from here and end without any servers.
  stunStartedAt_ = now;
  if (!settings_.forward) {
    std::fprintf(stderr, "online: no forward from the router: --net-forward off\n");
  } else if (settings_.relayMode != 1) {
    forwardJob_.Start(socket_.LocalPort(), forwardOptions);
  }
}

// Gathered anew for each request, so a renewal sends the addresses as they stand by then.
std::string ServiceIntroduction::Addresses() const {
  OwnAddressFacts facts;
  facts.seenAs = stun_.SeenAs();
  facts.forwardOk = forward_.ok;
  facts.forwardExternal = forward_.external;
  facts.relayText = socket_.RelayAddress();
  facts.relayMode = settings_.relayMode;
  facts.localPort = socket_.LocalPort();
  return AddressesJson(facts, localAddresses_);
}

std::string ServiceIntroduction::CommonMembers() const {
  return "\"game\":" + JsonString(identity_.gameId) + ",\"title\":" + JsonString(identity_.title) +
         ",\"version\":\"" + kVersion + "\",\"protocol\":" + std::to_string(kServiceProtocol) + ",\"build\":\"" +
         std::to_string(identity_.buildSignature) + "\"";
}

std::string ServiceIntroduction::HostBody() const {
  std::string body = "{";
  // Filled by Renew, or present from the start when the settings already hold a code and its
  // secret.
  if (!settings_.renewalCode.empty()) {
    body += "\"code\":" + JsonString(settings_.renewalCode) + ",\"secret\":" + JsonString(settings_.renewalSecret) + ",";
  }
  body += CommonMembers();
  if (settings_.listed) body += ",\"listed\":true";
  if (settings_.listed || !settings_.invitationCode.empty()) body += ",\"name\":" + JsonString(settings_.name);
  if (!settings_.invitationCode.empty()) {
    body += ",\"invite\":" + JsonString(settings_.invitationCode) + ",\"from\":" + JsonString(settings_.invitationSender);
  }
  return body + ",\"addresses\":" + Addresses() + "}";
}

std::string ServiceIntroduction::JoinBody() const { return "{" + CommonMembers() + ",\"addresses\":" + Addresses() + "}"; }

std::string ServiceIntroduction::PollPath() const {
  // The secret is escaped because a character such as & or + would change its meaning in a query.
  return "/v1/host/" + PlainCode(matchCode_) + "?secret=" + launcher::percent_encoded(secret_);
}

// Only sets things up: the next Introduce runs kAsk again, where HostBody sends the stored code
// and secret. matchCode_ stays, so HostFirstAnswer can tell a failed renewal from a first request
// that failed.
void ServiceIntroduction::Renew() {
  stun_.SetRenewalWanted(false);
  settings_.renewalCode = PlainCode(matchCode_);
  settings_.renewalSecret = secret_;
  step_ = kAsk;
}

bool ServiceIntroduction::TakeStun(const uint8_t* data, size_t length, const NetAddress& sender, uint64_t now) {
  return stun_.TakeStun(data, length, sender, now);
}

// Lets a joiner add an address the service didn't tell, as long as no welcome has been taken. True
// means the address is new and was added; a known one, or one past the limit of eight, gives false
// and changes nothing.
bool ServiceIntroduction::Punched(const NetAddress& sender, bool welcomeTaken) {
  if (joinCode_.empty() || welcomeTaken || punchedCount_ >= kMostPunched) return false;
  for (const NetAddress& candidate : candidates_) {
    if (candidate == sender) return false;
  }
  ++punchedCount_;
  candidates_.push_back(sender);
  socket_.Permit(sender);
  std::fprintf(stderr, "online: the host was heard from another address than it told: trying that too\n");
  return true;
}

void ServiceIntroduction::AskService(uint64_t now, const std::string& method, const std::string& path,
                                     const std::string& body) {
  // Hold spaces its polls from this moment, when a request is made, not from when its answer
  // comes.
  askedAt_ = now;
  unstartedAnswer_.reset();
  const std::string url = settings_.service + path;
  if (!serviceJob_.Start([method, url, body] { return CallService(method, url, body); })) {
    std::fprintf(stderr, "online: no thread could be started for a request to the online service\n");
    // An empty answer takes the place of the one that can't come, so the callers handle this like
    // a service that failed to answer instead of waiting forever.
    unstartedAnswer_ = HttpAnswer{};
  }
}

bool ServiceIntroduction::TakeServiceAnswer(HttpAnswer& answer) {
  if (unstartedAnswer_) {
    answer = *unstartedAnswer_;
    unstartedAnswer_.reset();
    return true;
  }
  return serviceJob_.TakeIfReady(answer);
}

void ServiceIntroduction::TakeCandidates(const std::string& body) {
  size_t taken = 0;
  // Entries that can't be used are skipped without counting towards the limit, so bad ones at the
  // front don't crowd out good ones behind them.
  for (const std::string& text : JsonTexts(body, "addresses")) {
    if (taken >= kMostCandidates) break;
    std::string host;
    int port = 0;
    UdpSocket::Split(text, host, port);
    // Checked while still an int, since the cast below would turn 70000 into 4464.
    if (port < 1 || port > 65535 || !IsNumericHost(host)) continue;
    NetAddress address;
    std::string error;
    if (!UdpSocket::Resolve(host, uint16_t(port), address, error, false)) continue;
    candidates_.push_back(address);
    socket_.Permit(address);
    ++taken;
  }
}

void ServiceIntroduction::NetworkCheck() {
  if (networkCheckDone_) return;
  networkCheckDone_ = true;
  const std::vector<NetAddress>& servers = stun_.Servers();
  if (servers.empty()) {
    std::fprintf(stderr, "online: network check: the STUN servers' names were not found (no DNS?)\n");
    return;
  }
  // A verdict can only come from servers that answered, so the count is worth printing only
  // without one.
  if (stun_.NatVerdict() != StunClient::kUnknown) return;
  size_t answered = 0;
  for (const std::string& seen : stun_.SeenPerServer()) answered += seen.empty() ? 0 : 1;
  const bool seen = !stun_.SeenAs().empty();
  std::fprintf(stderr, "online: network check: %zu of %zu STUN servers answered in 3 seconds%s%s%s\n", answered,
               servers.size(), seen ? " (seen as " : "", seen ? stun_.SeenAs().c_str() : "", seen ? ")" : "");
  if (answered == 0) {
    std::fprintf(stderr,
                 "online: network check: no UDP answer came back: a firewall (Windows: \"Allow an app through "
                 "firewall\") or the network may be stopping this game's UDP\n");
  }
}

// True means that the wait is over, with or without a forward. A job that was never started, as
// with forwarding off or in relay-only mode, passes at once.
bool ServiceIntroduction::TakeForward(uint64_t now) {
  if (!forwardJob_.Started() || forwardTaken_) return true;
  if (!forwardJob_.TakeIfReady(forward_)) {
    // Counted from the same start as the STUN wait, so a silent router adds nothing to a STUN wait
    // that ran its full 3000 ms.
    if (now - stunStartedAt_ < kStunWaitMs) return false;
    forwardTaken_ = true;
    forwardJob_.GiveUp();
    std::fprintf(stderr, "online: no forward from the router: no answer in time\n");
    return true;
  }
  forwardTaken_ = true;
  // Ready gets here only after the STUN wait is over, so the address seen from outside is known by
  // now if it came in time.
  portmap::CompleteFromSeenAs(forward_, stun_.SeenAs());
  if (forward_.ok) {
    std::fprintf(stderr, "online: the router forwards a port: %s at %s, %s to this machine's UDP port %d\n",
                 forward_.method.c_str(), forward_.router.c_str(), forward_.external.c_str(), forward_.internalPort);
  } else {
    std::fprintf(stderr, "online: no forward from the router: %s\n", forward_.note.c_str());
  }
  return true;
}

void ServiceIntroduction::NoRelay(const std::string& why) {
  std::fprintf(stderr, "online: no relay: %s\n", why.c_str());
  // Kept as well as printed, because Introduce quotes it to the player when relay-only mode can't
  // go on.
  noRelay_ = why;
}

bool ServiceIntroduction::TakeRelayGrant(uint64_t now) {
  // Also passes when the relay is switched off, since no job was started then.
  if (!relayJob_.Pending() || relayTaken_) return true;
  RelayGrant grant;
  if (!relayJob_.TakeIfReady(grant)) {
    if (now - relayAskedAt_ < kRelayGrantWaitMs) return false;
    relayTaken_ = true;
    NoRelay("the online service did not answer about it in time");
    return true;
  }
  relayTaken_ = true;
  if (grant.good) {
    socket_.StartRelay(grant.servers, grant.username, grant.credential, settings_.relayMode == 1);
    relayGrantedAt_ = now;
  } else {
    NoRelay(grant.reason);
  }
  return true;
}

bool ServiceIntroduction::AwaitRelayAddress(uint64_t now) {
  const RelayClient& client = socket_.Client();
  switch (client.CurrentState()) {
    case RelayClient::kAllocated:
      // relayGrantedAt_ doubles as the mark of an outcome not yet told. Clearing it keeps the line
      // from being printed again when a renewal brings Ready back here.
      if (relayGrantedAt_ != 0) {
        relayGrantedAt_ = 0;
        std::fprintf(stderr, "online: relay address %s%s\n",
                     AddressText(client.RelayedAddress(), uint16_t(client.RelayedPort())).c_str(),
                     settings_.relayMode == 1 ? " (every packet through it)" : " (the last resort, if no direct way works)");
      }
      return true;
    case RelayClient::kFailed:
      if (relayGrantedAt_ != 0) {
        relayGrantedAt_ = 0;
        NoRelay(client.Reason());
      }
      return true;
    case RelayClient::kAllocating:
      // After a time-out the mark is 0, so this compares the clock itself, which is past the limit
      // by then: a session still allocating doesn't hold up a later renewal.
      if (now - relayGrantedAt_ < kRelayAddressWaitMs) return false;
      if (relayGrantedAt_ != 0) {
        relayGrantedAt_ = 0;
        NoRelay("no address in time");
      }
      return true;
    default:
      return true;
  }
}

bool ServiceIntroduction::Ready(uint64_t now) {
  // Asked on the first call, before STUN is settled, so that the two waits overlap instead of
  // adding up.
  if (!relayAsked_) {
    relayAsked_ = true;
    if (settings_.relayMode == -1) {
      std::fprintf(stderr, "online: no relay: --net-relay off\n");
    } else {
      relayAskedAt_ = now;
      const std::string url = settings_.service + "/v1/relay?game=" + launcher::percent_encoded(identity_.gameId);
      if (!relayJob_.Start([url] { return FetchRelayGrant(url); })) {
        relayTaken_ = true;
        NoRelay("no thread could be started to ask for it");
      }
    }
  }
  std::vector<NetAddress> servers;
  if (stun_.Servers().empty() && stunJob_.TakeIfReady(servers)) stun_.SetServers(std::move(servers));

  const bool seen = !stun_.SeenAs().empty();
  // STUN ends after 3000 ms at the latest. It ends sooner once an address is seen and either the
  // router's kind is known or 500 ms have gone by for a second answer: seen at 200 without a
  // verdict, it ends at 700.
  const bool stunDone = now - stunStartedAt_ >= kStunWaitMs ||
                        (seen && (stun_.NatVerdict() != StunClient::kUnknown || now - stun_.SeenAt() >= kStunSecondAnswerMs));
  if (!stunDone) {
    if (!stun_.Servers().empty() && now - stun_.LastBatch() >= kStunRepeatMs) stun_.AskStun(now, socket_);
    return false;
  }
  NetworkCheck();
  // The order counts: the relay's session starts inside TakeRelayGrant, so only after that is
  // there an address to wait for. A false stops the chain, and the next call goes through the
  // settled stages again without effect.
  return TakeForward(now) && TakeRelayGrant(now) && AwaitRelayAddress(now);
}

bool ServiceIntroduction::HostFirstAnswer(uint64_t now, const HttpAnswer& answer) {
  // A 200 without a well-formed code leaves this empty and is handled as a failure below.
  const std::string code = answer.status == 200 ? JsonText(answer.body, "code") : "";
  if (IsServiceCode(code)) {
    matchCode_ = ShownCode(code);
    secret_ = JsonText(answer.body, "secret");
    statusText_ = "Waiting for the other player";
    const std::string seenAt = stun_.SeenAs().empty() ? "" : " (seen at " + stun_.SeenAs() + ")";
    std::fprintf(stderr, "online: the match's code is %s%s\n", matchCode_.c_str(), seenAt.c_str());
    codeAt_ = now;
    step_ = kHolding;
    return true;
  }
  // Having a code already means this was a renewal. The old code is held on to, and the mark set
  // here makes Hold try again once a poll succeeds.
  if (!matchCode_.empty()) {
    std::fprintf(stderr, "online: the code not renewed yet: the online service did not answer (%d)\n", answer.status);
    stun_.SetRenewalWanted(true);
    step_ = kHolding;
    return true;
  }
  std::fprintf(stderr, "online: no code: the online service did not answer (%d)\n", answer.status);
  // Without any code the introduction stops, but the result stays true, so this is no error for
  // the host's match.
  step_ = kIdle;
  return true;
}

// False comes with a text for the player in error. A 200 whose addresses are all unusable fails
// too, since there would be nothing to try.
bool ServiceIntroduction::JoinerFirstAnswer(uint64_t now, const HttpAnswer& answer, std::string& error) {
  if (answer.status == 200) {
    TakeCandidates(answer.body);
    if (candidates_.empty()) {
      error = "The host of that match can't be reached.";
      return false;
    }
    std::fprintf(stderr, "online: match %s: trying %s\n", ShownCode(joinCode_).c_str(),
                 DescribeAddresses(candidates_, "the host's").c_str());
    addressesCameAt_ = now;
    step_ = kIntroduced;
    return true;
  }
  if (answer.status == 404) {
    error = "There's no match with the code " + ShownCode(joinCode_) + " (codes last 30 minutes).";
  } else if (answer.status == 409) {
    // Shown to the player as the service wrote it, bar its control bytes.
    error = recomp::CleanText(JsonText(answer.body, "error"), kMostErrorBytes, recomp::Kept::kAllButControls);
  } else {
    error = "Couldn't reach the online service (is this machine on the internet?).";
  }
  return false;
}

bool ServiceIntroduction::Hold(uint64_t now) {
  stun_.KeepOpen(now, socket_);
  if (serviceJob_.Pending() || unstartedAnswer_) {
    HttpAnswer answer;
    if (!TakeServiceAnswer(answer)) return true;
    if (answer.status == 200 && answer.body.find("\"joined\":true") != std::string::npos) {
      // Clears what an earlier joiner who never came left behind, so only the new player's
      // addresses are tried.
      candidates_.clear();
      joinedAt_ = joinNoticedAt_ = now;
      TakeCandidates(answer.body);
      std::fprintf(stderr, "online: someone joined by the code: trying %s\n",
                   DescribeAddresses(candidates_, "their").c_str());
      step_ = kIntroduced;
      return true;
    }
    if (answer.status == 200) {
      if (invitationState_.empty()) invitationState_ = JsonText(answer.body, "invite");
      // A 200 shows that the service answers again, so a renewal that failed before is repeated
      // now, unless the other player has been heard meanwhile.
      if (stun_.RenewalWanted() && !peerHeard_) {
        Renew();
        return true;
      }
    } else if (answer.status == 404) {
      std::fprintf(stderr, "online: the code ran out: asking for it again\n");
      Renew();
      return true;
    }
  }
  // Polls slow down as the code ages: every 2 s for two minutes, every 5 s up to ten minutes, then
  // every 10 s. An age of 300000 gives 5000. A wanted renewal keeps the quick pace, and a new code
  // starts the age again.
  const uint64_t age = now - codeAt_;
  uint64_t interval = kPollMs;
  if (age >= kSlowerPollAfterMs && !stun_.RenewalWanted()) {
    interval = age < kSlowestPollAfterMs ? kSlowPollMs : kSlowestPollMs;
  }
  if (now - askedAt_ > interval) AskService(now, "GET", PollPath(), "");
  return true;
}

bool ServiceIntroduction::Introduced(uint64_t now) {
  // Only a host that has a code and hasn't heard the other player has anything left to do here.
  // For a joiner this step is the end.
  if (!settings_.host || peerHeard_ || matchCode_.empty()) return true;
  stun_.KeepOpen(now, socket_);
  if (now - joinNoticedAt_ >= kAbsentJoinerMs) {
    std::fprintf(stderr, "online: the player who joined did not come: the code is open again\n");
    Renew();
  }
  return true;
}

bool ServiceIntroduction::Introduce(uint64_t now, std::string& error) {
  // exchange stores the current step and returns the one before, so the line appears when the step
  // changes, not on each call.
  if (std::getenv("NEMRECOMP_NET_DEBUG") && lastPrintedStep.exchange(step_) != step_) {
    std::fprintf(stderr, "online: intro %d, stun servers %zu, seen as '%s'\n", step_, stun_.Servers().size(),
                 stun_.SeenAs().c_str());
  }
  switch (step_) {
    case kAsk:
      if (!Ready(now)) return true;
      // Only means only: without the relay this side's own addresses would go to the other player.
      if (settings_.relayMode == 1 && socket_.Client().CurrentState() != RelayClient::kAllocated) {
        error = "The relay can't be used (" + (noRelay_.empty() ? std::string("no address in time") : noRelay_) +
                "), and with --net-relay only the match goes through it or not at all.";
        // Later calls then do nothing, instead of asking the service after the refusal.
        step_ = kIdle;
        return false;
      }
      if (settings_.host) {
        AskService(now, "POST", "/v1/host", HostBody());
      } else {
        AskService(now, "POST", "/v1/join/" + joinCode_, JoinBody());
      }
      // Right even when no thread started: AskService has left an empty answer, which the next
      // call takes as a failure.
      step_ = kFirstAnswer;
      return true;
    case kFirstAnswer: {
      HttpAnswer answer;
      if (!TakeServiceAnswer(answer)) return true;
      return settings_.host ? HostFirstAnswer(now, answer) : JoinerFirstAnswer(now, answer, error);
    }
    case kHolding:
      return Hold(now);
    case kIntroduced:
      return Introduced(now);
    default:
      return true;
  }
}

}  // namespace port
