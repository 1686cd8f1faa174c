/*
 * Gathers samples as interleaved 16-bit stereo and passes each batch to the device whole, or drops
 * it whole.
 */
#include "port/window/sound_sink.h"

namespace port {

void CollectSample(int left, int right, void* buffer) {
  auto& samples = *static_cast<std::vector<int16_t>*>(buffer);
  samples.push_back(int16_t(left));
  samples.push_back(int16_t(right));
}

void QueueSound(std::vector<int16_t>& buffer, SoundOut* out, bool fullSpeed, bool unthrottled) {
  if (out && fullSpeed && !buffer.empty() && (!unthrottled || out->Queued() <= kUnthrottledQueueCap)) {
    const int bytes = int(buffer.size() * sizeof(int16_t)) & ~1;
    out->Put(buffer.data(), bytes);
  }
  // Emptied even when nothing was sent, so dropped sound does not play late.
  buffer.clear();
}

}  // namespace port
