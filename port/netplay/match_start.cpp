/*
 * Brings two players from strangers to one common starting state over UDP. Begin opens the socket
 * and prepares the datagram this side repeats; after it, Waiting is called again and again,
 * advances the introduction and runs one pass for the host or the joiner. The joiner repeats a
 * Hello, the host checks it and answers with a Welcome, then sends its compressed board memories
 * in numbered chunks until they are acknowledged. Both passes share repeatDatagram_ (Hello or
 * Welcome) and chunksInOrder_, the length of the unbroken run of chunks that arrived. The joiner
 * is done when the board is unpacked, the host when the first Inputs datagram comes.
 */
#include "port/netplay/match_start.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/game_side/features.h"
#include "port/netplay/datagrams.h"
#include "port/netplay/match_end.h"
#include "port/netplay/own_addresses.h"
#include "port/netplay/service_introduction.h"
#include "port/netplay/shared_features.h"
#include "port/states/rollback.h"

namespace port {

namespace {

// Has no 0, 1, I, L or O, so a text with one of them is no code.
constexpr const char* kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
// Spacing in milliseconds of repeated Hellos, Welcomes and probes.
constexpr uint64_t kRepeatMs = 250;
constexpr uint64_t kChunkAckMs = 100;
constexpr uint64_t kChunkBurstMs = 40;
// With a burst every 40 ms at the soonest, at most 800 chunks go out in a second.
constexpr uint32_t kChunkBurst = 32;
// The host gives up a quiet joiner after 5 s and waits for the next; the joiner gives up a quiet
// host after 10 s and ends with an error.
constexpr uint64_t kJoinerSilentMs = 5000;
constexpr uint64_t kHostSilentMs = 10000;
constexpr uint64_t kNoWelcomeMs = 30000;
constexpr uint64_t kRelayedProbeMs = 3000;
// 16 MiB, the largest packed board a Welcome may announce; checked before the joiner allocates
// that much.
constexpr uint64_t kMostPacked = 16u << 20;

// An empty setting counts as off too.
bool ServiceOff(const std::string& service) { return service.empty() || service == "off"; }

// The six characters of a match code, or empty when the text is no code.
std::string CodeOf(const std::string& text) {
  // A dot or a colon marks an address, so it is ruled out before any character is dropped.
  if (text.find_first_of(".:") != std::string::npos) return {};
  std::string code;
  for (const char c : text) {
    // Separators are skipped and case is ignored: "abc-2 3d" gives "ABC23D".
    if (c == ' ' || c == '\t' || c == '-') continue;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    if (std::string_view(kCodeAlphabet).find(upper) == std::string_view::npos) return {};
    code.push_back(upper);
  }
  return code.size() == 6 ? code : std::string();
}

// Splits at the newline that ends each part. Empty parts are kept, since CheckHello reads an empty
// one as a missing disc; text after the last newline is dropped.
std::vector<std::string> PartsOf(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    parts.push_back(text.substr(at, nl - at));
  return parts;
}

// The reverse of PartsOf as long as no part contains a newline.
std::string BuildPartsText(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += part + "\n";
  return text;
}

// `who` has the disc and `other` lacks it; `otherOwn` is the possessive form of `other`.
std::string SecondDiscText(const std::string& who, const std::string& disc, const std::string& other,
                           const std::string& otherOwn) {
  return who + " has the second disc, " + disc + ", beside the game's and " + other +
         " doesn't. It adds to the game, so both need it, or neither: put a copy beside " + otherOwn +
         " disc, or take it away from the other.";
}

}  // namespace

// "ABC234" becomes "ABC-234", which CodeOf reads back; a text of another length comes back
// unchanged.
std::string ShownCode(const std::string& code) {
  if (code.size() != 6) return code;
  return code.substr(0, 3) + "-" + code.substr(3);
}

// The one receive buffer serves every pass, so a data pointer into it holds only until the next
// Receive.
MatchStart::MatchStart(MatchLink& link, const NetplaySettings& settings, Match& match)
    : link_(link), settings_(settings), match_(match), buffer_(kDatagramBuffer) {}

// Defined here, where ServiceIntroduction is a complete type, as deleting intro_ needs.
MatchStart::~MatchStart() = default;

// There is no introduction until Begin has got past its error returns, so this may be called after
// a failed Begin.
void MatchStart::FinishForward() {
  if (intro_) intro_->ForwardJob().Finish(intro_->Forward());
}

// The result points at serviceAddresses_ in this object, so it must not outlive it. `typed` means
// a joiner who gave an address and not a code.
RelayNotes::Ways MatchStart::Ways() const {
  RelayNotes::Ways ways;
  ways.typed = !settings_.host && joinCode_.empty();
  ways.serviceAddresses = &serviceAddresses_;
  ways.internetAddressKnown = intro_ && !intro_->Stun().SeenAs().empty();
  ways.forwardMade = intro_ && intro_->Forward().ok;
  return ways;
}

// Called once per joiner, at its first Hello. Packing the board here, and not at each repeat,
// keeps the announced sizes and the chunks cut from packedBoard_ in agreement. The fields must be
// pushed in the order TakeWelcome reads them.
void MatchStart::Welcome(NetGame& game) {
  std::vector<uint8_t> out = NewDatagram(NetKind::kWelcome);
  PushU16(out, kNetProtocol);
  PushU8(out, uint8_t(match_.Delay()));
  std::string features;
  for (const recomp::FeatureInfo& f : nemrecomp::FeatureList()) {
    // Only shared features with a nonzero value travel, each as "key=value,".
    if (NetShared(f.key, f.section) != 1) continue;
    const int value = game.Feature(f.key);
    if (value != 0) features += f.key + "=" + std::to_string(value) + ",";
  }
  PushString(out, features);
  const std::vector<uint8_t> board = game.BoardMemories();
  packedBoard_ = PackSaveMemory(board);
  boardSize_ = board.size();
  // Rounded up, so a last partial chunk counts: one byte more than two full chunks makes three.
  chunkCount_ = uint32_t((packedBoard_.size() + kStateChunkBytes - 1) / kStateChunkBytes);
  PushU32(out, uint32_t(boardSize_));
  PushU32(out, uint32_t(packedBoard_.size()));
  PushString(out, game.SetName());
  PushString(out, settings_.name);
  repeatDatagram_ = out;
}

// Must succeed before Waiting is called; on false, `error` holds the text to show. The game's
// identity is read first because both the Hello and the introduction carry it.
bool MatchStart::Begin(NetGame& game, std::string& error) {
  const bool host = settings_.host;
  // The joiner needs a known port on the host, so that one is fixed; for the joiner, port 0 lets
  // the system pick a free one.
  if (!link_.Socket().Open(host ? uint16_t(settings_.port) : 0, error)) return false;
  match_.Seat(host ? 0 : 1);
  buildSignature_ = game.BuildHash();
  gameId_ = game.GameId();
  title_ = game.GameName();
  std::fprintf(stderr, "online: %s %s, protocol %d, game signature %08x\n", gameId_.c_str(), kNetVersion, kNetProtocol,
               buildSignature_);
  std::fprintf(stderr, "online: the game's UDP socket: port %d, %s\n", int(link_.Socket().LocalPort()),
               link_.Socket().DualStack() ? "IPv6 with IPv4" : "IPv4");
  startedAt_ = link_.Now();
  std::vector<NetAddress> typed;
  if (host) {
    match_.StartAt(settings_.delay);
    ApplySharedFeatures(game, true, {});
    statusText_ = "Waiting for the other player (UDP port " + std::to_string(settings_.port) + ")";
  } else {
    // CheckHello reads these fields in this same order.
    std::vector<uint8_t> hello = NewDatagram(NetKind::kHello);
    PushU16(hello, kNetProtocol);
    PushString(hello, gameId_);
    PushU32(hello, buildSignature_);
    PushString(hello, kNetVersion);
    PushString(hello, settings_.name);
    PushString(hello, BuildPartsText(game.BuildParts()));
    repeatDatagram_ = hello;
    const std::string code = CodeOf(settings_.join);
    if (!code.empty()) {
      // Only the service can turn a code into addresses.
      if (ServiceOff(settings_.service)) {
        error = "Joining by a code needs the online service, which --net-service off turned off.";
        return false;
      }
      joinCode_ = code;
      statusText_ = "Joining match " + ShownCode(code);
    } else {
      std::string name;
      int port = settings_.port;
      UdpSocket::Split(settings_.join, name, port);
      NetAddress address;
      if (!UdpSocket::Resolve(name, uint16_t(port), address, error, false)) return false;
      typed = {address};
      typedPort_ = port;
      statusText_ = "Joining " + name + " (UDP port " + std::to_string(port) + ")";
    }
  }
  // A host with a service, or a joiner by a code, starts at the introduction's first step.
  intro_ = std::make_unique<ServiceIntroduction>(link_.Socket(), settings_,
                                                 ServiceIdentity{gameId_, title_, buildSignature_}, joinCode_);
  // Set before the step and the candidates are copied below, so that a typed address is already
  // among those the first pass tries. For a host or a code it is empty.
  intro_->Candidates() = typed;
  introStep_ = intro_->CurrentStep();
  candidates_ = intro_->Candidates();
  if (introStep_ == ServiceIntroduction::kAsk) intro_->StartJobs(startedAt_, forwardOptions_);
  std::fprintf(stderr, "online: %s\n", statusText_.c_str());
  return true;
}

// Copies the introduction's progress into the members the passes read. Comparing the new step with
// introStep_ makes the work of entering a step happen once, not on each pass.
void MatchStart::FollowIntroduction() {
  const int32_t step = intro_->CurrentStep();
  if (step == ServiceIntroduction::kIntroduced && introStep_ != step) {
    serviceAddresses_ = intro_->Candidates();
    // The joiner's limits count from the moment it learned where the host is.
    if (!settings_.host) startedAt_ = intro_->AddressesCameAt();
  }
  // Only as the code comes: a line the wait set since (a player who could not join) stays.
  if (step == ServiceIntroduction::kHolding && introStep_ != step && !intro_->StatusText().empty())
    statusText_ = intro_->StatusText();
  // Must come after both tests above, which need the previous step.
  introStep_ = step;
  candidates_ = intro_->Candidates();
  joinedAt_ = intro_->JoinedAt();
  natVerdict_ = intro_->Stun().NatVerdict();
  matchCode_ = intro_->MatchCode();
}

// Without an introduction there is nothing that could fail. Its state is copied even when it
// fails, so the caller's error handling sees the latest.
bool MatchStart::Introduce(uint64_t now, std::string& error) {
  if (!intro_) return true;
  intro_->SetPeerHeard(peerHeard_);
  const bool going = intro_->Introduce(now, error);
  FollowIntroduction();
  return going;
}

// True means the datagram belonged to the introduction and the caller must not look at it further.
bool MatchStart::TakeStun(const uint8_t* data, size_t size, const NetAddress& from) {
  return intro_ && intro_->TakeStun(data, size, from, link_.Now());
}

// A probe came through to the joiner: the Hello goes back to that address at once and does not
// wait for the next repeat.
void MatchStart::Punched(const NetAddress& from) {
  if (!intro_ || !intro_->Punched(from, welcomeTaken_)) return;
  candidates_ = intro_->Candidates();
  link_.SendTo(from, repeatDatagram_);
}

// Takes over the renewed step directly, so that a step reached again from there counts as newly
// entered in FollowIntroduction.
void MatchStart::Renew() {
  if (!intro_) return;
  intro_->Renew();
  introStep_ = intro_->CurrentStep();
}

// Tells only of this side's relay, and only while its allocation stands.
std::string MatchStart::Way(const NetAddress& from) const {
  const bool relayed =
      link_.Socket().Client().CurrentState() == RelayClient::kAllocated && link_.Socket().HeardThrough(from);
  return relayed ? "through this side's relay" : "directly";
}

// One pass: 0 to go on waiting, 1 when the match can begin, -1 when joining failed, with the
// reason in `error`.
int MatchStart::Waiting(NetGame& game, uint64_t now, std::string& error) {
  if (!Introduce(now, error)) return -1;
  if (settings_.host) return HostPass(game, now, error);
  // At any other step the joiner sends no Hello yet. The socket is still drained, because the
  // introduction may need the STUN answers to go on; other datagrams are dropped.
  if (introStep_ != 0 && introStep_ != 4) {
    NetAddress from;
    for (long n; (n = link_.Socket().Receive(buffer_.data(), buffer_.size(), from)) >= 0;)
      TakeStun(buffer_.data(), size_t(n), from);
    return 0;
  }
  return JoinerPass(game, now, error);
}

// Empty when the player may join, else the reason to send back. Protocol, version and game are
// compared before the build, so the broadest difference is the one named. `name` is filled even on
// a refusal, and text from the other side is cleaned before it is shown.
std::string MatchStart::CheckHello(NetGame& game, const uint8_t* data, size_t size, std::string& name) const {
  ReadString r(data, size);
  const int protocol = r.U16();
  const std::string id = r.String();
  const uint32_t signature = r.U32();
  const std::string version = r.String();
  name = r.String();
  const std::string partsText = r.String();
  if (protocol != kNetProtocol) return "The two copies of the game are different versions: update both.";
  if (version != kNetVersion)
    return "The other player has version " + CleanText(version, 40) + " and this one " + kNetVersion +
           ": both need the same version.";
  if (id != gameId_) return "The other player started " + CleanText(id, 40) + ", this side " + gameId_ + ".";
  // Equal signatures settle it; the parts only serve to explain a difference.
  if (signature == buildSignature_) return {};
  const std::vector<std::string> theirs = PartsOf(partsText);
  const std::vector<std::string> ours = game.BuildParts();
  const std::string builds = "The two copies of the game are different builds: use the same release on both.";
  // Past this line both lists have the same length and differ somewhere, which is what ends the
  // search below within bounds.
  if (theirs.empty() || theirs.size() != ours.size() || theirs == ours) return builds;
  size_t i = 0;
  while (theirs[i] == ours[i]) ++i;
  const std::string& h = ours[i];
  const std::string j = CleanText(theirs[i], 200);
  // The first part describes the game's disc; a difference in a later one is told as the second
  // disc. With ours {"A", ""} and theirs {"A", "B"}, i is 1, h is empty and the joiner is named as
  // the one who has it.
  if (i == 0)
    return "The two players have different discs of the game: the host " + h + ", the joining player " + j +
           ". Both need the same one.";
  if (!h.empty() && !j.empty())
    return "The two players have different second discs: the host " + h + ", the joining player " + j +
           ". Both need the same one.";
  if (!h.empty()) return SecondDiscText("The host", h, "the joining player", "the joining player's");
  return SecondDiscText("The joining player", j, "the host", "the host's");
}

// Returns 0 or 1, never -1: a joiner who fails or leaves only sends the host back to waiting.
int MatchStart::HostPass(NetGame& game, uint64_t now, std::string& error) {
  (void)error;
  NetAddress from;
  for (long got; (got = link_.Socket().Receive(buffer_.data(), buffer_.size(), from)) >= 0;) {
    const uint8_t* data = buffer_.data();
    const size_t n = size_t(got);
    if (TakeStun(data, n, from) || !IsNetDatagram(data, n)) continue;
    // The link keeps the last peer's address after that peer left, so peerHeard_ has to be asked
    // too.
    const bool fromPeer = peerHeard_ && from == link_.Peer();
    const NetKind kind = NetKind(data[4]);
    if (kind == NetKind::kHello) {
      // One joiner at a time: while one is here, Hellos from others go unanswered.
      if (peerHeard_ && !fromPeer) continue;
      std::string name;
      const std::string reason = CheckHello(game, data, n, name);
      if (!reason.empty()) {
        std::vector<uint8_t> stop = NewDatagram(NetKind::kStop);
        PushString(stop, reason);
        // Sent straight to the sender, who does not become the link's peer.
        link_.Socket().Send(from, stop.data(), stop.size());
        // Once per sender and reason: a stream of junk would otherwise print one line a datagram.
        if (from != turnedAway_ || reason != turnedAwayReason_)
          std::fprintf(stderr, "online: turned away a player: %s\n", reason.c_str());
        turnedAway_ = from;
        turnedAwayReason_ = reason;
        continue;
      }
      // Only the first Hello packs the board and resets the chunk count. A repeated one, sent
      // because the Welcome has not arrived, just gets the same Welcome again.
      if (!peerHeard_) {
        link_.SetPeer(from);
        peerHeard_ = true;
        match_.PeerNamed(name);
        chunksInOrder_ = 0;
        Welcome(game);
        std::fprintf(stderr, "online: the other player is here (heard %s)\n", Way(from).c_str());
      }
      link_.Heard(now);
      link_.SendTo(link_.Peer(), repeatDatagram_);
      lastSent_ = now;
      continue;
    }
    if (!fromPeer) continue;
    switch (kind) {
      // The joiner sends inputs once it has the whole board, so this stands for the last
      // acknowledgement. The datagram is handed on so that its inputs are not lost.
      case NetKind::kInputs:
        match_.TakeInMatch(data, n);
        return 1;
      case NetKind::kChunkAck: {
        uint32_t acked = 0;
        // Little-endian after the five header bytes, absent bytes counting as zero: 2C 01 00 00
        // gives 300.
        for (size_t i = 0; i < 4 && 5 + i < n; ++i) acked |= uint32_t(data[5 + i]) << (8 * i);
        // A late acknowledgement can't take the count back, nor a wrong one push it past the end:
        // with 10 chunks and 7 acknowledged, 5 leaves 7 and 99 gives 10.
        chunksInOrder_ = std::max(chunksInOrder_, std::min(acked, chunkCount_));
        link_.Heard(now);
        break;
      }
      case NetKind::kLeave:
        peerHeard_ = false;
        chunksInOrder_ = 0;
        break;
      // The joiner repeats its Stop; after the first, peerHeard_ is false and the copies are
      // dropped by the peer test above.
      case NetKind::kStop: {
        peerHeard_ = false;
        chunksInOrder_ = 0;
        ReadString r(data, n);
        std::string reason = CleanText(r.String(), MatchEnd::kReasonLimit);
        if (!r.ok) reason.clear();
        std::fprintf(stderr, "online: a player could not join: %s\n", reason.c_str());
        statusText_ = "A player could not join. " + reason;
        break;
      }
      default:
        break;
    }
  }
  if (peerHeard_) {
    if (now - link_.LastHeard() > kJoinerSilentMs) {
      std::fprintf(stderr, "online: the other player went quiet before the match began\n");
      peerHeard_ = false;
      chunksInOrder_ = 0;
    } else {
      // An acknowledged chunk proves the Welcome arrived, so its repeats end there.
      if (now - lastSent_ > kRepeatMs && chunksInOrder_ == 0) {
        link_.SendTo(link_.Peer(), repeatDatagram_);
        lastSent_ = now;
      }
      // Each burst starts at the first chunk missing on the other side, so lost ones go again
      // without a list of them: with 40 of 100 acknowledged, chunks 40 to 71 are sent.
      if (chunksInOrder_ < chunkCount_ && now - lastChunkSend_ > kChunkBurstMs) {
        for (uint32_t i = chunksInOrder_; i < chunksInOrder_ + kChunkBurst && i < chunkCount_; ++i) {
          const size_t at = size_t(i) * kStateChunkBytes;
          // The last chunk may be shorter than the rest.
          const size_t length = std::min(kStateChunkBytes, packedBoard_.size() - at);
          std::vector<uint8_t> chunk = NewDatagram(NetKind::kStateChunk);
          PushU32(chunk, i);
          PushU16(chunk, uint16_t(length));
          chunk.insert(chunk.end(), packedBoard_.begin() + long(at), packedBoard_.begin() + long(at + length));
          link_.SendTo(link_.Peer(), chunk);
        }
        lastChunkSend_ = now;
      }
      return 0;
    }
  }
  // Reached only with no joiner present. Probes to the candidates open the way through this side's
  // router for their Hellos; 3 s after joinedAt_ they also go by the relay, in case the direct way
  // stays shut.
  if (!candidates_.empty() && now - lastProbe_ > kRepeatMs) {
    const std::vector<uint8_t> probe = NewDatagram(NetKind::kProbe);
    for (const NetAddress& a : candidates_) {
      link_.SendTo(a, probe);
      if (joinedAt_ != 0 && now - joinedAt_ > kRelayedProbeMs)
        link_.Socket().SendRelayed(a, probe.data(), probe.size());
    }
    lastProbe_ = now;
  }
  return 0;
}

// Before the Welcome it repeats the Hello to the candidates, after it the acknowledgement to the
// host; then it handles what has arrived. Returns as Waiting does.
int MatchStart::JoinerPass(NetGame& game, uint64_t now, std::string& error) {
  if (welcomeTaken_) {
    if (now - link_.LastHeard() > kHostSilentMs) {
      error = "Lost the connection to the host.";
      return -1;
    }
    // Sent even when no new chunk came: it replaces a lost acknowledgement and keeps the host from
    // taking this side for silent.
    if (now - lastSent_ > kChunkAckMs) {
      std::vector<uint8_t> ack = NewDatagram(NetKind::kChunkAck);
      PushU32(ack, chunksInOrder_);
      link_.SendTo(link_.Peer(), ack);
      lastSent_ = now;
    }
  } else {
    // For a joiner by code, FollowIntroduction moves startedAt_ to the arrival of the addresses,
    // so time spent at the service doesn't count.
    if (now - startedAt_ > kNoWelcomeMs) {
      const bool allocated = link_.Socket().Client().CurrentState() == RelayClient::kAllocated;
      std::fprintf(stderr, "online: nothing came from %s in 30 seconds%s\n",
                   DescribeAddresses(candidates_, "the host's").c_str(),
                   allocated ? ", nor through this side's relay" : "");
      if (!joinCode_.empty()) {
        error = "The host of match " + ShownCode(joinCode_) +
                " did not answer over UDP. Check that the host is still waiting.";
        // Any verdict other than 1 or 0 adds no advice.
        if (natVerdict_ == 1)
          error += "\n\nThis network looks strict: its router gives each place it sends to a port of its own (a "
                   "symmetric or carrier-grade NAT), so most direct connections can't be made from it. Try another "
                   "network, such as a phone's hotspot.";
        else if (natVerdict_ == 0)
          error += "\n\nThis network looks fine for online play, so the host's network may be the one blocking it.";
      } else {
        error = "The host did not answer. Is it waiting, and can this machine reach it on UDP port " +
                std::to_string(typedPort_) + "?";
      }
      return -1;
    }
    if (now - lastSent_ > kRepeatMs) {
      // Any of the addresses may be the one that reaches the host, so all are tried each time.
      for (const NetAddress& a : candidates_) link_.SendTo(a, repeatDatagram_);
      lastSent_ = now;
    }
  }
  NetAddress from;
  for (long got; (got = link_.Socket().Receive(buffer_.data(), buffer_.size(), from)) >= 0;) {
    const uint8_t* data = buffer_.data();
    const size_t n = size_t(got);
    if (TakeStun(data, n, from) || !IsNetDatagram(data, n)) continue;
    // Only the host may welcome or turn away this player: an address it tried, or one that punched
    // through to it.
    const bool candidate = std::find(candidates_.begin(), candidates_.end(), from) != candidates_.end();
    switch (NetKind(data[4])) {
      case NetKind::kProbe:
        Punched(from);
        break;
      case NetKind::kWelcome:
        // The host repeats its Welcome; taking a second one would throw away the chunks already
        // received.
        if (welcomeTaken_ || !candidate) break;
        if (!TakeWelcome(game, data, n, from, now, error)) return -1;
        break;
      case NetKind::kStateChunk:
        if (welcomeTaken_ && from == link_.Peer()) {
          const int result = TakeStateChunk(game, data, n, now, error);
          if (result != 0) return result;
        }
        break;
      case NetKind::kStop: {
        if (!candidate) break;
        ReadString r(data, n);
        const std::string reason = CleanText(r.String(), MatchEnd::kReasonLimit);
        // Joining ends either way; a reason that was cut short leaves the error empty.
        error = r.ok ? reason : std::string();
        return -1;
      }
      default:
        break;
    }
  }
  return 0;
}

// Takes over the host's delay, features and sizes, and readies the buffers for the chunks. False
// ends the joining with `error` set.
bool MatchStart::TakeWelcome(NetGame& game, const uint8_t* data, size_t size, const NetAddress& from, uint64_t now,
                          std::string& error) {
  link_.SetPeer(from);
  link_.Heard(now);
  std::fprintf(stderr, "online: the host's welcome came %s\n", Way(from).c_str());
  ReadString r(data, size);
  const int protocol = r.U16();
  // Five bytes are the bare header, with no protocol number to read; that counts as a different
  // version.
  if (size == 5 || protocol != kNetProtocol) {
    error = "The two copies of the game are different versions: update both.";
    return false;
  }
  match_.StartAt(std::min<int>(r.U8(), 8));
  std::map<std::string, int> features;
  const std::string text = r.String();
  size_t at = 0;
  // "a=1,b=2," gives the pieces "a=1", "b=2" and an empty one, which has no equals sign and is
  // skipped. `at` may equal the size, where substr still allows an empty result.
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string piece = text.substr(at, comma - at);
    const size_t equals = piece.find('=');
    if (equals != std::string::npos) {
      // As atoi reads it, but a number past an int saturates instead of being undefined.
      const long long v = std::strtoll(piece.c_str() + equals + 1, nullptr, 10);
      features[piece.substr(0, equals)] = int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    }
    at = comma + 1;
  }
  ApplySharedFeatures(game, false, features);
  const std::string cannot = game.CannotFollow(features);
  if (!cannot.empty()) {
    std::vector<uint8_t> stop = NewDatagram(NetKind::kStop);
    PushString(stop, "The other player's game can't play the match as yours is set: " + cannot);
    // Nobody acknowledges a Stop and this side quits right after, so three copies go out against
    // loss.
    for (int i = 0; i < 3; ++i) link_.Socket().Send(link_.Peer(), stop.data(), stop.size());
    error = cannot;
    return false;
  }
  const uint32_t size1 = r.U32();
  const uint32_t packed = r.U32();
  const bool sizesRead = r.ok;
  // The board size must be this side's own: the joiner's game refuses any other, so nothing of a
  // size the host names is allocated before it is known to fit.
  const std::vector<uint8_t> own = game.BoardMemories();
  if (!sizesRead || size1 == 0 || packed < 1 || packed > kMostPacked || size1 != own.size()) {
    error = "The host's welcome did not make sense.";
    return false;
  }
  boardSize_ = size1;
  packedBoard_.assign(packed, 0);
  const std::string setName = r.String();
  match_.PeerNamed(r.String());
  if (!r.ok) {
    error = "The host's welcome did not make sense.";
    return false;
  }
  if (setName != game.SetName())
    std::fprintf(stderr, "online: playing the host's set, %s\n", CleanText(setName, 200).c_str());
  // The same rounding as in Welcome, so both sides count the same chunks.
  chunkCount_ = uint32_t((packed + kStateChunkBytes - 1) / kStateChunkBytes);
  chunkBits_.assign(chunkCount_, false);
  chunksInOrder_ = 0;
  welcomeTaken_ = true;
  // Makes the first acknowledgement due in the next pass.
  lastSent_ = 0;
  return true;
}

