// The frames' sound on its way to the audio device: the port's per-sample hook fills a buffer during
// the pass, and the pass hands the buffer to the device once its frames have run.
#pragma once

#include <cstdint>
#include <vector>

namespace port {

// The audio device as the window feeds it, so that tests can stand in for it.
class SoundOut {
 public:
  virtual ~SoundOut() = default;
  virtual bool Put(const void* bytes, int count) = 0;
  // Bytes queued and not yet played.
  virtual int Queued() const = 0;
  virtual bool SetGain(float gain) = 0;
};

// Unthrottled runs go faster than the device plays: past about 0.2 s queued, sound is dropped.
inline constexpr int kUnthrottledQueueCap = 35279;

// The port's sound hook: buffer is a std::vector<int16_t>; left, then right.
void CollectSample(int left, int right, void* buffer);

// Moves the buffer's samples to the device and empties it. Sound at any speed but full speed is
// dropped, since it would play at the wrong pitch or stutter.
void QueueSound(std::vector<int16_t>& buffer, SoundOut* out, bool fullSpeed, bool unthrottled);

}  // namespace port
