// The match object's send path (direct, or held back by the simulated network), the host's
// Welcome, the in-match reader of the peer's datagrams, leaving and the order of teardown.
#include "port/netplay/netplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/game_side/features.h"
#include "port/netplay/service_introduction.h"
#include "port/netplay/shared_features.h"
#include "port/states/rollback.h"

namespace port {

namespace {

// Any non-zero value: runs of the simulated network repeat.
constexpr uint64_t kGeneratorStart = 0x853C49E6748FEA9Bull;

}  // namespace

Netplay::Netplay(const Settings& s, const NetClock& c)
    : settings(s),
      clock(c),
      socket(c),
      // Out-of-range values from the command line would make the jitter's modulus zero or negative.
      latency(std::max(0, s.latency)),
      jitter(std::clamp(s.jitter, 0, 1 << 20)),
      loss(std::clamp(s.loss, 0, 100)),
      generator(kGeneratorStart),
      inputLog(std::getenv("NEMRECOMP_INPUT_LOG") != nullptr),
      setLog(std::getenv("NEMRECOMP_SET_LOG") != nullptr),
      buffer_(kDatagramBuffer) {}

Netplay::~Netplay() {
  // Whatever the simulated network still holds is sent now, due or not: the peer's last inputs
  // and the Stop of a desync must not die with the match.
  for (const QueuedDatagram& d : queue) socket.Send(d.to, d.bytes.data(), d.bytes.size());
  queue.clear();
  if (intro) intro->ForwardJob().Finish(intro->Forward());
}

uint64_t Netplay::NextRandom() {
  generator = generator * 6364136223846793005ull + 1442695040888963407ull;
  return generator >> 33;
}

void Netplay::SendTo(const NetAddress& to, const std::vector<uint8_t>& bytes) {
  if (loss != 0 && NextRandom() % 100 < uint64_t(loss)) return;
  if (latency == 0 && jitter == 0) {
    socket.Send(to, bytes.data(), bytes.size());
    return;
  }
  const uint64_t r = NextRandom();
  const int64_t offset = jitter != 0 ? int64_t(r % uint64_t(2 * jitter + 1)) - jitter : 0;
  const uint64_t due = clock.Milliseconds() + uint64_t(std::max<int64_t>(0, int64_t(latency) + offset));
  const auto at = std::upper_bound(queue.begin(), queue.end(), due,
                                   [](uint64_t t, const QueuedDatagram& d) { return t < d.due; });
  queue.insert(at, QueuedDatagram{due, to, bytes});
}

void Netplay::Pump() {
  const uint64_t now = clock.Milliseconds();
  while (!queue.empty() && queue.front().due <= now) {
    const QueuedDatagram& d = queue.front();
    socket.Send(d.to, d.bytes.data(), d.bytes.size());
    queue.pop_front();
  }
}

void Netplay::Welcome(NetGame& game) {
  std::vector<uint8_t> out = NewDatagram(NetKind::kWelcome);
  PushU16(out, kNetProtocol);
  PushU8(out, uint8_t(delay));
  std::string features;
  for (const recomp::FeatureInfo& f : nemrecomp::FeatureList()) {
    if (NetShared(f.key, f.section) != 1) continue;
    const int value = game.Feature(f.key);
    if (value != 0) features += f.key + "=" + std::to_string(value) + ",";
  }
  PushString(out, features);
  const std::vector<uint8_t> board = game.BoardMemories();
  packedBoard = PackSaveMemory(board);
  boardSize = board.size();
  chunkCount = uint32_t((packedBoard.size() + kStateChunkBytes - 1) / kStateChunkBytes);
  PushU32(out, uint32_t(boardSize));
  PushU32(out, uint32_t(packedBoard.size()));
  PushString(out, game.SetName());
  PushString(out, settings.name);
  repeatDatagram = out;
}

void Netplay::StopWith(const std::string& text, bool isFault) {
  if (!stopText.empty()) return;
  stopText = text;
  fault = isFault;
}

void Netplay::Take(const uint8_t* data, size_t size) {
  if (size < 5) return;
  const uint64_t now = clock.Milliseconds();
  switch (NetKind(data[4])) {
    case NetKind::kStop: {
      if (Stopped()) return;
      ReadString r(data, size);
      const std::string reason = CleanText(r.String(), kStopReasonLimit);
      // A reason cut short, or one that cleans to nothing, is no stop: a lone fault mark would make
      // a later leave or finished set read as a failure.
      if (!r.ok || reason.empty()) return;
      StopWith(reason, true);
      return;
    }
    case NetKind::kInputs:
      TakeInputs(data, size, now);
      return;
    case NetKind::kLeave:
      if (Stopped()) return;
      if (SetAgrees()) {
        FinishSet();
      } else {
        StopWith("The other player left.", false);
      }
      return;
    case NetKind::kChat:
      TakeChat(data, size);
      return;
    case NetKind::kChatAck: {
      if (size < 9 || chat.empty()) return;
      ReadString r(data, size);
      const uint32_t next = r.U32();
      while (!chat.empty() && chat.front().number < next) chat.pop_front();
      return;
    }
    case NetKind::kSetScore:
      TakeSetScore(data, size, now);
      return;
    case NetKind::kReached: {
      const bool first = lastReachedHeard == 0;
      lastReachedHeard = now;
      if (first) SayReached();
      return;
    }
    default:
      return;
  }
}

void Netplay::TakeInputs(const uint8_t* data, size_t size, uint64_t now) {
  InputsFields& f = received_;
  if (!ReadInputs(data, size, f)) return;
  lastHeard = now;
  peerFrame = std::max<uint64_t>(peerFrame, f.frame);
  peerAck = std::max<uint64_t>(peerAck, f.peerInputCount);
  peerAdvantage = f.advantage / 100.0;
  // Inputs that start past the count would leave the frames between counted as received with
  // whatever the ring held: they wait for a datagram that carries the gap.
  const uint64_t first = f.first;
  const uint64_t last = first + f.inputs.size();
  if (first <= peerInputCount) {
    for (uint64_t i = peerInputCount; i < last && i < confirmed + kRing; ++i) {
      peerInputs[i % kRing] = f.inputs[size_t(i - first)];
      peerInputCount = i + 1;
    }
  }
  // An honest peer hashes only frames it settled, which needs this side's inputs; anything past
  // them, or older than the comparison keeps, would only fill the map.
  if (f.hashFrame != 0 && f.hashFrame <= ownInputCount && uint64_t(f.hashFrame) + 1200 >= confirmed)
    peerHashes[f.hashFrame] = f.hash;
  peerSendTime = f.sendTime;
  peerSendArrival = now;
  peerSendArrived = true;
  if (f.echo != 0) {
    const uint32_t sample = uint32_t(now) - f.echo - f.hold;
    if (sample <= 9999) roundTrip = roundTrip == 0 ? double(sample) : 0.9 * roundTrip + 0.1 * sample;
  }
}

void Netplay::TakeChat(const uint8_t* data, size_t size) {
  ReadString r(data, size);
  uint32_t number = 0;
  for (size_t i = 0; i < 4 && 5 + i < size; ++i) number |= uint32_t(data[5 + i]) << (8 * i);
  r.U32();
  const std::string text = r.String();
  const bool whole = r.ok;
  if (whole && number == expectedChatNumber) {
    ++expectedChatNumber;
    const std::string line = CleanText(text, 60);
    if (!line.empty()) {
      // Nothing in this program takes the lines; a chatty peer must not fill the memory.
      if (heard.size() >= kHeardLimit) heard.erase(heard.begin());
      heard.push_back(line);
    }
  }
  std::vector<uint8_t> ack = NewDatagram(NetKind::kChatAck);
  PushU32(ack, expectedChatNumber);
  Send(ack);
}

void Netplay::TakeSetScore(const uint8_t* data, size_t size, uint64_t now) {
  if (size < 9) return;
  const int firstTo = data[5], games1 = data[6], games2 = data[7];
  const bool confirmation = data[8] != 0;
  if (firstTo != tally.firstTo) return;
  const bool decided = (games1 == firstTo && games2 < firstTo) || (games2 == firstTo && games1 < firstTo);
  if (!decided) return;
  if (ownSlot == 0) {
    hostConfirmed = false;
  } else if (confirmation) {
    hostConfirmed = true;
  } else {
    hostConfirmed = hostConfirmed && peerFirstTo == firstTo && peerGames[0] == games1 && peerGames[1] == games2;
  }
  peerFirstTo = firstTo;
  peerGames[0] = games1;
  peerGames[1] = games2;
  lastHeard = now;
}

void Netplay::Leave() {
  // A Stop this side sent is said once and may still be held by the simulated network, or be lost:
  // the other side must hear it before the Leave, or it would take a desync for a player leaving.
  for (const QueuedDatagram& d : queue) socket.Send(d.to, d.bytes.data(), d.bytes.size());
  queue.clear();
  for (int i = 0; i < 3 && !sentStop.empty(); ++i) socket.Send(peer, sentStop.data(), sentStop.size());
  const std::vector<uint8_t> leave = NewDatagram(NetKind::kLeave);
  for (int i = 0; i < 3; ++i) socket.Send(peer, leave.data(), leave.size());
}

}  // namespace port
