// The match object's in-match reader of the peer's datagrams, a tick's order of work, the moment
// the match goes on, leaving and the order of teardown.
#include "port/netplay/netplay.h"

#include <cstdio>

namespace port {

namespace {

std::string Frames(int delay) { return std::to_string(delay) + (delay == 1 ? " frame" : " frames"); }

}  // namespace

Netplay::Netplay(const Settings& s, const NetClock& c)
    : settings_(s),
      link_(c, s.latency, s.jitter, s.loss),
      sets_(link_, end_),
      rollback_(link_, end_, sets_),
      chat_(link_, settings_.name),
      notes_(link_),
      start_(link_, settings_, *this),
      buffer_(kDatagramBuffer) {}

Netplay::~Netplay() {
  // Whatever the simulated network still holds is sent now, due or not: the peer's last inputs
  // and the Stop of a desync must not die with the match.
  link_.Network().Flush();
  start_.FinishForward();
}

void Netplay::Seat(int ownSlot) {
  rollback_.Seat(ownSlot);
  sets_.SetHostSide(ownSlot == 0);
}

void Netplay::Take(const uint8_t* data, size_t size) {
  if (size < 5) return;
  const uint64_t now = link_.Now();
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
      rollback_.TakeInputs(data, size, now);
      return;
    case NetKind::kLeave:
      if (Stopped()) return;
      if (sets_.Agrees()) {
        sets_.Finish();
      } else {
        StopWith("The other player left.", false);
      }
      return;
    case NetKind::kChat:
      chat_.Take(data, size);
      return;
    case NetKind::kChatAck:
      chat_.TakeAck(data, size);
      return;
    case NetKind::kSetScore:
      sets_.Take(data, size, now);
      return;
    case NetKind::kReached:
      if (notes_.TakeReached(now)) SayReached();
      return;
    default:
      return;
  }
}

bool Netplay::Ready(uint64_t u) {
  rollback_.SendHeld();
  link_.Pump();
  link_.Socket().Tick();
  NetAddress from;
  for (long n; (n = link_.Socket().Receive(buffer_.data(), buffer_.size(), from)) >= 0;) {
    if (!IsNetDatagram(buffer_.data(), size_t(n))) continue;
    if (from == link_.Peer()) {
      Take(buffer_.data(), size_t(n));
    } else if (NetKind(buffer_[4]) == NetKind::kHello) {
      TurnAway(from);
    }
  }
  rollback_.Compare();
  const uint64_t now = link_.Now();
  chat_.Send(now);
  if (notes_.Notice(now)) SayReached();
  if (!sets_.Exchange(now)) {
    rollback_.SendInputs();
    return false;
  }
  if (!Stopped() && now - link_.LastHeard() > kSilenceMs) {
    StopWith("Lost the connection to the other player.", true);
    GiveUp();
  }
  if (Stopped()) return false;
  const bool run = rollback_.Pace(u);
  if (Stopped()) GiveUp();
  return run;
}

void Netplay::GiveUp() {
  // A peer that was only stalled learns at once, when it comes back, that this side gave up. These
  // go the usual way, so a network that loses everything loses them too.
  const std::vector<uint8_t> leave = NewDatagram(NetKind::kLeave);
  for (int i = 0; i < 3; ++i) link_.Send(leave);
  link_.Pump();
}

void Netplay::TurnAway(const NetAddress& from) {
  // Once in a while at most: every answer is a datagram sent to whoever claims to be that sender.
  const uint64_t now = link_.Now();
  if (turnedAwayAt_ != 0 && now - turnedAwayAt_ < kTurnAwayEveryMs) return;
  turnedAwayAt_ = now;
  std::vector<uint8_t> stop = NewDatagram(NetKind::kStop);
  PushString(stop, kMatchTaken);
  link_.SendNow(from, stop);
  std::fprintf(stderr, "online: turned away a player: %s\n", kMatchTaken);
}

int Netplay::Waiting(NetGame& game, std::string& error) {
  link_.Pump();
  const uint64_t now = link_.Now();
  const int result = start_.Waiting(game, now, error);
  if (result == 1) MatchOn(game, now);
  return result;
}

void Netplay::MatchOn(NetGame& game, uint64_t now) {
  link_.Heard(now);
  sets_.Begin(game);
  std::fprintf(stderr, "online: the match is on: you are player %d (%s of delay)\n", OwnSlot() + 1,
               Frames(Delay()).c_str());
  SayReached();
}

void Netplay::Leave() {
  // A side that ends before it has a peer has no one to tell.
  if (link_.Peer().length == 0) return;
  // A Stop this side sent is said once and may still be held by the simulated network, or be lost:
  // the other side must hear it before the Leave, or it would take a desync for a player leaving.
  link_.Network().Flush();
  const std::vector<uint8_t>& stop = end_.SentStop();
  for (int i = 0; i < 3 && !stop.empty(); ++i) link_.SendNow(link_.Peer(), stop);
  const std::vector<uint8_t> leave = NewDatagram(NetKind::kLeave);
  for (int i = 0; i < 3; ++i) link_.SendNow(link_.Peer(), leave);
}

}  // namespace port
