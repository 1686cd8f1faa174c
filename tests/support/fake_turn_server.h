// A TURN server that a test scripts by hand: a loopback socket that hands the test each request
// it gets and sends back exactly the answers the test builds (error codes, nonces, IPv6 relayed
// addresses, data indications), or nothing at all.
#pragma once

#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/stun_message.h"
#include "port/netplay/udp_socket.h"

namespace testsupport {

// One datagram the fake server got, and its sender.
struct TurnRequest {
  std::vector<uint8_t> bytes;
  port::NetAddress from;

  // False when the bytes are no STUN message; the parsed views point into bytes.
  bool Parse(port::stun::Message& message) const { return port::stun::Parse(bytes.data(), bytes.size(), message); }
  uint16_t Type() const {
    port::stun::Message message;
    return Parse(message) ? message.type : 0xFFFF;
  }
  port::stun::TransactionId Transaction() const {
    port::stun::Message message;
    Parse(message);
    return message.transaction;
  }
  // The value of the first attribute of the type as text; empty when absent.
  std::string Text(uint16_t type) const {
    port::stun::Message message;
    if (!Parse(message)) return {};
    const port::stun::Attribute* attribute = port::stun::FindAttribute(message, type);
    return attribute ? std::string(reinterpret_cast<const char*>(attribute->value), attribute->length) : "";
  }
  std::vector<uint16_t> AttributeTypes() const {
    port::stun::Message message;
    std::vector<uint16_t> types;
    if (Parse(message)) {
      for (const auto& attribute : message.attributes) types.push_back(attribute.type);
    }
    return types;
  }
};

class FakeTurnServer {
 public:
  FakeTurnServer() {
    socket_.RefuseDualStack();
    std::string error;
    open_ = socket_.Open(0, error);
  }

  bool IsOpen() const { return open_; }
  port::NetAddress Address() const { return port::NetAddress::FromIpv4(0x7F000001, socket_.LocalPort()); }

  // The next datagram, waiting at most waitMs for it (loopback delivery is all but immediate);
  // false when none came.
  bool Next(TurnRequest& request, int waitMs = 1000) {
    pollfd waiting{socket_.Descriptor(), POLLIN, 0};
    if (poll(&waiting, 1, waitMs) != 1) return false;
    request.bytes.assign(65536, 0);
    const long got = socket_.Receive(request.bytes.data(), request.bytes.size(), request.from);
    if (got < 0) return false;
    request.bytes.resize(size_t(got));
    return true;
  }

  // Drops every datagram waiting now; how many there were.
  int Drain() {
    int count = 0;
    TurnRequest ignored;
    while (Next(ignored, 0)) ++count;
    return count;
  }

  void Send(const port::NetAddress& to, const std::vector<uint8_t>& bytes) {
    socket_.Send(to, bytes.data(), bytes.size());
  }
  // As a real server does, an answer to a signed request is signed under the key given here
  // (unless it is a 401 or 438 challenge, which a server cannot sign with a key it refuses).
  void Answer(const TurnRequest& request, const std::vector<uint8_t>& bytes) {
    port::stun::Message asked, answer;
    const bool signedRequest = request.Parse(asked) && port::stun::FindAttribute(asked, port::stun::kMessageIntegrity);
    bool challenge = false;
    if (port::stun::Parse(bytes.data(), bytes.size(), answer)) {
      const port::stun::Attribute* error = port::stun::FindAttribute(answer, port::stun::kErrorCode);
      const int code = error && error->length >= 4 ? (error->value[2] & 7) * 100 + error->value[3] : 0;
      challenge = code == 401 || code == 438;
    }
    Send(request.from, signedRequest && !key_.empty() && !challenge ? port::stun::Finish(bytes, key_) : bytes);
  }
  void SignWith(const std::vector<uint8_t>& key) { key_ = key; }

  // An answer of the class (0x0100 success, 0x0110 error) to the request's method.
  static std::vector<uint8_t> Reply(const TurnRequest& request, uint16_t kind) {
    return port::stun::NewMessage(uint16_t((request.Type() & 0x000F) | kind), request.Transaction());
  }

  static std::vector<uint8_t> Error(const TurnRequest& request, int code, const std::string& realm = "",
                                    const std::string& nonce = "") {
    std::vector<uint8_t> answer = Reply(request, 0x0110);
    const uint8_t value[8] = {0, 0, uint8_t(code / 100), uint8_t(code % 100), 'N', 'o', 'p', 'e'};
    port::stun::AddAttribute(answer, port::stun::kErrorCode, value, sizeof value);
    if (!realm.empty()) port::stun::AddAttribute(answer, port::stun::kRealm, realm.data(), realm.size());
    if (!nonce.empty()) port::stun::AddAttribute(answer, port::stun::kNonce, nonce.data(), nonce.size());
    return answer;
  }

  static std::vector<uint8_t> Allocated(const TurnRequest& request, uint32_t address, uint16_t port) {
    std::vector<uint8_t> answer = Reply(request, 0x0100);
    const auto value = port::stun::XorAddressValue(address, port);
    port::stun::AddAttribute(answer, port::stun::kXorRelayedAddress, value.data(), value.size());
    return answer;
  }

  // An Allocate success whose only relayed address is an IPv6 one.
  static std::vector<uint8_t> AllocatedIpv6Only(const TurnRequest& request) {
    std::vector<uint8_t> answer = Reply(request, 0x0100);
    uint8_t value[20] = {0, 0x02, 0x3E, 0x52};
    for (int i = 4; i < 20; ++i) value[i] = uint8_t(0x20 + i);
    port::stun::AddAttribute(answer, port::stun::kXorRelayedAddress, value, sizeof value);
    return answer;
  }

  static std::vector<uint8_t> DataIndication(uint32_t peer, uint16_t port, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> indication = port::stun::NewMessage(port::stun::kDataIndication, {9, 9, 9});
    const auto value = port::stun::XorAddressValue(peer, port);
    port::stun::AddAttribute(indication, port::stun::kXorPeerAddress, value.data(), value.size());
    port::stun::AddAttribute(indication, port::stun::kData, payload.data(), payload.size());
    return indication;
  }

 private:
  port::UdpSocket socket_;
  bool open_ = false;
  std::vector<uint8_t> key_;
};

}  // namespace testsupport
