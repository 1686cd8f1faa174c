/*
 * Eases keyed values toward their targets and tells the event loop whether more frames are needed.
 * begin_frame has to run before the frame's animate calls, because it sets their time step and
 * resets the moving flag that they raise again.
 */
#include "launcher/ui/animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ui {
namespace {

float g_frame_time = 0.0f;
int g_frames_wanted = 0;
bool g_animating = false;
std::unordered_map<uint32_t, float> g_values;

}  // namespace

void begin_frame(float seconds) {
  g_frame_time = std::min(std::max(seconds, 0.0f), 0.1f);
  // Read before the count drops, so a request for one frame marks the next frame as animating.
  g_animating = g_frames_wanted > 0;
  if (g_frames_wanted > 0) --g_frames_wanted;
}

float frame_time() { return g_frame_time; }
bool animating() { return g_animating; }
void request_frames(int n) { g_frames_wanted = std::max(g_frames_wanted, n); }
int frames_wanted() { return g_frames_wanted; }

float animate(uint32_t id, float target, float speed) {
  auto [it, inserted] = g_values.try_emplace(id, target);
  if (inserted) return target;
  // The remainder shrinks exponentially, so two steps of 10 ms end where one of 20 ms does. At
  // speed 20 and 0.05 s, k is about 0.37 and 63% of the distance is covered.
  float k = std::exp(-g_frame_time * speed);
  float v = it->second + (target - it->second) * (1.0f - k);
  // Easing alone only creeps closer to the target; the snap lets the value arrive and the
  // animation end.
  if (std::fabs(target - v) < 0.002f) {
    it->second = target;
    return target;
  }
  it->second = v;
  g_animating = true;
  return v;
}

void set_value(uint32_t id, float value) {
  auto [it, inserted] = g_values.try_emplace(id, value);
  if (inserted || it->second != value) g_animating = true;
  it->second = value;
}

}  // namespace ui
