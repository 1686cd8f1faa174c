#include "port/netplay/match_rollback.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace port {

namespace {

constexpr double kFrameSeconds = 1.0 / 59.94;
constexpr double kFrameMilliseconds = 1000.0 / 59.94;
constexpr uint64_t kReportMs = 10000;
constexpr uint64_t kHashKeptFrames = 1200;
// A peer's 32-bit field read back as the 64-bit value nearest to `near` (counts and frames move by
// far less than 2^31 between two datagrams); false when that would lie below 0.
bool Widen(uint32_t value, uint64_t near, uint64_t& out) {
  const int64_t step = int32_t(value - uint32_t(near));
  if (step < 0 && uint64_t(-step) > near) return false;
  out = near + uint64_t(step);
  return true;
}

// The guess of a frame beyond what arrived repeats the last word without this button, whose held
// state the game reads as a fresh press.
constexpr uint16_t kUnguessedBit = 0x0002;

}  // namespace

MatchRollback::MatchRollback(MatchLink& link, MatchEnd& end, SetExchange& sets)
    : link_(link), end_(end), sets_(sets), inputLog_(std::getenv("NEMRECOMP_INPUT_LOG") != nullptr) {}

void MatchRollback::Seat(int ownSlot) {
  ownSlot_ = ownSlot;
  peerSlot_ = 1 - ownSlot;
}

void MatchRollback::StartAt(int inputDelay) {
  delay_ = std::clamp(inputDelay, 0, 8);
  ownInputCount_ = uint64_t(delay_);
  peerInputCount_ = uint64_t(delay_);
}

void MatchRollback::Run(NetGame& game, uint64_t f, bool shown, bool current) {
  SavedFrame& record = saved_[f % kSaved];
  uint16_t pads[2];
  pads[ownSlot_] = ownInputs_[f % kRing];
  uint16_t theirs;
  if (f < peerInputCount_) {
    theirs = peerInputs_[f % kRing];
  } else if (peerInputCount_ > 0) {
    theirs = uint16_t(peerInputs_[(peerInputCount_ - 1) % kRing] & ~kUnguessedBit);
  } else {
    theirs = 0;
  }
  record.peerInput = theirs;
  pads[peerSlot_] = theirs;
  const bool sets = sets_.Counting();
  uint8_t versus = 0;
  if (sets) versus = game.Versus();
  game.Step(pads, shown, shown || current);
  if (sets) {
    record.result = game.MatchResult();
    record.pointsNeeded = 1;
    record.versus = versus;
  }
  if ((f + 1) % 60 == 0 || game.hashLog) record.hash = game.StateHash();
}

void MatchRollback::Frame(NetGame& game, uint16_t input, bool heldInput) {
  const uint64_t t0 = link_.Clock().Nanoseconds();
  const uint64_t a = game.Frame();
  ownFrame_ = a;
  ownInputs_[(a + uint64_t(delay_)) % kRing] = input;
  held_ = heldInput;
  ownInputCount_ = a + uint64_t(delay_) + (held_ ? 0 : 1);
  advantage_ = 0.95 * advantage_ + 0.05 * (double(a) - double(peerFrame_));
  SendInputs();

  const bool keepAll = Reconcile(game, a);

  SavedFrame& present = saved_[a % kSaved];
  if (keepAll || held_ || a >= peerInputCount_) {
    game.Keep(present.state);
    present.frame = a;
  } else {
    present.frame = SavedFrame::kNone;
  }
  Run(game, a, true, true);

  const double dt = double(link_.Clock().Nanoseconds() - t0) / 1e9;
  figures_.longestFrame = std::max(figures_.longestFrame, dt);
  if (dt > kFrameSeconds) ++figures_.slowFrames;
  Report(false);
}

bool MatchRollback::Reconcile(NetGame& game, uint64_t a) {
  const uint64_t end = std::min(a, peerInputCount_);
  uint64_t i = end;
  for (uint64_t f = confirmed_; f < end; ++f) {
    if (saved_[f % kSaved].peerInput != peerInputs_[f % kRing]) {
      i = f;
      break;
    }
  }
  const bool keepAll = game.KeepsConfirmedStates();
  // A frame whose start was not kept ran with the real input, so it cannot be the first wrong one.
  if (i < end && saved_[i % kSaved].frame == i) {
    const uint64_t token = game.BeginReplay();
    game.PutBack(saved_[i % kSaved].state);
    for (uint64_t f = i; f < a; ++f) {
      SavedFrame& record = saved_[f % kSaved];
      if (f > i) {
        if (f >= end || keepAll) {
          game.Keep(record.state);
          record.frame = f;
        } else {
          record.frame = SavedFrame::kNone;
        }
      }
      Run(game, f, false, f + 1 == a);
    }
    game.EndReplay(token);
    ++figures_.rollbacks;
    figures_.framesRunAgain += a - i;
    figures_.mostAtOnce = std::max(figures_.mostAtOnce, int(a - i));
  }

  for (uint64_t f = confirmed_; f < end; ++f) Settle(game, f);
  confirmed_ = std::max(confirmed_, end);
  Compare();
  return keepAll;
}

