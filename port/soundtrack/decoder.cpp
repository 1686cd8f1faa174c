/*
 * Opens a sound file and hands out its samples as interleaved floats, whichever of four formats it
 * holds. OpenDecoder picks a class by the file's first bytes, and that class's Open fills in the
 * rate, channels, length and any loop points it reads. OpenDecoder then checks these values
 * against the limits before the caller gets the decoder. From there Seek sets the position and
 * Read moves it on, both counted in frames of one sample per channel. A Read that gives fewer
 * frames than asked has met the end, an error or a size cap.
 */
#include "port/soundtrack/decoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <FLAC/stream_decoder.h>
#include <mpg123.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

namespace port {

namespace content {
std::vector<Entry> List(const std::string&, int) { return {}; }
std::vector<uint8_t> Read(const std::string&) { return {}; }
}  // namespace content

// Takes one "KEY=value" comment of a Vorbis or FLAC file and keeps it if it is a loop point,
// counted in frames. Text without "=" is passed over, and a later tag of the same key replaces an
// earlier one.
void ParseLoopTag(Decoder& d, const char* text, size_t length) {
  // The search is bounded by length, so the text need not end in a zero byte.
  const char* eq = static_cast<const char*>(std::memchr(text, '=', length));
  if (!eq) return;
  std::string key(text, size_t(eq - text));
  for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::string value(eq + 1, size_t(text + length - eq - 1));
  const int64_t v = std::atoll(value.c_str());
  // LOOPLENGTH may come before LOOPSTART, so the end cannot be worked out yet. The length is
  // parked as a number below -1: 1000 becomes -1002, and OpenDecoder turns it into an end once all
  // tags are read. LOOPEND and LOOPLENGTH share the field, so the later one counts.
  if (key == "LOOPSTART") d.loopStart = v;
  else if (key == "LOOPEND") d.loopEnd = v;
  else if (key == "LOOPLENGTH") d.loopEnd = -v - 2;
}

namespace {

// Ogg Vorbis through stb_vorbis, which keeps the reading position itself.
class Vorbis final : public Decoder {
 public:
  ~Vorbis() override {
    if (v_) stb_vorbis_close(v_);
  }
  bool Open(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int error = 0;
    v_ = stb_vorbis_open_file(f, 1, &error, nullptr);  // closes the file, also when it refuses
    if (!v_) return false;
    const stb_vorbis_info info = stb_vorbis_get_info(v_);
    rate = info.sample_rate;
    channels = uint32_t(std::max(info.channels, 0));
    frames = stb_vorbis_stream_length_in_samples(v_);
    // A packet takes at least a byte and gives at most half the largest block, 4,096 frames.
    framesPerByteAtMost = 4096;
    const stb_vorbis_comment comments = stb_vorbis_get_comment(v_);
    for (int i = 0; i < comments.comment_list_length; ++i)
      if (comments.comment_list[i]) ParseLoopTag(*this, comments.comment_list[i], std::strlen(comments.comment_list[i]));
    return true;
  }
  bool Seek(uint64_t frame) override { return stb_vorbis_seek(v_, uint32_t(frame)) != 0; }
  uint64_t Read(float* buffer, uint64_t count) override {
    // The library counts floats in an int, not frames, so the request is capped: in stereo one
    // call gives at most 1,073,741,823 frames.
    const uint64_t floats = std::min<uint64_t>(count * channels, 0x7FFFFFFF);
    return uint64_t(std::max(0, stb_vorbis_get_samples_float_interleaved(v_, int(channels), buffer, int(floats))));
  }

