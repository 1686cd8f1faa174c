// The match object of online play: its settings and the parts it owns (the link, rollback, the set,
// chat, relay notes, the start and the end), with the calls the program makes on it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/match_chat.h"
#include "port/netplay/match_end.h"
#include "port/netplay/match_link.h"
#include "port/netplay/match_rollback.h"
#include "port/netplay/match_start.h"
#include "port/netplay/net_address.h"
#include "port/netplay/net_clock.h"
#include "port/netplay/net_game.h"
#include "port/netplay/netplay_settings.h"
#include "port/netplay/relay_notes.h"
#include "port/netplay/set_exchange.h"

namespace port {

class Netplay final : private MatchStart::Match {
 public:
  using Settings = NetplaySettings;

  // NEMRECOMP_NET_SERVICE when it is set and not empty, else the address this build was made with.
  static std::string DefaultService() { return DefaultNetService(); }

  // Applies the online option at argv[index] and moves `index` to the last word it takes, so that
  // the caller goes on with the word after it; `online` is set by --host and --join. False when
  // the word is no online option (nothing changes), or, with `error` set, when it is one whose port
  // number cannot be a port.
  static bool Option(int argc, const char* const* argv, int& index, Settings& settings, bool& online,
                     std::string* error = nullptr);

  static constexpr size_t kRing = MatchRollback::kRing;
  static constexpr size_t kSaved = MatchRollback::kSaved;
  static constexpr uint64_t kMostAhead = MatchRollback::kMostAhead;
  static constexpr uint64_t kSilenceMs = 5000;
  static constexpr uint64_t kTurnAwayEveryMs = 250;
  // What a player who comes while the match runs is told.
  static constexpr const char* kMatchTaken = "This match is taken: the host is already playing it with another player.";
  static constexpr size_t kStopReasonLimit = MatchEnd::kReasonLimit;
  static constexpr size_t kHeardLimit = MatchChat::kHeardLimit;

  // Reads NEMRECOMP_INPUT_LOG and NEMRECOMP_SET_LOG as they are now.
  explicit Netplay(const Settings& settings, const NetClock& clock = SteadyNetClock());
  // Sends what the simulated network still holds, waits for the router's forward and removes it,
  // and waits for the introduction's jobs still running.
  ~Netplay();
  Netplay(const Netplay&) = delete;
  Netplay& operator=(const Netplay&) = delete;

  // The send path: through the simulated network when --net-fake set one, else at once.
  void SendTo(const NetAddress& to, const std::vector<uint8_t>& bytes) { link_.SendTo(to, bytes); }
  void Send(const std::vector<uint8_t>& bytes) { link_.Send(bytes); }
  // Sends every held datagram whose time has come.
  void Pump() { link_.Pump(); }

  // The host's Welcome and the compressed board memories that follow it.
  void Welcome(NetGame& game) { start_.Welcome(game); }
  // Applies one in-match datagram from the peer (magic and sender already checked).
  void Take(const uint8_t* data, size_t size);

  // Rollback and input exchange. Ready is called every tick, true meaning: run `frame` now.
  bool Ready(uint64_t frame);
  void Frame(NetGame& game, uint16_t input, bool held) { rollback_.Frame(game, input, held); }
  void Run(NetGame& game, uint64_t frame, bool shown, bool current) { rollback_.Run(game, frame, shown, current); }
  void Amend(NetGame& game, uint16_t input) { rollback_.Amend(game, input); }
  // Once this side ran its last frame: settles what the peer's inputs now allow and keeps the peer
  // fed with this side's, so that both sides settle up to the same frame.
  void CatchUp(NetGame& game) {
    rollback_.CatchUp(game);
    rollback_.SendInputs();
  }
  void SendHeld() { rollback_.SendHeld(); }
  void SendInputs() { rollback_.SendInputs(); }
  void StartAt(int delay) override { rollback_.StartAt(delay); }
  void Compare() { rollback_.Compare(); }
  int Ping() const { return rollback_.Ping(); }
  void Report(bool now) { rollback_.Report(now); }
  // Which pad is this side's: 0 for the host, 1 for the joiner.
  void Seat(int ownSlot) override;
  int OwnSlot() const { return rollback_.OwnSlot(); }
  int PeerSlot() const { return rollback_.PeerSlot(); }
  int Delay() const override { return rollback_.Delay(); }

