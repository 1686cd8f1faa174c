// The road into a match: the game's socket, the --join text as a code or an address, the online
// service's introduction with its jobs, the joiner's Hello and the host's check of it, the Welcome
// with the host's shared features, and the transfer of the host's board memories in chunks.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "port/netplay/netplay.h"
#include "port/netplay/own_addresses.h"
#include "port/netplay/service_introduction.h"
#include "port/netplay/shared_features.h"
#include "port/states/rollback.h"

namespace port {

namespace {

// Digits 0 and 1 and letters I, L and O are left out, so a text holding one of them is no code to
// CodeOf.
constexpr const char* kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
// Both sides repeat at this pace what a lost datagram would otherwise hold up: the host its
// welcome and probes, the joiner its Hello.
constexpr uint64_t kRepeatMs = 250;
constexpr uint64_t kChunkAckMs = 100;
constexpr uint64_t kChunkBurstMs = 40;
// At most 32 chunks go out per burst, with more than 40 ms between bursts, so a large board
// doesn't flood the path.
constexpr uint32_t kChunkBurst = 32;
// The joiner acknowledges about every 100 ms once welcomed, so five seconds of silence means many
// lost datagrams in a row, not a slow one.
constexpr uint64_t kJoinerSilentMs = 5000;
constexpr uint64_t kHostSilentMs = 10000;
constexpr uint64_t kNoWelcomeMs = 30000;
constexpr uint64_t kRelayedProbeMs = 3000;
// 16 MiB, the upper bound TakeWelcome puts on the packed size a host names before it allocates
// that much.
constexpr uint64_t kMostPacked = 16u << 20;

bool ServiceOff(const std::string& service) { return service.empty() || service == "off"; }

// The six characters of a match code, or empty when the text is no code.
std::string CodeOf(const std::string& text) {
  // A dot or colon marks an address. Otherwise blanks and dashes are dropped and letters raised:
  // "abc-234" gives "ABC234", while "abc-23" has five characters left and gives an empty string.
  if (text.find_first_of(".:") != std::string::npos) return {};
  std::string code;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '-') continue;
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    if (std::string_view(kCodeAlphabet).find(upper) == std::string_view::npos) return {};
    code.push_back(upper);
  }
  return code.size() == 6 ? code : std::string();
}

std::string Frames(int delay) { return std::to_string(delay) + (delay == 1 ? " frame" : " frames"); }

// Takes the parts back out of BuildPartsText's form. Text after the last newline is dropped, and
// empty parts are kept: "A\n\n" gives "A" and "". CheckHello needs the empty one, which stands for
// a disc that side doesn't have.
std::vector<std::string> PartsOf(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) parts.push_back(text.substr(at, nl - at));
  return parts;
}

// Each part gets its own newline, the last one too, so an empty last part survives the trip
// through PartsOf.
std::string BuildPartsText(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += part + "\n";
  return text;
}

std::string SecondDiscText(const std::string& who, const std::string& disc, const std::string& other,
                           const std::string& otherOwn) {
  return who + " has the second disc, " + disc + ", beside the game's and " + other +
         " doesn't. It adds to the game, so both need it, or neither: put a copy beside " + otherOwn +
         " disc, or take it away from the other.";
}

}  // namespace

// "ABC234" is shown as "ABC-234". CodeOf skips the dash, so the shown form can be typed back. A
// text of another length comes back unchanged.
std::string ShownCode(const std::string& code) {
  if (code.size() != 6) return code;
  return code.substr(0, 3) + "-" + code.substr(3);
}

