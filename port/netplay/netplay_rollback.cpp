// Rollback and input exchange: each side stores its pad word a few frames ahead, sends its recent
// inputs every frame, runs the present frame at once with a guess of the other player's input, and
// puts the game back and steps it again unseen when a guess turns out wrong. Frames whose two inputs
// are known are settled: hashed, compared with the other side's hashes, logged and counted.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "port/netplay/netplay.h"

namespace port {

namespace {

constexpr double kFrameSeconds = 1.0 / 59.94;
constexpr double kFrameMilliseconds = 1000.0 / 59.94;
constexpr uint64_t kReportMs = 10000;
// At one hash every 60 frames this is 20 hashes, about 20 seconds in which the other side's value
// may still arrive.
constexpr uint64_t kHashKeptFrames = 1200;
// The guess of a frame beyond what arrived repeats the last word without this button, whose held
// state the game reads as a fresh press.
constexpr uint16_t kUnguessedBit = 0x0002;

}  // namespace

// Frames before `delay` count as known on both sides, because a word read at frame a is stored for
// frame a + delay: with a delay of 2, the first word read belongs to frame 2.
void Netplay::StartAt(int inputDelay) {
  delay = std::clamp(inputDelay, 0, 8);
  ownInputCount = uint64_t(delay);
  peerInputCount = uint64_t(delay);
}

// Picks the peer's word for frame f and notes it in the record, where Frame later checks it
// against the word that arrived. With peerInputCount at 10, frame 9 uses its real word and frame
// 12 repeats frame 9's with kUnguessedBit cleared.
void Netplay::Run(NetGame& game, uint64_t f, bool shown, bool current) {
  SavedFrame& record = saved[f % kSaved];
  uint16_t pads[2];
  pads[ownSlot] = ownInputs[f % kRing];
  uint16_t theirs;
  if (f < peerInputCount) {
    theirs = peerInputs[f % kRing];
  } else if (peerInputCount > 0) {
    theirs = uint16_t(peerInputs[(peerInputCount - 1) % kRing] & ~kUnguessedBit);
  } else {
    theirs = 0;
  }
  record.peerInput = theirs;
  pads[peerSlot] = theirs;
  const bool sets = tally.counting;
  uint8_t versus = 0;
  // Read before the step, so it belongs to the state the frame starts from, while the result below
  // is what the step gave.
  if (sets) versus = game.Versus();
  game.Step(pads, shown, shown || current);
  if (sets) {
    record.result = game.MatchResult();
    record.pointsNeeded = 1;
    record.versus = versus;
  }
  // Taken only for the frames whose hash Settle will compare or log. A re-run takes it again and
  // so replaces the one a wrong guess gave.
  if ((f + 1) % 60 == 0 || game.hashLog) record.hash = game.StateHash();
}

void Netplay::Frame(NetGame& game, uint16_t input, bool heldInput) {
  const uint64_t t0 = clock.Nanoseconds();
  const uint64_t a = game.Frame();
  ownFrame = a;
  ownInputs[(a + uint64_t(delay)) % kRing] = input;
  held = heldInput;
  // At frame 100 with a delay of 2, the word sits in slot 102 and the count becomes 103. A held
  // word leaves the count at 102, so SendInputs omits it while Amend may still replace it.
  ownInputCount = a + uint64_t(delay) + (held ? 0 : 1);
  advantage = 0.95 * advantage + 0.05 * (double(a) - double(peerFrame));
  SendInputs();

  // Frames below `end` have already run and their real peer words are here. `i` stays at `end`
  // when every guess was right.
  const uint64_t end = std::min(a, peerInputCount);
  uint64_t i = end;
  for (uint64_t f = confirmed; f < end; ++f) {
    if (saved[f % kSaved].peerInput != peerInputs[f % kRing]) {
      i = f;
      break;
    }
  }
  const bool keepAll = game.KeepsConfirmedStates();
  // A frame whose start was not kept ran with the real input, so it cannot be the first wrong one.
  if (i < end && saved[i % kSaved].frame == i) {
    const uint64_t token = game.BeginReplay();
    game.PutBack(saved[i % kSaved].state);
    for (uint64_t f = i; f < a; ++f) {
      SavedFrame& record = saved[f % kSaved];
      // Frame i's record already holds its right starting state, but the later states grew out of
      // the wrong word. Frames from `end` on still rest on a guess, so their states are kept anew;
      // the earlier ones are final. Going back to 96 at frame 100 with `end` 98 drops the state of
      // 97 and keeps those of 98 and 99, unless the game wants all of them.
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
    ++rollbacks;
    framesRunAgain += a - i;
    mostAtOnce = std::max(mostAtOnce, int(a - i));
  }

  // Must follow the re-run, which has just corrected the hashes and results that Settle reads from
  // the records.
  for (uint64_t f = confirmed; f < end; ++f) Settle(game, f);
  confirmed = std::max(confirmed, end);
  Compare();

  SavedFrame& present = saved[a % kSaved];
  // The starting state is needed if this frame may run again: the peer's word is still a guess, or
  // Amend may replace the held one.
  if (keepAll || held || a >= peerInputCount) {
    game.Keep(present.state);
    present.frame = a;
  } else {
    present.frame = SavedFrame::kNone;
  }
  Run(game, a, true, true);

  const double dt = double(clock.Nanoseconds() - t0) / 1e9;
  longestFrame = std::max(longestFrame, dt);
  if (dt > kFrameSeconds) ++slowFrames;
  Report(false);
}

void Netplay::Settle(NetGame& game, uint64_t f) {
  const SavedFrame& record = saved[f % kSaved];
  uint16_t pads[2];
  pads[ownSlot] = ownInputs[f % kRing];
  pads[peerSlot] = peerInputs[f % kRing];
  if (tally.counting) {
    if (setLog && (record.result != loggedResult || record.versus != loggedVersus)) {
      std::fprintf(stderr, "set %" PRIu64 ": result %d, versus %d\n", f, record.result, int(record.versus));
      loggedResult = record.result;
      loggedVersus = record.versus;
    }
    if (TallyFrame(tally, f, record.result, record.pointsNeeded, record.versus) >= 0) {
      const std::string format = tally.firstTo ? "FT" + std::to_string(tally.firstTo) : std::string("Casual");
      std::fprintf(stderr, "online: set %s frame %" PRIu64 " score %d-%d%s\n", format.c_str(), f + 1, tally.games[0],
                   tally.games[1], tally.winner >= 0 ? " complete" : "");
    }
  }
  if (game.hashLog) {
    if (inputLog) {
      std::fprintf(game.hashLog, "%" PRIu64 " %08x %04x %04x\n", f + 1, record.hash, pads[0], pads[1]);
    } else {
      std::fprintf(game.hashLog, "%" PRIu64 " %08x\n", f + 1, record.hash);
    }
  }
  const bool sixtieth = (f + 1) % 60 == 0;
  // Keyed by the number of frames run, not the frame's index: frame 59 gives hash 60. SendInputs
  // repeats the latest one in every datagram until the next replaces it.
  if (sixtieth) {
    ownHashes[f + 1] = record.hash;
    lastHashFrame = f + 1;
    lastHash = record.hash;
  }
  game.FrameSettled(f, pads, sixtieth, record.hash, record.frame == f ? &record : nullptr);
}

bool Netplay::Ready(uint64_t u) {
  if (held) SendHeld();
  Pump();
  socket.Tick();
  NetAddress from;
  for (long n; (n = socket.Receive(buffer_.data(), buffer_.size(), from)) >= 0;) {
    if (IsNetDatagram(buffer_.data(), size_t(n)) && from == peer) Take(buffer_.data(), size_t(n));
  }
  Compare();
  const uint64_t now = clock.Milliseconds();
  SendChat(now);
  RelayNotice(now);
  if (!SetExchange(now)) return false;
  if (!Stopped() && now - lastHeard > kSilenceMs) StopWith("Lost the connection to the other player.", true);
  if (Stopped()) return false;
  ownFrame = u;
  // Bounds how far the game runs on guesses. The inputs are still sent while waiting; otherwise
  // two sides that both wait after a lost datagram would stay stuck.
  if (u >= peerInputCount + kMostAhead) {
    ++ticksWaited;
    SendInputs();
    return false;
  }
  // Once every 60 frames the side that is ahead gives up half the difference. With an advantage of
  // 5 here and -1 there, x is 3 and three ticks are waited; below 1 none are, and 8 is the most.
  // The lastWaitedFrame test stops the same frame from starting a second round.
  if (u % 60 == 0 && u != lastWaitedFrame && waitFrames == 0) {
    const double x = (advantage - peerAdvantage) * 0.5;
    waitFrames = x >= 1.0 ? int(std::min(x, 8.0)) : 0;
  }
  // A frame waits one tick at most: the next call with the same u returns true here, which spreads
  // the waits over successive frames.
  if (waitFrames <= 0 || u == lastWaitedFrame) return true;
  lastWaitedFrame = u;
  --waitFrames;
  ++ticksWaited;
  SendInputs();
  return false;
}

// Replaces the held word before SendHeld counts it. With no delay the present frame has already
// run with the old word, so it is put back and stepped again; with a delay the word belongs to a
// later frame and storing it is enough.
void Netplay::Amend(NetGame& game, uint16_t input) {
  if (!held) return;
  ownInputs[(ownFrame + uint64_t(delay)) % kRing] = input;
  SavedFrame& record = saved[ownFrame % kSaved];
  if (delay == 0 && record.frame == ownFrame) {
    game.PutBack(record.state);
    Run(game, ownFrame, true, true);
  }
}

void Netplay::SendHeld() {
  if (!held) return;
  held = false;
  ++ownInputCount;
  SendInputs();
}

void Netplay::SendInputs() {
  InputsFields f;
  f.frame = uint32_t(ownFrame);
  f.peerInputCount = uint32_t(peerInputCount);
  // Everything the peer has not acknowledged goes out again, up to the last 64 words, so a lost
  // datagram is covered by the next. With 200 words and an acknowledgement of 190, words 190 to
  // 199 are sent.
  uint64_t first = std::max(peerAck, ownInputCount >= 64 ? ownInputCount - 64 : 0);
  // The peer's acknowledgement is its word: one past what was sent would make the count wrap.
  first = std::min(first, ownInputCount);
  f.first = uint32_t(first);
  f.inputs.resize(size_t(ownInputCount - first));
  for (uint64_t i = first; i < ownInputCount; ++i) f.inputs[size_t(i - first)] = ownInputs[i % kRing];
  // Sent in hundredths of a frame; the limit of 100 frames either way keeps the value within 16
  // bits.
  const double scaled = advantage < -100 ? -10000 : advantage > 100 ? 10000 : std::round(advantage * 100);
  f.advantage = int16_t(scaled);
  f.hashFrame = uint32_t(lastHashFrame);
  f.hash = lastHash;
  const uint64_t now = clock.Milliseconds();
  f.sendTime = uint32_t(now);
  f.echo = peerSendTime;
  f.hold = peerSendArrived ? uint32_t(now - peerSendArrival) : 0;
  SendTo(peer, BuildInputs(f));
}

void Netplay::Compare() {
  // An own hash stays until the peer's for the same frame arrives or it grows too old, since
  // either side may settle that frame first.
  for (auto own = ownHashes.begin(); own != ownHashes.end();) {
    const auto theirs = peerHashes.find(own->first);
    if (theirs != peerHashes.end()) {
      if (theirs->second != own->second && !Stopped()) {
        StopWith("The two games came apart (a desync at frame " + std::to_string(own->first) + "): the match is stopped.",
                 true);
        std::vector<uint8_t> stop = NewDatagram(NetKind::kStop);
        // StopWith comes first because this datagram carries the text it sets. Pump then sends
        // what is due without waiting for the next tick.
        PushString(stop, stopText);
        Send(stop);
        Pump();
        sentStop = stop;
      }
      own = ownHashes.erase(own);
    } else if (own->first + kHashKeptFrames < confirmed) {
      own = ownHashes.erase(own);
    } else {
      ++own;
    }
  }
  while (!peerHashes.empty() && peerHashes.begin()->first + kHashKeptFrames < confirmed)
    peerHashes.erase(peerHashes.begin());
}

// Takes one frame's time off the round trip: 50 ms shows as 33, and anything below a frame as 0.
int Netplay::Ping() const { return std::max(0, int(std::lround(roundTrip - kFrameMilliseconds))); }

void Netplay::Report(bool now) {
  const uint64_t ms = clock.Milliseconds();
  if (!now) {
    if (ms - lastReport < kReportMs) return;
    // The first timed call only starts the interval, so no report comes out at the first frame.
    if (lastReport == 0) {
      lastReport = ms;
      return;
    }
  }
  lastReport = ms;
  std::fprintf(stderr,
               "online: frame %" PRIu64 ", ping %.0f ms, %" PRIu64 " rollbacks (%" PRIu64
               " since the last report), %" PRIu64 " frames run again, at most %d at once; %" PRIu64
               " ticks waited; a frame at most %.1f ms, %" PRIu64 " over a frame's time\n",
               ownFrame, roundTrip, rollbacks, rollbacks - rollbacksAtReport, framesRunAgain, mostAtOnce, ticksWaited,
               longestFrame * 1000, slowFrames);
  rollbacksAtReport = rollbacks;
}

}  // namespace port
