// The match object of online play: its settings (filled by the command line's online options),
// the datagrams of a match with the simulated bad network of the send path, the rollback that runs
// the game one frame at a time with a predicted input for the other player, the first-to set both
// sides count, chat lines, the relay notes, leaving, and the start of a match. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/net_address.h"
#include "port/netplay/net_clock.h"
#include "port/netplay/net_game.h"
#include "port/netplay/portmap.h"
#include "port/netplay/relay_socket.h"
#include "port/netplay/set_tally.h"

namespace port {

// A text of exactly six characters as its first three, "-" and its last three; any other unchanged.
std::string ShownCode(const std::string& code);

class ServiceIntroduction;

class Netplay {
 public:
  struct Settings {
    bool host = false;  // this side hosts the match, as player 1
    std::string join;   // the match code or address to join
    int port = 7846;    // the UDP port the host binds, and that of a typed address naming none
    int delay = 2;      // input delay in frames, 0 to 8; the host's value holds for both
    std::string service = DefaultService();  // the online service's base address; empty or "off": none
    int relayMode = 0;  // 1: everything through the relay; -1: never; 0: only as the last resort
    bool forward = true;  // ask the router for a port forward
    std::string renewalCode, renewalSecret;  // the code the host asks the service for again
    bool listed = false;                     // the hosted match is listed in the service's lobby
    std::string name;                        // this player's name
    std::string invitationCode, invitationSender;
    std::string invitedName;  // for the waiting lines
    // The simulated bad network of the send path: milliseconds, milliseconds, percent.
    int latency = 0, jitter = 0, loss = 0;

    bool operator==(const Settings&) const = default;
  };

  // NEMRECOMP_NET_SERVICE when it is set and not empty, else the address this build was made with.
  static std::string DefaultService();

  // Applies the online option at argv[index] and moves `index` to the last word it takes, so that
  // the caller goes on with the word after it; `online` is set by --host and --join. False when
  // the word is no online option (nothing changes), or, with `error` set, when it is one whose port
  // number cannot be a port.
  static bool Option(int argc, const char* const* argv, int& index, Settings& settings, bool& online,
                     std::string* error = nullptr);

  static constexpr size_t kRing = 128;       // inputs kept per player, by frame mod 128
  static constexpr size_t kSaved = 16;       // rollback records, by frame mod 16
  static constexpr uint64_t kMostAhead = 8;  // frames a side may run past the other's inputs
  static constexpr uint64_t kSilenceMs = 5000;
  static constexpr size_t kStopReasonLimit = 200;
  static constexpr size_t kHeardLimit = 256;  // chat lines kept until somebody takes them

  // Reads NEMRECOMP_INPUT_LOG and NEMRECOMP_SET_LOG as they are now.
  explicit Netplay(const Settings& settings, const NetClock& clock = SteadyNetClock());
  // Sends what the simulated network still holds, waits for the router's forward and removes it,
  // and waits for the introduction's jobs still running.
  ~Netplay();
  Netplay(const Netplay&) = delete;
  Netplay& operator=(const Netplay&) = delete;

  // The send path: through the simulated network when --net-fake set one, else at once.
  void SendTo(const NetAddress& to, const std::vector<uint8_t>& bytes);
  void Send(const std::vector<uint8_t>& bytes) { SendTo(peer, bytes); }
  // Sends every held datagram whose time has come.
  void Pump();

  // The host's Welcome and the compressed board memories that follow it.
  void Welcome(NetGame& game);
  // Applies one in-match datagram from the peer (magic and sender already checked).
  void Take(const uint8_t* data, size_t size);

  // Rollback and input exchange. Ready is called every tick, true meaning: run `frame` now.
  bool Ready(uint64_t frame);
  void Frame(NetGame& game, uint16_t input, bool held);
  void Run(NetGame& game, uint64_t frame, bool shown, bool current);
  void Amend(NetGame& game, uint16_t input);
  void SendHeld();
  void SendInputs();
  void StartAt(int delay);
  void Compare();
  int Ping() const;
  void Report(bool now);

  // Sets.
  void BeginSet(NetGame& game);
  bool SetAgrees() const;
  void FinishSet();

  // Chat.
  void Say(const std::string& text);
  void SendChat(uint64_t now);
  std::vector<std::string> TakeHeard();
  std::string Name(int slot) const;

  // Relay notes.
  void SayReached();
  bool Relayed() const;

  // What the simulated network holds, the Stop this side sent (if any, three times) and three Leave
  // datagrams, straight through the socket.
  void Leave();

  // The start of a match: false with the reason when it cannot begin; then, once per tick, 0 still
  // waiting, 1 the match is on, -1 the wait failed (the reason in `error`).
  bool Begin(NetGame& game, std::string& error);
  int Waiting(NetGame& game, std::string& error);
  // Asks the service for the held code again (the introduction's renewal).
  void Renew();
  // The online service's step of the wait, and what it learned, as the wait reads it.
  bool Introduce(uint64_t now, std::string& error);
  // A STUN answer to the introduction's current batch, consumed.
  bool TakeStun(const uint8_t* data, size_t size, const NetAddress& from);
  // The joiner heard a Probe: an address the service did not give may become a candidate.
  void Punched(const NetAddress& from);

  // The end of the match: empty while it runs.
  void StopWith(const std::string& text, bool isFault);
  bool Stopped() const { return !stopText.empty(); }