// Opens the socket and prepares either side's first step without waiting for anyone; Waiting does
// the rest, pass by pass. On false, `error` holds the reason and the match can't be polled, as the
// introduction may not exist yet.
bool Netplay::Begin(NetGame& game, std::string& error) {
  const bool host = settings.host;
  // The host binds the port it was given, since a joiner may type it; the joiner passes 0 and lets
  // the system pick one.
  if (!socket.Open(host ? uint16_t(settings.port) : 0, error)) return false;
  ownSlot = host ? 0 : 1;
  peerSlot = host ? 1 : 0;
  buildSignature = game.BuildHash();
  gameId = game.GameId();
  title = game.GameName();
  std::fprintf(stderr, "online: %s %s, protocol %d, game signature %08x\n", gameId.c_str(), kNetVersion, kNetProtocol,
               buildSignature);
  std::fprintf(stderr, "online: the game's UDP socket: port %d, %s\n", int(socket.LocalPort()),
               socket.DualStack() ? "IPv6 with IPv4" : "IPv4");
  startedAt = clock.Milliseconds();
  std::vector<NetAddress> typed;
  if (host) {
    // The host's own delay and features hold from the start. The joiner sets both later, from the
    // welcome.
    StartAt(settings.delay);
    ApplySharedFeatures(game, true, {});
    statusText = "Waiting for the other player (UDP port " + std::to_string(settings.port) + ")";
  } else {
    // The order of these fields is the wire format that CheckHello reads back: protocol, game id,
    // signature, version, name, parts. A change here needs the same change there.
    std::vector<uint8_t> hello = NewDatagram(NetKind::kHello);
    PushU16(hello, kNetProtocol);
    PushString(hello, gameId);
    PushU32(hello, buildSignature);
    PushString(hello, kNetVersion);
    PushString(hello, settings.name);
    PushString(hello, BuildPartsText(game.BuildParts()));
    // Kept whole because JoinerPass repeats it to each candidate address until a welcome comes,
    // and Punched sends it at once to a newly opened one.
    repeatDatagram = hello;
    const std::string code = CodeOf(settings.join);
    // A code says nothing about where the host is, so it needs the service; a typed address is
    // resolved here and works without one.
    if (!code.empty()) {
      if (ServiceOff(settings.service)) {
        error = "Joining by a code needs the online service, which --net-service off turned off.";
        return false;
      }
      joinCode = code;
      statusText = "Joining match " + ShownCode(code);
    } else {
      std::string name;
      // Starts as the settings' port, which stays in force when the typed address names none.
      int port = settings.port;
      UdpSocket::Split(settings.join, name, port);
      NetAddress address;
      if (!UdpSocket::Resolve(name, uint16_t(port), address, error, false)) return false;
      typed = {address};
      typedPort = port;
      statusText = "Joining " + name + " (UDP port " + std::to_string(port) + ")";
    }
  }
  // A host with a service, or a joiner by a code, starts at the introduction's first step.
  intro = std::make_unique<ServiceIntroduction>(socket, settings, ServiceIdentity{gameId, title, buildSignature},
                                                joinCode);
  // Empty for a host or a joiner by code, whose addresses come from the service later.
  intro->Candidates() = typed;
  introStep = intro->CurrentStep();
  candidates = intro->Candidates();
  if (introStep == ServiceIntroduction::kAsk) intro->StartJobs(startedAt, forwardOptions);
  std::fprintf(stderr, "online: %s\n", statusText.c_str());
  return true;
}

// Copies the introduction's state into this object's own members after each pass. The steps are
// compared with the previous introStep, so what belongs to a change of step happens once and not
// on every pass.
void Netplay::FollowIntroduction() {
  const int32_t step = intro->CurrentStep();
  if (step == ServiceIntroduction::kIntroduced && introStep != step) {
    serviceAddresses = intro->Candidates();
    // The joiner's limits count from the moment it learned where the host is.
    if (!settings.host) startedAt = intro->AddressesCameAt();
  }
  // Only as the code comes: a line the wait set since (a player who could not join) stays.
  if (step == ServiceIntroduction::kHolding && introStep != step && !intro->StatusText().empty())
    statusText = intro->StatusText();
  // Must stay below both comparisons above, which need the old step to see a change.
  introStep = step;
  candidates = intro->Candidates();
  joinedAt = intro->JoinedAt();
  natVerdict = intro->Stun().NatVerdict();
  matchCode = intro->MatchCode();
}

// One pass of the introduction. The copy is taken even when the pass fails, so the members match
// the introduction's last state when the caller gives up.
bool Netplay::Introduce(uint64_t now, std::string& error) {
  if (!intro) return true;
  intro->SetPeerHeard(peerHeard);
  const bool going = intro->Introduce(now, error);
  FollowIntroduction();
  return going;
}

// True means the datagram belonged to the introduction, and the receive loops then skip it. STUN
// answers and game datagrams share one socket.
bool Netplay::TakeStun(const uint8_t* data, size_t size, const NetAddress& from) {
  return intro && intro->TakeStun(data, size, from, clock.Milliseconds());
}

