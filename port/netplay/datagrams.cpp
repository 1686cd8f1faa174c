/*
 * Match datagrams are built by appending fields to a byte vector and read back through a cursor
 * that starts just past the magic and kind. Writers and readers must keep the same field order,
 * since nothing in the bytes names a field. A failed read clears a flag that stays clear, so a
 * caller can read several fields and test it once.
 */
#include "port/netplay/datagrams.h"

#include <cstring>

namespace port {

std::vector<uint8_t> NewDatagram(NetKind kind) {
  std::vector<uint8_t> out(kNetMagic, kNetMagic + 4);
  out.push_back(uint8_t(kind));
  return out;
}

bool IsNetDatagram(const uint8_t* data, size_t size) {
  return size >= 5 && std::memcmp(data, kNetMagic, 4) == 0;
}

void PushU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void PushU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void PushU32(std::vector<uint8_t>& out, uint32_t value) {
  PushU16(out, uint16_t(value));
  PushU16(out, uint16_t(value >> 16));
}

void PushString(std::vector<uint8_t>& out, const std::string& text) {
  PushU16(out, uint16_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

uint8_t ReadString::U8() {
  // The comma operator clears ok and then returns 0; position stays where it was.
  if (!ok || Left() < 1) return ok = false, 0;
  return data[position++];
}

uint16_t ReadString::U16() {
  if (!ok || Left() < 2) return ok = false, 0;
  const uint16_t v = uint16_t(data[position] | data[position + 1] << 8);
  position += 2;
  return v;
}

uint32_t ReadString::U32() {
  if (!ok || Left() < 4) return ok = false, 0;
  uint32_t v = 0;
  // Starts at the highest byte: 78 56 34 12 reads as 0x12345678.
  for (int i = 3; i >= 0; --i) v = v << 8 | data[position + size_t(i)];
  position += 4;
  return v;
}

std::string ReadString::String() {
  if (!ok || Left() < 2) return ok = false, std::string();
  const size_t length = size_t(data[position] | data[position + 1] << 8);
  // Left() is at least 2 here, so the subtraction cannot wrap.
  if (Left() - 2 < length) return ok = false, std::string();
  std::string text(reinterpret_cast<const char*>(data + position + 2), length);
  position += 2 + length;
  return text;
}

std::vector<uint8_t> BuildInputs(const InputsFields& f) {
  // The count travels in one byte, so inputs past the first 255 are left out.
  const size_t n = f.inputs.size() > 255 ? 255 : f.inputs.size();
  std::vector<uint8_t> out = NewDatagram(NetKind::kInputs);
  out.reserve(40 + 2 * n);
  PushU32(out, f.frame);
  PushU32(out, f.peerInputCount);
  PushU32(out, f.first);
  PushU8(out, uint8_t(n));
  for (size_t i = 0; i < n; ++i) PushU16(out, f.inputs[i]);
  PushU16(out, uint16_t(f.advantage));
  PushU32(out, f.hashFrame);
  PushU32(out, f.hash);
  PushU32(out, f.sendTime);
  PushU32(out, f.echo);
  PushU32(out, f.hold);
  return out;
}

bool ReadInputs(const uint8_t* data, size_t size, InputsFields& f) {
  if (size < 18) return false;
  // The count follows the 5-byte header and three u32 fields: 5 + 12 = 17.
  const size_t n = data[17];
  if (size < 40 + 2 * n) return false;
  ReadString r(data, size);
  f.frame = r.U32();
  f.peerInputCount = r.U32();
  f.first = r.U32();
  // Steps over the count already taken from offset 17.
  r.U8();
  f.inputs.resize(n);
  for (size_t i = 0; i < n; ++i) f.inputs[i] = r.U16();
  // Restores the sign: -150 travels as 65386.
  f.advantage = int16_t(r.U16());
  f.hashFrame = r.U32();
  f.hash = r.U32();
  f.sendTime = r.U32();
  f.echo = r.U32();
  f.hold = r.U32();
  return r.ok;
}

}  // namespace port
