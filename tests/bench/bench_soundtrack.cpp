// Decoding a song whole and resampling it to 44,100 Hz, per format, as a song's decode thread does.
// The counter "realtime" is how many seconds of music one second of work decodes (goal: 100+).
#include <benchmark/benchmark.h>

#include <cmath>

#include "port/soundtrack/decoder.h"
#include "port/soundtrack/soundtrack.h"
#include "tests/port/soundtrack/sound_fixtures.h"

namespace {

constexpr int kSeconds = 20;

// 20 s of stereo music-like sound at 48,000 Hz (so that the rate is converted) in each format.
const disctest::Scratch& Fixtures() {
  static disctest::Scratch dir("bench-soundtrack");
  static bool made = [] {
    auto p = [](const char* n) { return (dir / n).string(); };
    return soundtest::Run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", p("src.wav"), "synth",
                           std::to_string(kSeconds), "pluck", "220", "pluck", "330", "tremolo", "3", "vol", "0.7"}) &&
           soundtest::Run({"flac", "-s", "-f", "-o", p("song.flac"), p("src.wav")}) &&
           soundtest::Run({"oggenc", "-Q", "-o", p("song.ogg"), p("src.wav")}) &&
           soundtest::Run({"lame", "--quiet", "-b", "192", p("src.wav"), p("song.mp3")});
  }();
  (void)made;
  return dir;
}

void BM_DecodeAndResample(benchmark::State& state, const char* file) {
  const std::string path = (Fixtures() / file).string();
  for (auto _ : state) {
    auto decoder = port::OpenDecoder(path);
    if (!decoder) {
      state.SkipWithError("the fixture did not open");
      return;
    }
    port::Soundtrack::Samples samples;
    const double ratio = decoder->rate / 44100.0;
    samples.length = uint64_t(std::floor(double(decoder->frames - 1) / ratio)) + 1;
    samples.pcm.assign(size_t(samples.length.load()) * 2, 0);
    port::Soundtrack::DecodeSong(&samples, std::move(decoder));
    benchmark::DoNotOptimize(samples.pcm[1000]);
  }
  state.counters["realtime"] = benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_DecodeAndResample, wav, "src.wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeAndResample, flac, "song.flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeAndResample, vorbis, "song.ogg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeAndResample, mp3, "song.mp3")->Unit(benchmark::kMillisecond);
