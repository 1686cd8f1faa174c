// A playback stream bound to the default audio device: the window puts samples in, the device's
// thread pulls them at its own pace, with a gain applied as they are pulled.
#pragma once

#include "shared/sdl/compat.h"

#include <atomic>
#include <memory>

namespace recomp::sdl {

inline constexpr SDL_AudioFormat kAudioS16LE = AUDIO_S16LSB;
inline constexpr SDL_AudioFormat kAudioF32LE = AUDIO_F32LSB;

struct AudioSpec {
  SDL_AudioFormat format = kAudioS16LE;
  int channels = 2;
  int freq = 44100;
  // Frames the device pulls at a time; 0 for the usual 1,024.
  int deviceFrames = 0;
};

// Keeps the system's sound library from printing its own errors (ALSA writes a dozen lines when there
// is no sound card); the caller says in one line what failed. Call before SDL's audio starts.
void QuietSoundLibraries();

class AudioStream {
 public:
  // The default playback device in exactly this format, paused until Resume. Null when it cannot be
  // opened; SDL_GetError then tells why.
  static std::unique_ptr<AudioStream> Open(const AudioSpec& spec);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  bool Resume();
  bool Pause();
  // Queues bytes of whole frames in the stream's format.
  bool Put(const void* bytes, int count);
  // Bytes queued and not yet pulled by the device.
  int Queued() const;
  bool Clear();
  // 1 plays as queued, 0 silences; takes effect from the device's next pull, queued data included.
  bool SetGain(float gain);
  float Gain() const { return gain_.load(); }

 private:
  AudioStream() = default;
  static void Pull(void* self, Uint8* out, int bytes);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioStream* stream_ = nullptr;
  SDL_AudioSpec obtained_{};
  std::atomic<float> gain_{1.0f};
};

}  // namespace recomp::sdl
