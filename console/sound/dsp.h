// The sound chip's effects processor: a 128-step program run once per output sample over the slots'
// effect sends, the external input and a delay ring in sound RAM. Its block is saved raw, so the
// layout below is a format.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "console/types.h"

namespace nemrecomp::sound {

struct Dsp {
  u64 program[128];
  s32 temp[128];         // 24-bit values, sign-extended
  s32 memory[32];        // 24-bit values, sign-extended
  u16 coefficients[64];  // 13 bits
  u16 addresses[32];
  s32 inputMix[32];  // two banks of 16: the slots write one while the program reads the other
  s16 effectOut[16];
  s16 externalIn[2];
  u8 ringBaseReg;
  u8 ringLengthReg;
  u8 stepCounter;
  u8 reserved0;
  u32 ringBase;  // in words
  u32 ringMask;
  u8 programLength;
  u8 reserved1[3];
  s32 inputLatch;
  u32 accumulator;  // 26 bits
  u16 fraction;     // 13 bits
  u8 reserved2[2];
  u32 yLatch;     // 24 bits
  u16 addressReg;  // 12 bits, signed
  u16 ringOffset;
  u8 bank;  // 0 or 16: the bank the slots write
  u8 reserved3;
  u16 clearMask;  // bit n set: input mix register n not yet written in this pass
  u8 readPending;
  u8 readRaw;
  u8 reserved4[2];
  s32 readLatch;
  u8 writePending;
  u8 reserved5;
  u16 writeData;
  u32 memAddress;  // in words, 19 bits
  u8 reserved6[4];
  u8* ram;  // sound RAM; kept across reset and state loads
  u8* ramPages;  // its written-page flags (4 KB pages), or null; kept as ram is

  void Reset();
  void UpdateProgramLength(u8 step);
  // Whether every index, shift count and derived register lies where the program can use it.
  bool Valid() const;
  // Puts any field that Valid() rejects back into range, so a rejected state still runs safely.
  void Clamp();
  // The memory access an earlier step started: a pending read lands in the read latch, else a
  // pending write reaches sound RAM (nothing past its end is read or written).
  inline void FinishAccess();
  inline void FinishWrite();
};

// One program step taken apart once, so the step that runs it every sample need not decode it.
// `op` is the instruction it was made from: a step whose program word no longer matches is decoded
// again before it runs, whoever changed the word.
struct DspDecoded {
  static constexpr u32 kYLatch = 1u << 0;
  static constexpr u32 kFraction = 1u << 1;
  static constexpr u32 kAddressLoad = 1u << 2;
  static constexpr u32 kEffectOut = 1u << 3;
  static constexpr u32 kRead = 1u << 4;
  static constexpr u32 kWrite = 1u << 5;
  static constexpr u32 kTable = 1u << 6;
  static constexpr u32 kMemoryWrite = 1u << 7;
  static constexpr u32 kTempWrite = 1u << 8;
  static constexpr u32 kRaw = 1u << 9;
  static constexpr u32 kAddAddressReg = 1u << 10;
  static constexpr u32 kXInput = 1u << 11;
  static constexpr u32 kBAccumulator = 1u << 12;
  u64 op;
  void (*run)(Dsp& d, const DspDecoded& s);  // specialised on input, Y select and shift mode
  u32 flags;
  u32 bNegate;  // 0 or all ones
  u32 bKeep;    // all ones, or 0 when B is zero
  u8 input;     // memory register, input mix register or external input index
  u8 tempRead, tempWrite;
  u8 coefficient, address, increment, effect, memory;