// Called when a probe reaches the joiner. If the introduction accepts the sender, the candidates
// are copied again, since JoinerPass takes a welcome from those addresses alone, and the Hello
// goes out now instead of at the next repeat.
void Netplay::Punched(const NetAddress& from) {
  if (!intro || !intro->Punched(from, welcomeTaken)) return;
  candidates = intro->Candidates();
  SendTo(from, repeatDatagram);
}

// The step is copied here at once, so FollowIntroduction compares the next pass with the renewed
// step and not with the one before it.
void Netplay::Renew() {
  if (!intro) return;
  intro->Renew();
  introStep = intro->CurrentStep();
}

std::string Netplay::Way(const NetAddress& from) const {
  const bool relayed = socket.Client().CurrentState() == RelayClient::kAllocated && socket.HeardThrough(from);
  return relayed ? "through this side's relay" : "directly";
}

// The common end of both roads: the host comes here on the joiner's first inputs, the joiner once
// the board is in place. BeginSet clears the tally, so a match starts at 0-0.
void Netplay::MatchOn(NetGame& game, uint64_t now) {
  lastHeard = now;
  BeginSet(game);
  std::fprintf(stderr, "online: the match is on: you are player %d (%s of delay)\n", ownSlot + 1,
               Frames(delay).c_str());
  SayReached();
}

// One pass of the wait, to be called again while it returns 0; 1 means the match is on and -1 that
// it failed, with the reason in `error`.
int Netplay::Waiting(NetGame& game, std::string& error) {
  Pump();
  const uint64_t now = clock.Milliseconds();
  if (!Introduce(now, error)) return -1;
  if (settings.host) return HostPass(game, now, error);
  // At the other steps the joiner has no host to talk to yet. The socket is still drained so that
  // STUN answers reach the introduction; other datagrams are dropped.
  if (introStep != 0 && introStep != 4) {
    NetAddress from;
    for (long n; (n = socket.Receive(buffer_.data(), buffer_.size(), from)) >= 0;)
      TakeStun(buffer_.data(), size_t(n), from);
    return 0;
  }
  return JoinerPass(game, now, error);
}

// Gives the reason to turn a joiner away, or an empty string to accept. The checks run from the
// broadest to the narrowest, so the player reads the most basic cause. `name` is filled either
// way.
std::string Netplay::CheckHello(NetGame& game, const uint8_t* data, size_t size, std::string& name) const {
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
  if (id != gameId) return "The other player started " + CleanText(id, 40) + ", this side " + gameId + ".";
  // Equal signatures settle it; the parts only serve to explain a difference.
  if (signature == buildSignature) return {};
  const std::vector<std::string> theirs = PartsOf(partsText);
  const std::vector<std::string> ours = game.BuildParts();
  const std::string builds = "The two copies of the game are different builds: use the same release on both.";
  // Here the lists can't name the difference. Passing this test also means that they are equally
  // long and not equal, so the search below stops inside both.
  if (theirs.empty() || theirs.size() != ours.size() || theirs == ours) return builds;
  size_t i = 0;
  while (theirs[i] == ours[i]) ++i;
  const std::string& h = ours[i];
  const std::string j = CleanText(theirs[i], 200);
  // The first part is the game's own disc, which both sides have; a later one may be empty. With
  // ours {"A", ""} and theirs {"A", "B"} the search stops at 1, and the text says that the joining
  // player has the second disc B.
  if (i == 0)
    return "The two players have different discs of the game: the host " + h + ", the joining player " + j +
           ". Both need the same one.";
  if (!h.empty() && !j.empty())
    return "The two players have different second discs: the host " + h + ", the joining player " + j +
           ". Both need the same one.";
  if (!h.empty()) return SecondDiscText("The host", h, "the joining player", "the joining player's");
  return SecondDiscText("The joining player", j, "the host", "the host's");
}