  struct QueuedDatagram {
    uint64_t due;
    NetAddress to;
    std::vector<uint8_t> bytes;
  };
  struct ChatLine {
    uint32_t number;
    std::string text;
  };

  Settings settings;
  const NetClock& clock;
  RelaySocket socket;
  NetAddress peer;

  // The send path's simulated network.
  int latency = 0, jitter = 0, loss = 0;
  uint64_t generator;
  std::deque<QueuedDatagram> queue;

  // Rollback.
  int ownSlot = 0, peerSlot = 1;
  int delay = 2;
  uint16_t ownInputs[kRing] = {};
  uint16_t peerInputs[kRing] = {};
  uint64_t ownInputCount = 0;
  uint64_t peerInputCount = 0;
  uint64_t peerAck = 0;
  uint64_t peerFrame = 0;
  bool held = false;
  SavedFrame saved[kSaved];
  uint64_t confirmed = 0;
  uint64_t ownFrame = 0;
  std::map<uint64_t, uint32_t> ownHashes, peerHashes;
  uint64_t lastHashFrame = 0;
  uint32_t lastHash = 0;
  double advantage = 0, peerAdvantage = 0;
  int waitFrames = 0;
  uint64_t lastWaitedFrame = ~0ull;
  uint32_t peerSendTime = 0;
  uint64_t peerSendArrival = 0;
  bool peerSendArrived = false;
  double roundTrip = 0;
  uint64_t lastHeard = 0;
  uint64_t rollbacks = 0, framesRunAgain = 0, ticksWaited = 0;
  uint64_t lastReport = 0, rollbacksAtReport = 0;
  int mostAtOnce = 0;
  double longestFrame = 0;
  uint64_t slowFrames = 0;
  bool inputLog = false;  // NEMRECOMP_INPUT_LOG: hash log lines carry both pad words
  FILE* hashLog = nullptr;  // the game's, for the frame being settled

  // The end.
  std::string stopText;
  bool fault = false;
  std::vector<uint8_t> sentStop;  // the Stop this side sent the peer, said again when leaving

  // Sets.
  SetTally tally;
  int peerFirstTo = 0;
  int peerGames[2] = {0, 0};
  bool hostConfirmed = false;
  uint64_t lastScoreSend = 0;
  bool scoreSent = false;
  uint64_t agreedSince = 0;
  bool setLog = false;  // NEMRECOMP_SET_LOG
  int loggedResult = -2, loggedVersus = -1;

  // Chat.
  std::deque<ChatLine> chat;
  uint32_t nextChatNumber = 0;
  uint32_t expectedChatNumber = 0;
  uint64_t lastChatSend = 0;
  std::vector<std::string> heard;
  std::string peerName;

  // Relay notes.
  uint64_t lastReachedSend = 0;
  bool reachedSent = false;
  uint64_t lastReachedHeard = 0;
  bool relayAnnounced = false;
  std::string lastWayText;
  // What the wait learned of the ways to the peer.
  std::vector<NetAddress> serviceAddresses;  // the peer's addresses as the online service gave them

  // The start.
  std::string statusText;
  uint32_t buildSignature = 0;
  std::string gameId, title;
  uint64_t startedAt = 0;
  std::vector<uint8_t> repeatDatagram;
  uint64_t lastSent = 0;
  std::string joinCode, matchCode;
  int typedPort = 0;
  int introStep = 0;
  bool peerHeard = false;
  std::vector<uint8_t> packedBoard;  // host: made by Welcome; joiner: filled by the chunks
  uint64_t boardSize = 0;
  uint32_t chunkCount = 0;
  uint32_t chunksInOrder = 0;
  std::vector<bool> chunkBits;
  uint64_t lastChunkSend = 0;
  bool welcomeTaken = false;
  std::vector<NetAddress> candidates;
  uint64_t lastProbe = 0;
  uint64_t joinedAt = 0;
  int natVerdict = -1;
  // Where Begin asks the router for a forward; tests name a router of their own.
  portmap::Options forwardOptions;
  // The introduction through the online service, its jobs and the router's forward; made by Begin.
  // It speaks through the socket, so it is declared after it and goes first.
  std::unique_ptr<ServiceIntroduction> intro;

 private:
  uint64_t NextRandom();
  bool SetExchange(uint64_t now);
  void RelayNotice(uint64_t now);
  void Settle(NetGame& game, uint64_t frame);
  void TakeInputs(const uint8_t* data, size_t size, uint64_t now);
  void TakeChat(const uint8_t* data, size_t size);
  void TakeSetScore(const uint8_t* data, size_t size, uint64_t now);
  int HostPass(NetGame& game, uint64_t now, std::string& error);
  int JoinerPass(NetGame& game, uint64_t now, std::string& error);
  std::string CheckHello(NetGame& game, const uint8_t* data, size_t size, std::string& name) const;
  bool TakeWelcome(NetGame& game, const uint8_t* data, size_t size, const NetAddress& from, uint64_t now,
                   std::string& error);
  int TakeStateChunk(NetGame& game, const uint8_t* data, size_t size, uint64_t now, std::string& error);
  std::string Way(const NetAddress& from) const;
  void MatchOn(NetGame& game, uint64_t now);
  void FollowIntroduction();

  InputsFields received_;
  std::vector<uint8_t> buffer_;
};

}  // namespace port
