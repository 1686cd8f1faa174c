// Reads arbitrary bytes as a STUN or TURN message from a server, decodes its XOR addresses, signs
// and fingerprints what parsed, and splits the bytes as an address text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "port/netplay/stun_message.h"
#include "port/netplay/udp_socket.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/stun_samples.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& sample : testsupport::StunSamples()) seeds.push_back(sample.bytes);
  // A data indication from a relay, with a peer address and a datagram.
  std::vector<uint8_t> data = port::stun::NewMessage(port::stun::kDataIndication, {});
  const auto peer = port::stun::XorAddressValue(0xC0000201, 7846);
  port::stun::AddAttribute(data, port::stun::kXorPeerAddress, peer.data(), peer.size());
  port::stun::AddAttribute(data, port::stun::kData, "datagram", 8);
  seeds.push_back(data);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so a read past the end is one past the allocation.
  std::vector<uint8_t> bytes(data, data + size);
  port::stun::Message message;
  if (port::stun::Parse(bytes.data(), bytes.size(), message)) {
    for (const auto& attribute : message.attributes) {
      if (attribute.value < bytes.data() || attribute.value + attribute.length > bytes.data() + bytes.size()) {
        __builtin_trap();
      }
    }
    for (const uint16_t type : {port::stun::kXorMappedAddress, port::stun::kXorPeerAddress,
                                port::stun::kXorRelayedAddress, port::stun::kErrorCode}) {
      uint32_t address = 0;
      uint16_t port = 0;
      port::stun::FindXorAddress(message, type, address, port);
    }
    const size_t stated = 20 + (size_t(bytes[2]) << 8 | bytes[3]);
    if (stated <= 20 + 0xFFFC - 32) {
      const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + long(stated));
      const auto finished = port::stun::Finish(head, {1, 2, 3, 4});
      port::stun::Message again;
      if (!port::stun::Parse(finished.data(), finished.size(), again) || again.attributes.empty() ||
          again.attributes.back().type != port::stun::kFingerprint) {
        __builtin_trap();
      }
    }
  }
  std::string host;
  int port = 7;
  port::UdpSocket::Split(std::string(reinterpret_cast<const char*>(data), size), host, port);
  if (host.size() > size || port < 0 || port > 1000000) __builtin_trap();
  return 0;
}