  static DspDecoded Decode(u64 op);
};

// Bytes of the block before the sound RAM reference.
inline constexpr size_t kDspSavedBytes = offsetof(Dsp, ram);
static_assert(kDspSavedBytes == 2080 && sizeof(Dsp) == 2096);
static_assert(offsetof(Dsp, temp) == 1024 && offsetof(Dsp, inputMix) == 1856);
static_assert(offsetof(Dsp, ringBase) == 2024 && offsetof(Dsp, inputLatch) == 2036);
static_assert(offsetof(Dsp, clearMask) == 2058 && offsetof(Dsp, memAddress) == 2072);

// The 16-bit float form of ring-buffer samples: 4-bit exponent, sign and 11-bit mantissa. Read
// back, the mantissa at bit 19 takes the hidden bit below exponent 12 and the sign, then is shifted
// down by min(exponent, 11) + 8 to 24 bits; both come from the top five bits, so a table holds them.
struct DspFloatShape {
  u32 flip;  // the hidden bit and the sign, as bits to flip above the mantissa
  u32 shift;
};
inline constexpr auto kDspFloatShapes = [] {
  std::array<DspFloatShape, 32> t{};
  for (u32 i = 0; i < 32; ++i) {
    const u32 e = i & 15;
    t[i] = {(e < 12 ? 0x40000000u : 0) ^ (i & 16 ? 0xC0000000u : 0), (e < 11 ? e : 11) + 8};
  }
  return t;
}();

// The same shapes for a word shifted up whole: the flip also clears the exponent's low two bits,
// which the shift carries to the top, so no mask need take them off first.
inline constexpr auto kDspWholeWordShapes = [] {
  std::array<DspFloatShape, 32> t{};
  for (u32 i = 0; i < 32; ++i) t[i] = {kDspFloatShapes[i].flip ^ ((i & 3) << 30), kDspFloatShapes[i].shift};
  return t;
}();

// The 24-bit value read back, sign-extended.
inline s32 DspDecodeSigned(u16 v) {
  const DspFloatShape& s = kDspWholeWordShapes[u32(v) >> 11];
  return s32((u32(v) << 19) ^ s.flip) >> s.shift;
}

inline s32 DspDecode(u16 v) { return DspDecodeSigned(v) & 0xFFFFFF; }

// Written, a value whose magnitude has `z` leading zeros (at most 12) takes exponent z and keeps
// the mantissa below its top bit, shifted down this far from bit 31.
inline constexpr u32 DspEncodeShift(u32 z) { return z == 12 ? 8 : 19 - z; }

// By the top bit of the magnitude as DspEncode finds it (bit 11 up to 23): the exponent in place
// and the mantissa's shift from the 24-bit value, looked up rather than worked out on every write.
struct DspEncodeForm {
  u16 exponent;
  u8 shift;
};
inline constexpr auto kDspEncodeForms = [] {
  std::array<DspEncodeForm, 24> t{};
  for (u32 top = 11; top < 24; ++top) t[top] = {u16((23 - top) << 11), u8(DspEncodeShift(23 - top) - 8)};
  return t;
}();

// In a sign-extended value the highest bit that differs from the one above it is the magnitude's
// top bit as a sign-and-magnitude form would find it; none lies above bit 23.
inline u16 DspEncode(s32 x) {
  const DspEncodeForm& f = kDspEncodeForms[std::bit_width((u32(x) ^ (u32(x) << 1)) | 0x800u) - 1];
  return u16(f.exponent | (u32(x >> f.shift) & 0x87FF));
}

// A word of sound RAM, which holds them high byte first, read or written in one access.
[[gnu::always_inline]] inline u16 LoadDspWord(const u8* at) {
  u16 v;
  std::memcpy(&v, at, 2);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
  return v;
}

// A word of sound RAM as the top half of a 32-bit value: on a little-endian host one swap of the
// whole value both puts the bytes in order and moves them up.
[[gnu::always_inline]] inline u32 LoadDspWordHigh(const u8* at) {
  u16 v;
  std::memcpy(&v, at, 2);
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(u32(v));
  else return u32(v) << 16;
}

// DspDecodeSigned of a word given as the top half of a 32-bit value.
inline s32 DspDecodeSignedHigh(u32 high) {
  const DspFloatShape& s = kDspWholeWordShapes[high >> 27];
  return s32((high << 3) ^ s.flip) >> s.shift;
}

[[gnu::always_inline]] inline void StoreDspWord(u8* at, u16 v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
  std::memcpy(at, &v, 2);
}

// A write's word reaching sound RAM at an address known to lie inside it. kPagesSet: `pages` is
// never null, so no write need ask.
template <bool kPagesSet = false>
[[gnu::always_inline]] inline void StoreDspWriteInRam(u32 memAddress, u16 data, u8* ram, u8* pages) {
  if (kPagesSet || pages) pages[memAddress >> 11] = 1;
  StoreDspWord(ram + 2 * size_t(memAddress), data);  // the word's index scales in the store itself
}

// The memory access an earlier step started, on the block or on registers a stretch of steps holds
// in locals (anything with the block's access fields).
// kPagesSet: `pages` is never null, so no write need ask.
template <bool kPagesSet = false, class R>
[[gnu::always_inline]] inline void FinishDspWrite(R& r, u8* ram, u8* pages) {
  const u32 byteAddress = 2 * r.memAddress;
  if (byteAddress <= 0x7FFFF) {
    if (kPagesSet || pages) pages[byteAddress >> 12] = 1;
    StoreDspWord(ram + byteAddress, r.writeData);
  }
  r.writePending = 0;
}

template <class R>
[[gnu::always_inline]] inline void FinishDspAccess(R& r, u8* ram, u8* pages) {
  if (r.readPending) {
    const u32 byteAddress = 2 * r.memAddress;
    const u16 v = byteAddress > 0x7FFFF ? 0 : LoadDspWord(ram + byteAddress);
    r.readLatch = r.readRaw ? s32(u32(v) << 8) : DspDecode(v);
    r.readPending = r.readRaw = 0;
  } else if (r.writePending) {
    FinishDspWrite(r, ram, pages);
  }
}

// The end of a pass, on the block or on registers a stretch of steps holds in locals: the slots and
// the program trade input mix banks, every register waits for its first write again, the ring moves.
template <class R>
[[gnu::always_inline]] inline void EndDspPass(R& r, Dsp& d) {
  r.bank ^= 16;
  d.clearMask = 0xFFFF;
  --r.ringOffset;
}

inline void Dsp::FinishWrite() { FinishDspWrite(*this, ram, ramPages); }

inline void Dsp::FinishAccess() { FinishDspAccess(*this, ram, ramPages); }

}  // namespace nemrecomp::sound
