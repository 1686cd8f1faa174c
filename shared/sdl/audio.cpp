// The playback stream over a device that pulls through a callback.
#include "shared/sdl/audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace recomp::sdl {

namespace {

// ALSA's own error handler's type; the library is looked up at run time, as SDL looks it up.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

void ApplyGain(Uint8* data, int bytes, SDL_AudioFormat format, float gain) {
  if (format == AUDIO_S16SYS) {
    auto* samples = reinterpret_cast<int16_t*>(data);
    for (int i = 0; i < bytes / 2; ++i) {
      const float scaled = std::round(float(samples[i]) * gain);
      samples[i] = int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
    }
  } else if (format == AUDIO_F32SYS) {
    auto* samples = reinterpret_cast<float*>(data);
    for (int i = 0; i < bytes / 4; ++i) samples[i] *= gain;
  }
}

}  // namespace

void QuietSoundLibraries() {
  static const bool done = [] {
    // Kept loaded for the run: SDL uses the same library, and the handler must stay in place.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return false;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&SayNothing);
    return true;
  }();
  (void)done;
}

std::unique_ptr<AudioStream> AudioStream::Open(const AudioSpec& spec) {
  QuietSoundLibraries();
  std::unique_ptr<AudioStream> self(new AudioStream());
  SDL_AudioSpec desired{};
  desired.freq = spec.freq;
  desired.format = spec.format;
  desired.channels = Uint8(spec.channels);
  desired.samples = Uint16(spec.deviceFrames > 0 ? spec.deviceFrames : 1024);
  desired.callback = &AudioStream::Pull;
  desired.userdata = self.get();
  // Opened paused, without format changes: the stream only buffers, it never converts.
  self->device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &self->obtained_, 0);
  if (self->device_ == 0) return nullptr;
  self->stream_ = SDL_NewAudioStream(spec.format, Uint8(spec.channels), spec.freq, self->obtained_.format,
                                     self->obtained_.channels, self->obtained_.freq);
  if (!self->stream_) return nullptr;  // the destructor closes the device
  return self;
}

AudioStream::~AudioStream() {
  // Closing the device stops its thread before the stream it reads goes away.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (stream_) SDL_FreeAudioStream(stream_);
}

bool AudioStream::Resume() {
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool AudioStream::Pause() {
  SDL_PauseAudioDevice(device_, 1);
  return true;
}

bool AudioStream::Put(const void* bytes, int count) {
  if (count < 0 || (count > 0 && !bytes)) return SDL_SetError("audio data of %d bytes", count), false;
  if (count == 0) return true;
  SDL_LockAudioDevice(device_);
  const bool ok = SDL_AudioStreamPut(stream_, bytes, count) == 0;
  SDL_UnlockAudioDevice(device_);
  return ok;
}

int AudioStream::Queued() const {
  SDL_LockAudioDevice(device_);
  const int queued = SDL_AudioStreamAvailable(stream_);
  SDL_UnlockAudioDevice(device_);
  return queued;
}

bool AudioStream::Clear() {
  SDL_LockAudioDevice(device_);
  SDL_AudioStreamClear(stream_);
  SDL_UnlockAudioDevice(device_);
  return true;
}

bool AudioStream::SetGain(float gain) {
  if (!(gain >= 0.0f)) return SDL_SetError("audio gain %f", double(gain)), false;
  gain_.store(gain);
  return true;
}

// Runs on the device's thread with the device locked.
void AudioStream::Pull(void* user, Uint8* out, int bytes) {
  auto* self = static_cast<AudioStream*>(user);
  const int got = self->stream_ ? std::max(0, SDL_AudioStreamGet(self->stream_, out, bytes)) : 0;
  if (got < bytes) std::memset(out + got, self->obtained_.silence, size_t(bytes - got));
  const float gain = self->gain_.load();
  if (gain == 1.0f) return;
  if (gain == 0.0f) {
    std::memset(out, self->obtained_.silence, size_t(bytes));
    return;
  }
  ApplyGain(out, got, self->obtained_.format, gain);
}

}  // namespace recomp::sdl
