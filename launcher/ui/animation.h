// Animated values keyed by item identifier, and the frame pacing the event loop reads: whether
// something still moves, and how many frames are still wanted without waiting for events.
#pragma once

#include <cstdint>

namespace ui {

// Once per frame, before Dear ImGui's new frame: stores the frame time (capped at 0.1 s) and counts
// one wanted frame off.
void begin_frame(float seconds);
float frame_time();
bool animating();
// Raises the frames still wanted to at least n; never lowers them.
void request_frames(int n);
int frames_wanted();

// Eases the value of id toward target at speed (per second); a new id starts at its target.
float animate(uint32_t id, float target, float speed);
void set_value(uint32_t id, float value);

}  // namespace ui