// Empties the socket first and looks at the timers after, so a datagram already waiting counts
// before the joiner is judged silent. Until the joiner's inputs arrive it returns 0, whatever goes
// wrong with a joiner.
int Netplay::HostPass(NetGame& game, uint64_t now, std::string& error) {
  (void)error;
  NetAddress from;
  for (long got; (got = socket.Receive(buffer_.data(), buffer_.size(), from)) >= 0;) {
    const uint8_t* data = buffer_.data();
    const size_t n = size_t(got);
    if (TakeStun(data, n, from) || !IsNetDatagram(data, n)) continue;
    const bool fromPeer = peerHeard && from == peer;
    const NetKind kind = NetKind(data[4]);
    if (kind == NetKind::kHello) {
      // One player at a time: while one is held, a Hello from another address gets no answer.
      if (peerHeard && !fromPeer) continue;
      std::string name;
      const std::string reason = CheckHello(game, data, n, name);
      if (!reason.empty()) {
        // The reason goes straight to the sender, who doesn't become the peer, so the host stays
        // open for the next player.
        std::vector<uint8_t> stop = NewDatagram(NetKind::kStop);
        PushString(stop, reason);
        socket.Send(from, stop.data(), stop.size());
        std::fprintf(stderr, "online: turned away a player: %s\n", reason.c_str());
        continue;
      }
      // Set up once per joiner. A repeated Hello from the same address means the welcome may be
      // lost, so it only gets the datagram again and the transfer keeps its progress.
      if (!peerHeard) {
        peer = from;
        peerHeard = true;
        peerName = name;
        chunksInOrder = 0;
        Welcome(game);
        std::fprintf(stderr, "online: the other player is here (heard %s)\n", Way(from).c_str());
      }
      lastHeard = now;
      SendTo(peer, repeatDatagram);
      lastSent = now;
      continue;
    }
    // Past the Hello, datagrams count from the held player alone; a stranger can't acknowledge
    // chunks or end the wait.
    if (!fromPeer) continue;
    switch (kind) {
      // The joiner reaches its own match start after unpacking the board, so its first inputs also
      // tell that the transfer is complete, even if the last acknowledgement was lost.
      case NetKind::kInputs:
        Take(data, n);
        MatchOn(game, now);
        return 1;
      case NetKind::kChunkAck: {
        uint32_t acked = 0;
        // The count is little-endian from byte 5, and bytes that didn't come count as 0: 2C 01 00
        // 00 is 300.
        for (size_t i = 0; i < 4 && 5 + i < n; ++i) acked |= uint32_t(data[5 + i]) << (8 * i);
        // Datagrams can arrive late or out of order, so the count doesn't go back and can't pass
        // the end. With 40 chunks and 20 in order, an acknowledged 12 leaves 20 and a 99 gives 40.
        chunksInOrder = std::max(chunksInOrder, std::min(acked, chunkCount));
        lastHeard = now;
        break;
      }
      // Frees the place; the host goes on waiting, and the next joiner's transfer starts from
      // chunk 0.
      case NetKind::kLeave:
        peerHeard = false;
        chunksInOrder = 0;
        break;
      case NetKind::kStop: {
        peerHeard = false;
        chunksInOrder = 0;
        ReadString r(data, n);
        std::string reason = CleanText(r.String(), kStopReasonLimit);
        if (!r.ok) reason.clear();
        std::fprintf(stderr, "online: a player could not join: %s\n", reason.c_str());
        statusText = "A player could not join. " + reason;
        break;
      }
      default:
        break;
    }
  }
  if (peerHeard) {
    if (now - lastHeard > kJoinerSilentMs) {
      std::fprintf(stderr, "online: the other player went quiet before the match began\n");
      peerHeard = false;
      chunksInOrder = 0;
    } else {
      // The first acknowledged chunk proves that the welcome arrived, so its repeats end there.
      if (now - lastSent > kRepeatMs && chunksInOrder == 0) {
        SendTo(peer, repeatDatagram);
        lastSent = now;
      }
      // Each burst starts again at the first chunk not yet acknowledged in order, which resends
      // lost ones without a list of them. With 64 of 80 in order, it sends 64 to 79.
      if (chunksInOrder < chunkCount && now - lastChunkSend > kChunkBurstMs) {
        for (uint32_t i = chunksInOrder; i < chunksInOrder + kChunkBurst && i < chunkCount; ++i) {
          const size_t at = size_t(i) * kStateChunkBytes;
          // The last chunk carries what is left and may be shorter.
          const size_t length = std::min(kStateChunkBytes, packedBoard.size() - at);
          std::vector<uint8_t> chunk = NewDatagram(NetKind::kStateChunk);
          PushU32(chunk, i);
          PushU16(chunk, uint16_t(length));
          chunk.insert(chunk.end(), packedBoard.begin() + long(at), packedBoard.begin() + long(at + length));
          SendTo(peer, chunk);
        }
        lastChunkSend = now;
      }
      return 0;
    }
  }
  // Reached with no joiner held. The probes go out to the addresses the joiner may have, and one
  // that gets through makes it answer with its Hello.
  if (!candidates.empty() && now - lastProbe > kRepeatMs) {
    const std::vector<uint8_t> probe = NewDatagram(NetKind::kProbe);
    for (const NetAddress& a : candidates) {
      SendTo(a, probe);
      // The direct way gets a head start of three seconds after the joiner came; then the relay is
      // tried beside it.
      if (joinedAt != 0 && now - joinedAt > kRelayedProbeMs) socket.SendRelayed(a, probe.data(), probe.size());
    }
    lastProbe = now;
  }
  return 0;
}

