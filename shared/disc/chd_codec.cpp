/*
 * Turns one compressed hunk into its plain bytes. MakeCodec picks an object by tag, and the caller
 * then hands it one hunk at a time through Decode. The general codecs write straight into the
 * caller's buffer; the CD codecs first run two inner decoders into a CdFrames buffer, then
 * interleave the result into the hunk. Apart from HuffmanBytes, the codec objects keep library
 * state or work buffers between calls, so one object can serve only one Decode at a time.
 */
#include "shared/disc/chd_codec.h"

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "shared/disc/chd_bits.h"
#include "shared/disc/chd_sector.h"

namespace port::chd {
namespace {

class Deflate final : public Codec {
 public:
  Deflate() {
    // zlib reads the allocator fields during init; zeroed, they select its default allocation
    // functions.
    std::memset(&z_, 0, sizeof z_);
    // The negative window size selects raw deflate, with no zlib header and no checksum behind the
    // data. A failed init is remembered in ok_, so Decode refuses and the destructor does not end
    // a stream that never began.
    ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
  }
  ~Deflate() override {
    if (ok_) inflateEnd(&z_);
  }
  bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) override {
    // Reset keeps the allocated window but clears total_out, which the length test at the end
    // relies on to count this hunk alone.
    if (!ok_ || inflateReset(&z_) != Z_OK) return false;
    z_.next_in = const_cast<Bytef*>(src);
    z_.avail_in = uInt(srcLen);
    z_.next_out = dst;
    z_.avail_out = uInt(dstLen);
    const int r = inflate(&z_, Z_FINISH);
    // The writer may leave the stream unterminated once the hunk is complete.
    return (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR) && z_.total_out == dstLen;
  }

 private:
  z_stream z_;
  bool ok_ = false;
};

class Lzma final : public Codec {
 public:
  // liblzma rejects dictionaries below its minimum, so small hunks are raised to it; larger hunks
  // use their own size.
  explicit Lzma(uint32_t hunkBytes) : dict_(hunkBytes < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : hunkBytes) {}
  ~Lzma() override { lzma_end(&s_); }
  bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) override {
    // A raw stream with the writer's fixed properties (lc 3, lp 0, pb 2), no header and no end mark;
    // any dictionary at least as large as the hunk decodes it.
    lzma_options_lzma opt{};
    opt.dict_size = dict_;
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    // With no end mark required, the decoder has to learn the output size from ext_size_low and
    // ext_size_high, the two halves of dstLen. The flag still lets a stream carry an end mark.
    opt.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    opt.ext_size_low = uint32_t(dstLen);
    opt.ext_size_high = uint32_t(uint64_t(dstLen) >> 32);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Setting up the decoder again on the same lzma_stream is allowed without lzma_end in between;
    // liblzma reuses or replaces the old state. The destructor releases whatever the last call
    // left.
    if (lzma_raw_decoder(&s_, filters) != LZMA_OK) return false;
    s_.next_in = src;
    s_.avail_in = srcLen;
    s_.next_out = dst;
    s_.avail_out = dstLen;
    const lzma_ret r = lzma_code(&s_, LZMA_FINISH);
    // LZMA_OK alone would also cover a stream that stopped early, so the full output buffer is
    // what decides.
    return (r == LZMA_STREAM_END || r == LZMA_OK) && s_.avail_out == 0;
  }

 private:
  lzma_stream s_ = LZMA_STREAM_INIT;
  uint32_t dict_;
};

class Zstd final : public Codec {
 public:
  Zstd() : d_(ZSTD_createDStream()) {}
  ~Zstd() override { ZSTD_freeDStream(d_); }
  bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) override {
    // Drops any half-read frame of an earlier hunk, so a failed Decode does not spoil the next
    // one.
    if (!d_ || ZSTD_isError(ZSTD_DCtx_reset(d_, ZSTD_reset_session_only))) return false;
    ZSTD_inBuffer in{src, srcLen, 0};
    ZSTD_outBuffer out{dst, dstLen, 0};
    while (out.pos < out.size) {
      const size_t inBefore = in.pos, outBefore = out.pos;
      const size_t r = ZSTD_decompressStream(d_, &out, &in);
      if (ZSTD_isError(r)) return false;
      // A result of 0 means the frame has ended, which is a failure while output is still missing.
      // A call that moves neither position would repeat forever on truncated input, so that ends
      // the loop too.
      if (out.pos < out.size && (r == 0 || (in.pos == inBefore && out.pos == outBefore))) return false;
    }
    return true;
  }

 private:
  ZSTD_DStream* d_;
};