 private:
  stb_vorbis* v_ = nullptr;
};

// FLAC through libFLAC, which pushes samples out through callbacks while Read is asked for them.
// WriteCb puts each decoded block into pending_ and Read drains it, so a block larger than the
// request waits there for the next call.
class Flac final : public Decoder {
 public:
  ~Flac() override {
    if (d_) FLAC__stream_decoder_delete(d_);
  }
  bool Open(const std::string& path) {
    d_ = FLAC__stream_decoder_new();
    if (!d_) return false;
    // By default libFLAC reports just the stream info block; without this MetadataCb would see no
    // loop tags.
    FLAC__stream_decoder_set_metadata_respond(d_, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (FLAC__stream_decoder_init_file(d_, path.c_str(), WriteCb, MetadataCb, ErrorCb, this) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK)
      return false;
    // MetadataCb runs inside this call, so bits_ is known when it is tested. The range keeps the
    // shift in WriteCb valid, and a file without stream info fails because bits_ is still 0.
    return FLAC__stream_decoder_process_until_end_of_metadata(d_) && bits_ >= 4 && bits_ <= 32;
  }
  bool Seek(uint64_t frame) override {
    // This must come before the seek: libFLAC delivers the samples from the target frame on
    // through WriteCb during the seek itself, and clearing afterwards would lose them.
    pending_.clear();
    offset_ = 0;
    return FLAC__stream_decoder_seek_absolute(d_, frame) != 0;
  }
  uint64_t Read(float* buffer, uint64_t count) override {
    uint64_t done = 0;
    while (done < count) {
      if (offset_ == pending_.size()) {
        pending_.clear();
        offset_ = 0;
        if (FLAC__stream_decoder_get_state(d_) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
        if (!FLAC__stream_decoder_process_single(d_) || failed_) break;
        // One step may pass without giving samples, so an empty buffer is the end just when the
        // decoder's state says so.
        if (pending_.empty()) {
          if (FLAC__stream_decoder_get_state(d_) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
          continue;
        }
      }
      // offset_ and the buffer's size count floats. With 8,192 stereo floats pending and an offset
      // of 8,000, 96 frames are left; a request for 512 takes those and goes round for the next
      // block.
      const uint64_t n = std::min<uint64_t>(count - done, (pending_.size() - offset_) / channels);
      std::memcpy(buffer + done * channels, pending_.data() + offset_, size_t(n * channels) * sizeof(float));
      offset_ += size_t(n * channels);
      done += n;
    }
    return done;
  }

 private:
  static FLAC__StreamDecoderWriteStatus WriteCb(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* self) {
    auto* f = static_cast<Flac*>(self);
    // The caller was told one channel count and the scale rests on one bit depth, so a stream that
    // changes either midway is stopped. failed_ is not cleared again.
    if (frame->header.channels != f->channels || frame->header.bits_per_sample != f->bits_) {
      f->failed_ = true;
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Maps full scale to -1.0 up to just below 1.0: with 16 bits the scale is 1/32,768, so -32,768
    // becomes -1.0.
    const float scale = 1.0f / float(1u << (f->bits_ - 1));
    const size_t start = f->pending_.size();
    f->pending_.resize(start + size_t(frame->header.blocksize) * f->channels);
    float* out = f->pending_.data() + start;
    // libFLAC gives a separate array for each channel; they are woven together here, frame by
    // frame.
    for (uint32_t i = 0; i < frame->header.blocksize; ++i)
      for (uint32_t c = 0; c < f->channels; ++c) *out++ = float(buffer[c][i]) * scale;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }
  static void MetadataCb(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* self) {
    auto* f = static_cast<Flac*>(self);
    if (m->type == FLAC__METADATA_TYPE_STREAMINFO) {
      f->rate = m->data.stream_info.sample_rate;
      f->channels = m->data.stream_info.channels;
      f->bits_ = m->data.stream_info.bits_per_sample;
      f->frames = m->data.stream_info.total_samples;
      // A frame gives at most 65,535 samples a channel and takes at least its 6 header bytes, a
      // subframe header a channel and its 2 check bytes.
      f->framesPerByteAtMost = 65535 / (8 + uint64_t(std::max(f->channels, 1u)));
    } else if (m->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
      const auto& vc = m->data.vorbis_comment;
      for (uint32_t i = 0; i < vc.num_comments; ++i)
        if (vc.comments[i].entry)
          ParseLoopTag(*f, reinterpret_cast<const char*>(vc.comments[i].entry), vc.comments[i].length);
    }
  }
  // libFLAC does not start without an error callback. Nothing is done here, as the decoder looks
  // for the next good frame by itself.
  static void ErrorCb(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

  FLAC__StreamDecoder* d_ = nullptr;
  uint32_t bits_ = 0;
  std::vector<float> pending_;
  size_t offset_ = 0;
  bool failed_ = false;
};

// WAV and RF64 of integer PCM (8 to 32 bits) or IEEE floats (32 or 64 bits).
class Wav final : public Decoder {
 public:
  ~Wav() override {
    if (f_) std::fclose(f_);
  }
  bool Open(const std::string& path) {
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec || !(f_ = std::fopen(path.c_str(), "rb"))) return false;
    uint8_t h[12];
    if (std::fread(h, 1, 12, f_) != 12 || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
    const bool rf64 = std::memcmp(h, "RF64", 4) == 0;
    uint64_t pos = 12, dataSize64 = 0;
    bool haveFormat = false;
    // Walks the chunks by their stated sizes and skips unknown ones, until the data chunk ends the
    // search. A file without one is refused.
    while (pos + 8 <= fileSize) {
      uint8_t c[8];
      if (fseeko(f_, off_t(pos), SEEK_SET) != 0 || std::fread(c, 1, 8, f_) != 8) return false;
      uint64_t size = Le(c + 4, 4);
      const uint64_t body = pos + 8;
      // An RF64 file keeps its 64-bit sizes in this chunk: the whole file's in the first eight
      // bytes, the sound data's in the next eight.
      if (std::memcmp(c, "ds64", 4) == 0 && rf64 && size >= 16) {
        uint8_t d[16];
        if (std::fread(d, 1, 16, f_) != 16) return false;
        dataSize64 = Le(d + 8, 8);
      } else if (std::memcmp(c, "fmt ", 4) == 0 && size >= 16) {
        uint8_t fmt[40] = {};
        if (std::fread(fmt, 1, size_t(std::min<uint64_t>(size, 40)), f_) != std::min<uint64_t>(size, 40)) return false;
        format_ = uint32_t(Le(fmt, 2));
        if (format_ == 0xFFFE && size >= 26) format_ = uint32_t(Le(fmt + 24, 2));  // extensible: its sub-format
        channels = uint32_t(Le(fmt + 2, 2));
        rate = uint32_t(Le(fmt + 4, 4));
        blockAlign_ = uint32_t(Le(fmt + 12, 2));
        bits_ = uint32_t(Le(fmt + 14, 2));
        haveFormat = true;
      } else if (std::memcmp(c, "data", 4) == 0) {
        // The data chunk is judged as soon as it is met, so the format has to come before it.
        if (!haveFormat) return false;
        // All ones in the 32-bit field means that the real size is the one from ds64.
        if (rf64 && size == 0xFFFFFFFFu) size = dataSize64;
        // A data size beyond the file's end is cut to what the file holds.
        size = std::min(size, fileSize - body);
        const bool pcm = format_ == 1 && bits_ >= 8 && bits_ <= 32 && bits_ % 8 == 0;
        const bool flt = format_ == 3 && (bits_ == 32 || bits_ == 64);
        // A frame must be packed without padding: 24-bit stereo needs a block of 2 x 3 = 6 bytes.
        // With at least one channel this also keeps blockAlign_ above zero for the division below.
        if ((!pcm && !flt) || channels == 0 || channels > kMaxDecoderChannels ||
            blockAlign_ != channels * (bits_ / 8))
          return false;
        dataStart_ = body;
        frames = size / blockAlign_;
        return true;
      }
      // Chunks start at even offsets: one at 12 with 5 bytes of content is followed by one at 12 +
      // 8 + 5 + 1 = 26.
      pos = body + size + (size & 1);
    }
    return false;
  }
  // Just notes the position, since Read places the file itself. The end is allowed, and a Read
  // there gives 0.
  bool Seek(uint64_t frame) override {
    if (frame > frames) return false;
    next_ = frame;
    return true;
  }
  uint64_t Read(float* buffer, uint64_t count) override {
    // Seek and Read both keep next_ at or below frames, so this cannot wrap round.
    count = std::min(count, frames - next_);
    if (count == 0) return 0;
    raw_.resize(size_t(count * blockAlign_));
    if (fseeko(f_, off_t(dataStart_ + next_ * blockAlign_), SEEK_SET) != 0) return 0;
    const uint64_t got = std::fread(raw_.data(), 1, raw_.size(), f_) / blockAlign_;
    const uint32_t bytes = bits_ / 8;
    const uint8_t* p = raw_.data();
    for (uint64_t i = 0; i < got * channels; ++i, p += bytes) {
      if (format_ == 3) {
        if (bits_ == 32) {
          uint32_t u = uint32_t(Le(p, 4));
          float v;
          std::memcpy(&v, &u, 4);
          buffer[i] = v;
        } else {
          uint64_t u = Le(p, 8);
          double v;
          std::memcpy(&v, &u, 8);
          buffer[i] = float(v);
        }
      } else if (bytes == 1) {
        // WAV's 8-bit samples are unsigned with silence at 128: 0 becomes -1.0 and 255 about
        // 0.992.
        buffer[i] = float(int(p[0]) - 128) / 128.0f;
      } else {
        // Moving the sample to the top of 32 bits puts its sign bit in place and lets one divisor
        // serve all widths: 24-bit 0x400000 becomes 0x40000000, which is 0.5.
        const uint32_t u = uint32_t(Le(p, int(bytes))) << (32 - bits_);
        buffer[i] = float(double(int32_t(u)) / 2147483648.0);
      }
    }
    next_ += got;
    return got;
  }

 private:
  // Reads n bytes, lowest first, as WAV stores them, whatever the machine's own byte order.
  static uint64_t Le(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
  }
  std::FILE* f_ = nullptr;
  uint32_t format_ = 0, blockAlign_ = 0, bits_ = 0;
  uint64_t dataStart_ = 0, next_ = 0;
  std::vector<uint8_t> raw_;
};

// MP3 through libmpg123 in its 16-bit output form: each sample reads as its value / 32,768.
class Mp3 final : public Decoder {
 public:
  ~Mp3() override {
    if (h_) {
      mpg123_close(h_);
      mpg123_delete(h_);
    }
  }
  bool Open(const std::string& path) {
    int err = 0;
    h_ = mpg123_new(nullptr, &err);
    if (!h_) return false;
    mpg123_param(h_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(h_, path.c_str()) != MPG123_OK) return false;
    long r = 0;
    int ch = 0, enc = 0;
    if (mpg123_getformat(h_, &r, &ch, &enc) != MPG123_OK || r <= 0 || ch <= 0) return false;
    // Clears the accepted output formats so that the next call leaves a single one, and the rate
    // and channel count found above hold for the whole file.
    mpg123_format_none(h_);
    if (mpg123_format(h_, r, ch, MPG123_ENC_SIGNED_16) != MPG123_OK) return false;
    // Goes through the whole file so that the length is exact and not an estimate; the seek below
    // goes back to the start.
    if (mpg123_scan(h_) != MPG123_OK) return false;
    const off_t length = mpg123_length(h_);
    if (length <= 0 || mpg123_seek(h_, 0, SEEK_SET) < 0) return false;
    rate = uint32_t(r);
    channels = uint32_t(ch);
    frames = uint64_t(length);
    return true;
  }
  bool Seek(uint64_t frame) override { return mpg123_seek(h_, off_t(frame), SEEK_SET) >= 0; }
  uint64_t Read(float* buffer, uint64_t count) override {
    pcm_.resize(size_t(count * channels));
    size_t bytes = 0;
    size_t total = 0;
    while (total < pcm_.size() * 2) {
      const int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(pcm_.data()) + total, pcm_.size() * 2 - total, &bytes);
      // The last call can return both samples and the end mark, so its bytes are added before the
      // result is looked at.
      total += bytes;
      // Announces the output format and is not an end, so reading goes on.
      if (r == MPG123_NEW_FORMAT) continue;
      if (r != MPG123_OK) break;
    }
    const uint64_t got = total / 2 / channels;
    for (uint64_t i = 0; i < got * channels; ++i) buffer[i] = float(pcm_[size_t(i)]) / 32768.0f;
    return got;
  }

 private:
  mpg123_handle* h_ = nullptr;
  std::vector<int16_t> pcm_;
};

template <typename T>
std::unique_ptr<Decoder> Make(const std::string& path) {
  // When Open fails, the destructor releases whatever it had already taken, which is why each one
  // tests its handle.
  auto d = std::make_unique<T>();
  if (!d->Open(path)) return nullptr;
  return d;
}

}  // namespace

// Gives a checked decoder, or null with the reason in why, which may itself be null and is left
// untouched on success.
std::unique_ptr<Decoder> OpenDecoder(const std::string& path, std::string* why) {
  auto refuse = [&](const char* reason) -> std::unique_ptr<Decoder> {
    if (why) *why = reason;
    return nullptr;
  };
  if (path.rfind("content://", 0) == 0) {
    if (content::Read(path).size() < 4) return refuse("cannot be read");
  }
  uint8_t magic[12] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return refuse("cannot be opened");
  const size_t got = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  if (got < 4) return refuse("is too short");
  std::unique_ptr<Decoder> d;
  // An MP3 may start with a tag or straight with a frame, so it has no fixed mark here; whatever
  // the others do not claim is left to libmpg123 to accept or refuse.
  if (std::memcmp(magic, "OggS", 4) == 0) d = Make<Vorbis>(path);
  else if (std::memcmp(magic, "fLaC", 4) == 0) d = Make<Flac>(path);
  else if (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0) d = Make<Wav>(path);
  else d = Make<Mp3>(path);
  if (!d) return refuse("is not a sound file this reads (Ogg Vorbis, FLAC, MP3, WAV)");
  // Resolves a parked LOOPLENGTH: start 500 and length 1000, stored as -1002, give 500 + 1002 - 2
  // = 1500. Without a start the length means nothing and the end becomes -1.
  if (d->loopEnd < -1) d->loopEnd = d->loopStart < 0 ? -1 : d->loopStart - d->loopEnd - 2;
  // Must come before the length check, which divides by the rate.
  if (d->rate == 0 || d->channels == 0) return refuse("has no sample rate or no channel");
  if (d->rate > kMaxDecoderRate) return refuse("has a sample rate beyond 384,000 Hz");
  if (d->channels > kMaxDecoderChannels) return refuse("has more than 8 channels");
  if (d->frames / d->rate > kMaxDecoderSeconds) return refuse("is longer than 30 minutes");
  // A decoder that leaves this 0 states no bound and is not checked. For a stereo FLAC it is
  // 65,535 / 10 = 6,553 frames a byte, so a claimed length too great for the file's size is
  // refused.
  if (d->framesPerByteAtMost != 0) {
    std::error_code ec;
    const uint64_t bytes = std::filesystem::file_size(path, ec);
    if (ec || d->frames / d->framesPerByteAtMost > bytes) return refuse("claims more sound than its size can hold");
  }
  return d;
}

}  // namespace port
