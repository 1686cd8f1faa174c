// The two-note chime the launcher plays when the online waiting room wants the player's attention,
// synthesised here rather than read from a sound file.
#pragma once

#include <vector>

namespace launcher {

// The chime as mono float samples at rate samples a second, its largest absolute sample at peak.
std::vector<float> chime_samples(int rate, float peak);

// Plays the chime, cutting off one still sounding. Without an audio device nothing happens, silently.
void play_chime();

// Bytes of chime still waiting for the audio device; -1 when there is no device.
int chime_bytes_queued();

}  // namespace launcher
