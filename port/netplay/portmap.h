// Asking the home router to forward the game's UDP port, by NAT-PMP and by UPnP at the same time,
// and taking the forward away again at the end of a match. Every outcome is a Mapping; nothing here
// prints or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "port/netplay/net_clock.h"

namespace port::portmap {

// The outcome of one forward.
struct Mapping {
  bool ok = false;       // a forward exists and the router's outside address is public
  bool made = false;     // the router accepted a forward, which must be removed at the end
  std::string method;    // "NAT-PMP" or "UPnP"
  std::string router;    // the NAT-PMP answerer, or the host of the UPnP description URL
  int32_t routerPort = 5351;  // NAT-PMP: the port the forward was asked at, where it is taken away
  std::string external;  // outside address and port; empty when the router did not say its address
  std::string note;      // what went wrong, notes joined by "; "
  std::string internalClient;
  int32_t internalPort = 0;
  int32_t externalPort = 0;
  std::string controlUrl;   // UPnP only
  std::string serviceType;  // UPnP only
};

struct Options {
  std::string descriptionUrl;  // a known UPnP description; empty: search for one
  uint32_t router = 0;         // host order; 0: not known
  int32_t natPmpPort = 5351;
  uint32_t localAddress = 0;  // host order; 0: find it
  bool search = true;         // SSDP search, and the /24 network's .1 presumed for NAT-PMP
};

constexpr int kForwardLimitMs = 2800;
constexpr int kRemoveLimitMs = 800;

// Runs on a job's own thread with its own sockets, and returns by the end of the limit.
Mapping Forward(uint16_t port, int limitMs, const Options& options, const NetClock& clock = SteadyNetClock());

// Takes a forward away when the mapping's made flag is set; does nothing otherwise.
void Remove(const Mapping& mapping, int limitMs, const NetClock& clock = SteadyNetClock());

// The value of an SSDP answer's LOCATION header, or empty.
std::string LocationOf(const std::string& answer);

// Appends "; " and the note unless the note is empty or already stands in the text.
void AddNote(std::string& text, const std::string& note);

// What a NAT-PMP answer says; opcode 0 when the datagram is not one of the two answers read.
struct NatPmpAnswer {
  uint8_t opcode = 0;  // 128: external address, 129: UDP mapping
  uint16_t result = 0;
  uint32_t externalAddress = 0;  // host order
  uint16_t internalPort = 0;
  uint16_t mappedPort = 0;
};
bool ReadNatPmpAnswer(const uint8_t* data, size_t count, NatPmpAnswer& answer);

// Four decimal numbers up to 255 separated by dots and nothing else, not 0.0.0.0: the host-order
// address; else 0.
uint32_t ParseDottedQuad(const std::string& text);

// The addresses whose forward cannot be reached from the internet: home, shared-provider, loopback
// and link-local networks.
bool IsPrivate(uint32_t address);

// The private-address sentence after "... own address outside is " and the address.
extern const char kPrivateOutsideSentence[];

// A forward the router made without saying its outside address takes the address the STUN
// servers saw (seen-as text "a.b.c.d:port") when that one is public. True when it was completed.
bool CompleteFromSeenAs(Mapping& mapping, const std::string& seenAs);

}  // namespace port::portmap