void MatchRollback::CatchUp(NetGame& game) { Reconcile(game, game.Frame()); }

void MatchRollback::Settle(NetGame& game, uint64_t f) {
  const SavedFrame& record = saved_[f % kSaved];
  uint16_t pads[2];
  pads[ownSlot_] = ownInputs_[f % kRing];
  pads[peerSlot_] = peerInputs_[f % kRing];
  sets_.Settle(f, record);
  if (game.hashLog) {
    if (inputLog_) {
      std::fprintf(game.hashLog, "%" PRIu64 " %08x %04x %04x\n", f + 1, record.hash, pads[0], pads[1]);
    } else {
      std::fprintf(game.hashLog, "%" PRIu64 " %08x\n", f + 1, record.hash);
    }
  }
  const bool sixtieth = (f + 1) % 60 == 0;
  if (sixtieth) {
    ownHashes_[f + 1] = record.hash;
    lastHashFrame_ = f + 1;
    lastHash_ = record.hash;
  }
  game.FrameSettled(f, pads, sixtieth, record.hash, record.frame == f ? &record : nullptr);
}

bool MatchRollback::Pace(uint64_t u) {
  ownFrame_ = u;
  if (u >= peerInputCount_ + kMostAhead) {
    ++figures_.ticksWaited;
    SendInputs();
    // A peer that keeps talking but whose inputs never come is as lost as a silent one.
    const uint64_t now = link_.Now();
    if (waitingSince_ == 0) waitingSince_ = now;
    if (now - waitingSince_ > kStalledMs) end_.StopWith("Lost the connection to the other player.", true);
    return false;
  }
  waitingSince_ = 0;
  if (u % 60 == 0 && u != lastWaitedFrame_ && waitFrames_ == 0) {
    const double x = (advantage_ - peerAdvantage_) * 0.5;
    waitFrames_ = x >= 1.0 ? int(std::min(x, 8.0)) : 0;
  }
  if (waitFrames_ <= 0 || u == lastWaitedFrame_) return true;
  lastWaitedFrame_ = u;
  --waitFrames_;
  ++figures_.ticksWaited;
  SendInputs();
  return false;
}

void MatchRollback::Amend(NetGame& game, uint16_t input) {
  if (!held_) return;
  ownInputs_[(ownFrame_ + uint64_t(delay_)) % kRing] = input;
  SavedFrame& record = saved_[ownFrame_ % kSaved];
  if (delay_ == 0 && record.frame == ownFrame_) {
    game.PutBack(record.state);
    Run(game, ownFrame_, true, true);
  }
}

void MatchRollback::SendHeld() {
  if (!held_) return;
  held_ = false;
  ++ownInputCount_;
  SendInputs();
}

void MatchRollback::SendInputs() {
  InputsFields f;
  f.frame = uint32_t(ownFrame_);
  f.peerInputCount = uint32_t(peerInputCount_);
  uint64_t first = std::max(peerAck_, ownInputCount_ >= 64 ? ownInputCount_ - 64 : 0);
  // The peer's acknowledgement is its word: one past what was sent would make the count wrap.
  first = std::min(first, ownInputCount_);
  f.first = uint32_t(first);
  f.inputs.resize(size_t(ownInputCount_ - first));
  for (uint64_t i = first; i < ownInputCount_; ++i) f.inputs[size_t(i - first)] = ownInputs_[i % kRing];
  const double scaled = advantage_ < -100 ? -10000 : advantage_ > 100 ? 10000 : std::round(advantage_ * 100);
  f.advantage = int16_t(scaled);
  f.hashFrame = uint32_t(lastHashFrame_);
  f.hash = lastHash_;
  const uint64_t now = link_.Now();
  f.sendTime = uint32_t(now);
  f.echo = peerSendTime_;
  f.hold = peerSendArrived_ ? uint32_t(now - peerSendArrival_) : 0;
  link_.Send(BuildInputs(f));
}