  // Sets.
  void BeginSet(NetGame& game) { sets_.Begin(game); }
  bool SetAgrees() const { return sets_.Agrees(); }
  void FinishSet() { sets_.Finish(); }

  // Chat.
  void Say(const std::string& text) { chat_.Say(text); }
  void SendChat(uint64_t now) { chat_.Send(now); }
  std::vector<std::string> TakeHeard() { return chat_.TakeHeard(); }
  std::string Name(int slot) const { return chat_.Name(slot == OwnSlot()); }

  // Relay notes.
  void SayReached() { notes_.SayReached(start_.Ways()); }
  bool Relayed() const { return notes_.Relayed(); }

  // What the simulated network holds, the Stop this side sent (if any, three times) and three Leave
  // datagrams, straight through the socket.
  void Leave();

  // The start of a match: false with the reason when it cannot begin; then, once per tick, 0 still
  // waiting, 1 the match is on, -1 the wait failed (the reason in `error`).
  bool Begin(NetGame& game, std::string& error) { return start_.Begin(game, error); }
  int Waiting(NetGame& game, std::string& error);
  // Asks the service for the held code again (the introduction's renewal).
  void Renew() { start_.Renew(); }
  // The online service's step of the wait, and what it learned, as the wait reads it.
  bool Introduce(uint64_t now, std::string& error) { return start_.Introduce(now, error); }
  // A STUN answer to the introduction's current batch, consumed.
  bool TakeStun(const uint8_t* data, size_t size, const NetAddress& from) { return start_.TakeStun(data, size, from); }
  // The joiner heard a Probe: an address the service did not give may become a candidate.
  void Punched(const NetAddress& from) { start_.Punched(from); }

  // The end of the match: empty while it runs.
  void StopWith(const std::string& text, bool isFault) { end_.StopWith(text, isFault); }
  bool Stopped() const { return end_.Stopped(); }
  const std::string& StopText() const { return end_.Text(); }
  bool Fault() const { return end_.Fault(); }

  RelaySocket& Socket() { return link_.Socket(); }
  const NetAddress& Peer() const { return link_.Peer(); }
  void SetPeer(const NetAddress& peer) { link_.SetPeer(peer); }

  // The parts, for what reads or drives one of them.
  MatchLink& Link() { return link_; }
  MatchRollback& Rollback() { return rollback_; }
  const MatchRollback& Rollback() const { return rollback_; }
  SetExchange& Sets() { return sets_; }
  const SetExchange& Sets() const { return sets_; }
  MatchChat& Chat() { return chat_; }
  const MatchChat& Chat() const { return chat_; }
  RelayNotes& Notes() { return notes_; }
  MatchStart& Start() { return start_; }
  const MatchStart& Start() const { return start_; }

 private:
  void PeerNamed(const std::string& name) override { chat_.SetPeerName(name); }
  void TakeInMatch(const uint8_t* data, size_t size) override { Take(data, size); }
  void MatchOn(NetGame& game, uint64_t now);
  // Three Leave datagrams through the send path, when this side gives up on a silent peer.
  void GiveUp();
  // A Hello from anyone but the peer while the match runs: a Stop that says the match is taken.
  void TurnAway(const NetAddress& from);

  Settings settings_;
  MatchLink link_;
  MatchEnd end_;
  SetExchange sets_;
  MatchRollback rollback_;
  MatchChat chat_;
  RelayNotes notes_;
  // It speaks through the link's socket, so it is declared after it and goes first.
  MatchStart start_;
  std::vector<uint8_t> buffer_;
  uint64_t turnedAwayAt_ = 0;
};

}  // namespace port