// Before the welcome it repeats the Hello to the candidates; after it, it acknowledges chunks to
// the one peer. The timers run first, then the socket is emptied.
int Netplay::JoinerPass(NetGame& game, uint64_t now, std::string& error) {
  if (welcomeTaken) {
    if (now - lastHeard > kHostSilentMs) {
      error = "Lost the connection to the host.";
      return -1;
    }
    // Sent even when the count hasn't moved, because it also keeps the host from taking this side
    // for silent.
    if (now - lastSent > kChunkAckMs) {
      std::vector<uint8_t> ack = NewDatagram(NetKind::kChunkAck);
      PushU32(ack, chunksInOrder);
      SendTo(peer, ack);
      lastSent = now;
    }
  } else {
    // Counted from Begin, or from the moment the service gave the host's addresses.
    if (now - startedAt > kNoWelcomeMs) {
      const bool allocated = socket.Client().CurrentState() == RelayClient::kAllocated;
      std::fprintf(stderr, "online: nothing came from %s in 30 seconds%s\n",
                   DescribeAddresses(candidates, "the host's").c_str(),
                   allocated ? ", nor through this side's relay" : "");
      if (!joinCode.empty()) {
        error = "The host of match " + ShownCode(joinCode) + " did not answer over UDP. Check that the host is still waiting.";
        if (natVerdict == 1)
          error += "\n\nThis network looks strict: its router gives each place it sends to a port of its own (a "
                   "symmetric or carrier-grade NAT), so most direct connections can't be made from it. Try another "
                   "network, such as a phone's hotspot.";
        else if (natVerdict == 0)
          error += "\n\nThis network looks fine for online play, so the host's network may be the one blocking it.";
      } else {
        error = "The host did not answer. Is it waiting, and can this machine reach it on UDP port " +
                std::to_string(typedPort) + "?";
      }
      return -1;
    }
    if (now - lastSent > kRepeatMs) {
      // Nothing tells yet which address works, so each one gets the Hello; the one whose welcome
      // is taken becomes the peer.
      for (const NetAddress& a : candidates) SendTo(a, repeatDatagram);
      lastSent = now;
    }
  }
  NetAddress from;
  for (long got; (got = socket.Receive(buffer_.data(), buffer_.size(), from)) >= 0;) {
    const uint8_t* data = buffer_.data();
    const size_t n = size_t(got);
    if (TakeStun(data, n, from) || !IsNetDatagram(data, n)) continue;
    // Only the host may welcome or turn away this player: an address it tried, or one that punched
    // through to it.
    const bool candidate = std::find(candidates.begin(), candidates.end(), from) != candidates.end();
    switch (NetKind(data[4])) {
      case NetKind::kProbe:
        Punched(from);
        break;
      case NetKind::kWelcome:
        // The host repeats its welcome until a chunk is acknowledged. Taking a second one would
        // clear the chunks already received.
        if (welcomeTaken || !candidate) break;
        if (!TakeWelcome(game, data, n, from, now, error)) return -1;
        break;
      case NetKind::kStateChunk:
        // Before the welcome there is no buffer to put a chunk in.
        if (welcomeTaken && from == peer) {
          const int result = TakeStateChunk(game, data, n, now, error);
          if (result != 0) return result;
        }
        break;
      case NetKind::kStop: {
        if (!candidate) break;
        ReadString r(data, n);
        const std::string reason = CleanText(r.String(), kStopReasonLimit);
        // A reason that can't be read leaves the error empty, but the stop still ends the wait.
        error = r.ok ? reason : std::string();
        return -1;
      }
      default:
        break;
    }
  }
  return 0;
}

