// How two players are introduced by the online service: the host gets a six-character match code
// and polls until somebody joins by it; the joiner hands in the code and gets the host's addresses.
// Both first gather what the network checks learn on their own jobs (STUN, the router's forward,
// the relay grant and the relay's address) so the addresses they give the service are as complete
// as they will be. A small state machine that the match's waiting loop drives once per pass with
// the time of the pass; it never blocks, since every slow step runs as a job whose result is polled.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "port/netplay/background_job.h"
#include "port/netplay/net_address.h"
#include "port/netplay/netplay.h"
#include "port/netplay/own_addresses.h"
#include "port/netplay/portmap.h"
#include "port/netplay/portmap_job.h"
#include "port/netplay/relay_grant.h"
#include "port/netplay/relay_socket.h"
#include "port/netplay/service_requests.h"
#include "port/netplay/stun_client.h"

namespace port {

// Who this side is, as the service hears it in every body.
struct ServiceIdentity {
  std::string gameId;
  std::string title;
  uint32_t buildSignature = 0;
};

class ServiceIntroduction {
 public:
  enum Step : int32_t { kIdle = 0, kAsk = 1, kFirstAnswer = 2, kHolding = 3, kIntroduced = 4 };

  using StunResolver = std::function<std::vector<NetAddress>()>;

  // The settings are copied (the renewal pair lives in the copy). A joiner passes its code in its
  // six-character form; the host passes an empty one. The step starts at 1 when a service is in
  // use, else 0.
  ServiceIntroduction(RelaySocket& socket, const Netplay::Settings& settings, ServiceIdentity identity,
                      std::string joinCode);
  // Does not wait for the STUN servers' name look-up, which may hang on a broken resolver.
  ~ServiceIntroduction();
  ServiceIntroduction(const ServiceIntroduction&) = delete;
  ServiceIntroduction& operator=(const ServiceIntroduction&) = delete;

  // The jobs of the match's start: the STUN servers' names, and the router's forward unless it is
  // switched off or every datagram goes through the relay.
  void StartJobs(uint64_t now, const portmap::Options& forwardOptions, const StunResolver& resolve = [] {
    return ResolveStunServers();
  });

  // One pass. False only when joining by a code failed; `error` then says why.
  bool Introduce(uint64_t now, std::string& error);

  // Every datagram of the wait is offered here first; true when it was a STUN answer, now consumed.
  bool TakeStun(const uint8_t* data, size_t length, const NetAddress& sender, uint64_t now);

  // The joiner heard a Probe from `sender`. True when the address became a candidate: the caller
  // then sends it its Hello.
  bool Punched(const NetAddress& sender, bool welcomeTaken);

  // Asks the service for the held code again, with this side's current addresses.
  void Renew();

  // This side's addresses as the service takes them.
  std::string Addresses() const;

  // The waiting loop says whether the other player has been heard.
  void SetPeerHeard(bool heard) { peerHeard_ = heard; }
  // Where this machine's own addresses come from (by default the system's interfaces).
  void SetLocalAddresses(LocalAddressList list) { localAddresses_ = std::move(list); }

  int32_t CurrentStep() const { return step_; }
  // A request to the service is out and its answer not taken yet.
  bool Asking() const { return serviceJob_.Pending() || unstartedAnswer_.has_value(); }
  // The host's code in its shown form; empty until the service gave one.
  const std::string& MatchCode() const { return matchCode_; }
  // The waiting line this step set last; empty while it set none.
  const std::string& StatusText() const { return statusText_; }
  const std::string& InvitationState() const { return invitationState_; }
  // The other side's addresses to try.
  std::vector<NetAddress>& Candidates() { return candidates_; }
  const std::vector<NetAddress>& Candidates() const { return candidates_; }
  // When the host learned that somebody joined; 0 before.
  uint64_t JoinedAt() const { return joinedAt_; }
  // When the joiner got the host's addresses, from which its wait counts again; 0 before.
  uint64_t AddressesCameAt() const { return addressesCameAt_; }
  const StunClient& Stun() const { return stun_; }
  const Netplay::Settings& Settings() const { return settings_; }
  // The router's forward, for the match's end to take away.
  portmap::ForwardJob& ForwardJob() { return forwardJob_; }
  portmap::Mapping& Forward() { return forward_; }

  // The request paths and bodies, in the service's compact JSON.
  std::string HostBody() const;
  std::string JoinBody() const;
  std::string PollPath() const;

 private:
  bool Ready(uint64_t now);
  bool TakeForward(uint64_t now);
  // Prints why there is no relay and keeps it for a match that may go only through one.
  void NoRelay(const std::string& why);
  bool TakeRelayGrant(uint64_t now);
  bool AwaitRelayAddress(uint64_t now);
  void NetworkCheck();
  void AskService(uint64_t now, const std::string& method, const std::string& path, const std::string& body);
  bool TakeServiceAnswer(HttpAnswer& answer);
  bool HostFirstAnswer(uint64_t now, const HttpAnswer& answer);
  bool JoinerFirstAnswer(uint64_t now, const HttpAnswer& answer, std::string& error);
  bool Hold(uint64_t now);
  bool Introduced(uint64_t now);
  void TakeCandidates(const std::string& body);
  std::string CommonMembers() const;

  RelaySocket& socket_;
  Netplay::Settings settings_;
  ServiceIdentity identity_;
  std::string joinCode_;
  int32_t step_ = kIdle;
  LocalAddressList localAddresses_ = SystemLocalAddresses;

  StunClient stun_;
  BackgroundJob<std::vector<NetAddress>> stunJob_;
  uint64_t stunStartedAt_ = 0;
  bool networkCheckDone_ = false;

  bool relayAsked_ = false;
  bool relayTaken_ = false;
  std::string noRelay_;  // why there is no relay, as last printed
  uint64_t relayAskedAt_ = 0;
  uint64_t relayGrantedAt_ = 0;
  BackgroundJob<RelayGrant> relayJob_;

  portmap::ForwardJob forwardJob_;
  portmap::Mapping forward_;
  bool forwardTaken_ = false;

  BackgroundJob<HttpAnswer> serviceJob_;
  // The answer of a request whose thread could not start: it counts as unanswered.
  std::optional<HttpAnswer> unstartedAnswer_;
  uint64_t askedAt_ = 0;

  std::string matchCode_;
  std::string secret_;
  uint64_t codeAt_ = 0;
  std::string statusText_;
  std::string invitationState_;
  std::vector<NetAddress> candidates_;
  bool peerHeard_ = false;
  uint64_t joinedAt_ = 0;
  uint64_t joinNoticedAt_ = 0;
  uint64_t addressesCameAt_ = 0;
  uint64_t punchedCount_ = 0;
};

// A code as the service hands it out: six characters of "23456789ABCDEFGHJKMNPQRSTUVWXYZ".
bool IsServiceCode(const std::string& code);

}  // namespace port