// 0 while chunks are missing, 1 when the game has taken the board, -1 on failure. Chunks may come
// in any order or twice; a repeated one just writes its place again.
int MatchStart::TakeStateChunk(NetGame& game, const uint8_t* data, size_t size, uint64_t now, std::string& error) {
  link_.Heard(now);
  ReadString r(data, size);
  const uint32_t index = r.U32();
  const uint16_t length = r.U16();
  // The chunk's bytes follow 5 header, 4 index and 2 length bytes. r.ok is tested first so that
  // size - 11 can't wrap, and the end is worked out in 64 bits so that it can't overflow.
  if (r.ok && index < chunkCount_ && size - 11 >= length &&
      uint64_t(index) * kStateChunkBytes + length <= packedBoard_.size()) {
    std::copy(data + 11, data + 11 + length, packedBoard_.begin() + long(size_t(index) * kStateChunkBytes));
    chunkBits_[index] = true;
    while (chunksInOrder_ < chunkCount_ && chunkBits_[chunksInOrder_]) ++chunksInOrder_;
  }
  // Chunks 0, 1 and 3 make a run of 2; when 2 arrives, the run jumps to 4.
  if (chunksInOrder_ < chunkCount_) return 0;
  std::vector<uint8_t> board(boardSize_);
  uLongf unpacked = uLongf(boardSize_);
  // uncompress takes the room available in `unpacked` and leaves the size written there, so a
  // result that is too long or too short is refused.
  if (uncompress(board.data(), &unpacked, packedBoard_.data(), uLong(packedBoard_.size())) != Z_OK ||
      unpacked != boardSize_) {
    error = "The host's game did not come whole.";
    return -1;
  }
  if (!game.TakeBoardMemories(board)) {
    error = "The host's board settings did not fit this game.";
    return -1;
  }
  return 1;
}

}  // namespace port
