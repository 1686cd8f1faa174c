// The datagrams two game programs exchange during a match and its start: a four-byte magic, a kind
// byte and a little-endian body. Writers for every field, a reader that never reads past the end,
// and the Inputs datagram's fields as one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/text/clean_text.h"

namespace port {

inline constexpr uint8_t kNetMagic[4] = {'C', '2', 'N', 'P'};
inline constexpr int kNetProtocol = 3;
// One reading pass's buffer; a longer datagram is cut to it by the socket.
inline constexpr size_t kDatagramBuffer = 2048;
inline constexpr size_t kStateChunkBytes = 1024;

enum class NetKind : uint8_t {
  kHello = 1,
  kWelcome = 2,
  kStop = 3,
  kInputs = 4,
  kLeave = 5,
  kProbe = 6,
  kStateChunk = 7,
  kChunkAck = 8,
  kChat = 9,
  kChatAck = 10,
  kSetScore = 11,
  kReached = 18,
};

// The magic and the kind, to which the body's fields are appended.
std::vector<uint8_t> NewDatagram(NetKind kind);

// True when the bytes are long enough for a kind and begin with the magic.
bool IsNetDatagram(const uint8_t* data, size_t size);

void PushU8(std::vector<uint8_t>& out, uint8_t value);
// Low byte first.
void PushU16(std::vector<uint8_t>& out, uint16_t value);
// As two u16 values, the low half first: the bytes of a little-endian u32.
void PushU32(std::vector<uint8_t>& out, uint32_t value);
// A u16 length (modulo 65536) and the bytes.
void PushString(std::vector<uint8_t>& out, const std::string& text);

// Reads fields in order. A field the bytes do not hold whole reads as 0 or as an empty text and
// clears ok; once ok is clear every later read gives 0 or an empty text as well.
struct ReadString {
  ReadString(const uint8_t* data, size_t size, size_t position = 5) : data(data), position(position), end(size) {}

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  std::string String();
  // How many bytes are left to read.
  size_t Left() const { return position < end ? end - position : 0; }

  const uint8_t* data;
  size_t position;
  size_t end;
  bool ok = true;
};

// The fields of an Inputs datagram (kind 4), 40 + 2n bytes.
struct InputsFields {
  uint32_t frame = 0;           // the sender's current frame
  uint32_t peerInputCount = 0;  // how many of the receiver's inputs the sender holds
  uint32_t first = 0;           // F: the frame of the first input carried
  std::vector<uint16_t> inputs;  // frames F to F + n - 1, at most 255
  int16_t advantage = 0;         // frame advantage x 100
  uint32_t hashFrame = 0;        // 0: none yet
  uint32_t hash = 0;
  uint32_t sendTime = 0;  // the sender's clock, milliseconds, low 32 bits
  uint32_t echo = 0;      // the last send time the sender received from the receiver
  uint32_t hold = 0;      // milliseconds between that echo's arrival and this send
};

std::vector<uint8_t> BuildInputs(const InputsFields& fields);
// False, with nothing to be taken from it, when the datagram ends inside the fields.
bool ReadInputs(const uint8_t* data, size_t size, InputsFields& fields);

// What a peer's chat line, name or stop reason may put in front of a player or into a log: its
// printable ASCII, cut to a limit and trimmed (the floor's cleaner).
using recomp::CleanText;

}  // namespace port