// Bytes coded one by one with a Huffman code of 256 symbols, sent in front of them.
class HuffmanBytes final : public Codec {
 public:
  bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) override {
    BitReader in(src, srcLen);
    Huffman code(256, 16);
    if (!code.ImportHuffman(in)) return false;
    for (size_t i = 0; i < dstLen; ++i) dst[i] = uint8_t(code.Decode(in));
    // One test after the loop is enough: past the end the reader supplies zero bits, and the loop
    // is bounded by dstLen, not by the input.
    return !in.Overrun();
  }
};

// FLAC frames without a stream header: the reader puts a STREAMINFO block for 44,100 Hz, two
// channels, 16 bits in front, and writes the decoded samples interleaved in the byte order asked.
class FlacFrames {
 public:
  FlacFrames() : d_(FLAC__stream_decoder_new()) {}
  ~FlacFrames() {
    if (d_) FLAC__stream_decoder_delete(d_);
  }
  // Decodes `pairs` stereo sample pairs; `used` receives the bytes of `src` the frames took.
  bool Decode(const uint8_t* src, size_t srcLen, uint32_t blockSize, bool bigEndian, uint8_t* dst, size_t pairs,
              size_t* used) {
    if (!d_) return false;
    static const uint8_t kTemplate[kHeaderBytes] = {'f', 'L', 'a', 'C', 0x80, 0x00, 0x00, 0x22, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0, 0x0A, 0xC4, 0x42, 0xF0};
    std::memcpy(header_, kTemplate, kHeaderBytes);
    // The same block size goes in as both minimum and maximum, high byte first: 2,352 is 0x0930,
    // so the pairs become 0x09, 0x30.
    header_[8] = header_[10] = uint8_t(blockSize >> 8);
    header_[9] = header_[11] = uint8_t(blockSize);
    src_ = src;
    srcLen_ = srcLen;
    pos_ = 0;
    dst_ = dst;
    want_ = pairs;
    have_ = 0;
    bigEndian_ = bigEndian;
    failed_ = false;
    // No seek, length or end-of-file callback is needed for reading straight through, but the tell
    // callback is: libFLAC cannot report the decode position without it.
    if (FLAC__stream_decoder_init_stream(d_, ReadCb, nullptr, TellCb, nullptr, nullptr, WriteCb, nullptr, ErrorCb,
                                         this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
      return false;
    bool ok = true;
    // Each call handles one metadata block or one frame, so the first pass can consume the made-up
    // header and leave have_ unchanged. WriteCb advances have_ as frames arrive.
    while (have_ < want_) {
      if (!FLAC__stream_decoder_process_single(d_) || failed_) {
        ok = false;
        break;
      }
      const auto state = FLAC__stream_decoder_get_state(d_);
      if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED) {
        ok = have_ == want_;
        break;
      }
    }
    FLAC__uint64 position = 0;
    // The position must be asked for before finish, which resets the decoder. It excludes bytes
    // libFLAC has read ahead but not decoded, so it marks the true end of the last frame, where
    // pos_ may already be further on.
    if (ok && !FLAC__stream_decoder_get_decode_position(d_, &position)) ok = false;
    // Finish also returns the decoder to its uninitialized state, which the next init_stream call
    // requires.
    FLAC__stream_decoder_finish(d_);
    if (!ok || position < kHeaderBytes || position - kHeaderBytes > srcLen) return false;
    *used = size_t(position - kHeaderBytes);
    return true;
  }

 private:
  static constexpr size_t kHeaderBytes = 42;

  // Presents header_ and src_ to libFLAC as one continuous stream, with pos_ counting through
  // both. A position of 50 therefore means byte 8 of src_, since the header takes 42.
  static FLAC__StreamDecoderReadStatus ReadCb(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                              void* self) {
    auto* f = static_cast<FlacFrames*>(self);
    const size_t total = kHeaderBytes + f->srcLen_;
    size_t n = 0;
    while (n < *bytes && f->pos_ < total) {
      if (f->pos_ < kHeaderBytes) {
        buffer[n++] = f->header_[f->pos_++];
      } else {
        const size_t chunk = std::min(*bytes - n, total - f->pos_);
        std::memcpy(buffer + n, f->src_ + (f->pos_ - kHeaderBytes), chunk);
        n += chunk;
        f->pos_ += chunk;
      }
    }
    *bytes = n;
    return n ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  static FLAC__StreamDecoderTellStatus TellCb(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self) {
    *offset = static_cast<FlacFrames*>(self)->pos_;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
  }
  static FLAC__StreamDecoderWriteStatus WriteCb(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* self) {
    auto* f = static_cast<FlacFrames*>(self);
    const uint32_t n = frame->header.blocksize;
    // The last condition protects dst_: a frame with more pairs than remain is refused whole,
    // before anything is written.
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 || n > f->want_ - f->have_) {
      f->failed_ = true;
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    uint8_t* out = f->dst_ + f->have_ * 4;
    // libFLAC delivers one array per channel; the loop alternates them, four bytes a pair. A
    // sample of -2 is 0xFFFE and comes out as FF FE big-endian or FE FF little-endian.
    for (uint32_t i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        const uint16_t v = uint16_t(buffer[c][i]);
        *out++ = uint8_t(f->bigEndian_ ? v >> 8 : v);
        *out++ = uint8_t(f->bigEndian_ ? v : v >> 8);
      }
    }
    f->have_ += n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }
  static void ErrorCb(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self) {
    // libFLAC may resynchronize and carry on after an error, so the flag is what makes the loop in
    // Decode give up.
    static_cast<FlacFrames*>(self)->failed_ = true;
  }

  FLAC__StreamDecoder* d_;
  uint8_t header_[kHeaderBytes];
  const uint8_t* src_ = nullptr;
  size_t srcLen_ = 0, pos_ = 0;
  uint8_t* dst_ = nullptr;
  size_t want_ = 0, have_ = 0;
  bool bigEndian_ = true, failed_ = false;
};

// The block size the writer chose for a buffer of `bytes`: a quarter, halved until it fits a sector.
uint32_t FlacBlockSize(size_t bytes) {
  // For example, 4,096 bytes give 1,024, which stays, while eight sectors (18,816 bytes) give
  // 4,704, halved once to 2,352.
  size_t b = bytes / 4;
  while (b > cdsector::kSectorBytes) b /= 2;
  return uint32_t(b);
}

class Flac final : public Codec {
 public:
  bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) override {
    // The first byte names the sample byte order, 'L' for little-endian and 'B' for big-endian.
    // The output has to be a whole number of four-byte stereo pairs.
    if (srcLen < 1 || dstLen % 4 != 0 || (src[0] != 'L' && src[0] != 'B')) return false;
    size_t used = 0;
    return flac_.Decode(src + 1, srcLen - 1, FlacBlockSize(dstLen), src[0] == 'B', dst, dstLen / 4, &used);
  }