void MatchRollback::TakeInputs(const uint8_t* data, size_t size, uint64_t now) {
  InputsFields& f = received_;
  if (!ReadInputs(data, size, f)) return link_.Refused();
  uint64_t first = 0, acknowledged = 0;
  if (!Widen(f.first, peerInputCount_, first) || !Widen(f.peerInputCount, ownInputCount_, acknowledged))
    return link_.Refused();
  const uint64_t last = first + f.inputs.size();
  // The peer's own count never shrinks: a datagram that ends below what was taken is an old one
  // come late, or one played again, and carries nothing but stale times and counts.
  if (last < peerInputCount_) return;
  uint64_t frame = 0, hashFrame = 0;
  const bool frameFits = Widen(f.frame, peerFrame_, frame);
  const bool hashFits = f.hashFrame == 0 || Widen(f.hashFrame, lastHashFrame_, hashFrame);
  // What an honest peer cannot send: a count of this side's inputs past those sent, a first
  // input past the ring, a frame past its own inputs, a hash of a frame no multiple of 60 or past
  // what it could settle, or an advantage past the clamp its writer applies.
  if (acknowledged > ownInputCount_ || first > confirmed_ + kRing || !frameFits || frame > last || !hashFits ||
      hashFrame % 60 != 0 || hashFrame > ownInputCount_ || hashFrame > last || f.advantage < -10000 ||
      f.advantage > 10000)
    return link_.Refused();
  link_.Heard(now);
  peerFrame_ = std::max(peerFrame_, frame);
  // The newest word, not the largest ever heard: an acknowledgement that went wrong on the way
  // would otherwise stop the re-sending of what the peer lacks for the rest of the match.
  peerAck_ = acknowledged;
  peerAdvantage_ = f.advantage / 100.0;
  // Inputs that start past the count would leave the frames between counted as received with
  // whatever the ring held: they wait for a datagram that carries the gap.
  if (first <= peerInputCount_) {
    for (uint64_t i = peerInputCount_; i < last && i < confirmed_ + kRing; ++i) {
      peerInputs_[i % kRing] = f.inputs[size_t(i - first)];
      peerInputCount_ = i + 1;
    }
  }
  // Anything older than the comparison keeps would only fill the map.
  if (hashFrame != 0 && hashFrame + kHashKeptFrames >= confirmed_) peerHashes_[hashFrame] = f.hash;
  peerSendTime_ = f.sendTime;
  peerSendArrival_ = now;
  peerSendArrived_ = true;
  if (f.echo != 0) {
    const uint32_t sample = uint32_t(now) - f.echo - f.hold;
    if (sample <= 9999)
      figures_.roundTrip = figures_.roundTrip == 0 ? double(sample) : 0.9 * figures_.roundTrip + 0.1 * sample;
  }
}

void MatchRollback::Compare() {
  for (auto own = ownHashes_.begin(); own != ownHashes_.end();) {
    const auto theirs = peerHashes_.find(own->first);
    if (theirs != peerHashes_.end()) {
      if (theirs->second != own->second && !end_.Stopped()) {
        end_.StopWith(
            "The two games came apart (a desync at frame " + std::to_string(own->first) + "): the match is stopped.",
            true);
        std::vector<uint8_t> stop = NewDatagram(NetKind::kStop);
        PushString(stop, end_.Text());
        link_.Send(stop);
        link_.Pump();
        end_.SentStop(stop);
      }
      own = ownHashes_.erase(own);
    } else if (own->first + kHashKeptFrames < confirmed_) {
      own = ownHashes_.erase(own);
    } else {
      ++own;
    }
  }
  while (!peerHashes_.empty() && peerHashes_.begin()->first + kHashKeptFrames < confirmed_)
    peerHashes_.erase(peerHashes_.begin());
}

int MatchRollback::Ping() const { return std::max(0, int(std::lround(figures_.roundTrip - kFrameMilliseconds))); }

void MatchRollback::Report(bool now) {
  const uint64_t ms = link_.Now();
  Figures& g = figures_;
  if (!now) {
    if (ms - g.lastReport < kReportMs) return;
    if (g.lastReport == 0) {
      g.lastReport = ms;
      return;
    }
  }
  g.lastReport = ms;
  std::fprintf(stderr,
               "online: frame %" PRIu64 ", ping %.0f ms, %" PRIu64 " rollbacks (%" PRIu64
               " since the last report), %" PRIu64 " frames run again, at most %d at once; %" PRIu64
               " ticks waited; a frame at most %.1f ms, %" PRIu64 " over a frame's time\n",
               ownFrame_, g.roundTrip, g.rollbacks, g.rollbacks - g.rollbacksAtReport, g.framesRunAgain, g.mostAtOnce,
               g.ticksWaited, g.longestFrame * 1000, g.slowFrames);
  g.rollbacksAtReport = g.rollbacks;
}

}  // namespace port