// Reads the welcome in its wire order: protocol, delay, features, board size, packed size, set
// name, host's name. False ends the join with `error` set; welcomeTaken turns true only once
// everything has passed.
bool Netplay::TakeWelcome(NetGame& game, const uint8_t* data, size_t size, const NetAddress& from, uint64_t now,
                          std::string& error) {
  peer = from;
  lastHeard = now;
  std::fprintf(stderr, "online: the host's welcome came %s\n", Way(from).c_str());
  ReadString r(data, size);
  const int protocol = r.U16();
  // A size of 5 is a bare header with no protocol number, which is answered as another version
  // too.
  if (size == 5 || protocol != kNetProtocol) {
    error = "The two copies of the game are different versions: update both.";
    return false;
  }
  // Held to 8, the top of the delay's range, whatever the datagram says.
  StartAt(std::min<int>(r.U8(), 8));
  std::map<std::string, int> features;
  const std::string text = r.String();
  size_t at = 0;
  // Splits "a=1,b=2" at the commas. The last piece ends at the text's end, which puts `at` one
  // past the size and stops the loop. A piece without "=" is skipped, and a repeated name keeps
  // its last value.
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
    // Three copies, because a datagram can be lost and this side gives up right after, with no
    // later pass to repeat it.
    for (int i = 0; i < 3; ++i) socket.Send(peer, stop.data(), stop.size());
    error = cannot;
    return false;
  }
  const uint32_t size1 = r.U32();
  const uint32_t packed = r.U32();
  // Kept apart from the later r.ok so that both sizes are known to be read before the buffer is
  // made from them.
  const bool sizesRead = r.ok;
  // The board size must be this side's own: the joiner's game refuses any other, so nothing of a
  // size the host names is allocated before it is known to fit.
  const std::vector<uint8_t> own = game.BoardMemories();
  if (!sizesRead || size1 == 0 || packed < 1 || packed > kMostPacked || size1 != own.size()) {
    error = "The host's welcome did not make sense.";
    return false;
  }
  boardSize = size1;
  packedBoard.assign(packed, 0);
  const std::string setName = r.String();
  peerName = r.String();
  if (!r.ok) {
    error = "The host's welcome did not make sense.";
    return false;
  }
  if (setName != game.SetName()) std::fprintf(stderr, "online: playing the host's set, %s\n", CleanText(setName, 200).c_str());
  // Rounds up, so a remainder gets a chunk of its own; packed is at least 1, so there is at least
  // one chunk.
  chunkCount = uint32_t((packed + kStateChunkBytes - 1) / kStateChunkBytes);
  chunkBits.assign(chunkCount, false);
  chunksInOrder = 0;
  welcomeTaken = true;
  // Makes the next pass send an acknowledgement at once instead of waiting out the interval since
  // the last Hello.
  lastSent = 0;
  return true;
}

// Stores one chunk and, once all are in, unpacks the board and starts the match. Returns 0 while
// chunks are missing, 1 when the match is on and -1 on failure.
int Netplay::TakeStateChunk(NetGame& game, const uint8_t* data, size_t size, uint64_t now, std::string& error) {
  lastHeard = now;
  ReadString r(data, size);
  const uint32_t index = r.U32();
  const uint16_t length = r.U16();
  // The data starts at byte 11: 5 of header, 4 of index, 2 of length. r.ok comes first because
  // size - 11 would wrap around on a shorter datagram, and the sum is 64-bit so that a large index
  // can't wrap.
  if (r.ok && index < chunkCount && size - 11 >= length &&
      uint64_t(index) * kStateChunkBytes + length <= packedBoard.size()) {
    std::copy(data + 11, data + 11 + length, packedBoard.begin() + long(size_t(index) * kStateChunkBytes));
    // Chunks may come in any order or twice. After 0 and 2 the count in order is 1; when 1 arrives
    // it moves to 3.
    chunkBits[index] = true;
    while (chunksInOrder < chunkCount && chunkBits[chunksInOrder]) ++chunksInOrder;
  }
  if (chunksInOrder < chunkCount) return 0;
  std::vector<uint8_t> board(boardSize);
  // Holds the room in the buffer going in and the bytes written coming out. A board that unpacks
  // to fewer or more bytes than the welcome named is refused.
  uLongf unpacked = uLongf(boardSize);
  if (uncompress(board.data(), &unpacked, packedBoard.data(), uLong(packedBoard.size())) != Z_OK ||
      unpacked != boardSize) {
    error = "The host's game did not come whole.";
    return -1;
  }
  if (!game.TakeBoardMemories(board)) {
    error = "The host's board settings did not fit this game.";
    return -1;
  }
  MatchOn(game, now);
  return 1;
}

}  // namespace port
