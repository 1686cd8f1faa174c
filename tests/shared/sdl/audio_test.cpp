#include "shared/sdl/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace rs = recomp::sdl;

constexpr int kFrames = 256;                 // a device pull
constexpr size_t kPull = size_t(kFrames) * 4;  // bytes of a pull: stereo, 16 bits

// The disk driver writes every byte the device pulls to a file.
class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TEST_TMPDIR");
    path_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
            ("audio_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // a pull every millisecond keeps the test short
    ASSERT_TRUE(rs::Init(rs::kInitAudio)) << SDL_GetError();
    rs::AudioSpec spec;
    spec.deviceFrames = kFrames;
    stream_ = rs::AudioStream::Open(spec);
    ASSERT_NE(stream_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    stream_.reset();
    SDL_Quit();
    fs::remove(path_);
  }

  // Closes the device and gives what it recorded.
  std::vector<uint8_t> Recorded() {
    stream_.reset();
    std::ifstream in(path_, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // Samples none of whose pulls starts with a zero byte, so the recording shows where they begin.
  static std::vector<uint8_t> Samples(size_t bytes) {
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(1 + i % 251);
    return out;
  }

  // Waits (reading the queue as it goes) until the device has pulled everything; false if it stalls.
  bool Drain(std::vector<int>* seen = nullptr, int stopAt = -1) {
    for (int tries = 0; tries < 5000; ++tries) {
      const int queued = stream_->Queued();
      if (seen) seen->push_back(queued);
      if (queued == 0) return true;
      if (stopAt >= 0 && queued <= stopAt) return true;
      SDL_Delay(1);
    }
    return false;
  }

  fs::path path_;
  std::unique_ptr<rs::AudioStream> stream_;
};

// Where the samples begin in the recording: the pull that holds the first non-zero byte.
size_t Start(const std::vector<uint8_t>& recorded) {
  size_t i = 0;
  while (i < recorded.size() && recorded[i] == 0) ++i;
  return i / kPull * kPull;
}

TEST_F(DiskAudio, RecordsExactlyTheQueuedSamplesThenSilence) {
  // Sixteen and a half pulls: the last pull runs dry half way and must be filled with silence.
  const std::vector<uint8_t> samples = Samples(kPull * 16 + kPull / 2);
  ASSERT_TRUE(stream_->Put(samples.data(), int(samples.size())));
  EXPECT_EQ(stream_->Queued(), int(samples.size()));
  ASSERT_TRUE(stream_->Resume());
  std::vector<int> seen;
  ASSERT_TRUE(Drain(&seen));
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
  SDL_Delay(5);  // some pulls of nothing

  const std::vector<uint8_t> recorded = Recorded();
  const size_t start = Start(recorded);
  ASSERT_GE(recorded.size(), start + samples.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), recorded.begin() + long(start)));
  for (size_t i = 0; i < recorded.size(); ++i) {
    if (i < start || i >= start + samples.size()) {
      ASSERT_EQ(recorded[i], 0) << "byte " << i;
    }
  }
}

TEST_F(DiskAudio, GainZeroSilencesFromTheNextPullQueuedSamplesIncluded) {
  const std::vector<uint8_t> samples = Samples(kPull * 256);  // a wide margin for a slow machine
  ASSERT_TRUE(stream_->Put(samples.data(), int(samples.size())));
  ASSERT_TRUE(stream_->Resume());
  ASSERT_TRUE(Drain(nullptr, int(samples.size() / 2)));
  ASSERT_TRUE(stream_->SetGain(0.0f));
  const int left = stream_->Queued();
  ASSERT_GT(left, 0);
  ASSERT_TRUE(Drain());

  const std::vector<uint8_t> recorded = Recorded();
  const size_t start = Start(recorded);
  ASSERT_GE(recorded.size(), start + samples.size());
  size_t heard = 0;
  while (heard < samples.size() && recorded[start + heard] == samples[heard]) ++heard;
  EXPECT_EQ(heard % kPull, 0u) << "the gain changed inside a pull";
  EXPECT_GE(heard, samples.size() / 2);
  EXPECT_LE(heard, samples.size() - size_t(left));
  for (size_t i = start + heard; i < recorded.size(); ++i) ASSERT_EQ(recorded[i], 0) << "byte " << i;
}

TEST_F(DiskAudio, HalfGainHalvesTheSamplesAndBadCallsAreRefused) {
  EXPECT_FALSE(stream_->SetGain(-1.0f));
  EXPECT_FALSE(stream_->Put(nullptr, 4));
  EXPECT_FALSE(stream_->Put(nullptr, -4));
  EXPECT_EQ(stream_->Gain(), 1.0f);
  const std::vector<int16_t> samples(kFrames * 2, 1000);
  ASSERT_TRUE(stream_->SetGain(0.5f));
  ASSERT_TRUE(stream_->Put(samples.data(), int(samples.size() * 2)));
  ASSERT_TRUE(stream_->Resume());
  ASSERT_TRUE(Drain());
  const std::vector<uint8_t> recorded = Recorded();
  const size_t start = Start(recorded);
  ASSERT_GE(recorded.size(), start + kPull);
  for (size_t i = 0; i < kPull; i += 2) {
    ASSERT_EQ(int16_t(recorded[start + i] | recorded[start + i + 1] << 8), 500) << "byte " << i;
  }
}

}  // namespace
