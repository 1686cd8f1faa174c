/*
 * Synthesises two overlapping decaying notes in memory and plays them through one SDL audio
 * stream. The first play opens the stream and renders the samples; both stay in a single shared
 * player, so later plays only queue the same samples again. The queue query reads that player too
 * and reports -1 until a play has opened the stream.
 */
#include "launcher/platform/chime.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "shared/sdl/audio.h"

namespace launcher {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPlaybackRate = 44100;
constexpr float kPlaybackPeak = 0.35f;

// A sine with a quieter octave overtone that dies faster, a 6 ms attack and an exponential decay.
void add_note(std::vector<float>& out, size_t start, size_t length, double frequency, int rate) {
  // Adds to what is already in out, so notes can overlap, and stops at the buffer's end if start
  // plus length runs past it.
  for (size_t n = 0; n < length && start + n < out.size(); ++n) {
    double t = static_cast<double>(n) / rate;
    double tone = std::sin(2 * kPi * frequency * t) + 0.25 * std::exp(-14 * t) * std::sin(2 * kPi * 2 * frequency * t);
    double envelope = std::min(t / 0.006, 1.0) * std::exp(-7 * t);
    out[start + n] += static_cast<float>(tone * envelope);
  }
}

struct Player {
  bool tried = false;
  std::unique_ptr<recomp::sdl::AudioStream> stream;
  std::vector<float> samples;
};

Player& player() {
  static Player the;
  return the;
}

}  // namespace

std::vector<float> chime_samples(int rate, float peak) {
  if (rate <= 0) return {};
  std::vector<float> out(static_cast<size_t>(std::floor(0.62 * rate)), 0.0f);
  add_note(out, 0, static_cast<size_t>(std::floor(0.5 * rate)), 880.0, rate);
  // At 44100 this note starts at sample 5733, while the first still sounds until 22050, and it
  // ends with the 0.62 s buffer.
  add_note(out, static_cast<size_t>(std::floor(0.13 * rate)), static_cast<size_t>(std::floor(0.49 * rate)), 1318.51, rate);
  float largest = 0.0f;
  for (float s : out) largest = std::max(largest, std::fabs(s));
  // A silent buffer gets gain 0 instead of a division by zero.
  float gain = largest > 0.0f ? peak / largest : 0.0f;
  for (float& s : out) s *= gain;
  return out;
}

void play_chime() {
  Player& p = player();
  if (!p.tried) {
    // Set before anything can fail, so a failed start is not tried again at each chime.
    p.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    recomp::sdl::AudioSpec spec;
    spec.format = recomp::sdl::kAudioF32LE;
    spec.channels = 1;
    spec.freq = kPlaybackRate;
    p.stream = recomp::sdl::AudioStream::Open(spec);
    if (p.stream) p.samples = chime_samples(kPlaybackRate, kPlaybackPeak);
  }
  if (!p.stream) return;
  p.stream->Clear();
  p.stream->Put(p.samples.data(), static_cast<int>(p.samples.size() * sizeof(float)));
  p.stream->Resume();
}

}  // namespace launcher

namespace launcher {

int chime_bytes_queued() {
  Player& p = player();
  return p.stream ? p.stream->Queued() : -1;
}

}  // namespace launcher