 private:
  FlacFrames flac_;
};

// The frames of a CD hunk: their 2,352 sector bytes one behind the other, then their subcodes.
class CdFrames {
 public:
  // A hunk size that is not a multiple of the frame size rounds down here; the CD codecs then
  // refuse it when they compare dstLen with the frame count.
  explicit CdFrames(size_t hunkBytes)
      : frames_(hunkBytes / cdsector::kFrameBytes), buffer_(frames_ * cdsector::kFrameBytes) {}
  size_t Frames() const { return frames_; }
  uint8_t* Sectors() { return buffer_.data(); }
  uint8_t* Subcodes() { return buffer_.data() + frames_ * cdsector::kSectorBytes; }
  // Interleaves sectors and subcodes into the hunk and rebuilds the sectors the writer stripped
  // (bit f of `eccFlags` set: sync and parity removed).
  void Assemble(const uint8_t* eccFlags, uint8_t* dst) const {
    for (size_t f = 0; f < frames_; ++f) {
      uint8_t* frame = dst + f * cdsector::kFrameBytes;
      std::memcpy(frame, buffer_.data() + f * cdsector::kSectorBytes, cdsector::kSectorBytes);
      std::memcpy(frame + cdsector::kSectorBytes,
                  buffer_.data() + frames_ * cdsector::kSectorBytes + f * cdsector::kSubcodeBytes,
                  cdsector::kSubcodeBytes);
      // Frame 10, for example, is bit 2 of flag byte 1. A null eccFlags, as CdFlac passes, leaves
      // every sector as decoded.
      if (eccFlags && (eccFlags[f / 8] & (1u << (f % 8)))) {
        std::memcpy(frame, cdsector::kSync, cdsector::kSyncBytes);
        cdsector::GenerateEcc(frame);
      }
    }
  }

 private:
  size_t frames_;
  std::vector<uint8_t> buffer_;
};

