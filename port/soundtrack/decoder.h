// Sound files of the replacement soundtrack: Ogg Vorbis, FLAC, WAV (also RF64) and MP3, chosen by
// the file's first bytes, each read as interleaved float frames at the file's own rate, with the
// loop points that Ogg Vorbis and FLAC files carry in their tags. Prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace port {

class Decoder {
 public:
  virtual ~Decoder() = default;
  // True when the next Read starts at `frame`.
  virtual bool Seek(uint64_t frame) = 0;
  // Up to `count` frames of `channels` floats each; fewer at the end, 0 once it was reached.
  virtual uint64_t Read(float* buffer, uint64_t count) = 0;

  uint32_t rate = 0;
  uint32_t channels = 0;
  uint64_t frames = 0;
  int64_t loopStart = -1;
  int64_t loopEnd = -1;  // below -1 while opening: a pending loop length
  // The most frames one byte of the file can stand for, where `frames` comes from a header rather
  // than from the data itself (0: it comes from the data, and cannot claim more than is there).
  uint64_t framesPerByteAtMost = 0;
  std::vector<uint8_t> data;
};

// Limits a header must keep before anything is sized from it: longer songs, higher rates or more
// channels than any soundtrack needs come from damaged or hostile files.
constexpr uint32_t kMaxDecoderRate = 384000;
constexpr uint32_t kMaxDecoderChannels = 8;
constexpr uint64_t kMaxDecoderSeconds = 30 * 60;

// Null when the file does not open, is not one of the four formats, or its header is out of the
// limits above; `why` (when given) then says which.
std::unique_ptr<Decoder> OpenDecoder(const std::string& path, std::string* why = nullptr);

// Applies one "KEY=value" tag of a file to the decoder's loop points (LOOPSTART, LOOPEND,
// LOOPLENGTH, any case; other keys are ignored).
void ParseLoopTag(Decoder& decoder, const char* text, size_t length);

namespace content {
struct Entry {
  uint64_t id = 0;
  std::string name;
  bool directory = false;
  std::string address;
};
// Folders and files of a platform's document tree ("content://" addresses); this system has none.
std::vector<Entry> List(const std::string& address, int flags);
std::vector<uint8_t> Read(const std::string& address);
}  // namespace content

}  // namespace port