// cdzl, cdlz, cdzs: a header of one ECC flag bit per frame and the base data's compressed length
// (two bytes, three for hunks of 64 KiB and more), then the base data, then the subcodes.
class CdCodec final : public Codec {
 public:
  CdCodec(std::unique_ptr<Codec> base, std::unique_ptr<Codec> subcode, uint32_t hunkBytes)
      : base_(std::move(base)), subcode_(std::move(subcode)), frames_(hunkBytes) {}
  bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) override {
    const size_t frames = frames_.Frames();
    if (frames == 0 || dstLen != frames * cdsector::kFrameBytes) return false;
    // One flag bit per frame, rounded up to whole bytes: 8 frames take 1 byte, 9 take 2. With a
    // two-byte length, the header of an 8-frame hunk is 3 bytes.
    const size_t eccBytes = (frames + 7) / 8;
    const size_t lenBytes = dstLen < 65536 ? 2 : 3;
    const size_t headerBytes = eccBytes + lenBytes;
    if (srcLen < headerBytes) return false;
    size_t baseLen = 0;
    for (size_t i = 0; i < lenBytes; ++i) baseLen = baseLen << 8 | src[eccBytes + i];
    // Compared by subtraction, so the subcode length computed further down cannot wrap below zero.
    if (baseLen > srcLen - headerBytes) return false;
    if (!base_->Decode(src + headerBytes, baseLen, frames_.Sectors(), frames * cdsector::kSectorBytes))
      return false;
    if (!subcode_->Decode(src + headerBytes + baseLen, srcLen - headerBytes - baseLen, frames_.Subcodes(),
                          frames * cdsector::kSubcodeBytes))
      return false;
    // The flag bytes open the hunk's data, so src itself serves as the flag array. dst stays
    // untouched until both parts have decoded.
    frames_.Assemble(src, dst);
    return true;
  }

 private:
  std::unique_ptr<Codec> base_, subcode_;
  CdFrames frames_;
};

// cdfl: the sector bytes as big-endian 16-bit stereo FLAC frames, then the subcodes deflated.
class CdFlac final : public Codec {
 public:
  explicit CdFlac(uint32_t hunkBytes) : frames_(hunkBytes) {}
  bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) override {
    const size_t frames = frames_.Frames();
    if (frames == 0 || dstLen != frames * cdsector::kFrameBytes) return false;
    const size_t sectorBytes = frames * cdsector::kSectorBytes;
    size_t used = 0;
    // This format stores no length for the audio part; `used` is the only way to find where the
    // deflated subcodes begin.
    if (!flac_.Decode(src, srcLen, FlacBlockSize(sectorBytes), true, frames_.Sectors(), sectorBytes / 4, &used))
      return false;
    if (!subcode_.Decode(src + used, srcLen - used, frames_.Subcodes(), frames * cdsector::kSubcodeBytes))
      return false;
    frames_.Assemble(nullptr, dst);
    return true;
  }

 private:
  FlacFrames flac_;
  Deflate subcode_;
  CdFrames frames_;
};

}  // namespace

// Each call builds a fresh object that owns its decoder state. The CD variants get separate inner
// decoders for sectors and subcodes, and hunkBytes sizes their frame buffer and the LZMA
// dictionary.
std::unique_ptr<Codec> MakeCodec(uint32_t tag, uint32_t hunkBytes) {
  switch (tag) {
    case Tag('z', 'l', 'i', 'b'): return std::make_unique<Deflate>();
    case Tag('l', 'z', 'm', 'a'): return std::make_unique<Lzma>(hunkBytes);
    case Tag('z', 's', 't', 'd'): return std::make_unique<Zstd>();
    case Tag('f', 'l', 'a', 'c'): return std::make_unique<Flac>();
    case Tag('h', 'u', 'f', 'f'): return std::make_unique<HuffmanBytes>();
    case Tag('c', 'd', 'z', 'l'):
      return std::make_unique<CdCodec>(std::make_unique<Deflate>(), std::make_unique<Deflate>(), hunkBytes);
    case Tag('c', 'd', 'l', 'z'):
      return std::make_unique<CdCodec>(std::make_unique<Lzma>(hunkBytes), std::make_unique<Deflate>(), hunkBytes);
    case Tag('c', 'd', 'z', 's'):
      return std::make_unique<CdCodec>(std::make_unique<Zstd>(), std::make_unique<Zstd>(), hunkBytes);
    case Tag('c', 'd', 'f', 'l'): return std::make_unique<CdFlac>(hunkBytes);
    default: return nullptr;
  }
}

}  // namespace port::chd
